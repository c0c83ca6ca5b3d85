#pragma once
// A small blocking HTTP/1.1 client for the loopback service: one connection per request, a
// connect time-out and a time-out for each single read, no overall deadline.
#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "util/result.hpp"

namespace melvox::align {

struct HttpRequest {
  std::string method = "GET";
  std::string path = "/";
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;  // sent with Content-Length when the method is POST
};

struct HttpReply {
  int status = 0;
  std::string body;
};

enum class HttpFailure { Connect, Timeout, Closed, Malformed, Io };

struct HttpError {
  HttpFailure kind = HttpFailure::Io;
  std::string description;
};

using Seconds = std::chrono::duration<double>;

// Any status comes back as a reply; only transport failures are errors.
std::expected<HttpReply, HttpError> http_loopback(uint16_t port, const HttpRequest& request, Seconds connect_timeout,
                                                  Seconds read_timeout);

}  // namespace melvox::align
