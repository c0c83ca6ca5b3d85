#pragma once
// The backdrop's settings as a component-style schema, and the lenient reader of a project's
// backgroundVideoConfig. Above media (which draws the backdrop) and the component framework
// (which owns schemas and normalisation).
#include "component/schema.hpp"
#include "media/backdrop.hpp"
#include "util/json.hpp"

namespace melvox::engine {

// The six backdrop settings; a new value on every call.
component::ConfigSchema backdrop_config_schema();

// Reads the project's backgroundVideoConfig leniently; never fails.
media::BackdropConfig backdrop_config_from_json(const json& value);

}  // namespace melvox::engine
