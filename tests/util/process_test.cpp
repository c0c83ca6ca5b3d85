/*
 * Runs real programs through run_process and spawn and checks what comes back. Covered are
 * arguments that reach the program with no shell reading them, exit codes including death by a
 * signal, and full capture of both output streams. It also checks environment additions and
 * removals, and starting, polling and killing a child.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "util/process.hpp"

namespace melvox::util {
namespace {

std::string text(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

TEST(Process, ArgumentsArriveUnchangedWithoutAShell) {
  // printf repeats its format for each extra argument, so each one shows in its own brackets; any
  // quoting, splitting or expansion would change the text.
  auto out = run_process("printf", {"[%s]", "a b", "'q\"", "-x", "$HOME", "*", "; rm -rf /"});
  ASSERT_TRUE(out) << out.error().chain();
  EXPECT_EQ(out->exit_code, 0);
  EXPECT_EQ(text(out->out), "[a b]['q\"][-x][$HOME][*][; rm -rf /]");
}

TEST(Process, ExitCodesSignalsAndBothPipesAtOnce) {
  // Far more than a pipe holds on both streams: reading one whole first would deadlock.
  auto out = run_process("sh", {"-c", "head -c 300000 /dev/zero; head -c 200000 /dev/zero >&2; exit 3"});
  ASSERT_TRUE(out) << out.error().chain();
  EXPECT_EQ(out->exit_code, 3);
  EXPECT_EQ(out->out.size(), 300000u);
  EXPECT_EQ(out->err.size(), 200000u);

  auto killed = run_process("sh", {"-c", "kill -9 $$"});
  ASSERT_TRUE(killed);
  // Death by a signal is reported as 128 plus the signal number, here 137 for SIGKILL.
  EXPECT_EQ(killed->exit_code, 128 + 9);
}

TEST(Process, EnvironmentChanges) {
  ::setenv("MV_PROCESS_TEST_DROP", "gone", 1);
  SpawnOptions options;
  options.env_set = {{"MV_PROCESS_TEST_SET", "v=1 2"}};
  options.env_remove = {"MV_PROCESS_TEST_DROP"};
  auto out = run_process("sh", {"-c", "printf '%s|%s' \"$MV_PROCESS_TEST_SET\" \"${MV_PROCESS_TEST_DROP-unset}\""},
                         options);
  ::unsetenv("MV_PROCESS_TEST_DROP");
  ASSERT_TRUE(out);
  EXPECT_EQ(text(out->out), "v=1 2|unset");
}

TEST(Process, MissingProgramAndKill) {
  auto missing = spawn("mv-no-such-program-here", {});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(), "No such file or directory");

  SpawnOptions quiet;
  quiet.out = Stdio::Null;
  quiet.err = Stdio::Null;
  auto child = spawn("sleep", {"30"}, quiet);
  ASSERT_TRUE(child);
  EXPECT_FALSE(child->has_stdout());
  auto early = child->try_wait();
  ASSERT_TRUE(early);
  EXPECT_FALSE(*early);
  pid_t pid = child->pid();
  child->kill();
  EXPECT_FALSE(child->running());
  // Signal 0 only tests whether the pid still exists.
  EXPECT_NE(::kill(pid, 0), 0);  // reaped, not a zombie
  EXPECT_FALSE(child->wait());
}

}  // namespace
}  // namespace melvox::util
