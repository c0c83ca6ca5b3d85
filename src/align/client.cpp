/*
 * Builds the alignment service's JSON request, reads its replies strictly, and runs the service's
 * two calls against the loopback sidecar. Each call first gets an endpoint from ensure_sidecar and
 * sends one HttpRequest through http_loopback with the slot's time-outs. Transport failures and
 * statuses of 400 or more become error texts before any body is read. The readers share the small
 * member helpers, so a missing key or a wrong type yields a message that names the field.
 */
#include "align/client.hpp"

#include <fmt/format.h>

namespace melvox::align {

namespace {

// Every reply body goes through here, so none of the readers below accepts a key given twice.
Result<json> strict_body(std::string_view body) {
  // Duplicate keys fail anywhere; trailing non-space text fails in the parser.
  return parse_json(body, /*reject_duplicates=*/true);
}

// Returns a pointer into `obj`, so it stays valid only while `obj` lives unchanged; every caller
// uses it at once.
Result<const json*> member(const json& obj, const char* key) {
  auto it = obj.find(key);
  if (it == obj.end()) return fail(fmt::format("missing field `{}`", key));
  return &*it;
}

// The type must match exactly: a number or null under the key is an error, not converted.
Result<std::string> string_member(const json& obj, const char* key) {
  MV_TRY(const json* v, member(obj, key));
  if (!v->is_string()) return fail(fmt::format("field `{}`: expected a string, found {}", key, v->type_name()));
  return v->get<std::string>();
}

// Only the JSON literals true and false pass; 0 or "true" fail.
Result<bool> bool_member(const json& obj, const char* key) {
  MV_TRY(const json* v, member(obj, key));
  if (!v->is_boolean()) return fail(fmt::format("field `{}`: expected a boolean, found {}", key, v->type_name()));
  return v->get<bool>();
}

Result<void> expect_object(const json& v, const char* what) {
  if (!v.is_object()) return fail(fmt::format("{}: expected an object, found {}", what, v.type_name()));
  return {};
}

}  // namespace

// ordered_json keeps insertion order, so the order of the assignments below is the order on the
// wire; moving one changes the request text.
std::string align_request_json(const AlignRequest& r) {
  ordered_json lines = ordered_json::array();
  for (const auto& l : r.lines) lines.push_back(model::lyric_line_payload(l));
  ordered_json body = ordered_json::object();
  body["audio_path"] = r.audio_path;
  body["device"] = r.device;
  body["language"] = r.language;
  body["lines"] = std::move(lines);
  body["separate"] = r.separate;
  return dump_compact(body);
}

Result<AlignResponse> align_response_from_json(std::string_view body) {
  MV_TRY(json v, strict_body(body));
  MV_TRY_VOID(expect_object(v, "reply"));
  MV_TRY(const json* starts, member(v, "starts"));
  MV_TRY_VOID(expect_object(*starts, "field `starts`"));
  AlignResponse out;
  // Keys are line ids, and an integer or a float value is read as a double; for example
  // {"starts":{"l1":1}} gives starts["l1"] = 1.0. An empty object gives an empty map.
  for (const auto& [id, value] : starts->items()) {
    if (!value.is_number())
      return fail(fmt::format("field `starts`, line `{}`: expected a number, found {}", id, value.type_name()));
    out.starts[id] = value.get<double>();
  }
  return out;
}

// Fields are read in the order cuda, mps, align_device, demucs_device, torch, and the first bad
// one stops the read, so only that field's error is reported.
Result<DeviceInfo> device_info_from_json(const json& v) {
  MV_TRY_VOID(expect_object(v, "field `devices`"));
  DeviceInfo d;
  MV_TRY(d.cuda, bool_member(v, "cuda"));
  MV_TRY(d.mps, bool_member(v, "mps"));
  MV_TRY(d.align_device, string_member(v, "align_device"));
  MV_TRY(d.demucs_device, string_member(v, "demucs_device"));
  MV_TRY(d.torch, string_member(v, "torch"));
  return d;
}

Result<HealthInfo> health_info_from_json(std::string_view body) {
  MV_TRY(json v, strict_body(body));
  MV_TRY_VOID(expect_object(v, "reply"));
  HealthInfo h;
  MV_TRY(h.status, string_member(v, "status"));
  MV_TRY(const json* devices, member(v, "devices"));
  MV_TRY(h.devices, device_info_from_json(*devices));
  return h;
}

ordered_json device_info_to_json(const DeviceInfo& d) {
  ordered_json o = ordered_json::object();
  o["cuda"] = d.cuda;
  o["mps"] = d.mps;
  o["align_device"] = d.align_device;
  o["demucs_device"] = d.demucs_device;
  o["torch"] = d.torch;
  return o;
}

ordered_json health_info_to_json(const HealthInfo& h) {
  ordered_json o = ordered_json::object();
  o["status"] = h.status;
  o["devices"] = device_info_to_json(h.devices);
  return o;
}

Result<StartMap> align_lyrics(SidecarSlot& slot, const AlignRuntime& runtime, const ProgressSink& sink,
                              const std::string& audio_path, const std::vector<AlignLine>& lines,
                              const std::string& language, bool separate, const std::string& device) {
  // A failure here is returned unchanged, before any request is built.
  MV_TRY(SidecarEndpoint endpoint, ensure_sidecar(slot, runtime, sink));
  HttpRequest req;
  req.method = "POST";
  req.path = "/align";
  req.headers = {{"Content-Type", "application/json"}, {kTokenHeader, endpoint.token}};
  req.body = align_request_json(AlignRequest{audio_path, device, language, lines, separate});
  std::expected<HttpReply, HttpError> reply;
  {
    // The inner block confines the InFlight guard to the request itself, so it ends before the
    // reply is examined.
    InFlight busy(endpoint.in_flight);
    reply = http_loopback(endpoint.port, req, slot.limits.align_connect, slot.limits.align_read);
  }
  if (!reply) return fail("alignment request failed: " + reply.error().description);
  if (reply->status >= 400) {
    std::string reason = fmt::format("HTTP {}", reply->status);
    // The error body is parsed without the strict reader. A JSON object with a string `detail`
    // supplies the reason; any other body falls back to a text such as "alignment failed: HTTP
    // 500".
    if (auto body = parse_json(reply->body); body && body->is_object()) {
      auto it = body->find("detail");
      if (it != body->end() && it->is_string()) reason = it->get<std::string>();
    }
    return fail("alignment failed: " + reason);
  }
  auto parsed = align_response_from_json(reply->body);
  if (!parsed) return fail("bad align response: " + parsed.error().message());
  return std::move(parsed->starts);
}

// Unlike align_lyrics, this call is not wrapped in InFlight and uses the health time-outs. The
// method stays at the HttpRequest default GET, so no body or Content-Length is sent.
Result<HealthInfo> sidecar_health(SidecarSlot& slot, const AlignRuntime& runtime, const ProgressSink& sink) {
  MV_TRY(SidecarEndpoint endpoint, ensure_sidecar(slot, runtime, sink));
  HttpRequest req;
  req.path = "/health";
  req.headers = {{kTokenHeader, endpoint.token}};
  auto reply = http_loopback(endpoint.port, req, slot.limits.health_connect, slot.limits.health_read);
  if (!reply) return fail("health request failed: " + reply.error().description);
  if (reply->status >= 400)
    return fail(fmt::format("health request failed: http://127.0.0.1:{}/health: status code {}", endpoint.port,
                            reply->status));
  auto parsed = health_info_from_json(reply->body);
  if (!parsed) return fail("bad health response: " + parsed.error().message());
  return *parsed;
}

}  // namespace melvox::align
