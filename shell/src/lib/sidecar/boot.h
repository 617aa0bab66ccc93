#pragma once
// The bridge boot supervisor: starts the bridge, follows its output, moves the
// main window to it, recovers once from a stale holder of its port, and shows
// failures on the boot-error page.

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "lib/sidecar/host.h"
#include "platform/clock.h"
#include "platform/net.h"
#include "platform/process_tools.h"

namespace tovi {

// How long one start attempt may take to land: 30 s. Defined alone in
// boot_deadline.cpp, so that a test build of the shell can link a shorter one.
std::chrono::milliseconds boot_deadline();

struct BootConfig {
  platform::TcpAddress addr{"127.0.0.1", 7878};
  std::string version = "0.3.4";
  // Where the log folder lives, as the user reads it ("~/..."), for the timeout text.
  std::string app_data_display;
  std::chrono::milliseconds deadline = boot_deadline();
};

std::string bridge_base_url(const BootConfig& config);
std::string landing_url(const BootConfig& config);

// Whether one line of the tail holds all three landing markers.
bool tail_shows_landing(std::string_view tail);

// What one pass reads from a copy of the tail and the exited flag. An exit
// wins over a landing line seen in the same pass.
enum class PassVerdict { kWaiting, kLanded, kExited, kExitedBind };
PassVerdict judge_pass(std::string_view tail, bool exited);

// The three-line text shown when the window never connected.
std::string timeout_message(const BootConfig& config);

// Runs the whole boot on the calling thread; returns when it has ended.
void boot_sidecar(BootHost& host, std::vector<std::string> args, const BootConfig& config,
                  platform::Clock& clock, platform::ProcessTools& tools);

}  // namespace tovi
