#include "align/http.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>

#include <fmt/format.h>

namespace melvox::align {

namespace {

// Cap on everything buffered for one reply, headers included: 64 << 20 = 67,108,864 bytes.
constexpr size_t kMaxReply = 64u << 20;

// Owns the descriptor and closes it when it leaves scope, so the early returns after connecting
// need no close call.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// Rounds up, so a positive time-out under a millisecond still waits: 0.0004 s gives 0.4, then 1
// ms, where 0 would make poll return at once. Zero, negative and NaN give 0. Values over 2e9 ms
// are clamped to fit an int.
int to_ms(Seconds s) {
  double ms = std::ceil(s.count() * 1000.0);
  if (!(ms > 0)) return 0;
  return ms > 2e9 ? 2000000000 : static_cast<int>(ms);
}

std::unexpected<HttpError> failure(HttpFailure kind, std::string text) {
  return std::unexpected(HttpError{kind, std::move(text)});
}

// Lowers ASCII only, independent of locale; used to compare header names and values without regard
// to case.
std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Strips spaces and tabs at the front, and also carriage returns at the back, since header lines
// may end in one. An all-blank input gives an empty string.
std::string trim(std::string s) {
  size_t a = s.find_first_not_of(" \t");
  size_t b = s.find_last_not_of(" \t\r");
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

class Conn {
 public:
  Conn(int fd, Seconds read_timeout, std::string address)
      : fd_(fd), timeout_ms_(to_ms(read_timeout)), timeout_(read_timeout), address_(std::move(address)) {}

  // Appends what one read yields; 0 at the end of the stream.
  std::expected<size_t, HttpError> read_some() {
    // Each pass waits at most the read time-out, which therefore bounds each single read and not
    // the whole reply. EINTR restarts the wait or the read.
    for (;;) {
      pollfd p{fd_, POLLIN, 0};
      int r = ::poll(&p, 1, timeout_ms_);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) return failure(HttpFailure::Io, fmt::format("waiting for {}: {}", address_, std::strerror(errno)));
      if (r == 0)
        return failure(HttpFailure::Timeout,
                       fmt::format("timed out after {}s waiting to read from {}", timeout_.count(), address_));
      // Takes up to 64 KiB per recv. When n is 0 nothing is appended and 0 is returned, which
      // callers take to mean the peer closed.
      char buf[65536];
      ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == ECONNRESET)
        return failure(HttpFailure::Closed, "connection to " + address_ + " was reset before the reply was complete");
      if (n < 0) return failure(HttpFailure::Io, fmt::format("reading from {}: {}", address_, std::strerror(errno)));
      data.append(buf, static_cast<size_t>(n));
      // Checked after the append, so a reply fails as soon as the total buffered passes the cap.
      if (data.size() > kMaxReply) return failure(HttpFailure::Malformed, "reply from " + address_ + " is too large");
      return static_cast<size_t>(n);
    }
  }

  // Reads until `data` holds at least `n` bytes past `from`.
  std::expected<void, HttpError> need(size_t from, size_t n) {
    // For example need(100, 10) reads until data.size() is at least 110. A clean close before then
    // is an error, unlike in read_some.
    while (data.size() < from + n) {
      auto got = read_some();
      if (!got) return std::unexpected(got.error());
      if (*got == 0) return failure(HttpFailure::Closed, "connection to " + address_ + " closed in the middle of a reply");
    }
    return {};
  }

  std::expected<size_t, HttpError> find_from(size_t from, std::string_view what) {
    for (;;) {
      // Each time the buffer grows, the search covers it again from `from`, so a match split
      // across two reads is still found. The result is an offset into `data`.
      size_t at = data.find(what, from);
      if (at != std::string::npos) return at;
      auto got = read_some();
      if (!got) return std::unexpected(got.error());
      if (*got == 0)
        return failure(HttpFailure::Closed, data.empty() ? "connection to " + address_ + " closed without a reply"
                                                         : "connection to " + address_ + " closed in the middle of a reply");
    }
  }

  std::string data;
  const std::string& address() const { return address_; }

