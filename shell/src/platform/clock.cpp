/*
 * Hands out one process-wide clock that reads steady_clock and really blocks the caller, built on
 * the first system_clock call.
 */
#include "platform/clock.h"

#include <thread>

namespace tovi::platform {
namespace {
class SteadyClock final : public Clock {
 protected:
  time_point now_impl() const override { return std::chrono::steady_clock::now(); }
  void sleep_impl(duration d) override { std::this_thread::sleep_for(d); }
};
}  // namespace

Clock& system_clock() {
  static SteadyClock clock;
  return clock;
}

}  // namespace tovi::platform
