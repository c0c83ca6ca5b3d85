/*
 * Serves canned responses to a client under test and records what it sent. The constructor binds a
 * listening socket and starts serve on a background thread. serve accepts connections one at a
 * time and passes each to handle, which parses the request head, looks up the route and writes a
 * single response before the connection closes. routes_ and requests_ are shared between that
 * thread and the test, so route and requests lock mu_. Routes should be set before the client
 * connects, because each request is matched against the table as it stands when it arrives.
 */
#pragma once
// A loopback fake of the photo service for tests: a tiny HTTP/1.1 server on 127.0.0.1 with an
// ephemeral port, run on its own thread. Routes are exact paths (the query is ignored for
// matching and recorded); "{base}" in a body is replaced by the server's own address. It serves
// a bounded number of connections and stops by itself when idle, so a test can never hang on it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace melvox::testing {

struct FakeResponse {
  int status = 200;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  uint64_t filler_bytes = 0;  // when set: a body of this many bytes, streamed, instead of `body`
};

struct FakeRequest {
  std::string method;
  std::string path;   // without the query
  std::string query;  // after "?", as sent
  std::map<std::string, std::string> headers;  // names in lower case
  bool has(const std::string& name) const { return headers.count(name) > 0; }
  std::string header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
  }
};

// A 16 x 8 baseline JPEG.
inline std::string tiny_jpeg() {
  static const unsigned char bytes[] = {
      0xff, 0xd8, 0xff, 0xe0, 0x00, 0x10, 0x4a, 0x46, 0x49, 0x46, 0x00, 0x01,
      0x02, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0xff, 0xfe, 0x00, 0x10,
      0x4c, 0x61, 0x76, 0x63, 0x35, 0x39, 0x2e, 0x33, 0x37, 0x2e, 0x31, 0x30,
      0x30, 0x00, 0xff, 0xdb, 0x00, 0x43, 0x00, 0x08, 0x0a, 0x0a, 0x0b, 0x0a,
      0x0b, 0x0d, 0x0d, 0x0d, 0x0d, 0x0d, 0x0d, 0x10, 0x0f, 0x10, 0x10, 0x10,
      0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x12, 0x12, 0x12, 0x15,
      0x15, 0x15, 0x12, 0x12, 0x12, 0x10, 0x10, 0x12, 0x12, 0x14, 0x14, 0x15,
      0x15, 0x17, 0x17, 0x17, 0x15, 0x15, 0x15, 0x15, 0x17, 0x17, 0x19, 0x19,
      0x19, 0x1e, 0x1e, 0x1c, 0x1c, 0x23, 0x23, 0x24, 0x2b, 0x2b, 0x33, 0xff,
      0xc4, 0x00, 0x4c, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x06, 0x01, 0x01,
      0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x06, 0x07, 0x10, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x11,
      0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0xff, 0xc0, 0x00, 0x11, 0x08, 0x00, 0x08,
      0x00, 0x10, 0x03, 0x01, 0x22, 0x00, 0x02, 0x11, 0x00, 0x03, 0x11, 0x00,
      0xff, 0xda, 0x00, 0x0c, 0x03, 0x01, 0x00, 0x02, 0x11, 0x03, 0x11, 0x00,
      0x3f, 0x00, 0x8b, 0x00, 0x51, 0x7f, 0x7f, 0xff, 0xd9
  };
  // Built with an explicit size, so zero bytes inside the table are kept instead of ending the
  // string.
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

class FakeUnsplash {
 public:
  static constexpr int kMaxConnections = 200;
  static constexpr std::chrono::seconds kIdleStop{30};

  // If bind or listen fails, port_ stays 0, but the serving thread still starts and simply times
  // out.
  FakeUnsplash() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port, which getsockname then reads back into port_.
    addr.sin_port = 0;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::listen(fd_, 16) == 0) {
      socklen_t len = sizeof addr;
      ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
      port_ = ntohs(addr.sin_port);
    }
    thread_ = std::thread([this] { serve(); });
  }
  // serve checks stop_ after each 50 ms poll, so join waits at most one poll plus any connection
  // being handled.
  ~FakeUnsplash() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    ::close(fd_);
  }
  FakeUnsplash(const FakeUnsplash&) = delete;
  FakeUnsplash& operator=(const FakeUnsplash&) = delete;

  int port() const { return port_; }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

  void route(const std::string& path, FakeResponse response) {
    std::lock_guard lock(mu_);
    routes_[path] = std::move(response);
  }
  std::vector<FakeRequest> requests() const {
    std::lock_guard lock(mu_);
    return requests_;
  }
  // Matches on the path without the query, against a snapshot taken under the lock.
  std::vector<FakeRequest> requests_to(const std::string& path) const {
    std::vector<FakeRequest> out;
    for (auto& r : requests())
      if (r.path == path) out.push_back(r);
    return out;
  }

 private:
  void serve() {
    auto last = std::chrono::steady_clock::now();
    int served = 0;
    // The loop ends on stop, after 200 accepted connections, or after 30 s without one.
    while (!stop_ && served < kMaxConnections && std::chrono::steady_clock::now() - last < kIdleStop) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) continue;
      ++served;
      // Connections are handled one at a time on this thread, so a second client waits in the
      // listen backlog of 16.
      handle(c);
      ::close(c);
      last = std::chrono::steady_clock::now();
    }
  }

  static std::string reason(int status) {
    switch (status) {
      case 200: return "OK";
      case 302: return "Found";
      case 401: return "Unauthorized";
      case 403: return "Forbidden";
      case 404: return "Not Found";
      case 500: return "Internal Server Error";
      // Codes not listed still get a reason phrase, so the status line stays well formed.
      default: return "Status";
    }
  }

  static void send_all(int c, const char* data, size_t n) {
    while (n > 0) {
      ssize_t k = ::send(c, data, n, MSG_NOSIGNAL);
      if (k <= 0) return;  // the client went away (it may stop reading on purpose)
      data += k;
      n -= static_cast<size_t>(k);
    }
  }

  // The 5 s socket timeouts keep a silent or stalled client from blocking the serving thread for
  // long.
  void handle(int c) {
    timeval tv{5, 0};
    ::setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(c, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    std::string head;
    char buf[4096];
    // Reads until the blank line that ends the head, or 64 KiB. Any request body is never read.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
      ssize_t n = ::recv(c, buf, sizeof buf, 0);
      if (n <= 0) return;
      head.append(buf, static_cast<size_t>(n));
    }
    FakeRequest req;
    size_t eol = head.find("\r\n");
    std::string line = head.substr(0, eol);
    size_t sp1 = line.find(' '), sp2 = line.rfind(' ');
    // A request line without two separate spaces gets no reply and is not recorded.
    if (sp1 == std::string::npos || sp2 <= sp1) return;
    req.method = line.substr(0, sp1);
    std::string target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    size_t q = target.find('?');
    // When there is no '?', q is npos and the whole target becomes the path.
    req.path = target.substr(0, q);
    if (q != std::string::npos) req.query = target.substr(q + 1);
    size_t pos = eol + 2;
    while (pos < head.size()) {
      size_t end = head.find("\r\n", pos);
      // An empty line ends the headers. A repeated header name keeps only its last value.
      if (end == std::string::npos || end == pos) break;
      std::string h = head.substr(pos, end - pos);
      size_t colon = h.find(':');
      if (colon != std::string::npos) {
        std::string name = h.substr(0, colon);
        for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        // Only leading spaces are trimmed from a header value; trailing spaces are kept.
        size_t v = h.find_first_not_of(' ', colon + 1);
        req.headers[name] = v == std::string::npos ? std::string() : h.substr(v);
      }
      pos = end + 2;
    }
    FakeResponse resp;
    {
      // The request is recorded and the route copied under one lock, so later route changes cannot
      // alter this reply.
      std::lock_guard lock(mu_);
      requests_.push_back(req);
      auto it = routes_.find(req.path);
      if (it != routes_.end())
        resp = it->second;
      else
        resp = FakeResponse{404, "{\"errors\":[\"not found\"]}", {}, 0};
    }
    std::string body = resp.body;
    // Replaces every "{base}" (6 characters). base() never contains the marker, so the loop ends.
    for (size_t at; (at = body.find("{base}")) != std::string::npos;) body.replace(at, 6, base());
    // resp is a local copy, so headers are rewritten in place without touching routes_.
    for (auto& [k, v] : resp.headers)
      for (size_t at; (at = v.find("{base}")) != std::string::npos;) v.replace(at, 6, base());
    // Content-Length uses the filler size when one is set, otherwise the body after substitution.
    const uint64_t length = resp.filler_bytes ? resp.filler_bytes : body.size();
    std::string out = "HTTP/1.1 " + std::to_string(resp.status) + " " + reason(resp.status) + "\r\n";
    out += "Content-Length: " + std::to_string(length) + "\r\nConnection: close\r\n";
    for (const auto& [k, v] : resp.headers) out += k + ": " + v + "\r\n";
    out += "\r\n";
    send_all(c, out.data(), out.size());
    if (resp.filler_bytes) {
      // Streams 64 KiB chunks of 'x'; a partial send just lowers the count still left.
      std::string chunk(1 << 16, 'x');
      for (uint64_t left = resp.filler_bytes; left > 0;) {
        size_t n = static_cast<size_t>(std::min<uint64_t>(left, chunk.size()));
        ssize_t k = ::send(c, chunk.data(), n, MSG_NOSIGNAL);
        // Stops when the client closes or the send times out.
        if (k <= 0) return;
        left -= static_cast<uint64_t>(k);
      }
    } else {
      send_all(c, body.data(), body.size());
    }
  }

  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  // Mutable so the const requests() can lock it.
  mutable std::mutex mu_;
  std::map<std::string, FakeResponse> routes_;
  std::vector<FakeRequest> requests_;
};

}  // namespace melvox::testing
