#include "app/app_state.hpp"

#include <fmt/format.h>

#include "cli/common.hpp"

namespace melvox::app {

Result<Slot<model::Store>::Guard> lock_store(AppState& state) {
  MV_TRY(auto guard, state.project_store.lock());
  if (!guard.value()) return fail(kStoreNotInitialized);
  return std::move(guard);
}

Result<void> setup_store(AppState& state, const std::filesystem::path& dir) {
  auto store = model::Store::open(dir);
  if (!store) return fail(store.error().message());
  MV_TRY(auto guard, state.project_store.lock());
  guard.value().reset();  // a store already there is closed first
  guard.value().emplace(std::move(*store));
  return {};
}

Result<std::filesystem::path> default_store_dir() {
  MV_TRY(std::filesystem::path root, cli::store_root());
  return root / "store";
}

Result<std::filesystem::path> asset_file_path(const model::Store& store, std::string_view asset_id) {
  // On this system a colon is a legal file-name character, but no stored asset has one, and an
  // id that looks like a drive or a URL prefix must never name a file.
  if (asset_id.find(':') != std::string_view::npos)
    return fail(fmt::format("invalid asset id \"{}\": not a plain file name", asset_id));
  return store.asset_path(asset_id);
}

}  // namespace melvox::app
