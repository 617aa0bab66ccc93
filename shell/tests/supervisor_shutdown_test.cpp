// The port probe, the exit wait and the raw shutdown request, against real
// loopback listeners.

#include <gtest/gtest.h>

#include <mutex>
#include <string>

#include "fixtures/support.h"
#include "lib/sidecar/shutdown.h"
#include "platform/fake/fake_clock.h"

namespace tovi {
namespace {

using namespace std::chrono_literals;

platform::TcpAddress loopback(std::uint16_t port) { return {"127.0.0.1", port}; }

TEST(SupervisorPortProbe, NothingListening) {
  const auto addr = loopback(testing::free_port());
  EXPECT_FALSE(port_is_listening(addr));
  platform::fake::FakeClock clock;
  wait_for_sidecar_exit(2000ms, addr, clock);
  EXPECT_EQ(clock.slept(), 0ms);    // returned after the first, refused attempt
  graceful_shutdown_sidecar(addr);  // nothing to send to; must simply return
}

TEST(SupervisorPortProbe, ListenerThatKeepsAcceptingIsPolledUntilTheDeadline) {
  const auto port = testing::free_port();
  testing::Listener listener(port);
  ASSERT_TRUE(listener.ok());
  EXPECT_TRUE(port_is_listening(loopback(port)));
  platform::fake::FakeClock clock;
  const int before = listener.accepted();
  wait_for_sidecar_exit(2000ms, loopback(port), clock);
  EXPECT_EQ(clock.slept(), 2000ms);
  // A pause follows only a successful attempt: 40 pauses, 40 connections
  // (the probe's own connection may be counted late, hence at least).
  EXPECT_TRUE(testing::eventually([&] { return listener.accepted() - before >= 40; }, 5s))
      << listener.accepted() - before;
}

TEST(SupervisorPortProbe, ZeroLimitTriesNothing) {
  const auto port = testing::free_port();
  testing::Listener listener(port);
  platform::fake::FakeClock clock;
  wait_for_sidecar_exit(0ms, loopback(port), clock);
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(listener.accepted(), 0);
}

// Reads what a client sends until it stops, then answers `reply` (if any).
struct RecordingServer {
  std::mutex mutex;
  std::string received;
  std::string reply;
  bool answer = true;

  void serve(int fd) {
    std::string got;
    char buf[512];
    while (got.find("\r\n\r\n") == std::string::npos) {
      ssize_t n = ::read(fd, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, static_cast<size_t>(n));
    }
    {
      std::lock_guard lock(mutex);
      received = got;
    }
    if (answer) {
      (void)!::write(fd, reply.data(), reply.size());
      // Wait for the client to close; a long answer stays unread.
      while (::read(fd, buf, sizeof buf) > 0) {
      }
    } else {
      while (::read(fd, buf, sizeof buf) > 0) {
      }
    }
    ::close(fd);
  }
  std::string get() {
    std::lock_guard lock(mutex);
    return received;
  }
};

TEST(SupervisorShutdown, SendsTheExact86BytesAndReadsOnce) {
  const auto port = testing::free_port();
  RecordingServer server;
  server.reply = "HTTP/1.0 200 OK\r\nContent-Length: 200\r\n\r\n" + std::string(200, 'x');
  testing::Listener listener(port, [&](int fd) { server.serve(fd); });
  graceful_shutdown_sidecar(loopback(port));
  ASSERT_TRUE(testing::eventually([&] { return !server.get().empty(); }));
  EXPECT_EQ(server.get(), std::string(kShutdownRequest));
  EXPECT_EQ(server.get().size(), 86u);
  EXPECT_EQ(server.get(),
            "POST /api/shutdown HTTP/1.0\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\nConnection: "
            "close\r\n\r\n");
  listener.stop();
}

TEST(SupervisorShutdown, BridgeThatNeverAnswersCostsOnlyTheReadLimit) {
  const auto port = testing::free_port();
  RecordingServer server;
  server.answer = false;
  testing::Listener listener(
      port, [&](int fd) { std::thread([&server, fd] { server.serve(fd); }).detach(); });
  graceful_shutdown_sidecar(loopback(port));  // returns after its 1.5 s read limit
  EXPECT_EQ(server.get(), std::string(kShutdownRequest));
  listener.stop();
}

TEST(SupervisorShutdown, RealBridgeEndsAndItsPortCloses) {
  const auto port = testing::free_port();
  auto spawner = platform::make_sidecar_spawner();
  auto s = spawner->spawn(testing::fake_bridge_path(),
                          {"serve", "--addr", "127.0.0.1:" + std::to_string(port)});
  ASSERT_TRUE(s.ok());
  ASSERT_TRUE(testing::eventually([&] { return port_is_listening(loopback(port)); }));
  graceful_shutdown_sidecar(loopback(port));
  wait_for_sidecar_exit(2000ms, loopback(port));
  EXPECT_FALSE(port_is_listening(loopback(port)));
  std::optional<platform::SidecarEvent> last;
  while (auto e = s.value().events->next()) last = e;
  ASSERT_TRUE(last.has_value());
  EXPECT_EQ(last->code, 0);
}

}  // namespace
}  // namespace tovi
