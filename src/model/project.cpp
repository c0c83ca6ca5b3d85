/*
 * Holds the project model's defaults, its JSON writers and its readers. Writers build
 * insertion-ordered JSON objects, so keys come out in the same order each time, and they write
 * non-finite numbers as null. The serialize and pretty functions only choose a compact or indented
 * layout of the same value. Readers share one Reader whose from_text flag decides whether errors
 * carry a line and column. Text is first parsed into positioned nodes, while in-memory JSON values
 * are converted into nodes without positions. Each record reader collects its known members, then
 * reads required and optional ones in a fixed order and stops at the first error.
 */
#include "model/project.hpp"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <limits>
#include <span>

#include "model/json_text.hpp"

namespace melvox::model {

namespace {
// Both tables are indexed by the enum's numeric value, both when writing a name and when casting a
// found index back, so their order must match the enumerators' order.
constexpr std::array<const char*, 4> kLineKindNames = {"section", "verse", "chorus", "adlib"};
constexpr std::array<const char*, 2> kBackdropKindNames = {"video", "image"};
}  // namespace

const char* line_kind_name(LineKind kind) { return kLineKindNames[static_cast<size_t>(kind)]; }

std::optional<LineKind> line_kind_from_name(std::string_view name) {
  for (size_t i = 0; i < kLineKindNames.size(); ++i)
    if (name == kLineKindNames[i]) return static_cast<LineKind>(i);
  return std::nullopt;
}

const char* backdrop_kind_name(BackdropKind kind) { return kBackdropKindNames[static_cast<size_t>(kind)]; }

std::optional<BackdropKind> backdrop_kind_from_name(std::string_view name) {
  for (size_t i = 0; i < kBackdropKindNames.size(); ++i)
    if (name == kBackdropKindNames[i]) return static_cast<BackdropKind>(i);
  return std::nullopt;
}

MaxSecondsByKind default_max_seconds_by_kind() {
  return {{LineKind::Section, 6.0f}, {LineKind::Verse, 5.0f}, {LineKind::Chorus, 4.0f}, {LineKind::Adlib, 5.0f}};
}

// The four settings objects start as empty objects, unlike a read project that lacks them, where
// they become null.
Project default_project(std::string id) {
  Project p;
  p.version = 2;
  p.id = std::move(id);
  p.title = "Untitled";
  p.fps = 30;
  p.bpm = 120.0f;
  p.width = 1920;
  p.height = 1080;
  p.template_id = "letter-dance";
  p.template_config = json::object();
  p.background_id = "ember-glow";
  p.background_config = json::object();
  p.time_visual_id = "none";
  p.time_visual_config = json::object();
  p.background_video_config = json::object();
  p.background_sound_volume = 0.5;
  p.background_sound_loop = true;
  p.max_seconds_by_kind = default_max_seconds_by_kind();
  return p;
}

Project clone_project(const Project& project) { return project; }

// ---------------------------------------------------------------------------------------
// Writers

static ordered_json f64_value(double v) {
  // JSON has no form for NaN or infinity, so such values are written as null. Reading that null
  // back where a number is required is a type error.
  if (!std::isfinite(v)) return nullptr;
  return v;
}
static ordered_json f32_value(float v) {
  if (!std::isfinite(v)) return nullptr;
  return f32_as_double(v);
}
// An absent optional and a non-finite value both become null.
static ordered_json opt_f64(const std::optional<double>& v) { return v ? f64_value(*v) : ordered_json(nullptr); }

ordered_json lyric_line_to_value(const LyricLine& line) {
  ordered_json o = ordered_json::object();
  o["id"] = line.id;
  o["text"] = line.text;
  o["kind"] = line_kind_name(line.kind);
  // Untimed lines write explicit nulls, which the reader turns back into empty optionals.
  o["startSec"] = opt_f64(line.start_sec);
  o["endSec"] = opt_f64(line.end_sec);
  return o;
}

ordered_json audio_meta_to_value(const AudioMeta& meta) {
  ordered_json o = ordered_json::object();
  o["name"] = meta.name;
  o["assetId"] = meta.asset_id;
  o["durationSec"] = f64_value(meta.duration_sec);
  return o;
}

ordered_json background_video_meta_to_value(const BackgroundVideoMeta& meta) {
  ordered_json o = ordered_json::object();
  o["name"] = meta.name;
  o["assetId"] = meta.asset_id;
  o["durationSec"] = f64_value(meta.duration_sec);
  o["width"] = meta.width;
  o["height"] = meta.height;
  o["kind"] = backdrop_kind_name(meta.kind);
  return o;
}

ordered_json project_summary_to_value(const ProjectSummary& summary) {
  ordered_json o = ordered_json::object();
  o["id"] = summary.id;
  o["title"] = summary.title;
  o["updatedAt"] = summary.updated_at;
  return o;
}

// Settings values keep their key order and number forms.
static ordered_json settings_value(const json& v) { return ordered_json(v); }

ordered_json project_to_value(const Project& p) {
  // Every field is written, with absent records as null, so the key set is the same for every
  // project and matches the names the reader looks for.
  ordered_json o = ordered_json::object();
  o["version"] = p.version;
  o["id"] = p.id;
  o["title"] = p.title;
  o["audio"] = p.audio ? audio_meta_to_value(*p.audio) : ordered_json(nullptr);
  o["fps"] = p.fps;
  o["bpm"] = f32_value(p.bpm);
  o["width"] = p.width;
  o["height"] = p.height;
  o["templateId"] = p.template_id;
  o["templateConfig"] = settings_value(p.template_config);
  o["backgroundId"] = p.background_id;
  o["backgroundConfig"] = settings_value(p.background_config);
  o["timeVisualId"] = p.time_visual_id;
  o["timeVisualConfig"] = settings_value(p.time_visual_config);
  o["backgroundVideo"] =
      p.background_video ? background_video_meta_to_value(*p.background_video) : ordered_json(nullptr);
  o["backgroundVideoConfig"] = settings_value(p.background_video_config);
  o["backgroundSound"] = p.background_sound ? audio_meta_to_value(*p.background_sound) : ordered_json(nullptr);
  o["backgroundSoundVolume"] = f64_value(p.background_sound_volume);
  o["backgroundSoundLoop"] = p.background_sound_loop;
  ordered_json lines = ordered_json::array();
  for (const auto& line : p.lines) lines.push_back(lyric_line_to_value(line));
  o["lines"] = std::move(lines);
  ordered_json max = ordered_json::object();
  // One key per entry present in the map, named through the kind table, with each limit written
  // from its single-precision value.
  for (const auto& [kind, secs] : p.max_seconds_by_kind) max[line_kind_name(kind)] = f32_value(secs);
  o["maxSecondsByKind"] = std::move(max);
  o["createdAt"] = p.created_at;
  o["updatedAt"] = p.updated_at;
  return o;
}

// Each compact and pretty pair shares one value builder, so the two forms never differ in content.
std::string serialize_project(const Project& p) { return write_json_compact(project_to_value(p)); }
std::string project_pretty_json(const Project& p) { return write_json_pretty(project_to_value(p)); }
std::string serialize_lyric_line(const LyricLine& l) { return write_json_compact(lyric_line_to_value(l)); }
std::string lyric_line_pretty_json(const LyricLine& l) { return write_json_pretty(lyric_line_to_value(l)); }
std::string serialize_audio_meta(const AudioMeta& m) { return write_json_compact(audio_meta_to_value(m)); }
std::string audio_meta_pretty_json(const AudioMeta& m) { return write_json_pretty(audio_meta_to_value(m)); }
std::string serialize_background_video_meta(const BackgroundVideoMeta& m) {
  return write_json_compact(background_video_meta_to_value(m));
}
std::string background_video_meta_pretty_json(const BackgroundVideoMeta& m) {
  return write_json_pretty(background_video_meta_to_value(m));
}
std::string serialize_project_summary(const ProjectSummary& s) {
  return write_json_compact(project_summary_to_value(s));
}
std::string project_summary_pretty_json(const ProjectSummary& s) {
  return write_json_pretty(project_summary_to_value(s));
}

// ---------------------------------------------------------------------------------------
// Readers

namespace {

using Type = JsonNode::Type;

// Error texts name the problem; from text they also name where it was found.
struct Reader {
  // True when nodes come from parsed text and carry positions; false for nodes built from
  // in-memory JSON.
  bool from_text;

