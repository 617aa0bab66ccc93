/*
 * Checks when a Mutex reports poison and what a StateRegistry hands back. A holder poisons its
 * Mutex when an exception thrown under the lock ends it, and the flag can be read from a later
 * guard or from the Mutex itself. The registry tests look objects up by type and get null for a
 * type not yet registered.
 */
#include "platform/state.h"

#include <gtest/gtest.h>

#include <thread>

#include "lib/state/managed.h"

namespace tovi {
namespace {

TEST(PoisonedLock, HolderThatThrowsPoisonsForEveryLaterHolder) {
  Mutex<int> m(1);
  EXPECT_FALSE(m.lock().poisoned());
  try {
    auto guard = m.lock();
    *guard = 2;
    throw std::runtime_error("fault inside the locked section");
  } catch (const std::runtime_error&) {
  }
  {
    auto guard = m.lock();
    EXPECT_TRUE(guard.poisoned());
    EXPECT_EQ(*guard, 2);  // still reachable, but unreliable
  }
  // It stays poisoned; an ordinary holder does not heal it.
  EXPECT_TRUE(m.lock().poisoned());
  EXPECT_TRUE(m.is_poisoned());
}

TEST(PoisonedLock, LockTakenDuringUnwindingOfAnOuterExceptionIsNotPoisoned) {
  Mutex<int> m;
  struct Cleanup {
    Mutex<int>* m;
    // This lock is both taken and released during the unwinding, so an exception in flight at
    // release does not by itself mean a failed holder.
    ~Cleanup() { *m->lock() = 7; }  // runs while an exception unwinds, but completes
  };
  try {
    Cleanup c{&m};
    throw std::runtime_error("elsewhere");
  } catch (const std::runtime_error&) {
  }
  auto guard = m.lock();
  EXPECT_FALSE(guard.poisoned());
  EXPECT_EQ(*guard, 7);
}

TEST(PoisonedLock, PoisonFromAnotherThreadIsSeen) {
  Mutex<std::optional<CapturedFrame>> m;
  std::thread([&] {
    try {
      auto guard = m.lock();
      *guard = CapturedFrame{{1, 2, 3, 4}, 1, 1};
      throw std::bad_alloc();
    } catch (const std::bad_alloc&) {
    }
  }).join();
  EXPECT_TRUE(m.lock().poisoned());
}

TEST(StateRegistry, FirstRegistrationWinsAndAbsentIsNull) {
  platform::StateRegistry registry;
  EXPECT_EQ(registry.try_get<OverlayState>(), nullptr);
  EXPECT_EQ(registry.try_get<SidecarHandle>(), nullptr);
  EXPECT_TRUE(registry.manage(std::make_shared<OverlayState>(false)));
  // The two objects differ in their flag, so reading false below proves that the first one was
  // kept.
  EXPECT_FALSE(registry.manage(std::make_shared<OverlayState>(true)));
  EXPECT_FALSE(registry.try_get<OverlayState>()->enabled.load());
  EXPECT_EQ(registry.try_get<CaptureSession>(), nullptr);
  EXPECT_TRUE(registry.manage(std::make_shared<CaptureSession>()));
  EXPECT_FALSE(registry.try_get<CaptureSession>()->frame.lock()->has_value());
}

}  // namespace
}  // namespace tovi
