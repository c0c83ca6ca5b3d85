// Test-only program: serves ui/ on 127.0.0.1 and carries the page's `invoke` and `listen` to the
// real dispatcher over HTTP, so a real browser drives the real back end on a temporary store.
//
//   harness --ui DIR --store DIR --out DIR [--fake-align]
//
// Prints "listening http://127.0.0.1:PORT" once ready. Routes:
//   GET  /, /NAME          a file of the page (NAME a plain file name inside DIR)
//   POST /invoke           {name, args} -> {"ok": answer} or {"error": text}
//   GET  /events           Server-Sent Events, one {"event", "payload"} message per event
//   POST /dialog/save      {title, defaultPath, filters} -> {"path": OUT/basename(defaultPath)}
// --fake-align replaces `align` with a scripted one (progress events, then every sung line
// timed one second apart), since the real service needs models a test cannot fetch.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/app_state.hpp"
#include "app/dispatcher.hpp"
#include "util/json.hpp"

namespace fs = std::filesystem;
using melvox::json;
using melvox::ordered_json;

namespace {

// Sent with every reply that goes through respond. Scripts, styles and fetches may come only from
// this server, and the page may not be framed or submit forms.
constexpr const char* kCsp =
    "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self' data: blob:; "
    "media-src 'self' blob:; connect-src 'self'; font-src 'self'; object-src 'none'; base-uri 'none'; "
    "form-action 'none'; frame-ancestors 'none'";

struct Request {
  std::string method;
  std::string path;
  std::map<std::string, std::string> headers;  // lower-case names
  std::string body;
};

// Loops because send may take only part of the buffer. MSG_NOSIGNAL turns a write to a closed peer
// into an error instead of SIGPIPE, and any error or zero-byte send gives false.
bool send_all(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Reads bytes until the blank line that ends the head, then reads more until the body reaches
// Content-Length. Returns nothing if the peer closes first or the head grows past 1 MiB.
std::optional<Request> read_request(int fd) {
  std::string buf;
  char chunk[65536];
  size_t head_end;
  while ((head_end = buf.find("\r\n\r\n")) == std::string::npos) {
    // Checked before each read, so the buffer can pass 1 MiB by at most one 64 KiB chunk before
    // the request is refused.
    if (buf.size() > (1u << 20)) return std::nullopt;
    ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) return std::nullopt;
    buf.append(chunk, static_cast<size_t>(n));
  }
  Request req;
  std::istringstream head(buf.substr(0, head_end));
  std::string line;
  std::getline(head, line);
  std::istringstream first(line);
  first >> req.method >> req.path;
  while (std::getline(head, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string name = line.substr(0, colon);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    std::string value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(' '));
    req.headers[name] = value;
  }
  size_t length = 0;
  if (auto it = req.headers.find("content-length"); it != req.headers.end()) length = std::stoul(it->second);
  req.body = buf.substr(head_end + 4);
  while (req.body.size() < length) {
    ssize_t n = ::recv(fd, chunk, std::min(sizeof chunk, length - req.body.size()), 0);
    if (n <= 0) return std::nullopt;
    req.body.append(chunk, static_cast<size_t>(n));
  }
  if (auto q = req.path.find('?'); q != std::string::npos) req.path.resize(q);
  return req;
}

void respond(int fd, int status, std::string_view type, std::string_view body) {
  // Only 200, 404 and 405 get their own reason phrase; every other status is labelled Bad Request.
  const char* reason = status == 200 ? "OK" : status == 404 ? "Not Found" : status == 405 ? "Method Not Allowed" : "Bad Request";
  std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Type: " + std::string(type) +
                     "\r\nContent-Length: " + std::to_string(body.size()) +
                     "\r\nCache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\nContent-Security-Policy: " + kCsp +
                     "\r\nConnection: close\r\n\r\n";
  if (send_all(fd, head)) send_all(fd, body);
}

// The type comes from the extension alone, case-sensitive. Anything else is octet-stream, which
// with nosniff the browser will not run as script.
std::string mime_of(const fs::path& p) {
  auto ext = p.extension().string();
  if (ext == ".html") return "text/html; charset=utf-8";
  if (ext == ".js" || ext == ".mjs") return "text/javascript; charset=utf-8";
  if (ext == ".css") return "text/css; charset=utf-8";
  if (ext == ".png") return "image/png";
  if (ext == ".svg") return "image/svg+xml";
  return "application/octet-stream";
}

// Server-Sent Events subscribers; an event goes to every open stream.
class EventHub {
 public:
  void add(int fd) {
    std::lock_guard lock(mu_);
    fds_.insert(fd);
  }
  void remove(int fd) {
    std::lock_guard lock(mu_);
    fds_.erase(fd);
  }
  // Serialises once, outside the lock, as single-line JSON so it forms one SSE data field; invalid
  // UTF-8 is replaced rather than throwing. Sending under the lock keeps concurrent emits from
  // interleaving, and a stream whose send fails is dropped.
  void emit(const std::string& event, const ordered_json& payload) {
    ordered_json msg;
    msg["event"] = event;
    msg["payload"] = payload;
    std::string text = "data: " + msg.dump(-1, ' ', false, ordered_json::error_handler_t::replace) + "\n\n";
    std::lock_guard lock(mu_);
    for (auto it = fds_.begin(); it != fds_.end();) {
      if (send_all(*it, text)) {
        ++it;
      } else {
        it = fds_.erase(it);
      }
    }
  }

