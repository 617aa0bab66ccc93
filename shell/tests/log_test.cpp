/*
 * Checks how log records are formatted, escaped and kept in a size-limited file. The LogFormat
 * tests pass a time straight to format_record and touch no file. The LogFileTest cases set a fixed
 * clock, attach a file target, write through info, warn, error or write, and compare the file's
 * bytes. Clock and file target outlive a single call, so the fixture resets both after each test.
 */
#include "lib/log/log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "lib/context/context.h"
#include "lib/run.h"
#include "platform/fake/fake_app.h"

namespace tovi::log {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as written. A missing file gives an empty string, so a comparison
// fails instead of throwing.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class LogFileTest : public testing::Test {
 protected:
  void SetUp() override {
    // Process id plus test name keeps test processes running side by side out of each other's
    // folders.
    dir =
        fs::temp_directory_path() / ("tovi-log-" + std::to_string(::getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what a crashed run with the same id may have left. The folder is not created here, so
    // tests that need it beforehand make it themselves.
    fs::remove_all(dir);
    // 2026-12-21 16:05:09 UTC
    set_clock(
        [] { return std::chrono::system_clock::time_point(std::chrono::seconds(1797869109)); });
  }
  void TearDown() override {
    // Detached before the folder is removed, so no target still points into it when the next test
    // starts.
    detach_file_target();
    set_clock(nullptr);
    fs::remove_all(dir);
  }
  fs::path dir;
};

TEST(LogFormat, UtcStampTargetLevelMessage) {
  auto when = std::chrono::system_clock::time_point(std::chrono::seconds(1797869109));
  EXPECT_EQ(format_record(when, Level::kInfo, "tovi_shell", "resolved bundled qbr sidecar -> /x"),
            "[2026-12-21][16:05:09][tovi_shell][INFO] resolved bundled qbr sidecar -> /x");
  EXPECT_EQ(format_record(when, Level::kWarn, "t", "w"), "[2026-12-21][16:05:09][t][WARN] w");
  EXPECT_EQ(format_record(when, Level::kError, "t", "e"), "[2026-12-21][16:05:09][t][ERROR] e");
}

TEST(LogFormat, ControlCharactersCannotStartANewLine) {
  auto when = std::chrono::system_clock::time_point(std::chrono::seconds(0));
  // The text imitates a complete second record after a line break; escaped, it stays visible
  // inside the first one.
  std::string forged = "ok\n[2026-01-01][00:00:00][tovi_shell][ERROR] fake\r\t\x1b[31m\x7f";
  std::string line = format_record(when, Level::kInfo, "web\nview", forged);
  EXPECT_EQ(line.find('\n'), std::string::npos);
  EXPECT_EQ(line.find('\r'), std::string::npos);
  EXPECT_EQ(
      line,
      "[1970-01-01][00:00:00][web\\nview][INFO] ok\\n[2026-01-01][00:00:00][tovi_shell][ERROR] "
      "fake\\r\\t\\x1b[31m\\x7f");
  // The check mark is E2 9C 93 in UTF-8. Its last two bytes fall in the C1 range when read singly,
  // so escaping has to work on whole characters.
  EXPECT_EQ(escape_control("naïve ✓"), "naïve ✓");
}

// Every writer (bridge output, page log lines, keys from pages) goes through the
// one escape, so breaks outside C0 are made visible as well.
TEST(LogFormat, UnicodeLineBreaksAreEscapedToo) {
  struct Row {
    std::string in, out;
  };
  // The ellipsis (E2 80 A6) shares its first two bytes with the line separator (E2 80 A8), so a
  // match on the lead bytes alone would fail here.
  const Row rows[] = {
      {"a\u0085b", "a\\u{85}b"},         // NEL
      {"a\u009b31m", "a\\u{9b}31m"},     // CSI
      {"a\u2028b", "a\\u{2028}b"},       // line separator
      {"a\u2029b", "a\\u{2029}b"},       // paragraph separator
      {"\u00a0\u2026", "\u00a0\u2026"},  // no-break space, ellipsis: printable
      {"\xC2", "\xC2"},                  // a cut sequence is left alone
  };

  auto when = std::chrono::system_clock::time_point(std::chrono::seconds(0));
  for (const auto& row : rows) {
    EXPECT_EQ(escape_control(row.in), row.out);
    // Holds because a backslash is itself left unescaped; text that was escaped earlier can pass
    // through again unharmed.
    EXPECT_EQ(escape_control(escape_control(row.in)), row.out) << "escaping twice changes nothing";
    EXPECT_EQ(format_record(when, Level::kInfo, "webview", row.in),
              "[1970-01-01][00:00:00][webview][INFO] " + row.out);
  }
}

TEST_F(LogFileTest, AttachCreatesTheFolderAndAppendsInfoAndAbove) {
  ASSERT_TRUE(attach_file_target(dir / "logs", "tovi.log"));
  info("one");
  write(Level::kDebug, kShellTarget, "dropped");
  write(Level::kTrace, kShellTarget, "dropped");
  warn("two");
  error("three");
  // Read while the target is still attached, so a record must have reached the file by the time
  // the logging call returns.
  EXPECT_EQ(slurp(dir / "logs" / "tovi.log"),
            "[2026-12-21][16:05:09][tovi_shell][INFO] one\n"
            "[2026-12-21][16:05:09][tovi_shell][WARN] two\n"
            "[2026-12-21][16:05:09][tovi_shell][ERROR] three\n");
  // Reattaching appends to what is there.
  ASSERT_TRUE(attach_file_target(dir / "logs", "tovi.log"));
  info("four");
  EXPECT_NE(slurp(dir / "logs" / "tovi.log").find("one\n"), std::string::npos);
}

TEST_F(LogFileTest, FileNameGetsTheLogExtension) {
  ASSERT_TRUE(attach_file_target(dir, "tovi"));
  info("x");
  EXPECT_TRUE(fs::exists(dir / "tovi.log"));
}

TEST_F(LogFileTest, UnwritableFolderFailsTheAttach) {
  fs::create_directories(dir);
  // A regular file in the parent's place blocks folder creation even for root, which permission
  // bits would not.
  std::ofstream(dir / "blocker") << "a file where the folder should be";
  auto status = attach_file_target(dir / "blocker" / "logs", "tovi.log");
  EXPECT_FALSE(status);
}

TEST_F(LogFileTest, LineThatWouldPassTheLimitStartsTheFileAnew) {
  fs::create_directories(dir);
  const std::string prefix = "[2026-12-21][16:05:09][tovi_shell][INFO] ";
  auto path = dir / "tovi.log";
  ASSERT_TRUE(attach_file_target(dir, "tovi.log"));
  // Fill to exactly 40,000 bytes: allowed.
  std::string body(kMaxLogBytes - prefix.size() - 1, 'a');
  // The prefix is 41 bytes, so the body is 39,958 and the newline brings the file to 40,000.
  info(body);
  ASSERT_EQ(fs::file_size(path), kMaxLogBytes);
  // This record is 46 bytes and would make 40,046, so the old content goes and the new line stands
  // alone.
  info("next");
  EXPECT_EQ(slurp(path), prefix + "next\n");
}

TEST_F(LogFileTest, ExistingFileAtTheLimitIsDeletedAtStartSmallerOneKept) {
  fs::create_directories(dir);
  auto path = dir / "tovi.log";
  std::ofstream(path, std::ios::binary) << std::string(kMaxLogBytes, 'x');
  // Attaching is stricter than writing: a file of exactly the limit may result from a write, but
  // is dropped on the next attach.
  ASSERT_TRUE(attach_file_target(dir, "tovi.log"));
  info("fresh");
  EXPECT_EQ(slurp(path), "[2026-12-21][16:05:09][tovi_shell][INFO] fresh\n");
  detach_file_target();

  // The temporary stream closes at the end of this statement, so all 39,999 bytes are on disk
  // before the attach measures them.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(kMaxLogBytes - 1, 'x');
  ASSERT_TRUE(attach_file_target(dir, "tovi.log"));
  EXPECT_EQ(fs::file_size(path), kMaxLogBytes - 1);
  info("y");  // would pass the limit: the file starts anew with it
  EXPECT_EQ(slurp(path), "[2026-12-21][16:05:09][tovi_shell][INFO] y\n");
}

TEST_F(LogFileTest, OversizedLineInAnEmptyFileIsStillWritten) {
  ASSERT_TRUE(attach_file_target(dir, "tovi.log"));
  // Starting anew cannot help a line longer than the limit, so it is written whole and the file
  // exceeds the limit.
  info(std::string(kMaxLogBytes + 10, 'z'));
  EXPECT_GT(fs::file_size(dir / "tovi.log"), kMaxLogBytes);
}

TEST_F(LogFileTest, PagesWriteThroughTheLogCommandWithoutForgingLines) {
  ASSERT_TRUE(attach_file_target(dir, "tovi.log"));
  AppHooks hooks;
  platform::fake::FakeApp app(
      make_app_spec(build_context(std::make_unique<assets::EmbeddedAssets>()), hooks));
  app.start();
  // Level 3 is written as INFO. The pairs in keyValues follow the message as key=value, and the
  // one named level is plain data that does not set the severity. Breaks in a key or value are
  // escaped too.
  auto out = app.page_call("main", "plugin:log|log",
                           {{"level", 3},
                            {"message", "update check component=updater"},
                            {"keyValues", {{"level", "info"}, {"op\nx", "a\nb"}}}});
  ASSERT_EQ(out.kind(), platform::CommandOutcome::Kind::kResolved) << out.message();
  EXPECT_EQ(app.page_call("main", "plugin:log|log", {{"level", 9}, {"message", "m"}}).kind(),
            platform::CommandOutcome::Kind::kRejected);
  EXPECT_EQ(app.page_call("main", "plugin:log|log", {{"level", 3}}).kind(),
            platform::CommandOutcome::Kind::kRejected);
  // The exact match also proves that starting the app and the two rejected calls added no line.
  EXPECT_EQ(slurp(dir / "tovi.log"),
            "[2026-12-21][16:05:09][webview][INFO] update check component=updater level=info "
            "op\\nx=a\\nb\n");
}

}  // namespace
}  // namespace tovi::log
