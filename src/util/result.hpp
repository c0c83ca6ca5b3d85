#pragma once
// Errors are values: a chain of messages, outermost first.
#include <expected>
#include <string>
#include <utility>
#include <vector>

namespace melvox {

class Error {
 public:
  Error() = default;
  explicit Error(std::string message) { chain_.push_back(std::move(message)); }

  // Adds an outer context phrase ("opening encoder").
  Error& context(std::string phrase) & {
    chain_.insert(chain_.begin(), std::move(phrase));
    return *this;
  }
  Error&& context(std::string phrase) && {
    chain_.insert(chain_.begin(), std::move(phrase));
    return std::move(*this);
  }

  // The outermost text: what commands and the command-line tool print.
  const std::string& message() const {
    static const std::string empty;
    return chain_.empty() ? empty : chain_.front();
  }
  // Every message joined with ": ", outermost first: what an export reports.
  std::string chain() const {
    std::string out;
    for (size_t i = 0; i < chain_.size(); ++i) {
      if (i) out += ": ";
      out += chain_[i];
    }
    return out;
  }
  const std::vector<std::string>& messages() const { return chain_; }

 private:
  std::vector<std::string> chain_;
};

template <class T>
using Result = std::expected<T, Error>;

inline std::unexpected<Error> fail(std::string message) { return std::unexpected(Error(std::move(message))); }
inline std::unexpected<Error> fail(Error e) { return std::unexpected(std::move(e)); }

// Wraps a failed result's error in one more context phrase.
template <class T>
Result<T> with_context(Result<T> r, std::string phrase) {
  if (!r) r.error().context(std::move(phrase));
  return r;
}

}  // namespace melvox

// Propagates an error: MV_TRY(auto x, expr); or MV_TRY_VOID(expr);
#define MV_CONCAT_INNER(a, b) a##b
#define MV_CONCAT(a, b) MV_CONCAT_INNER(a, b)
#define MV_TRY_IMPL(tmp, decl, expr)                    \
  auto tmp = (expr);                                    \
  if (!tmp) return std::unexpected(std::move(tmp).error()); \
  decl = std::move(*tmp)
#define MV_TRY(decl, expr) MV_TRY_IMPL(MV_CONCAT(mv_try_, __LINE__), decl, expr)
#define MV_TRY_VOID(expr)                                                  \
  do {                                                                     \
    auto mv_try_v = (expr);                                                \
    if (!mv_try_v) return std::unexpected(std::move(mv_try_v).error());    \
  } while (0)
