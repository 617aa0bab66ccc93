// The recovery before the retry: which holder is killed, with which tool
// arguments. Stand-in `lsof`, `ps` and `kill` scripts come first on PATH and
// record how they were called; a real listener keeps the port held.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "fixtures/support.h"
#include "lib/log/log.h"
#include "lib/sidecar/recovery.h"
#include "platform/fake/fake_clock.h"
#include "platform/process_tools.h"

namespace tovi {
namespace {

TEST(SupervisorRecovery, ParsesThePidOnTheFirstLineOnly) {
  // An empty pid means that the text is refused and no holder is known.
  struct Case {
    std::string out;
    std::optional<std::uint32_t> pid;
  };
  // 4294967295 is the largest 32-bit value and is accepted; one more is refused instead of
  // wrapping to 0. Blanks, a carriage return and a single plus sign around the number are
  // tolerated, while an empty first line gives no pid even if a number follows.
  const Case cases[] = {
      {"123\n456\n", 123},  {" +42 \r\n", 42}, {"4294967295", 4294967295u},
      {"4294967296\n", {}}, {"", {}},          {"\n123\n", {}},
      {"12a\n", {}},        {"-5\n", {}},      {"++5", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_holder_pid(c.out), c.pid) << c.out;
}

TEST(SupervisorRecovery, OnlyAToviProgramThatIsNoSpecialPidMayBeKilled) {
  struct Case {
    std::uint32_t pid;
    std::string cmd;
    bool reap;
  };
  const int self = static_cast<int>(::getpid());
  // The decision rests on the file name of the program, the part before the first blank or tab,
  // compared with its case. The 4242 rows vary the command line; the last rows keep a matching
  // command and vary the pid.
  const Case cases[] = {
      {4242, "/Applications/tovi.app/Contents/MacOS/tovi serve --embed", true},
      {4242, "tovi", true},
      {4242, "tovi\tserve", true},
      {4242, "/opt/TOVI serve", false},
      {4242, "Tovi serve", false},
      {4242, "/usr/bin/python3 /srv/tovi", false},  // names the product, runs something else
      {4242, "/opt/tovi-old/bridge", false},
      {4242, "toviserve", false},
      {0, "tovi", false},
      {1, "tovi", false},
      {static_cast<std::uint32_t>(self), "tovi", false},
      {4294967295u, "tovi", false},  // `kill` would read it as -1: every process
  };
  for (const auto& c : cases) {
    EXPECT_EQ(may_reap_holder(c.pid, c.cmd, self), c.reap) << c.pid << " " << c.cmd;
  }
}

// Each test calls run(), which sets what the scripts print, runs the recovery once and returns the
// tool calls it made, one per line. The port counts as held only in tests that open a Listener on
// it.
class SupervisorRecoveryTable : public ::testing::Test {
 protected:
  void SetUp() override {
    calls = dir.path() / "calls";
    for (const char* tool : {"lsof", "ps", "kill"}) write_tool(tool);
    // Kept before PATH is replaced, so that TearDown can restore it for the tests that follow.
    saved_path = std::getenv("PATH");
    ::setenv("PATH", dir.path().c_str(), 1);
    ::setenv("TOOL_CALLS", calls.c_str(), 1);
  }
  void TearDown() override {
    ::setenv("PATH", saved_path.c_str(), 1);
    for (const char* v : {"TOOL_CALLS", "FAKE_LSOF_OUT", "FAKE_PS_OUT"}) ::unsetenv(v);
  }
  void write_tool(const std::string& name) {
    // The kill script gets no output variable: it records its arguments and ends, so no process is
    // signalled.
    std::string var = name == "lsof" ? "FAKE_LSOF_OUT" : name == "ps" ? "FAKE_PS_OUT" : "";
    // `$*` and `$TOOL_CALLS` are expanded when the script runs, not here. The scripts use just
    // echo and printf, which the shell has built in, because PATH then holds nothing but this
    // folder.
    std::string script = "#!/bin/sh\necho \"" + name + " $*\" >> \"$TOOL_CALLS\"\n";
    if (!var.empty()) script += "printf '%s' \"$" + var + "\"\n";
    testing::write_file(dir.path() / name, script, true);
  }
  std::string run(const std::string& lsof_out, const std::string& ps_out) {
    ::setenv("FAKE_LSOF_OUT", lsof_out.c_str(), 1);
    ::setenv("FAKE_PS_OUT", ps_out.c_str(), 1);
    // Without this the calls of an earlier table row would show up in the next one. If no tool
    // runs, the file stays absent and the result is an empty string.
    std::filesystem::remove(calls);
    // Pauses in the recovery go through this clock, so a held port does not cost real waiting
    // time.
    platform::fake::FakeClock clock;
    reap_stale_holder(addr, *tools, clock);
    return testing::read_file(calls);
  }
  // Needs at least one captured message, so call it after run().
  std::string last_line() const { return capture.messages().back(); }

  testing::TempDir dir;
  std::filesystem::path calls;
  std::string saved_path;
  std::uint16_t port = testing::free_port();
  // Built from port, so it must stay declared after it.
  platform::TcpAddress addr{"127.0.0.1", port};
  std::unique_ptr<platform::ProcessTools> tools = platform::make_process_tools();
  log::ScopedCapture capture;
};

TEST_F(SupervisorRecoveryTable, FreedPortRunsNoTool) {
  // The scripts would name a holder that may be killed, yet none is called, because nothing
  // listens on the port any more.
  EXPECT_EQ(run("123\n", "tovi"), "");
  EXPECT_EQ(
      capture.messages(),
      (std::vector<std::string>{"tovi sidecar bind-failure on attempt 0; reaping stale holder of " +
                                    addr.text() + " and retrying once",
                                "sidecar port " + addr.text() + " freed after /api/shutdown"}));
}

TEST_F(SupervisorRecoveryTable, HeldPortDecisions) {
  testing::Listener held(port);
  ASSERT_TRUE(held.ok());
  const std::string p = std::to_string(port);
  const std::string lsof = "lsof -nP -iTCP:" + p + " -sTCP:LISTEN -t\n";
  const std::string self = std::to_string(::getpid());
  struct Case {
    const char* name;
    std::string lsof_out, ps_out, calls;
  };
  // The calls column shows how far each row gets: an unusable pid stops after lsof, a refused
  // command line stops after ps, and one row reaches kill. For "123\n456\n" ps is asked about 123
  // alone.
  const Case cases[] = {
      {"no pid", "", "tovi", lsof},
      {"not a number", "abc\n", "tovi", lsof},
      {"out of range", "4294967296\n", "tovi", lsof},
      {"first of several pids, no command line", "123\n456\n", "\n",
       lsof + "ps -o command= -p 123\n"},
      {"stale bridge is killed", " +123 \r\n", "/opt/tovi/bin/tovi serve --addr x\n",
       lsof + "ps -o command= -p 123\nkill -9 123\n"},
      {"capital letters", "123\n", "/opt/TOVI serve\n", lsof + "ps -o command= -p 123\n"},
      {"another program", "123\n", "/usr/bin/python3 /srv/tovi\n",
       lsof + "ps -o command= -p 123\n"},
      {"init", "1\n", "tovi\n", lsof + "ps -o command= -p 1\n"},
      {"the shell itself", self + "\n", "tovi\n", lsof + "ps -o command= -p " + self + "\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.lsof_out, c.ps_out), c.calls) << c.name;
}

TEST_F(SupervisorRecoveryTable, LogLinesQuoteTheCommandLine) {
  testing::Listener held(port);
  const std::string a = addr.text();
  // The command line is logged without its final newline, with the quotes, the backslash and the
  // tab escaped, so it stays on one log line.
  run("77\n", "tovi \"x\"\\y\tz\n");
  EXPECT_EQ(last_line(), "tovi holder of " + a +
                             " did not exit on /api/shutdown; force-killing pid=77 cmd=\"tovi "
                             "\\\"x\\\"\\\\y\\tz\"");
  run("78\n", "/bin/other tovi\n");
  EXPECT_EQ(last_line(), "port " + a +
                             " held by non-tovi process pid=78 (\"/bin/other tovi\"); "
                             "not reaping \xE2\x80\x94 retry will fail and surface");
}

TEST_F(SupervisorRecoveryTable, MissingToolsEndTheRecoveryQuietly) {
  testing::Listener held(port);
  // PATH holds just the scripts' folder, so a system lsof cannot step in for the removed one.
  std::filesystem::remove(dir.path() / "lsof");
  EXPECT_EQ(run("123\n", "tovi"), "");
  EXPECT_EQ(capture.messages().size(), 1u);  // only the bind-failure line
}

}  // namespace
}  // namespace tovi
