#pragma once
// Reconciling a stored configuration with its schema: lenient for rendering, strict for the CLI.
#include <expected>
#include <string>
#include <vector>

#include "component/schema.hpp"
#include "util/json.hpp"

namespace melvox::component {

// One member per schema field: bad or missing values take their defaults, sliders are bounded,
// unknown keys are dropped. Never fails.
json normalize_config(const ConfigSchema& schema, const json& config);

// The object to store, or every problem found (unknown keys first, then fields in schema order).
using ValidatedConfig = std::expected<json, std::vector<std::string>>;
ValidatedConfig validate_config(const ConfigSchema& schema, const json& config);

// A number as messages show it: shortest round-trip digits, never an exponent ("4", "0.25").
std::string format_message_number(double v);

}  // namespace melvox::component
