/*
 * Imports a project from JSON text in one of two shapes. A root object whose "version" is the
 * string "kx-bundle-1" and that has a "project" is decoded by project_from_node, with data-URL
 * audio read alongside; any other valid JSON becomes a default project titled "Imported lyrics"
 * with "fps" and "lines" taken where usable. The text is size-checked before parsing, parsing caps
 * the value count and keeps the last of repeated keys, and each imported project and line gets a
 * new id.
 */
#include "model/legacy.hpp"

#include <fmt/format.h>

#include <cmath>

#include "model/ids.hpp"
#include "util/base64.hpp"

namespace melvox::model {

namespace {

// Far more values than any real project holds, few enough that a hostile file cannot
// exhaust memory while it is parsed.
constexpr size_t kLegacyMaxValues = 1'000'000;

// Exact, case-sensitive matches only; any other media type, empty included, gives "audio".
std::string song_extension(std::string_view media_type) {
  if (media_type == "audio/mpeg") return "mp3";
  if (media_type == "audio/wav" || media_type == "audio/x-wav") return "wav";
  if (media_type == "audio/ogg") return "ogg";
  if (media_type == "audio/mp4" || media_type == "audio/aac") return "m4a";
  return "audio";
}

}  // namespace

std::optional<LegacyAudio> decode_data_url_audio(const JsonNode& audio) {
  const JsonNode* url = audio.type == JsonNode::Type::Object ? audio.find("dataUrl") : nullptr;
  if (!url || url->type != JsonNode::Type::String) return std::nullopt;
  std::string_view s = url->string;
  // In "data:audio/mpeg;base64,AAAA" the head becomes "audio/mpeg;base64" after the prefix loop
  // and the media type "audio/mpeg"; the part after the first comma is base64-decoded whether or
  // not the head says base64, and a decode failure gives no audio.
  size_t comma = s.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  std::string_view head = s.substr(0, comma);
  std::string_view data = s.substr(comma + 1);
  while (head.starts_with("data:")) head.remove_prefix(5);
  std::string_view media_type = head.substr(0, head.find(';'));
  auto bytes = base64_decode(data);
  if (!bytes) return std::nullopt;
  return LegacyAudio{song_extension(media_type), std::move(*bytes)};
}

std::vector<LyricLine> legacy_lines(const std::vector<JsonNode>& items) {
  std::vector<LyricLine> out;
  out.reserve(items.size());
  // Every item yields a line, object or not; a missing or unknown kind gives Verse, and startSec
  // is used only when it is a finite number.
  for (const auto& item : items) {
    LyricLine line;
    const bool obj = item.type == JsonNode::Type::Object;
    const JsonNode* text = obj ? item.find("text") : nullptr;
    const JsonNode* kind = obj ? item.find("kind") : nullptr;
    const JsonNode* start = obj ? item.find("startSec") : nullptr;
    if (text && text->type == JsonNode::Type::String) line.text = text->string;
    line.kind = LineKind::Verse;
    if (kind && kind->type == JsonNode::Type::String) {
      if (kind->string == "section") line.kind = LineKind::Section;
      else if (kind->string == "chorus") line.kind = LineKind::Chorus;
      else if (kind->string == "adlib") line.kind = LineKind::Adlib;
    }
    if (start && start->is_number() && std::isfinite(start->as_double())) line.start_sec = start->as_double();
    line.id = new_unique_id();
    out.push_back(std::move(line));
  }
  return out;
}

Result<LegacyImport> import_legacy_json(std::string_view text) {
  // The size is checked before parsing so an oversized file is refused without building any nodes;
  // the message shows the limit in MiB by shifting 20 bits.
  if (text.size() > kLegacyMaxBytes)
    return fail(Error(fmt::format("file too large ({} bytes, at most {} MiB)", text.size(), kLegacyMaxBytes >> 20))
                    .context("parsing legacy JSON"));
  JsonLimits limits;
  limits.max_values = kLegacyMaxValues;
  limits.keep_last_duplicate = true;  // a parsed value, as any JSON reader would keep it
  auto parsed = parse_json_node(text, limits);
  if (!parsed) return fail(std::move(parsed.error()).context("parsing legacy JSON"));
  const JsonNode& root = *parsed;

  const bool is_object = root.type == JsonNode::Type::Object;
  const JsonNode* version = is_object ? root.find("version") : nullptr;
  const JsonNode* project = is_object ? root.find("project") : nullptr;
  if (version && version->type == JsonNode::Type::String && version->string == "kx-bundle-1" && project) {
    auto read = project_from_node(*project, true);
    if (!read) return fail(std::move(read.error()).context("decoding bundled project"));
    LegacyImport out{std::move(*read), std::nullopt};
    // The bundled id is replaced by a fresh one; audio that is absent or fails to decode leaves
    // out.audio empty without failing the import.
    out.project.id = new_unique_id();
    const JsonNode* audio = root.find("audio");
    if (audio && audio->type == JsonNode::Type::Object) out.audio = decode_data_url_audio(*audio);
    return out;
  }

  LegacyImport out{default_project(new_unique_id()), std::nullopt};
  Project& p = out.project;
  p.title = "Imported lyrics";
  p.bpm = 120.0f;
  p.fps = 30;
  p.max_seconds_by_kind = default_max_seconds_by_kind();
  // Only a non-negative integer written without fraction or exponent counts, so 29.97, 30.0 and -1
  // all leave the default 30.
  const JsonNode* fps = is_object ? root.find("fps") : nullptr;
  // A frame rate beyond 32 bits has no meaning; it falls back like any other unusable value.
  if (fps && fps->type == JsonNode::Type::Uint && fps->uint_value <= UINT32_MAX)
    p.fps = static_cast<uint32_t>(fps->uint_value);
  const JsonNode* lines = is_object ? root.find("lines") : nullptr;
  if (lines && lines->type == JsonNode::Type::Array) p.lines = legacy_lines(lines->items);
  return out;
}

}  // namespace melvox::model
