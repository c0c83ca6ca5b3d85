#pragma once
// Numbers as messages show them: the shortest digits that read back as the same value, laid
// out positionally (never an exponent), so 1e23 prints as a 1 and 23 zeros and 0.1 as "0.1".
#include <string>

namespace melvox {

// "NaN", "inf" and "-inf" for the non-finite values; whole values have no fractional part.
std::string shortest_decimal(double v);
// The same at single precision: 0.1f prints "0.1", not the double nearest to it.
std::string shortest_decimal(float v);

}  // namespace melvox