 private:
  int fd_;
  int timeout_ms_;
  Seconds timeout_;
  std::string address_;
};

std::expected<void, HttpError> send_all(int fd, const std::string& bytes, const std::string& address) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    // Loops because send may take fewer bytes than asked. MSG_NOSIGNAL turns writing to a closed
    // peer into EPIPE instead of a SIGPIPE that would end the process.
    ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EPIPE || errno == ECONNRESET))
      return failure(HttpFailure::Closed, "connection to " + address + " closed while the request was sent");
    if (n < 0) return failure(HttpFailure::Io, fmt::format("sending to {}: {}", address, std::strerror(errno)));
    sent += static_cast<size_t>(n);
  }
  return {};
}

std::expected<int, HttpError> connect_loopback(uint16_t port, Seconds timeout, const std::string& address) {
  // Non-blocking only so that connect can return EINPROGRESS and be bounded by poll. SOCK_CLOEXEC
  // keeps the socket out of child processes.
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return failure(HttpFailure::Io, fmt::format("creating a socket: {}", std::strerror(errno)));
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int rc = ::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
  // When the socket becomes writable the attempt has finished; SO_ERROR then tells success (0)
  // from refusal.
  if (rc < 0 && errno == EINPROGRESS) {
    pollfd p{fd, POLLOUT, 0};
    int r;
    do {
      r = ::poll(&p, 1, to_ms(timeout));
    } while (r < 0 && errno == EINTR);
    if (r == 0) {
      ::close(fd);
      return failure(HttpFailure::Timeout, fmt::format("timed out after {}s connecting to {}", timeout.count(), address));
    }
    int err = 0;
    socklen_t len = sizeof err;
    ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
    if (r < 0 || err != 0) {
      // If poll itself failed, its errno is reported; otherwise the socket's pending error is
      // reported.
      int e = r < 0 ? errno : err;
      ::close(fd);
      return failure(HttpFailure::Connect, fmt::format("connecting to {}: {}", address, std::strerror(e)));
    }
  } else if (rc < 0) {
    // An immediate failure such as a refusal; errno is saved before close can change it.
    int e = errno;
    ::close(fd);
    return failure(HttpFailure::Connect, fmt::format("connecting to {}: {}", address, std::strerror(e)));
  }
  // Blocking again; every read waits through poll with its own time-out.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// Accepts digits only, with no sign or blanks. At most 15 digits keeps the value in range: 15 hex
// digits stay below 2^60. For example "1a" gives 26 in base 16 and nullopt in base 10, and ""
// gives nullopt.
std::optional<size_t> parse_size(std::string_view text, int base) {
  if (text.empty() || text.size() > 15) return std::nullopt;
  size_t v = 0;
  for (char c : text) {
    int d = c >= '0' && c <= '9' ? c - '0' : base == 16 && c >= 'a' && c <= 'f' ? c - 'a' + 10
                                         : base == 16 && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                                              : -1;
    if (d < 0) return std::nullopt;
    v = v * base + static_cast<size_t>(d);
  }
  return v;
}

}  // namespace

