// The boot supervisor with scripted children and an instant clock: exact
// navigation spacing, the ownership rule, and the retry's slot handling.

#include <gtest/gtest.h>

#include "fixtures/support.h"
#include "lib/log/log.h"
#include "lib/sidecar/boot.h"
#include "lib/sidecar/boot_error.h"
#include "lib/state/managed.h"
#include "platform/fake/fake_clock.h"
#include "platform/fake/fake_process_tools.h"
#include "platform/fake/fake_sidecar.h"

namespace tovi {
namespace {

using platform::SidecarEvent;

// Runs the supervisor on scripted children. They open no socket, so a test that needs the port to
// answer puts a Listener on it.
class BootScripted : public ::testing::Test {
 protected:
  void SetUp() override {
    config.addr = {"127.0.0.1", port};
    // The host shares the spawner with the test, so scripts added after SetUp still reach the
    // boot.
    host = std::make_unique<testing::TestBootHost>(spawner, "tovi");
  }
  void boot() {
    platform::fake::FakeClock clock;
    boot_sidecar(*host, args, config, clock, tools);
  }
  std::size_t landing_navigations() const {
    std::size_t n = 0;
    // Adds 1 for each http address; the error page is a data URL and is left out.
    for (const auto& u : host->navigations()) n += u.rfind("http://", 0) == 0;
    return n;
  }

  log::ScopedCapture capture;
  std::uint16_t port = testing::free_port();
  BootConfig config;
  std::shared_ptr<platform::fake::FakeSidecarSpawner> spawner =
      std::make_shared<platform::fake::FakeSidecarSpawner>();
  platform::fake::FakeProcessTools tools;
  std::unique_ptr<testing::TestBootHost> host;
  // The port here differs from the one in config on purpose of no test: the arguments are only
  // compared, never bound.
  std::vector<std::string> args = {"serve", "--embed", "--addr", "127.0.0.1:7878"};
};

TEST_F(BootScripted, AnsweringBridgeThatNeverLandsIsNavigatedEveryTwoSeconds) {
  testing::Listener listening(port);
  // "address already in use" from a bridge that keeps running is no bind failure.
  spawner->script({SidecarEvent::err("warn: address already in use, trying again\n")}, false);
  boot();
  // Navigations fall at 0, 2, 4 and so on; 30 s is the deadline itself, which leaves 30 / 2 = 15.
  EXPECT_EQ(landing_navigations(), 15u);  // at 0, 2, ..., 28 s of the 30 s
  EXPECT_EQ(spawner->spawns().size(), 1u);
  auto n = host->navigations();
  ASSERT_FALSE(n.empty());
  EXPECT_EQ(n.back(), boot_error_data_url(timeout_message(config)));
}

TEST_F(BootScripted, ListenerThatIsNotTheChildIsNeverNavigatedTo) {
  testing::Listener foreign(port);
  // The port answers, but the ownership check says the listener is not ours, and that alone must
  // hold back navigation for the whole wait.
  tools.listener_is_child = false;
  spawner->script({}, false);
  boot();
  EXPECT_EQ(landing_navigations(), 0u);
}

TEST_F(BootScripted, RetryReplacesTheHeldChildWithoutKillingAndReusesTheArguments) {
  // The text alone is not enough: it counts as a bind failure only together with the exit that
  // follows.
  const std::vector<SidecarEvent> bind_failure = {
      SidecarEvent::err("listen: address already in use\n"),
      SidecarEvent::terminated(1, std::nullopt)};
  // One script for each of the two attempts.
  spawner->script(bind_failure);
  spawner->script(bind_failure);
  boot();
  const auto spawns = spawner->spawns();
  ASSERT_EQ(spawns.size(), 2u);  // never a third attempt
  EXPECT_EQ(spawns[0].args, args);
  EXPECT_EQ(spawns[1].args, args);
  EXPECT_EQ(spawner->kills(), 0);
  auto handle = host->state().try_get<SidecarHandle>();
  ASSERT_TRUE(handle);
  // The guard holds the slot's lock while the child is read below.
  auto slot = handle->child.lock();
  ASSERT_TRUE(*slot);
  EXPECT_EQ((*slot)->pid(), 1001);  // the second child
}

TEST_F(BootScripted, PoisonedSlotKeepsTheNewChildOut) {
  auto handle = std::make_shared<SidecarHandle>();
  // Registered before the boot, so the supervisor meets this handle in the state.
  host->state().manage(handle);
  try {
    // The exception unwinds past the held guard, and that is what poisons the slot.
    auto g = handle->child.lock();
    throw std::runtime_error("holder failed");
  } catch (const std::runtime_error&) {
  }
  // A landing line from a running child, so the boot can end by landing instead of running out its
  // time.
  spawner->script({SidecarEvent::out("component=request method=GET desktop=1\n")}, false);
  boot();
  auto slot = handle->child.lock();
  // A poisoned slot can still be locked and read; it reports the flag, and it has stayed empty.
  EXPECT_TRUE(slot.poisoned());
  EXPECT_FALSE(*slot);
}

}  // namespace
}  // namespace tovi
