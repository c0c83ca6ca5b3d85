/*
 * Formats a float or double by taking std::to_chars' shortest round-trip scientific form, then
 * rewriting those same digits positionally. It shifts the decimal point by the exponent and pads
 * with zeros, so no exponent ever appears in the output.
 */
#include "util/decimal.hpp"

#include <charconv>
#include <cmath>
#include <string_view>

namespace melvox {

namespace {

// `sci` is std::to_chars' shortest scientific form ("-1.5e+300"); the same digits positionally.
std::string positional(std::string_view sci) {
  std::string out;
  if (!sci.empty() && sci.front() == '-') {
    out += '-';
    sci.remove_prefix(1);
  }
  const size_t e = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e))
    if (c != '.') digits += c;
  int exp = 0;
  std::string_view exp_text = sci.substr(e + 1);
  // std::from_chars does not accept a leading '+', so it is dropped before parsing.
  if (!exp_text.empty() && exp_text.front() == '+') exp_text.remove_prefix(1);
  std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exp);
  // The decimal point sits after the first digit, moved by the exponent.
  const long point = 1L + exp;
  const long n = static_cast<long>(digits.size());
  // "1.5e-03" has digits "15" and point -2, giving "0.0015"; "1e+23" has point 24 past one digit,
  // giving 1 and 23 zeros; "1.25e+00" splits at 1, giving "1.25".
  if (point <= 0) {
    out += "0.";
    out.append(static_cast<size_t>(-point), '0');
    out += digits;
  } else if (point >= n) {
    out += digits;
    out.append(static_cast<size_t>(point - n), '0');
  } else {
    out.append(digits, 0, static_cast<size_t>(point));
    out += '.';
    out.append(digits, static_cast<size_t>(point));
  }
  return out;
}

template <class F>
std::string shortest(F v) {
  // Handled first: the rewriting below only understands finite scientific forms.
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  return positional(std::string_view(buf, static_cast<size_t>(res.ptr - buf)));
}

}  // namespace

std::string shortest_decimal(double v) { return shortest(v); }
std::string shortest_decimal(float v) { return shortest(v); }

}  // namespace melvox
