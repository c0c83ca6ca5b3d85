#pragma once
// The state every command of the desktop application shares: four independent slots, each a
// mutex with a failed mark over an optional value, all empty at start.
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "align/supervisor.hpp"
#include "media/waveform.hpp"
#include "model/store.hpp"
#include "render/frame_renderer.hpp"
#include "util/result.hpp"

namespace melvox::app {

inline constexpr const char* kPoisonedLock = "poisoned lock: another task failed inside";
inline constexpr const char* kStoreNotInitialized = "project store not initialized";

// A mutex over an optional value. A holder that leaves by an exception marks the slot failed
// for good: later holders are refused instead of touching half-changed contents.
template <class T>
class Slot {
 public:
  class Guard {
   public:
    Guard(Guard&& other) noexcept
        : slot_(std::exchange(other.slot_, nullptr)), lock_(std::move(other.lock_)), uncaught_(other.uncaught_) {}
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    Guard& operator=(Guard&&) = delete;
    ~Guard() {
      if (slot_ && std::uncaught_exceptions() > uncaught_) slot_->poisoned_ = true;
    }
    std::optional<T>& value() { return slot_->value_; }
    void unlock() {
      if (!slot_) return;
      if (std::uncaught_exceptions() > uncaught_) slot_->poisoned_ = true;
      slot_ = nullptr;
      lock_.unlock();
    }

   private:
    friend class Slot;
    Guard(Slot* slot, std::unique_lock<std::mutex> lock)
        : slot_(slot), lock_(std::move(lock)), uncaught_(std::uncaught_exceptions()) {}
    Slot* slot_;
    std::unique_lock<std::mutex> lock_;
    int uncaught_;
  };

  // Fails with "poisoned lock: another task failed inside" once the slot is marked.
  Result<Guard> lock() {
    std::unique_lock<std::mutex> l(mutex_);
    if (poisoned_) return fail(kPoisonedLock);
    return Guard(this, std::move(l));
  }
  // Marks the slot failed, as a holder's abnormal end does.
  void poison() {
    std::lock_guard<std::mutex> l(mutex_);
    poisoned_ = true;
  }
  bool poisoned() {
    std::lock_guard<std::mutex> l(mutex_);
    return poisoned_;
  }

 private:
  std::mutex mutex_;
  bool poisoned_ = false;
  std::optional<T> value_;
};

// Decoded mono audio kept per asset for the waveform commands; shared with readers.
using AudioCache = std::map<std::string, std::shared_ptr<const media::MonoPcm>>;

struct AppState {
  Slot<render::FrameRenderer> thumbnail_renderer;
  Slot<model::Store> project_store;
  // The running alignment service (src/app/cmd_align.*); stopped by the exit hook.
  align::SidecarSlot sidecar;
  Slot<AudioCache> audio_cache;
};

// Locks the store slot and checks that a store is open; the guard's value is then set.
Result<Slot<model::Store>::Guard> lock_store(AppState& state);

// The setup step: opens the store at `dir` and puts it into the slot (replacing one that is
// there). Errors carry the store's outermost message.
Result<void> setup_store(AppState& state, const std::filesystem::path& dir);

// The application data directory (the same root `melvox cli` uses) joined with "store".
Result<std::filesystem::path> default_store_dir();

// A store file for an asset id read from a project: only a bare file name resolves (no
// separator, no colon or drive prefix, not "." or "..").
Result<std::filesystem::path> asset_file_path(const model::Store& store, std::string_view asset_id);

}  // namespace melvox::app