std::expected<HttpReply, HttpError> http_loopback(uint16_t port, const HttpRequest& request, Seconds connect_timeout,
                                                  Seconds read_timeout) {
  // Used both in the Host header and in every error text.
  const std::string address = fmt::format("127.0.0.1:{}", port);
  auto connected = connect_loopback(port, connect_timeout, address);
  if (!connected) return std::unexpected(connected.error());
  Fd sock{*connected};

  // Connection: close asks the server to end the stream after its reply; the read-until-close
  // branch below relies on that when there is no framing.
  std::string head = fmt::format("{} {} HTTP/1.1\r\nHost: {}\r\nConnection: close\r\n", request.method, request.path, address);
  for (const auto& [k, v] : request.headers) head += k + ": " + v + "\r\n";
  // Every method other than GET gets a Content-Length, even for an empty body, where it is 0.
  if (request.method != "GET") head += fmt::format("Content-Length: {}\r\n", request.body.size());
  head += "\r\n";
  if (auto sent = send_all(sock.fd, head + request.body, address); !sent) return std::unexpected(sent.error());

  Conn conn(sock.fd, read_timeout, address);
  // The head ends at the first blank line; bytes already buffered after it may hold part of the
  // body.
  auto head_end = conn.find_from(0, "\r\n\r\n");
  if (!head_end) return std::unexpected(head_end.error());
  std::string_view headers(conn.data.data(), *head_end);
  size_t eol = headers.find("\r\n");
  std::string_view status_line = headers.substr(0, eol);
  auto malformed = [&](std::string what) { return failure(HttpFailure::Malformed, "malformed reply from " + address + ": " + what); };
  // Expects a line such as "HTTP/1.1 200 OK": index 8 is the space and 9 to 11 are the code. A
  // length of at least 12 makes sure those three characters exist.
  if (!status_line.starts_with("HTTP/1.") || status_line.size() < 12 || status_line[8] != ' ')
    return malformed("bad status line");
  auto status = parse_size(status_line.substr(9, 3), 10);
  // Codes below 100 are rejected; any three-digit value up to 999 passes.
  if (!status || *status < 100) return malformed("bad status code");

  std::optional<size_t> length;
  bool chunked = false;
  // If the head is only a status line, eol is npos and no header lines are scanned.
  size_t pos = eol == std::string_view::npos ? headers.size() : eol + 2;
  // Each line must contain a colon, and names compare without regard to case. If Content-Length
  // appears twice, the last one counts.
  while (pos < headers.size()) {
    size_t end = headers.find("\r\n", pos);
    if (end == std::string_view::npos) end = headers.size();
    std::string line(headers.substr(pos, end - pos));
    pos = end + 2;
    size_t colon = line.find(':');
    if (colon == std::string::npos) return malformed("bad header line");
    std::string name = lower(trim(line.substr(0, colon)));
    std::string value = trim(line.substr(colon + 1));
    if (name == "content-length") {
      length = parse_size(value, 10);
      if (!length) return malformed("bad Content-Length");
    } else if (name == "transfer-encoding") {
      // Any value containing "chunked", in any case, selects chunked framing, which takes
      // precedence over Content-Length below.
      chunked = lower(value).find("chunked") != std::string::npos;
    }
  }

  HttpReply reply;
  reply.status = static_cast<int>(*status);
  // The 4 skips the blank line "\r\n\r\n" that ends the head.
  size_t body_at = *head_end + 4;
  if (chunked) {
    size_t at = body_at;
    // Each chunk is "<hex size>[;ext]\r\n<data>\r\n", and extensions after ';' are dropped. For
    // example "5\r\nhello\r\n0\r\n\r\n" yields "hello", and the size 0 ends the loop; nothing
    // after that last size line is read.
    for (;;) {
      auto line_end = conn.find_from(at, "\r\n");
      if (!line_end) return std::unexpected(line_end.error());
      std::string size_text = conn.data.substr(at, *line_end - at);
      if (auto semi = size_text.find(';'); semi != std::string::npos) size_text.resize(semi);
      auto size = parse_size(trim(size_text), 16);
      if (!size) return malformed("bad chunk size");
      at = *line_end + 2;
      if (*size == 0) break;
      // Waits for the chunk data plus its two-byte line end, then steps over both.
      if (auto got = conn.need(at, *size + 2); !got) return std::unexpected(got.error());
      reply.body.append(conn.data, at, *size);
      at += *size + 2;
    }
  } else if (length) {
    // Takes exactly `length` bytes; any bytes buffered past them are ignored.
    if (auto got = conn.need(body_at, *length); !got) return std::unexpected(got.error());
    reply.body = conn.data.substr(body_at, *length);
  } else {
    // With no framing the body runs until the server closes, so a close here is the normal end
    // rather than an error.
    for (;;) {
      auto got = conn.read_some();
      if (!got) return std::unexpected(got.error());
      if (*got == 0) break;
    }
    reply.body = conn.data.substr(body_at);
  }
  return reply;
}

}  // namespace melvox::align
