// The dispatcher: the command table, argument decoding and its error forms, modes and answers.
#include "app/dispatcher.hpp"

#include <thread>

#include "app_fixture.hpp"

namespace melvox::app_test {
namespace {

using DispatcherTest = AppFixture;

// One decoding case. A null error means only the `project` prefix is checked, because the project
// decoder's own text follows it.
struct ErrorCase {
  const char* command;
  const char* args;  // JSON text
  const char* error;
};

// One call per decoding rule: missing keys, wrong types, out-of-range integers, nulls.
const ErrorCase kDecodingErrors[] = {
    {"load_project", "{}", "invalid args `id` for command `load_project`: command load_project missing required key id"},
    {"load_project", R"({"id":null})",
     "invalid args `id` for command `load_project`: invalid type: null, expected a string"},
    {"load_project", R"({"id":7})",
     "invalid args `id` for command `load_project`: invalid type: integer `7`, expected a string"},
    {"waveform", R"({"buckets":3})",
     "invalid args `assetId` for command `waveform`: command waveform missing required key assetId"},
    {"waveform_range", R"({"assetId":"a.wav","startSec":0,"endSec":1,"buckets":12.5})",
     "invalid args `buckets` for command `waveform_range`: invalid type: floating point `12.5`, expected an unsigned "
     "integer"},
    {"waveform_range", R"({"assetId":"a.wav","startSec":0,"endSec":1,"buckets":-1})",
     "invalid args `buckets` for command `waveform_range`: invalid value: integer `-1`, expected an unsigned integer"},
    {"waveform_range", R"({"assetId":"a.wav","startSec":0,"endSec":1,"buckets":12.0})",
     "invalid args `buckets` for command `waveform_range`: invalid type: floating point `12.0`, expected an unsigned "
     "integer"},
    {"waveform_range", R"({"assetId":"a.wav","startSec":"0","endSec":1,"buckets":1})",
     "invalid args `startSec` for command `waveform_range`: invalid type: string \"0\", expected a number"},
    {"waveform_range", R"({"assetId":"a.wav","startSec":0,"buckets":1})",
     "invalid args `endSec` for command `waveform_range`: command waveform_range missing required key endSec"},
    {"render_thumbnail", R"({"kind":"template","id":"x","width":4294967296})",
     "invalid args `width` for command `render_thumbnail`: invalid value: integer `4294967296`, expected u32"},
    {"render_thumbnail", R"({"kind":"template"})",
     "invalid args `id` for command `render_thumbnail`: command render_thumbnail missing required key id"},
    {"import_audio_bytes", R"({"name":"a.mp3","bytes":[1,256]})",
     "invalid args `bytes` for command `import_audio_bytes`: invalid value: integer `256`, expected u8 at index 1"},
    {"import_audio_bytes", R"({"name":"a.mp3","bytes":[1,-2]})",
     "invalid args `bytes` for command `import_audio_bytes`: invalid value: integer `-2`, expected u8 at index 1"},
    {"import_audio_bytes", R"({"name":"a.mp3","bytes":"AAEC"})",
     "invalid args `bytes` for command `import_audio_bytes`: invalid type: string \"AAEC\", expected a sequence of "
     "bytes"},
    {"import_backdrop_bytes", R"({"bytes":[]})",
     "invalid args `name` for command `import_backdrop_bytes`: command import_backdrop_bytes missing required key "
     "name"},
    {"export_video_cmd", R"({"project":{},"codec":5})",
     nullptr},  // the project fails first: checked by prefix below
    {"duplicate_project", R"({"title":"x"})",
     "invalid args `project` for command `duplicate_project`: command duplicate_project missing required key project"},
    {"thumbnail_preview", R"({"project":null,"frame":0,"width":1,"height":1})", nullptr},
};

// Errors take the form "invalid args `key` for command `cmd`: cause".
TEST_F(DispatcherTest, DecodingErrorsNameTheKeyTheCommandAndTheCause) {
  for (const auto& c : kDecodingErrors) {
    SCOPED_TRACE(std::string(c.command) + " " + c.args);
    // Each case's args are stored as JSON text and parsed here.
    const std::string e = err(c.command, json::parse(c.args));
    if (c.error) {
      EXPECT_EQ(e, c.error);
    } else {
      const std::string prefix = std::string("invalid args `project` for command `") + c.command + "`: ";
      EXPECT_EQ(e.substr(0, prefix.size()), prefix) << e;
      // Something must follow the prefix: the project decoder's own cause.
      EXPECT_GT(e.size(), prefix.size());
    }
  }
  // Nothing reached the store.
  EXPECT_EQ(ok("list_projects"), ordered_json::array());
  // An empty asset folder shows no failed import wrote a file.
  EXPECT_TRUE(std::filesystem::is_empty(assets()));
}

TEST_F(DispatcherTest, OptionalArgumentsMayBeNullOrMissingButNotOfAnotherType) {
  // An optional key may be null or missing, but a value of another type still fails decoding.
  EXPECT_EQ(err("export_video_cmd", {{"project", new_project_value()}, {"outPath", 3}}),
            "invalid args `outPath` for command `export_video_cmd`: invalid type: integer `3`, expected a string");
  EXPECT_EQ(err("duplicate_project", {{"project", new_project_value()}, {"title", false}}),
            "invalid args `title` for command `duplicate_project`: invalid type: boolean `false`, expected a string");
  // Unknown keys are ignored; null reads as absent.
  EXPECT_EQ(ok("duplicate_project", {{"project", new_project_value()}, {"title", nullptr}, {"extra", 1}})["title"],
            "Untitled");
}

TEST_F(DispatcherTest, NamesAreMatchedExactly) {
  // Matching is case-sensitive.
  EXPECT_EQ(err("Load_Project", {{"id", "x"}}), "Command Load_Project not found");
  // The name is echoed as given, so the trailing space shows as two spaces.
  EXPECT_EQ(err("list_projects "), "Command list_projects  not found");
  EXPECT_EQ(err(""), "Command  not found");
  // is_command checks the table statically, without invoking anything.
  EXPECT_TRUE(app::Dispatcher::is_command("preview_set_visible"));
  EXPECT_FALSE(app::Dispatcher::is_command("PREVIEW_SET_VISIBLE"));
}

TEST_F(DispatcherTest, PreviewCommandsAlwaysAnswerTheirFixedError) {
  // Each preview command answers the same error, whatever its arguments.
  for (const char* name : {"preview_attach", "preview_render", "preview_resize", "preview_detach",
                           "preview_reposition", "preview_set_visible"}) {
    EXPECT_EQ(err(name), "native preview surface is only available on macOS") << name;
    EXPECT_EQ(err(name, {{"visible", true}}), "native preview surface is only available on macOS") << name;
  }
  // No arguments at all, not even an object.
  EXPECT_EQ(err("preview_attach", nullptr), "native preview surface is only available on macOS");
}

TEST_F(DispatcherTest, AlignmentCommandsAnswerUntilTheirModuleRegistersAndThenGoThroughIt) {
  // Before a handler is set, the command answers a fixed error.
  EXPECT_EQ(err("align_service_health"), "alignment service is not available");
  // set_handler replaces that answer. This handler replies at once with a success value built in
  // place at index 0.
  dispatcher.set_handler("align_service_health",
                         [](const json&, app::Reply reply) { reply(Answer(std::in_place_index<0>, ordered_json{{"ok", true}})); });
  EXPECT_EQ(ok("align_service_health"), (ordered_json{{"ok", true}}));
}

TEST_F(DispatcherTest, EveryCommandOfTheTableIsKnown) {
  // Each name must be in the table and must dispatch to something.
  const char* names[] = {"new_project", "load_project", "save_project", "list_projects", "delete_project",
                         "duplicate_project", "import_legacy", "parse_lyrics", "list_templates", "list_backgrounds",
                         "list_time_visuals", "backdrop_schema", "font_options", "waveform", "waveform_range",
                         "import_audio_bytes", "read_asset_bytes", "import_backdrop_bytes",
                         "import_backdrop_image_bytes", "render_thumbnail", "thumbnail_preview",
                         "export_thumbnail_cmd", "export_video_cmd", "check_for_update", "align",
                         "align_service_health", "preview_attach", "preview_render", "preview_resize",
                         "preview_detach", "preview_reposition", "preview_set_visible"};
  for (const char* n : names) {
    EXPECT_TRUE(app::Dispatcher::is_command(n)) << n;
    // Whatever it answers, it is not the not-found text.
    Answer a = call(n, json::object());
    if (a.index() == 1) EXPECT_NE(std::get<1>(a), std::string("Command ") + n + " not found");
  }
}

TEST_F(DispatcherTest, ArgumentTextThatIsNotJsonIsAnsweredNotThrown) {
  std::promise<Answer> p;
  // invoke_text takes raw argument text. Truncated JSON is answered as an error through the
  // callback, and its message names the command but no key.
  dispatcher.invoke_text("load_project", "{\"id\":", [&](Answer a) { p.set_value(std::move(a)); });
  Answer a = p.get_future().get();
  ASSERT_EQ(a.index(), 1u);
  EXPECT_NE(std::get<1>(a).find("invalid args for command `load_project`"), std::string::npos);
}

TEST_F(DispatcherTest, AnswersAreWrittenAsThePageReceivesThem) {
  // An error is written as a JSON string, with inner quotes escaped.
  EXPECT_EQ(app::answer_json_text(Answer(std::in_place_index<1>, "a \"b\"")), "\"a \\\"b\\\"\"");
  // A success value keeps key insertion order, and 1.0 is written with its decimal point.
  EXPECT_EQ(app::answer_json_text(Answer(std::in_place_index<0>, ordered_json{{"b", 1.0}, {"a", 0.5}})),
            "{\"b\":1.0,\"a\":0.5}");
}

TEST(DispatcherState, StoreCommandsBeforeTheStoreIsOpenAnswerNotInitialized) {
  app::AppState state;
  // A bare AppState whose store was never opened, with no fixture around it.
  app::Dispatcher d(state, nullptr);
  // Blocks on a promise until the callback delivers the answer, on whichever thread it comes.
  auto answer = [&](const std::string& name, const json& args) {
    std::promise<Answer> p;
    d.invoke(name, args, [&](Answer a) { p.set_value(std::move(a)); });
    return p.get_future().get();
  };
  // Every command listed must refuse with "project store not initialized".
  for (auto [name, args] : std::vector<std::pair<std::string, json>>{
           {"list_projects", json::object()},
           {"load_project", {{"id", "x"}}},
           {"import_audio_bytes", {{"name", "a.mp3"}, {"bytes", json::array()}}},
           {"import_backdrop_image_bytes", {{"name", "a.png"}, {"bytes", json::array()}}},
           {"waveform_range", {{"assetId", "a"}, {"startSec", 0}, {"endSec", 1}, {"buckets", 1}}}}) {
    Answer a = answer(name, args);
    ASSERT_EQ(a.index(), 1u) << name;
    EXPECT_EQ(std::get<1>(a), "project store not initialized") << name;
  }
  // Commands without the store still work.
  EXPECT_EQ(answer("parse_lyrics", {{"text", ""}}).index(), 0u);
  EXPECT_EQ(answer("new_project", json::object()).index(), 0u);
}

TEST_F(DispatcherTest, APoisonedStoreLockFailsStoreCommandsOnly) {
  // Poisoning the store lock fails only the commands that take it. Lyric parsing and catalogues
  // still answer.
  state.project_store.poison();
  EXPECT_EQ(err("list_projects"), "poisoned lock: another task failed inside");
  EXPECT_EQ(err("save_project", {{"project", new_project_value()}}), "poisoned lock: another task failed inside");
  EXPECT_EQ(ok("parse_lyrics", {{"text", "hello"}}).size(), 1u);
  EXPECT_EQ(ok("list_templates").size() > 0, true);
}

TEST_F(DispatcherTest, AHolderThatEndsByAnExceptionMarksTheSlotFailed) {
  try {
    // The guard is still alive when the exception leaves the block; unwinding past it marks the
    // audio cache failed.
    auto guard = state.audio_cache.lock();
    ASSERT_TRUE(guard);
    throw std::runtime_error("boom");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(state.audio_cache.poisoned());
  // Only the slot whose holder failed is marked; the store stays usable.
  EXPECT_FALSE(state.project_store.poisoned());
  // waveform_range takes the audio cache, so it now answers the poisoned-lock error.
  EXPECT_EQ(err("waveform_range", {{"assetId", "a.wav"}, {"startSec", 0}, {"endSec", 1}, {"buckets", 1}}),
            "poisoned lock: another task failed inside");
}

TEST_F(DispatcherTest, BlockingCommandsAnswerFromAnotherThread) {
  std::promise<std::thread::id> where;
  // This import replies from another thread; get() waits for it.
  dispatcher.invoke("import_backdrop_image_bytes", {{"name", "x.png"}, {"bytes", json::array()}},
                    [&](Answer) { where.set_value(std::this_thread::get_id()); });
  EXPECT_NE(where.get_future().get(), std::this_thread::get_id());
  std::thread::id immediate;
  // font_options replies before invoke returns, on the caller's thread. That is why `immediate`
  // can be read right after.
  dispatcher.invoke("font_options", json::object(), [&](Answer) { immediate = std::this_thread::get_id(); });
  EXPECT_EQ(immediate, std::this_thread::get_id());
}

}  // namespace
}  // namespace melvox::app_test
