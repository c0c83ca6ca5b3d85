/*
 * Builds the script the page runs and the script texts the window sends back to it. bridge_script
 * hands out the injected script, created once on first use. parse_bridge_message turns each posted
 * JSON text into a BridgeMessage. settle_script and event_script wrap values in calls to the two
 * hidden globals that script defines. Every value passes through js_value on its way into those
 * texts, so answers, error texts and event payloads are all escaped the same way. is_app_uri and
 * is_external_link are plain, case-sensitive prefix tests on page addresses.
 */
#include "app/bridge.hpp"

#include <fmt/format.h>

#include "app/ui_assets.hpp"
#include "model/json_text.hpp"

namespace melvox::app {

namespace {

// The early return leaves an existing window.melvox in place, so a second injection keeps the
// first set of pending calls. Each call gets the next id and waits in `pending` until
// __melvoxSettle resolves or rejects it. A settle for an unknown or already settled id does
// nothing. The `bytes` replacer turns ArrayBuffers and typed views into plain arrays of numbers
// before JSON.stringify. The three globals are defined non-writable and non-configurable, so page
// scripts cannot replace them.
const char* const kScript = R"JS((() => {
  'use strict';
  if (window.melvox) return;
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.melvox;
  let nextId = 1;
  const pending = new Map();
  const listeners = new Map();
  const bytes = (key, value) => {
    if (value instanceof ArrayBuffer) return Array.from(new Uint8Array(value));
    if (ArrayBuffer.isView(value)) return Array.from(new Uint8Array(value.buffer, value.byteOffset, value.byteLength));
    return value;
  };
  const call = (kind, name, args) => new Promise((resolve, reject) => {
    if (!handler) { reject('the bridge is not available'); return; }
    const id = nextId++;
    pending.set(id, { resolve, reject });
    try {
      handler.postMessage(JSON.stringify({ id, kind, name, args: args === undefined || args === null ? {} : args }, bytes));
    } catch (e) {
      pending.delete(id);
      reject(String(e));
    }
  });
  const settle = (id, ok, value) => {
    const p = pending.get(id);
    if (!p) return;
    pending.delete(id);
    if (ok) p.resolve(value); else p.reject(value);
  };
  const emit = (event, payload) => {
    const set = listeners.get(event);
    if (!set) return;
    for (const cb of Array.from(set)) {
      try { cb(payload); } catch (e) { console.error(e); }
    }
  };
  const listen = (event, cb) => {
    if (!listeners.has(event)) listeners.set(event, new Set());
    listeners.get(event).add(cb);
    return () => { const set = listeners.get(event); if (set) set.delete(cb); };
  };
  const api = Object.freeze({
    invoke: (name, args) => call('invoke', String(name), args),
    listen,
    saveDialog: (options) => call('dialog', 'save', options),
    openUrl: (url) => call('open', 'url', { url: String(url) }),
  });
  const fixed = { writable: false, configurable: false, enumerable: false };
  Object.defineProperty(window, 'melvox', { value: api, ...fixed });
  Object.defineProperty(window, '__melvoxSettle', { value: settle, ...fixed });
  Object.defineProperty(window, '__melvoxEmit', { value: emit, ...fixed });
})();
)JS";

std::string js_value(const ordered_json& v) {
  std::string text = model::write_json_compact(v);
  // JSON allows these two raw; older script engines do not.
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 3, "\xE2\x80\xA8") == 0) {
      out += "\\u2028";
      i += 2;
    } else if (text.compare(i, 3, "\xE2\x80\xA9") == 0) {
      out += "\\u2029";
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

const std::string& bridge_script() {
  // A function-local static: it is built on the first call, and later calls return the same
  // reference.
  static const std::string s(kScript);
  return s;
}

Result<BridgeMessage> parse_bridge_message(std::string_view text) {
  MV_TRY(json v, parse_json(text));
  if (!v.is_object()) return fail("bridge message is not an object");
  BridgeMessage m;
  auto id = v.find("id");
  // is_number_unsigned rejects negative, fractional and string ids, so such messages fail here
  // with no id to answer.
  if (id == v.end() || !id->is_number_unsigned()) return fail("bridge message has no id");
  m.id = id->get<uint64_t>();
  auto kind = v.find("kind");
  auto name = v.find("name");
  if (kind == v.end() || !kind->is_string() || name == v.end() || !name->is_string())
    return fail("bridge message has no kind or name");
  m.kind = kind->get<std::string>();
  m.name = name->get<std::string>();
  auto args = v.find("args");
  // A missing or null args becomes an empty object. Any other value, an array or a string
  // included, is kept as it is.
  m.args = args == v.end() || args->is_null() ? json::object() : std::move(*args);
  return m;
}

std::string settle_script(uint64_t id, bool ok, const ordered_json& value) {
  return fmt::format("window.__melvoxSettle({}, {}, {});", id, ok ? "true" : "false", js_value(value));
}

std::string settle_script(uint64_t id, const Answer& answer) {
  // Index 0 of Answer is the success value. Index 1 is converted to JSON and becomes the promise's
  // rejection reason.
  if (const auto* v = std::get_if<0>(&answer)) return settle_script(id, true, *v);
  return settle_script(id, false, ordered_json(std::get<1>(answer)));
}

std::string event_script(const std::string& event, const ordered_json& payload) {
  // The event name also goes through js_value, so it arrives as a quoted and escaped string
  // literal.
  return fmt::format("window.__melvoxEmit({}, {});", js_value(ordered_json(event)), js_value(payload));
}

bool is_app_uri(std::string_view uri) {
  const std::string prefix = std::string(kUiScheme) + ":";
  // The test is case-sensitive, and the bare prefix "melvox:" on its own already counts.
  return uri.size() >= prefix.size() && uri.substr(0, prefix.size()) == prefix;
}

bool is_external_link(std::string_view uri) {
  for (std::string_view scheme : {"http:", "https:", "mailto:", "tel:"})
    if (uri.size() > scheme.size() && uri.substr(0, scheme.size()) == scheme) return true;
  return false;
}

}  // namespace melvox::app
