#pragma once
// Import of older project files: the "kx-bundle-1" bundle and the flat form.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/json_text.hpp"
#include "model/project.hpp"
#include "util/result.hpp"

namespace melvox::model {

struct LegacyAudio {
  std::string extension;  // "mp3", "wav", "ogg", "m4a" or "audio"
  std::vector<uint8_t> bytes;
};

struct LegacyImport {
  Project project;  // fresh id, not saved
  std::optional<LegacyAudio> audio;
};

// Largest older project file accepted, in bytes.
inline constexpr size_t kLegacyMaxBytes = size_t{512} << 20;

// Errors: "parsing legacy JSON" or "decoding bundled project" over the cause.
Result<LegacyImport> import_legacy_json(std::string_view text);
// The bundle's `audio` object to (extension, bytes); nothing on any problem.
std::optional<LegacyAudio> decode_data_url_audio(const JsonNode& audio);
// The flat form's old lines, one LyricLine each, fresh ids in order.
std::vector<LyricLine> legacy_lines(const std::vector<JsonNode>& items);

}  // namespace melvox::model