  Error at(const JsonNode& n, std::string msg, bool end = false) const {
    // A line of 0 marks a node without a position, which gets no location suffix even from text.
    // The end flag picks the node's closing position, which is used when a member is missing.
    if (from_text && n.line != 0)
      msg += fmt::format(" at line {} column {}", end ? n.end_line : n.line, end ? n.end_column : n.column);
    return Error(std::move(msg));
  }

  // Wording follows the type found: the string "5" where a u32 is due gives: invalid type: string
  // "5", expected u32.
  static std::string describe(const JsonNode& n) {
    switch (n.type) {
      case Type::Null: return "null";
      case Type::Bool: return n.boolean ? "boolean `true`" : "boolean `false`";
      case Type::Int: return fmt::format("integer `{}`", n.int_value);
      case Type::Uint: return fmt::format("integer `{}`", n.uint_value);
      case Type::Float: return fmt::format("floating point `{}`", format_f64(n.float_value));
      case Type::String: return fmt::format("string \"{}\"", n.string);
      case Type::Array: return "sequence";
      case Type::Object: return "map";
    }
    return "value";
  }

  Error type_error(const JsonNode& n, std::string_view expected) const {
    return at(n, fmt::format("invalid type: {}, expected {}", describe(n), expected));
  }

  Result<std::string> text(const JsonNode& n) const {
    if (n.type != Type::String) return fail(type_error(n, "a string"));
    return n.string;
  }

