#pragma once
// A dispatcher over a store in a fresh folder, with the events it emits recorded.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "app/dispatcher.hpp"
#include "model/temp_dir.hpp"
#include "util/process.hpp"

namespace melvox::app_test {

using app::Answer;
using melvox::json;
using melvox::ordered_json;

struct Event {
  std::string name;
  ordered_json payload;
};

class AppFixture : public ::testing::Test {
 protected:
  void SetUp() override { open_store(); }

  void open_store() { ASSERT_TRUE(app::setup_store(state, dir / "store")) << "store"; }

  // Calls a command and waits for its answer (blocking commands answer from the pool).
  Answer call(const std::string& name, const json& args = json::object()) {
    auto promise = std::make_shared<std::promise<Answer>>();
    auto future = promise->get_future();
    dispatcher.invoke(name, args, [promise](Answer a) { promise->set_value(std::move(a)); });
    if (future.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
      ADD_FAILURE() << name << " did not answer";
      return Answer(std::in_place_index<1>, "no answer");
    }
    return future.get();
  }

  // The answer's JSON, failing the test on an error answer.
  ordered_json ok(const std::string& name, const json& args = json::object()) {
    Answer a = call(name, args);
    if (a.index() != 0) {
      ADD_FAILURE() << name << " answered the error: " << std::get<1>(a);
      return nullptr;
    }
    return std::get<0>(a);
  }

  // The error text, failing the test on a success answer.
  std::string err(const std::string& name, const json& args = json::object()) {
    Answer a = call(name, args);
    if (a.index() != 1) {
      ADD_FAILURE() << name << " answered " << app::answer_json_text(a) << ", expected an error";
      return {};
    }
    return std::get<1>(a);
  }

  // A project as the page holds it (camelCase value).
  json new_project_value() { return json::parse(ok("new_project").dump()); }

  std::vector<Event> events() {
    std::lock_guard<std::mutex> l(events_mutex);
    return recorded;
  }
  // Waits until an event named `name` has been emitted.
  bool wait_for_event(const std::string& name, std::chrono::seconds limit = std::chrono::seconds(120)) {
    std::unique_lock<std::mutex> l(events_mutex);
    return events_cv.wait_for(l, limit, [&] {
      for (const auto& e : recorded)
        if (e.name == name) return true;
      return false;
    });
  }

  std::filesystem::path assets() const { return dir / "store" / "assets"; }

  testing_support::TempDir dir;
  app::AppState state;
  std::mutex events_mutex;
  std::condition_variable events_cv;
  std::vector<Event> recorded;
  app::Dispatcher dispatcher{state, [this](const std::string& name, const ordered_json& payload) {
                               std::lock_guard<std::mutex> l(events_mutex);
                               recorded.push_back({name, payload});
                               events_cv.notify_all();
                             }};
};

// Makes a file with the ffmpeg tool; true when it exists afterwards.
inline bool ffmpeg_make(const std::vector<std::string>& args, const std::filesystem::path& out) {
  std::vector<std::string> all = {"-v", "error", "-y", "-nostdin"};
  all.insert(all.end(), args.begin(), args.end());
  all.push_back(out.string());
  auto r = util::run_process("ffmpeg", all);
  return r && r->exit_code == 0 && std::filesystem::exists(out);
}

inline std::vector<uint8_t> file_bytes(const std::filesystem::path& p) {
  std::vector<uint8_t> out;
  if (FILE* f = std::fopen(p.c_str(), "rb")) {
    int c;
    while ((c = std::fgetc(f)) != EOF) out.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
  }
  return out;
}

inline json bytes_value(const std::vector<uint8_t>& bytes) {
  json a = json::array();
  for (uint8_t b : bytes) a.push_back(b);
  return a;
}

}  // namespace melvox::app_test