 private:
  std::mutex mu_;
  std::set<int> fds_;
};

struct Options {
  fs::path ui;
  fs::path store;
  fs::path out;
  bool fake_align = false;
};

// Ties the HTTP routes to one AppState and Dispatcher. hub_ and state_ are declared before
// dispatcher_, so both exist when the dispatcher is built with them.
class Harness {
 public:
  explicit Harness(Options opt)
      : opt_(std::move(opt)),
        dispatcher_(state_, [this](const std::string& e, const ordered_json& p) { hub_.emit(e, p); }) {}

  // Must succeed before any request is served. The scripted align handler is installed only once
  // the store is open.
  bool open_store() {
    auto opened = melvox::app::setup_store(state_, opt_.store);
    if (!opened) {
      std::cerr << "harness: opening the store: " << opened.error().message() << "\n";
      return false;
    }
    if (opt_.fake_align) install_fake_align();
    return true;
  }

  // Runs on its own thread for each connection and handles one request. It closes the socket in
  // every branch except the event stream, which closes its own.
  void handle(int fd) {
    auto req = read_request(fd);
    if (!req) {
      ::close(fd);
      return;
    }
    if (req->method == "GET" && req->path == "/events") {
      serve_events(fd);
      return;
    }
    if (req->method == "POST" && req->path == "/invoke") {
      serve_invoke(fd, req->body);
    } else if (req->method == "POST" && req->path == "/dialog/save") {
      serve_dialog(fd, req->body);
    } else if (req->method == "GET") {
      serve_file(fd, req->path);
    } else {
      respond(fd, 405, "text/plain", "method not allowed");
    }
    ::close(fd);
  }

 private:
  // The path / maps to index.html. Any name with a slash or backslash, or equal to . or .., is a
  // 404, so only files directly inside the ui directory are served.
  void serve_file(int fd, const std::string& path) {
    std::string name = path == "/" ? "index.html" : path.substr(1);
    bool plain = !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
                 name != "." && name != "..";
    std::ifstream in(opt_.ui / name, std::ios::binary);
    if (!plain || !in) {
      respond(fd, 404, "text/plain", "not found");
      return;
    }
    std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    respond(fd, 200, mime_of(name), body);
  }

  void serve_invoke(int fd, const std::string& body) {
    // Parsing runs without exceptions: bad JSON becomes a discarded value, which is not an object,
    // so it gets the 400.
    json call = json::parse(body, nullptr, false);
    if (!call.is_object() || !call.contains("name") || !call["name"].is_string()) {
      respond(fd, 400, "text/plain", "expected {name, args}");
      return;
    }
    json args = call.value("args", json::object());
    if (args.is_null()) args = json::object();
    std::mutex mu;
    std::condition_variable cv;
    std::optional<std::string> reply;
    // The window hands calls to the dispatcher from its main thread only, one at a time.
    std::unique_lock<std::mutex> main_thread(main_mu_);
    // The callback may run inside invoke or later on another thread; either way it stores the
    // reply under mu and wakes the waiter. An Answer holding a string is an error, and the HTTP
    // status is 200 either way.
    dispatcher_.invoke(call["name"].get<std::string>(), args, [&](melvox::app::Answer answer) {
      std::string text = std::holds_alternative<std::string>(answer)
                             ? "{\"error\":" + melvox::app::answer_json_text(answer) + "}"
                             : "{\"ok\":" + melvox::app::answer_json_text(answer) + "}";
      std::lock_guard lock(mu);
      reply = std::move(text);
      cv.notify_one();
    });
    // Released before waiting so a slow handler does not hold up other invokes; the wait predicate
    // also covers a reply that came before the wait.
    main_thread.unlock();
    std::unique_lock lock(mu);
    cv.wait(lock, [&] { return reply.has_value(); });
    respond(fd, 200, "application/json", *reply);
  }