  // Negative integers and integers above 4294967295 are out of range, so -1 gives: invalid value:
  // integer `-1`, expected u32. A float such as 30.0 is a type error, not a conversion.
  Result<uint32_t> u32(const JsonNode& n) const {
    if (n.type == Type::Uint) {
      if (n.uint_value <= std::numeric_limits<uint32_t>::max()) return static_cast<uint32_t>(n.uint_value);
      return fail(at(n, fmt::format("invalid value: integer `{}`, expected u32", n.uint_value)));
    }
    if (n.type == Type::Int) return fail(at(n, fmt::format("invalid value: integer `{}`, expected u32", n.int_value)));
    return fail(type_error(n, "u32"));
  }

  // Either integer kind is accepted up to the largest signed 64-bit value; floats are refused.
  Result<int64_t> i64(const JsonNode& n) const {
    if (n.type == Type::Int) return n.int_value;
    if (n.type == Type::Uint) {
      if (n.uint_value <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
        return static_cast<int64_t>(n.uint_value);
      return fail(at(n, fmt::format("invalid value: integer `{}`, expected i64", n.uint_value)));
    }
    return fail(type_error(n, "i64"));
  }

  // Integer nodes are accepted too, through the node's own conversion to double.
  Result<double> f64(const JsonNode& n) const {
    if (!n.is_number()) return fail(type_error(n, "f64"));
    return n.as_double();
  }

  // A value with no finite single-precision form is refused, so every accepted document
  // writes and reads back.
  Result<float> f32(const JsonNode& n) const {
    if (!n.is_number()) return fail(type_error(n, "f32"));
    float f = static_cast<float>(n.as_double());
    // A double such as 1e39 becomes infinity as a float and is refused. A value that is merely
    // inexact in single precision is kept, rounded.
    if (!std::isfinite(f)) return fail(at(n, "number out of range for a 32-bit float"));
    return f;
  }

  Result<bool> boolean(const JsonNode& n) const {
    if (n.type != Type::Bool) return fail(type_error(n, "a boolean"));
    return n.boolean;
  }

  Result<std::optional<double>> opt_f64(const JsonNode& n) const {
    if (n.type == Type::Null) return std::optional<double>();
    MV_TRY(double d, f64(n));
    return std::optional<double>(d);
  }

  template <class E, size_t N>
  Result<E> enumeration(const JsonNode& n, const std::array<const char*, N>& names, std::string_view what) const {
    // Matching is exact and case-sensitive. The table position found becomes the enum value, so
    // "chorus" at index 2 gives the third enumerator.
    if (n.type != Type::String) return fail(type_error(n, what));
    for (size_t i = 0; i < N; ++i)
      if (n.string == names[i]) return static_cast<E>(i);
    return fail(at(n, unknown_variant(n.string, names)));
  }

  template <size_t N>
  static std::string unknown_variant(std::string_view got, const std::array<const char*, N>& names) {
    // Lists every accepted name, e.g. unknown variant `bridge`, expected one of `section`,
    // `verse`, `chorus`, `adlib`.
    std::string msg = fmt::format("unknown variant `{}`, expected one of ", got);
    for (size_t i = 0; i < N; ++i) msg += fmt::format("{}`{}`", i ? ", " : "", names[i]);
    return msg;
  }

  // Picks the record's members out of an object: unknown keys skipped, a repeat is an error.
  Result<void> members(const JsonNode& n, std::string_view record, std::span<const std::string_view> keys,
                       std::span<const JsonNode*> out) const {
    // out must hold one null pointer per key on entry, since a non-null slot is what reports a
    // duplicate. Each member is compared against every key, so the cost is members times keys.
    if (n.type != Type::Object) return fail(type_error(n, fmt::format("struct {}", record)));
    for (const auto& [key, value] : n.members) {
      for (size_t i = 0; i < keys.size(); ++i) {
        if (key != keys[i]) continue;
        // The duplicate is reported at the second occurrence's value.
        if (out[i]) return fail(at(value, fmt::format("duplicate field `{}`", key)));
        out[i] = &value;
        break;
      }
    }
    return {};
  }

  Error missing(const JsonNode& obj, std::string_view key) const {
    // Reported at the end of the enclosing object, since the missing key has no position of its
    // own.
    return at(obj, fmt::format("missing field `{}`", key), true);
  }

  // Reads a required member with `read`, or fails naming the missing key.
  template <class F>
  auto req(const JsonNode* v, const JsonNode& obj, std::string_view key, F read) const -> decltype(read(*v)) {
    // The result type is whatever read returns, so one helper serves strings, numbers and
    // enumerations.
    if (!v) return fail(missing(obj, key));
    return read(*v);
  }

  Result<AudioMeta> audio_meta(const JsonNode& n) const {
    static constexpr std::array<std::string_view, 3> keys = {"name", "assetId", "durationSec"};
    std::array<const JsonNode*, 3> v{};
    MV_TRY_VOID(members(n, "AudioMeta", keys, v));
    AudioMeta m;
    // All three members are required and are read in key order, so the first missing or mistyped
    // one is the error.
    MV_TRY(m.name, req(v[0], n, keys[0], [this](const JsonNode& x) { return text(x); }));
    MV_TRY(m.asset_id, req(v[1], n, keys[1], [this](const JsonNode& x) { return text(x); }));
    MV_TRY(m.duration_sec, req(v[2], n, keys[2], [this](const JsonNode& x) { return f64(x); }));
    return m;
  }

  Result<BackgroundVideoMeta> background_video_meta(const JsonNode& n) const {
    static constexpr std::array<std::string_view, 6> keys = {"name", "assetId", "durationSec",
                                                             "width", "height", "kind"};
    std::array<const JsonNode*, 6> v{};
    MV_TRY_VOID(members(n, "BackgroundVideoMeta", keys, v));
    BackgroundVideoMeta m;
    MV_TRY(m.name, req(v[0], n, keys[0], [this](const JsonNode& x) { return text(x); }));
    MV_TRY(m.asset_id, req(v[1], n, keys[1], [this](const JsonNode& x) { return text(x); }));
    MV_TRY(m.duration_sec, req(v[2], n, keys[2], [this](const JsonNode& x) { return f64(x); }));
    MV_TRY(m.width, req(v[3], n, keys[3], [this](const JsonNode& x) { return u32(x); }));
    MV_TRY(m.height, req(v[4], n, keys[4], [this](const JsonNode& x) { return u32(x); }));
    // kind may be absent, which keeps BackgroundVideoMeta's default kind; when present it must
    // name a known kind.
    if (v[5]) {
      MV_TRY(m.kind, (enumeration<BackdropKind>(*v[5], kBackdropKindNames, "a backdrop kind")));
    }
    return m;
  }

  Result<LyricLine> lyric_line(const JsonNode& n) const {
    static constexpr std::array<std::string_view, 5> keys = {"id", "text", "kind", "startSec", "endSec"};
    std::array<const JsonNode*, 5> v{};
    MV_TRY_VOID(members(n, "LyricLine", keys, v));
    LyricLine l;
    MV_TRY(l.id, req(v[0], n, keys[0], [this](const JsonNode& x) { return text(x); }));
    MV_TRY(l.text, req(v[1], n, keys[1], [this](const JsonNode& x) { return text(x); }));
    MV_TRY(l.kind, req(v[2], n, keys[2], [this](const JsonNode& x) {
             return enumeration<LineKind>(x, kLineKindNames, "a line kind");
           }));
    // An absent member keeps LyricLine's default, and null empties the optional. No check relates
    // startSec to endSec.
    if (v[3]) {
      MV_TRY(l.start_sec, opt_f64(*v[3]));
    }
    if (v[4]) {
      MV_TRY(l.end_sec, opt_f64(*v[4]));
    }
    return l;
  }

  template <class T, class F>
  Result<std::optional<T>> optional_record(const JsonNode& n, F read) const {
    // Null means no record. Anything else must be a full record, so an empty object still fails on
    // its first missing key.
    if (n.type == Type::Null) return std::optional<T>();
    MV_TRY(T value, read(n));
    return std::optional<T>(std::move(value));
  }

  Result<MaxSecondsByKind> max_seconds(const JsonNode& n) const {
    // The result replaces the field as a whole: only the kinds listed appear in it, and an empty
    // object gives an empty map.
    if (n.type != Type::Object) return fail(type_error(n, "a map"));
    MaxSecondsByKind m;
    for (const auto& [key, value] : n.members) {
      auto kind = line_kind_from_name(key);
      // An unknown kind name fails at its value and lists the four accepted names.
      if (!kind) return fail(at(value, unknown_variant(key, kLineKindNames)));
      MV_TRY(float secs, f32(value));
      m[*kind] = secs;  // a repeated kind keeps its last value
    }
    return m;
  }

  Result<Project> project(const JsonNode& n) const {
    // The enumerators double as indexes into keys and v, so both must keep the same order.
    enum K {
      kVersion, kId, kTitle, kAudio, kFps, kBpm, kWidth, kHeight, kTemplateId, kTemplateConfig,
      kBackgroundId, kBackgroundConfig, kTimeVisualId, kTimeVisualConfig, kBackgroundVideo,
      kBackgroundVideoConfig, kBackgroundSound, kBackgroundSoundVolume, kBackgroundSoundLoop, kLines,
      kMaxSecondsByKind, kCreatedAt, kUpdatedAt, kCount
    };
    static constexpr std::array<std::string_view, kCount> keys = {
        "version", "id", "title", "audio", "fps", "bpm", "width", "height", "templateId", "templateConfig",
        "backgroundId", "backgroundConfig", "timeVisualId", "timeVisualConfig", "backgroundVideo",
        "backgroundVideoConfig", "backgroundSound", "backgroundSoundVolume", "backgroundSoundLoop", "lines",
        "maxSecondsByKind", "createdAt", "updatedAt"};
    std::array<const JsonNode*, kCount> v{};
    MV_TRY_VOID(members(n, "Project", keys, v));
    // Members are judged in written order: the first missing or mistyped one is the error.

    Project p;
    // A config member that is absent therefore reads as JSON null rather than an object. A present
    // one is taken as a value of any JSON type, without checks.
    p.template_config = nullptr;
    p.background_config = nullptr;
    p.time_visual_config = nullptr;
    p.background_video_config = nullptr;
    auto audio = [this](const JsonNode& x) { return audio_meta(x); };
    auto video = [this](const JsonNode& x) { return background_video_meta(x); };
    // version, audio, the time visual id, the background media, the sound settings, the limits map
    // and the timestamps are optional; each keeps the default-constructed Project's value when
    // absent.
    if (v[kVersion]) {
      MV_TRY(p.version, u32(*v[kVersion]));
    }
    MV_TRY(p.id, req(v[kId], n, keys[kId], [this](const JsonNode& x) { return text(x); }));
    MV_TRY(p.title, req(v[kTitle], n, keys[kTitle], [this](const JsonNode& x) { return text(x); }));
    if (v[kAudio]) {
      MV_TRY(p.audio, optional_record<AudioMeta>(*v[kAudio], audio));
    }
    MV_TRY(p.fps, req(v[kFps], n, keys[kFps], [this](const JsonNode& x) { return u32(x); }));
    MV_TRY(p.bpm, req(v[kBpm], n, keys[kBpm], [this](const JsonNode& x) { return f32(x); }));
    MV_TRY(p.width, req(v[kWidth], n, keys[kWidth], [this](const JsonNode& x) { return u32(x); }));
    MV_TRY(p.height, req(v[kHeight], n, keys[kHeight], [this](const JsonNode& x) { return u32(x); }));
    MV_TRY(p.template_id, req(v[kTemplateId], n, keys[kTemplateId], [this](const JsonNode& x) { return text(x); }));
    if (v[kTemplateConfig]) p.template_config = json_node_to_value(*v[kTemplateConfig]);
    MV_TRY(p.background_id, req(v[kBackgroundId], n, keys[kBackgroundId], [this](const JsonNode& x) { return text(x); }));
    if (v[kBackgroundConfig]) p.background_config = json_node_to_value(*v[kBackgroundConfig]);
    if (v[kTimeVisualId]) {
      MV_TRY(p.time_visual_id, text(*v[kTimeVisualId]));
    }
    if (v[kTimeVisualConfig]) p.time_visual_config = json_node_to_value(*v[kTimeVisualConfig]);
    if (v[kBackgroundVideo]) {
      MV_TRY(p.background_video, optional_record<BackgroundVideoMeta>(*v[kBackgroundVideo], video));
    }
    if (v[kBackgroundVideoConfig]) p.background_video_config = json_node_to_value(*v[kBackgroundVideoConfig]);
    if (v[kBackgroundSound]) {
      MV_TRY(p.background_sound, optional_record<AudioMeta>(*v[kBackgroundSound], audio));
    }
    if (v[kBackgroundSoundVolume]) {
      MV_TRY(p.background_sound_volume, f64(*v[kBackgroundSoundVolume]));
    }
    if (v[kBackgroundSoundLoop]) {
      MV_TRY(p.background_sound_loop, boolean(*v[kBackgroundSoundLoop]));
    }
    // Required, and must be an array. The first line that fails to read stops the whole project.
    if (!v[kLines]) return fail(missing(n, "lines"));
    const JsonNode& lines = *v[kLines];
    if (lines.type != Type::Array) return fail(type_error(lines, "a sequence"));
    p.lines.reserve(lines.items.size());
    for (const auto& item : lines.items) {
      MV_TRY(LyricLine l, lyric_line(item));
      p.lines.push_back(std::move(l));
    }
    if (v[kMaxSecondsByKind]) {
      MV_TRY(p.max_seconds_by_kind, max_seconds(*v[kMaxSecondsByKind]));
    }
    if (v[kCreatedAt]) {
      MV_TRY(p.created_at, i64(*v[kCreatedAt]));
    }
    if (v[kUpdatedAt]) {
      MV_TRY(p.updated_at, i64(*v[kUpdatedAt]));
    }
    return p;
  }
};

// Parse failures come back from parse_json_node before any Reader runs. Nodes from text keep
// positions, so later errors name a line and column.
template <class T, class F>
Result<T> read_text(std::string_view text, F read) {
  MV_TRY(JsonNode node, parse_json_node(text));
  return read(Reader{true}, node);
}

// Converting an in-memory value produces nodes without source positions, so these errors carry no
// location.
template <class T, class J, class F>
Result<T> read_value(const J& value, F read) {
  MV_TRY(JsonNode node, json_node_from_value(value));
  return read(Reader{false}, node);
}

}  // namespace

// Reading from a node is shared with the older-project import.
Result<Project> project_from_node(const JsonNode& node, bool from_text) { return Reader{from_text}.project(node); }

Result<Project> project_deserialize(std::string_view text) {
  return read_text<Project>(text, [](const Reader& r, const JsonNode& n) { return r.project(n); });
}
Result<LyricLine> lyric_line_deserialize(std::string_view text) {
  return read_text<LyricLine>(text, [](const Reader& r, const JsonNode& n) { return r.lyric_line(n); });
}
Result<AudioMeta> audio_meta_deserialize(std::string_view text) {
  return read_text<AudioMeta>(text, [](const Reader& r, const JsonNode& n) { return r.audio_meta(n); });
}
Result<BackgroundVideoMeta> background_video_meta_deserialize(std::string_view text) {
  return read_text<BackgroundVideoMeta>(text,
                                        [](const Reader& r, const JsonNode& n) { return r.background_video_meta(n); });
}

Result<Project> project_from_value(const json& value) {
  return read_value<Project>(value, [](const Reader& r, const JsonNode& n) { return r.project(n); });
}
// The ordered_json overload goes through the same conversion. Key order inside an object changes
// nothing about what is accepted; it only decides which occurrence a duplicate is reported at.
Result<Project> project_from_value(const ordered_json& value) {
  return read_value<Project>(value, [](const Reader& r, const JsonNode& n) { return r.project(n); });
}
Result<LyricLine> lyric_line_from_value(const json& value) {
  return read_value<LyricLine>(value, [](const Reader& r, const JsonNode& n) { return r.lyric_line(n); });
}
Result<AudioMeta> audio_meta_from_value(const json& value) {
  return read_value<AudioMeta>(value, [](const Reader& r, const JsonNode& n) { return r.audio_meta(n); });
}
Result<BackgroundVideoMeta> background_video_meta_from_value(const json& value) {
  return read_value<BackgroundVideoMeta>(value,
                                         [](const Reader& r, const JsonNode& n) { return r.background_video_meta(n); });
}

}  // namespace melvox::model
