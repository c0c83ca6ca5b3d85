#pragma once
// The page's side of the bridge and the messages it exchanges with the window. The script below
// is injected into the page before its own scripts run and gives it one global object:
//
//   window.melvox.invoke(name, args)  -> Promise: the command's answer, or its error text as the
//                                        rejection reason (typed byte arrays in `args` travel as
//                                        plain arrays of numbers)
//   window.melvox.listen(event, cb)   -> a function that removes the listener; cb(payload)
//   window.melvox.saveDialog(options) -> Promise: the chosen path, or null when cancelled;
//                                        options {title?, defaultPath?, filters?: [{name, extensions}]}
//   window.melvox.openUrl(url)        -> Promise: null; http, https, mailto and tel only
//
// Each call is posted as one JSON text {id, kind, name, args} to the script message handler
// "melvox"; the window settles it with window.__melvoxSettle(id, ok, value) and delivers events
// with window.__melvoxEmit(event, payload). No GTK in here.
#include <cstdint>
#include <string>
#include <string_view>

#include "app/dispatcher.hpp"
#include "util/json.hpp"
#include "util/result.hpp"

namespace melvox::app {

inline constexpr const char* kBridgeHandlerName = "melvox";

// The script injected at document start.
const std::string& bridge_script();

struct BridgeMessage {
  uint64_t id = 0;
  std::string kind;  // "invoke", "dialog" or "open"
  std::string name;  // command name for "invoke"
  json args;         // an object
};

// Reads one posted message; anything malformed is an error (and the call is not answered,
// having no id to answer to, unless the id itself could be read).
Result<BridgeMessage> parse_bridge_message(std::string_view text);

// Script texts the window evaluates in the page.
std::string settle_script(uint64_t id, const Answer& answer);
std::string settle_script(uint64_t id, bool ok, const ordered_json& value);
std::string event_script(const std::string& event, const ordered_json& payload);

// True when a page address belongs to the app's own scheme ("melvox:").
bool is_app_uri(std::string_view uri);

// Links the opener hands to the system's default handler.
bool is_external_link(std::string_view uri);

}  // namespace melvox::app
