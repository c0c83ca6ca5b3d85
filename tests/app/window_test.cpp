// The real executable under a display of its own: the window appears with the page drawn in it,
// and a request to close ends the process cleanly with no child process left.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "model/temp_dir.hpp"
#include "util/process.hpp"

namespace melvox::app_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Asks the shell whether the tool is on PATH. `command -v` exits 0 only when it finds it, and its
// output is discarded.
bool have(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

// Children of `pid`, found through /proc.
std::set<pid_t> children_of(pid_t pid) {
  std::set<pid_t> out;
  for (const auto& e : fs::directory_iterator("/proc")) {
    const std::string name = e.path().filename().string();
    // Only entries named entirely by digits are processes; entries such as `self` are skipped.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(e.path() / "stat");
    std::string line;
    std::getline(stat, line);
    // The command name is wrapped in parentheses and may itself contain spaces or `')'`, so
    // parsing starts after the last `')'`, where the state letter and then the parent pid follow.
    const size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    char state;
    pid_t ppid = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == pid) out.insert(std::stoi(name));
  }
  return out;
}

// Signal 0 delivers nothing; the call only reports whether the pid can still be signalled.
bool alive(pid_t pid) { return ::kill(pid, 0) == 0; }

// Runs a private X server for one test and kills it on destruction. `name()` stays empty when Xvfb
// is missing, fails to start or reports no display, and callers check for that.
class Display {
 public:
  Display() {
    if (!have("Xvfb")) return;
    int fds[2];
    if (::pipe(fds) != 0) return;
    // With `-displayfd` the server writes the display number it picked, followed by a newline,
    // into the pipe's write end. The 1280x800 screen matches the capture size used below.
    auto child = util::spawn("Xvfb", {"-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x800x24", "-nolisten", "tcp"},
                             util::SpawnOptions{util::Stdio::Null, util::Stdio::Null, util::Stdio::Null, {}, {}});
    ::close(fds[1]);
    if (!child) {
      ::close(fds[0]);
      return;
    }
    server_ = std::move(*child);
    std::string number;
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (!number.empty()) name_ = ":" + number;
  }
  ~Display() { server_.kill(); }
  const std::string& name() const { return name_; }

 private:
  util::Child server_;
  std::string name_;
};

// Runs a tool to completion with the given environment. It returns the tool's standard output, or
// an empty string when the spawn fails or the exit code is nonzero; the polling loops treat empty
// as "not yet".
std::string capture(const std::string& program, const std::vector<std::string>& args,
                    const std::vector<std::pair<std::string, std::string>>& env) {
  util::SpawnOptions o;
  o.env_set = env;
  auto r = util::run_process(program, args, o);
  return r && r->exit_code == 0 ? std::string(r->out.begin(), r->out.end()) : std::string();
}

TEST(Window, OpensShowsThePageAndClosesCleanly) {
  if (!have("xdotool") || !have("ffmpeg")) GTEST_SKIP() << "xdotool and ffmpeg are needed";
  Display display;
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  testing_support::TempDir data;
  const std::vector<std::pair<std::string, std::string>> env = {
      {"DISPLAY", display.name()}, {"XDG_DATA_HOME", data.path().string()}, {"GDK_BACKEND", "x11"}, {"NO_AT_BRIDGE", "1"}};
  util::SpawnOptions o;
  o.env_set = env;
  // Removing WAYLAND_DISPLAY keeps the app on the X server, and removing the store override lets
  // the data directory decide where the store goes.
  o.env_remove = {"TOVRA_STORE_DIR", "WAYLAND_DISPLAY"};
  o.out = util::Stdio::Null;
  o.err = util::Stdio::Null;
  auto app = util::spawn(MELVOX_BINARY, {}, o);
  ASSERT_TRUE(app) << app.error().message();

  std::string window;
  // Up to 120 tries 250 ms apart, about 30 seconds, for a window whose title is exactly Melvox.
  for (int i = 0; i < 120 && window.empty(); ++i) {
    window = capture("xdotool", {"search", "--name", "^Melvox$"}, env);
    if (window.empty()) std::this_thread::sleep_for(250ms);
  }
  ASSERT_FALSE(window.empty()) << "no window titled Melvox";

  // The page is drawn: the window's pixels are no longer all one colour.
  bool drawn = false;
  const auto shot = data.path() / "shot.rgb";
  for (int i = 0; i < 120 && !drawn; ++i) {
    // Grabs one frame of the whole 1280x800 screen as raw RGB, three bytes per pixel.
    capture("ffmpeg", {"-v", "error", "-y", "-f", "x11grab", "-video_size", "1280x800", "-i", display.name(),
                       "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", shot.string()},
            env);
    std::ifstream in(shot, std::ios::binary);
    std::string px((std::istreambuf_iterator<char>(in)), {});
    std::set<uint32_t> colours;
    // Samples every 97th pixel (a stride of 3*97 bytes) and stops at 16 distinct colours; `k + 2 <
    // size` keeps all three reads inside the buffer. A blank or single-colour screen can never
    // reach 16.
    for (size_t k = 0; k + 2 < px.size() && colours.size() < 16; k += 3 * 97)
      colours.insert((uint8_t(px[k]) << 16) | (uint8_t(px[k + 1]) << 8) | uint8_t(px[k + 2]));
    drawn = colours.size() >= 16;
    if (!drawn) std::this_thread::sleep_for(250ms);
  }
  EXPECT_TRUE(drawn) << "the page never drew";
  // The setup step opened the store in the data directory.
  EXPECT_TRUE(fs::exists(data.path() / "com.halvardtrenum.melvox" / "store" / "projects.db"));

  const pid_t pid = app->pid();
  // Collected before the signal, since helpers outliving the app would no longer list it as their
  // parent.
  const std::set<pid_t> helpers = children_of(pid);
  EXPECT_FALSE(helpers.empty()) << "the web view runs its page in helper processes";
  ::kill(pid, SIGTERM);  // what a session's end sends; the window closes as by its close button
  auto status = app->wait();
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, 0);
  // Helpers get up to 40 checks 250 ms apart, about 10 seconds, to disappear after the main
  // process has exited.
  for (int i = 0; i < 40; ++i) {
    bool any = false;
    for (pid_t h : helpers) any |= alive(h);
    if (!any) break;
    std::this_thread::sleep_for(250ms);
  }
  for (pid_t h : helpers) EXPECT_FALSE(alive(h)) << "helper " << h << " outlived the window";
}

TEST(Window, AStoreThatCannotBeCreatedEndsStartUpWith101) {
  Display display;
  if (display.name().empty()) GTEST_SKIP() << "Xvfb is needed";
  testing_support::TempDir data;
  // A regular file placed where the store folder must go makes creating the store fail.
  fs::create_directories(data.path() / "com.halvardtrenum.melvox");
  std::ofstream(data.path() / "com.halvardtrenum.melvox" / "store") << "a file where the folder belongs";
  util::SpawnOptions o;
  o.env_set = {{"DISPLAY", display.name()}, {"XDG_DATA_HOME", data.path().string()}, {"GDK_BACKEND", "x11"},
               {"NO_AT_BRIDGE", "1"}};
  o.env_remove = {"TOVRA_STORE_DIR", "WAYLAND_DISPLAY"};
  // Waits for the process to end by itself: start-up should stop with code 101 without any close
  // request.
  auto r = util::run_process(MELVOX_BINARY, {}, o);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->exit_code, 101);
  EXPECT_NE(std::string(r->err.begin(), r->err.end()).find("store"), std::string::npos);
}

}  // namespace
}  // namespace melvox::app_test
