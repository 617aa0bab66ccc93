// The child-process backend with real children: line events, termination,
// kill, standard input, and the lookup beside the executable.

#include <fcntl.h>
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <optional>
#include <thread>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/support.h"
#include "platform/sidecar.h"

namespace tovi {
namespace {

using platform::SidecarEvent;
using Kind = SidecarEvent::Kind;

// Collects every event until the stream closes.
std::vector<SidecarEvent> drain(platform::SidecarEvents& events) {
  std::vector<SidecarEvent> out;
  while (auto e = events.next()) out.push_back(*e);
  return out;
}

platform::SpawnedSidecar spawn_ok(const std::string& program,
                                  const std::vector<std::string>& args) {
  auto spawner = platform::make_sidecar_spawner();
  auto r = spawner->spawn(program, args);
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error());
  return std::move(r).value();
}

TEST(SidecarSpawn, SplitsLinesKeepingTheirEndsAndReportsTheExitLast) {
  auto s = spawn_ok("/bin/sh", {"-c",
                                "printf 'one\\ntwo\\r\\nthree\\rfour'; printf 'oops\\n' >&2; "
                                "printf '\\377raw\\n'; exit 3"});
  auto events = drain(*s.events);
  std::vector<std::string> out, err;
  for (const auto& e : events) {
    if (e.kind == Kind::Stdout) out.push_back(e.bytes);
    if (e.kind == Kind::Stderr) err.push_back(e.bytes);
  }
  EXPECT_EQ(out, (std::vector<std::string>{"one\n", "two\r\n", "three\r", "four\377raw\n"}));
  EXPECT_EQ(err, (std::vector<std::string>{"oops\n"}));
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().kind, Kind::Terminated);
  EXPECT_EQ(events.back().code, 3);
  EXPECT_EQ(events.back().signal, std::nullopt);
}

TEST(SidecarSpawn, LastLineWithoutEndArrivesBeforeTheTermination) {
  ::setenv("FAKE_BRIDGE_MODE", "no-line-end", 1);
  auto s = spawn_ok(testing::fake_bridge_path(), {"serve"});
  ::unsetenv("FAKE_BRIDGE_MODE");
  auto events = drain(*s.events);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].bytes, "fatal: no line end");
  EXPECT_EQ(events[1].kind, Kind::Terminated);
  EXPECT_EQ(events[1].code, 2);
}

// A child that writes faster than its events are taken waits for room: the
// queue stays bounded and nothing is lost or reordered.
TEST(SidecarSpawn, FloodOfOutputArrivesWholeAndInOrderThroughABoundedQueue) {
  constexpr int kLines = 200000;  // about 7 MB
  ::setenv("FAKE_BRIDGE_MODE", "flood", 1);
  ::setenv("FAKE_BRIDGE_FLOOD_LINES", std::to_string(kLines).c_str(), 1);
  const auto port = testing::free_port();
  auto s = spawn_ok(testing::fake_bridge_path(),
                    {"serve", "--addr", "127.0.0.1:" + std::to_string(port)});
  ::unsetenv("FAKE_BRIDGE_MODE");
  ::unsetenv("FAKE_BRIDGE_FLOOD_LINES");
  const std::size_t bound = platform::SidecarEvents::kMaxQueuedBytes;
  // Let the child run ahead of a receiver that takes nothing yet.
  ASSERT_TRUE(testing::eventually([&] { return s.events->queued_bytes() >= bound / 2; }));
  std::size_t most = 0;
  int n = 0;
  bool in_order = true;
  while (n < kLines) {
    most = std::max(most, s.events->queued_bytes());
    auto e = s.events->next();
    ASSERT_TRUE(e.has_value());
    if (e->kind != Kind::Stdout) continue;
    in_order = in_order && e->bytes == "level=DEBUG msg=\"flood line " + std::to_string(n) + "\"\n";
    ++n;
  }
  EXPECT_TRUE(in_order);
  EXPECT_LE(most, bound);
  ASSERT_TRUE(s.child->kill().ok());
}

