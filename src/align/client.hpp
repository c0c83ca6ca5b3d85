#pragma once
// The alignment service's two requests, their records and their error texts.
#include <map>
#include <string>
#include <vector>

#include "align/supervisor.hpp"
#include "model/lyrics.hpp"
#include "util/json.hpp"
#include "util/result.hpp"

namespace melvox::align {

using model::AlignLine;

struct AlignRequest {
  std::string audio_path;
  std::string device;
  std::string language;
  std::vector<AlignLine> lines;
  bool separate = true;
};

struct AlignResponse {
  std::map<std::string, double> starts;
};

struct DeviceInfo {
  bool cuda = false;
  bool mps = false;
  std::string align_device;
  std::string demucs_device;
  std::string torch;
  bool operator==(const DeviceInfo&) const = default;
};

struct HealthInfo {
  std::string status;
  DeviceInfo devices;
  bool operator==(const HealthInfo&) const = default;
};

// Compact, keys in the order audio_path, device, language, lines (id, text), separate.
std::string align_request_json(const AlignRequest& request);

// Strict readers: every listed key required, others ignored, no key twice, exact types, one
// JSON value and nothing after it.
Result<AlignResponse> align_response_from_json(std::string_view body);
Result<HealthInfo> health_info_from_json(std::string_view body);
Result<DeviceInfo> device_info_from_json(const json& value);
ordered_json health_info_to_json(const HealthInfo& info);
ordered_json device_info_to_json(const DeviceInfo& info);

using StartMap = std::map<std::string, double>;

Result<StartMap> align_lyrics(SidecarSlot& slot, const AlignRuntime& runtime, const ProgressSink& sink,
                              const std::string& audio_path, const std::vector<AlignLine>& lines,
                              const std::string& language, bool separate, const std::string& device);
Result<HealthInfo> sidecar_health(SidecarSlot& slot, const AlignRuntime& runtime, const ProgressSink& sink);

}  // namespace melvox::align