  // Answers the save dialog without asking. The path always lies in the out directory and takes
  // the last part of defaultPath, so /home/a/take.wav becomes OUT/take.wav.
  void serve_dialog(int fd, const std::string& body) {
    json opts = json::parse(body, nullptr, false);
    std::string name = opts.is_object() && opts.contains("defaultPath") && opts["defaultPath"].is_string()
                           ? fs::path(opts["defaultPath"].get<std::string>()).filename().string()
                           : std::string("untitled");
    // A path ending in a slash has an empty file name; that name, . and .. all fall back to
    // untitled.
    if (name.empty() || name == "." || name == "..") name = "untitled";
    json reply = {{"path", (opt_.out / name).string()}};
    respond(fd, 200, "application/json", reply.dump());
  }

  // No Content-Length is sent, so the stream runs until either side closes. ': ready' is an SSE
  // comment, so the page receives no event from it.
  void serve_events(int fd) {
    std::string head =
        "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nCache-Control: no-store\r\nConnection: keep-alive\r\n\r\n"
        ": ready\n\n";
    if (!send_all(fd, head)) {
      ::close(fd);
      return;
    }
    hub_.add(fd);
    // The stream stays open until the page goes away.
    char sink[256];
    while (true) {
      pollfd p{fd, POLLIN, 0};
      // Wakes at least once a second; a timeout just loops, and incoming bytes are thrown away
      // until recv reports close or error.
      int r = ::poll(&p, 1, 1000);
      if (r < 0) break;
      if (r == 0) continue;
      if (::recv(fd, sink, sizeof sink, 0) <= 0) break;
    }
    hub_.remove(fd);
    ::close(fd);
  }

  // Progress as the service reports it, then every sung line one second after the last.
  void install_fake_align() {
    // The work is handed to run_blocking. project, separate and reply are copied into it because
    // the closure outlives this handler call.
    dispatcher_.set_handler("align", [this](const json& args, melvox::app::Reply reply) {
      json project = args.value("project", json::object());
      bool separate = args.value("separate", true);
      dispatcher_.run_blocking([this, project, separate, reply] {
        hub_.emit("model_download_progress", {{"kind", "model_download"}, {"stage", "start"}, {"model", "align"}});
        hub_.emit("model_download_progress", {{"kind", "model_download"}, {"stage", "done"}, {"model", "align"}});
        for (double f : {0.25, 0.5, 0.75}) {
          std::this_thread::sleep_for(std::chrono::milliseconds(150));
          hub_.emit("align_progress", {{"stage", "align"}, {"fraction", f}, {"message", separate ? "Aligning vocals" : "Aligning"}});
        }
        ordered_json starts = ordered_json::object();
        double t = 1.0;
        // Section lines are skipped and do not advance the clock: lines A, section, B give {A: 1,
        // B: 2}. With no lines the answer is an empty object.
        for (const auto& line : project.value("lines", json::array())) {
          if (line.value("kind", "") == "section") continue;
          starts[line.value("id", "")] = t;
          t += 1.0;
        }
        reply(melvox::app::Answer(std::move(starts)));
      });
    });
  }

  Options opt_;
  // Held around each dispatcher invoke so calls arrive one at a time, as they would from the
  // window's main thread.
  std::mutex main_mu_;
  EventHub hub_;
  melvox::app::AppState state_;
  melvox::app::Dispatcher dispatcher_;
};

}  // namespace

int main(int argc, char** argv) {
  ::signal(SIGPIPE, SIG_IGN);
  Options opt;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--ui") opt.ui = next();
    else if (a == "--store") opt.store = next();
    else if (a == "--out") opt.out = next();
    else if (a == "--fake-align") opt.fake_align = true;
    else {
      std::cerr << "usage: harness --ui DIR --store DIR --out DIR [--fake-align]\n";
      return 2;
    }
  }
  if (opt.ui.empty() || opt.store.empty() || opt.out.empty()) {
    std::cerr << "usage: harness --ui DIR --store DIR --out DIR [--fake-align]\n";
    return 2;
  }
  std::error_code ec;
  fs::create_directories(opt.out, ec);

  Harness harness(opt);
  if (!harness.open_store()) return 1;

  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel choose a free loopback port; getsockname reads it back.
  addr.sin_port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 64) != 0) {
    std::perror("harness: listen");
    return 1;
  }
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  // This line is the readiness signal; endl flushes it so a reader on the pipe sees it at once.
  std::cout << "listening http://127.0.0.1:" << ntohs(addr.sin_port) << std::endl;

  // Ends when its parent (the test) goes away: stdin closes.
  std::thread([] {
    char c;
    while (::read(0, &c, 1) > 0) {
    }
    // _Exit ends the process at once and runs no destructors or exit handlers, even while detached
    // threads are still running.
    std::_Exit(0);
  }).detach();

  while (true) {
    int c = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0) continue;
    // Each connection gets a detached thread, so a long-lived event stream never blocks others;
    // harness lives in main, whose loop never ends.
    std::thread([&harness, c] { harness.handle(c); }).detach();
  }
}