// The child is tied to the shell's life, not to the thread that asked for it:
// the boot thread ends long before the bridge does.
TEST(SidecarSpawn, ChildOutlivesTheThreadThatSpawnedIt) {
  std::optional<platform::SpawnedSidecar> s;
  std::thread([&] { s = spawn_ok("/bin/sh", {"-c", "echo up; exec sleep 30"}); }).join();
  auto first = s->events->next();
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->bytes, "up\n");
  EXPECT_EQ(::kill(s->child->pid(), 0), 0) << "the child died with its spawning thread";
  ASSERT_TRUE(s->child->kill().ok());
  auto events = drain(*s->events);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().signal, SIGKILL);
}

// Whatever the shell opened, close-on-exec or not, stays out of the child.
TEST(SidecarSpawn, ChildGetsOnlyItsStandardStreams) {
  const int leaked = ::open("/dev/null", O_RDONLY);  // deliberately without O_CLOEXEC
  ASSERT_GE(leaked, 3);
  auto s = spawn_ok("/bin/sh", {"-c", "ls /proc/$$/fd"});
  ::close(leaked);
  std::vector<std::string> fds;
  for (const auto& e : drain(*s.events)) {
    if (e.kind == Kind::Stdout) fds.push_back(e.bytes);
  }
  EXPECT_EQ(fds, (std::vector<std::string>{"0\n", "1\n", "2\n"}));
}

TEST(SidecarSpawn, EndlessLineIsHandedOnInBoundedPieces) {
  // 40,000 bytes without a line end must not be held whole.
  auto s = spawn_ok("/bin/sh", {"-c", "head -c 40000 /dev/zero | tr '\\0' x; printf 'y\\n'"});
  std::string joined;
  std::size_t largest = 0;
  for (const auto& e : drain(*s.events)) {
    if (e.kind != Kind::Stdout) continue;
    joined += e.bytes;
    largest = std::max(largest, e.bytes.size());
  }
  EXPECT_EQ(joined, std::string(40000, 'x') + "y\n");
  EXPECT_LE(largest, 16u * 1024u);
}

TEST(SidecarSpawn, KillEndsTheChildWithSignalNine) {
  auto s = spawn_ok("/bin/sleep", {"30"});
  ASSERT_TRUE(s.child->kill().ok());
  auto events = drain(*s.events);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].code, std::nullopt);
  EXPECT_EQ(events[0].signal, 9);
  // The pid is never signalled again once the child has been reaped.
  EXPECT_FALSE(s.child->kill().ok());
}

TEST(SidecarSpawn, ReleasingTheHandleClosesStdinWithoutKilling) {
  auto s = spawn_ok("/bin/cat", {});
  ASSERT_TRUE(s.child->write_stdin("hello\n").ok());
  auto first = s.events->next();
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->bytes, "hello\n");
  s.child.reset();  // cat sees end of input and exits by itself
  auto events = drain(*s.events);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].code, 0);
  EXPECT_EQ(events[0].signal, std::nullopt);
}

TEST(SidecarSpawn, ArgumentsReachTheChildUnchangedWithoutAShell) {
  testing::TempDir dir;
  const auto file = dir.path() / "args";
  ::setenv("FAKE_BRIDGE_MODE", "bind-fail", 1);
  ::setenv("FAKE_BRIDGE_ARGS_FILE", file.c_str(), 1);
  auto s = spawn_ok(testing::fake_bridge_path(), {"serve", "$(touch /tmp/x) ; *", "a b\tc"});
  ::unsetenv("FAKE_BRIDGE_MODE");
  ::unsetenv("FAKE_BRIDGE_ARGS_FILE");
  drain(*s.events);
  EXPECT_EQ(testing::read_file(file), "serve\n$(touch /tmp/x) ; *\na b\tc\n");
}

TEST(SidecarSpawn, FindsTheSidecarBesideTheExecutableOrSaysWhy) {
  testing::TempDir dir;
  std::filesystem::create_symlink(testing::fake_bridge_path(), dir.path() / "tovi");
  auto spawner = platform::make_sidecar_spawner(dir.path().string());
  ::setenv("FAKE_BRIDGE_MODE", "bind-fail", 1);
  auto ok = spawner->spawn_sidecar("tovi", {"serve"});
  ::unsetenv("FAKE_BRIDGE_MODE");
  ASSERT_TRUE(ok.ok());
  auto events = drain(*ok.value().events);
  EXPECT_EQ(events.back().code, 1);

  auto missing = spawner->spawn_sidecar("qbr", {});
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().find("No such file or directory"), std::string::npos)
      << missing.error();
}

}  // namespace
}  // namespace tovi
