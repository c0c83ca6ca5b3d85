#pragma once
// Decoding of a command's arguments: one camelCase key after another, the first failure ends the
// call with "invalid args `{key}` for command `{command}`: {cause}".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/project.hpp"
#include "util/json.hpp"
#include "util/result.hpp"

namespace melvox::app {

class ArgReader {
 public:
  // `args` that is not an object reads as an object without keys.
  ArgReader(const json& args, std::string_view command) : args_(args), command_(command) {}

  Result<std::string> text(std::string_view key) const;
  Result<std::optional<std::string>> optional_text(std::string_view key) const;
  Result<uint64_t> u64(std::string_view key) const;
  Result<uint32_t> u32(std::string_view key) const;
  Result<std::optional<uint32_t>> optional_u32(std::string_view key) const;
  Result<double> number(std::string_view key) const;
  Result<std::optional<bool>> optional_bool(std::string_view key) const;
  // A JSON array of integers 0 to 255.
  Result<std::vector<uint8_t>> bytes(std::string_view key) const;
  // Decoded by the project document's own rules.
  Result<model::Project> project(std::string_view key) const;

 private:
  const json* find(std::string_view key) const;
  Error missing(std::string_view key) const;
  Error invalid(std::string_view key, const std::string& cause) const;
  Result<const json*> required(std::string_view key) const;

  const json& args_;
  std::string command_;
};

// The decoder's description of a value that has the wrong type ("found a string \"x\"").
std::string describe_json_value(const json& value);

}  // namespace melvox::app
