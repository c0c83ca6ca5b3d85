#pragma once
// The project document: records, defaults, the two JSON text forms and the readers.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/json.hpp"
#include "util/result.hpp"

namespace melvox::model {

struct JsonNode;

// Declaration order is the JSON order of `maxSecondsByKind` and the map order.
enum class LineKind : uint8_t { Section = 0, Verse = 1, Chorus = 2, Adlib = 3 };
enum class BackdropKind : uint8_t { Video = 0, Image = 1 };

const char* line_kind_name(LineKind kind);  // "section", "verse", "chorus", "adlib"
std::optional<LineKind> line_kind_from_name(std::string_view name);  // case-sensitive
const char* backdrop_kind_name(BackdropKind kind);  // "video", "image"
std::optional<BackdropKind> backdrop_kind_from_name(std::string_view name);

struct LyricLine {
  std::string id;
  std::string text;
  LineKind kind = LineKind::Verse;
  std::optional<double> start_sec;  // JSON startSec; none when untimed
  std::optional<double> end_sec;    // JSON endSec
  bool operator==(const LyricLine&) const = default;
};

struct AudioMeta {
  std::string name;
  std::string asset_id;  // JSON assetId: a file name inside the asset folder
  double duration_sec = 0.0;
  bool operator==(const AudioMeta&) const = default;
};

struct BackgroundVideoMeta {
  std::string name;
  std::string asset_id;
  double duration_sec = 0.0;
  uint32_t width = 0;
  uint32_t height = 0;
  BackdropKind kind = BackdropKind::Video;
  bool operator==(const BackgroundVideoMeta&) const = default;
};

// Holds exactly the entries it was given; a reader does not fill in missing kinds.
using MaxSecondsByKind = std::map<LineKind, float>;
MaxSecondsByKind default_max_seconds_by_kind();  // section 6, verse 5, chorus 4, adlib 5

struct Project {
  uint32_t version = 2;
  std::string id;
  std::string title;
  std::optional<AudioMeta> audio;
  uint32_t fps = 30;
  float bpm = 120.0f;
  uint32_t width = 1920;
  uint32_t height = 1080;
  std::string template_id;
  json template_config;  // null when absent on read
  std::string background_id;
  json background_config;
  std::string time_visual_id = "none";
  json time_visual_config;
  std::optional<BackgroundVideoMeta> background_video;
  json background_video_config;
  std::optional<AudioMeta> background_sound;
  double background_sound_volume = 0.5;
  bool background_sound_loop = true;
  std::vector<LyricLine> lines;
  MaxSecondsByKind max_seconds_by_kind = default_max_seconds_by_kind();
  int64_t created_at = 0;
  int64_t updated_at = 0;
  bool operator==(const Project&) const = default;
};

// One row of the project list; only ever written.
struct ProjectSummary {
  std::string id;
  std::string title;
  int64_t updated_at = 0;
  bool operator==(const ProjectSummary&) const = default;
};

Project default_project(std::string id);
Project clone_project(const Project& project);

// JSON values in written order (floats already in their shortest form). Dump them with
// write_json_compact / write_json_pretty (model/json_text.hpp) to get the document text.
ordered_json project_to_value(const Project& project);
ordered_json lyric_line_to_value(const LyricLine& line);
ordered_json audio_meta_to_value(const AudioMeta& meta);
ordered_json background_video_meta_to_value(const BackgroundVideoMeta& meta);
ordered_json project_summary_to_value(const ProjectSummary& summary);

// Compact form (the store, replies to the page) and pretty form (the command-line tool).
std::string serialize_project(const Project& project);
std::string project_pretty_json(const Project& project);
std::string serialize_lyric_line(const LyricLine& line);
std::string lyric_line_pretty_json(const LyricLine& line);
std::string serialize_audio_meta(const AudioMeta& meta);
std::string audio_meta_pretty_json(const AudioMeta& meta);
std::string serialize_background_video_meta(const BackgroundVideoMeta& meta);
std::string background_video_meta_pretty_json(const BackgroundVideoMeta& meta);
std::string serialize_project_summary(const ProjectSummary& summary);
std::string project_summary_pretty_json(const ProjectSummary& summary);

// Readers from text: one JSON value, a repeated record key is an error; errors carry
// the line and column.
Result<Project> project_deserialize(std::string_view text);
Result<LyricLine> lyric_line_deserialize(std::string_view text);
Result<AudioMeta> audio_meta_deserialize(std::string_view text);
Result<BackgroundVideoMeta> background_video_meta_deserialize(std::string_view text);

// Readers from an already parsed value (a command argument, a bundle's member).
Result<Project> project_from_value(const json& value);
Result<Project> project_from_value(const ordered_json& value);
Result<LyricLine> lyric_line_from_value(const json& value);
Result<AudioMeta> audio_meta_from_value(const json& value);
Result<BackgroundVideoMeta> background_video_meta_from_value(const json& value);
// From a parsed node (model/json_text.hpp); positions are named when `from_text`.
Result<Project> project_from_node(const JsonNode& node, bool from_text);

}  // namespace melvox::model
