/*
 * Turns floats into doubles that print short, writes JSON either compact or indented by two
 * spaces, and parses text with nlohmann's plain parser or with a SAX handler that also catches
 * repeated keys. Both public parsers share one template, so json and ordered_json follow the same
 * rules, and every failure comes back as a Result error rather than an exception.
 */
#include "util/json.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <set>
#include <vector>

namespace melvox {

// Non-finite values skip the text round trip. to_chars writes the shortest digits that read back
// as this float, and strtod reads those digits as a double, so 0.1f becomes 0.1 rather than
// 0.100000001490116.
double f32_as_double(float v) {
  if (!std::isfinite(v)) return static_cast<double>(v);
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  *res.ptr = '\0';
  return std::strtod(buf, nullptr);
}

namespace {
template <class J>
std::string dump_with(const J& v, int indent) {
  return v.dump(indent, ' ', false, nlohmann::detail::error_handler_t::replace);
}

// Tracks the keys of every open object and reports a repeat.
template <class J>
struct DuplicateCheck : nlohmann::detail::json_sax_dom_parser<J> {
  using Base = nlohmann::detail::json_sax_dom_parser<J>;
  // There is one set per open object, pushed and popped with it, so the same key in sibling or
  // nested objects is not a repeat.
  std::vector<std::set<std::string>> keys;
  bool duplicate = false;
  std::string duplicate_key;
  explicit DuplicateCheck(J& j) : Base(j, false) {}
  bool start_object(std::size_t n) {
    keys.emplace_back();
    return Base::start_object(n);
  }
  bool end_object() {
    keys.pop_back();
    return Base::end_object();
  }
  bool key(typename J::string_t& k) {
    if (!keys.back().insert(k).second) {
      duplicate = true;
      duplicate_key = k;
      return false;
    }
    return Base::key(k);
  }
};

template <class J>
Result<J> parse_with(std::string_view text, bool reject_duplicates) {
  try {
    if (!reject_duplicates) return J::parse(text.begin(), text.end());
    J out;
    DuplicateCheck<J> sax(out);
    bool ok = J::sax_parse(text.begin(), text.end(), &sax, nlohmann::detail::input_format_t::json, true);
    // This is checked first because stopping on a duplicate also makes sax_parse report failure.
    if (sax.duplicate) return fail("duplicate key \"" + sax.duplicate_key + "\"");
    if (!ok || sax.is_errored()) return fail("invalid JSON");
    return out;
  } catch (const std::exception& e) {
    return fail(e.what());
  }
}
}  // namespace

std::string dump_compact(const json& v) { return dump_with(v, -1); }
std::string dump_compact(const ordered_json& v) { return dump_with(v, -1); }
std::string dump_pretty(const json& v) { return dump_with(v, 2); }
std::string dump_pretty(const ordered_json& v) { return dump_with(v, 2); }

Result<json> parse_json(std::string_view text, bool reject_duplicates) {
  return parse_with<json>(text, reject_duplicates);
}
Result<ordered_json> parse_ordered_json(std::string_view text, bool reject_duplicates) {
  return parse_with<ordered_json>(text, reject_duplicates);
}

}  // namespace melvox
