/*
 * Starts the bridge, steers the main window to it and decides from the bridge's own output whether
 * the page arrived. Each attempt spawns a child, stores it in SidecarHandle and starts a pump that
 * fills a SidecarStatus, which wait_for_landing polls. The landing URL carries desktop=1, and
 * tail_shows_landing looks for that same text in the request lines the bridge prints. A port
 * conflict on the first attempt leads through reap_stale_holder to one retry; other failures go to
 * the boot-error page.
 */
#include "lib/sidecar/boot.h"

#include <memory>
#include <optional>

#include "lib/log/log.h"
#include "lib/sidecar/boot_error.h"
#include "lib/sidecar/recovery.h"
#include "lib/sidecar/shutdown.h"
#include "lib/sidecar/status.h"
#include "lib/sidecar/text.h"
#include "lib/state/managed.h"

namespace tovi {
namespace {

using namespace std::chrono_literals;
using Clock = platform::Clock;

constexpr std::string_view kBindMarker = "address already in use";

// The text is ready to show to the user; bind is set only when the child exited with kBindMarker
// in its tail, which is what permits a retry.
struct AttemptFailure {
  std::string text;
  bool bind = false;
};

// Puts the child into SidecarHandle: registers the slot the first time,
// replaces the held child afterwards (releasing, not killing, the old one).
void store_child(platform::StateRegistry& state, std::unique_ptr<platform::SidecarChild> child) {
  state.manage(std::make_shared<SidecarHandle>());
  auto handle = state.try_get<SidecarHandle>();
  auto guard = handle->child.lock();
  if (guard.poisoned()) return;  // the new child stays out of the slot
  *guard = std::move(child);
}

// Polls one started attempt until it lands or fails; nothing on landing.
std::optional<AttemptFailure> wait_for_landing(BootHost& host, const SidecarStatus& status,
                                               int child_pid, const BootConfig& config,
                                               Clock& clock, platform::ProcessTools& tools) {
  const std::string base = bridge_base_url(config);
  const std::string url = landing_url(config);
  // The limit covers this attempt alone, so a retry starts with a full deadline of its own.
  const auto deadline = clock.now() + config.deadline;
  std::optional<Clock::time_point> last_navigation;
  for (;;) {
    const std::string tail = status.copy_tail();
    // The verdict comes before the deadline check, so a landing or exit noticed on a late pass
    // still counts as such and not as a timeout.
    const PassVerdict verdict = judge_pass(tail, status.exited());
    if (verdict == PassVerdict::kExited || verdict == PassVerdict::kExitedBind) {
      AttemptFailure f{format_boot_error(tail), verdict == PassVerdict::kExitedBind};
      log::error(std::string("tovi sidecar exited before landing; boot failure (bind=") +
                 (f.bind ? "true" : "false") + "): " + log::escape_control(f.text));
      return f;
    }
    if (verdict == PassVerdict::kLanded) {
      log::info("tovi shell loaded from sidecar at " + base);
      return std::nullopt;
    }
    const auto now = clock.now();
    if (now >= deadline) {
      log::error("tovi shell did not load from " + base + " within 30s");
      return AttemptFailure{timeout_message(config), false};
    }
    // The window gets the native commands of the bridge's origin, so it is
    // moved there only while the listener on the port is our own child.
    if (host.has_main_window() && (!last_navigation || now - *last_navigation >= 2s) &&
        port_is_listening(config.addr) && tools.port_listener_is(child_pid, config.addr.port)) {
      Status st = host.navigate_main(url);
      if (!st.ok()) {
        log::error("failed to navigate to sidecar: " + st.error());
        return AttemptFailure{format_boot_error(st.error()), false};
      }
      log::info("navigating webview to sidecar at " + url);
      // Navigation is repeated until a landing shows up, at least 2 s apart: after one at 0.4 s,
      // the next can come at 2.4 s, while the tail is still polled about every 100 ms.
      last_navigation = clock.now();
    }
    clock.sleep_for(100ms);
  }
}

}  // namespace

std::string bridge_base_url(const BootConfig& config) { return "http://" + config.addr.text(); }

std::string landing_url(const BootConfig& config) {
  return bridge_base_url(config) + "/?desktop=1&v=" + config.version;
}

bool tail_shows_landing(std::string_view tail) {
  std::size_t start = 0;
  // The bound includes size() so that an empty last line is handled too: for "a\n" the second pass
  // starts at 2, finds no line feed and breaks. The three markers must share one line; spread over
  // two requests they do not count.
  while (start <= tail.size()) {
    std::size_t lf = tail.find('\n', start);
    std::string_view line =
        tail.substr(start, lf == std::string_view::npos ? std::string_view::npos : lf - start);
    if (line.find("component=request") != std::string_view::npos &&
        line.find("method=GET") != std::string_view::npos &&
        line.find("desktop=1") != std::string_view::npos) {
      return true;
    }
    if (lf == std::string_view::npos) break;
    start = lf + 1;
  }
  return false;
}

PassVerdict judge_pass(std::string_view tail, bool exited) {
  // Exit is tested first because a bridge that served the page and then died leaves its landing
  // line in the tail, yet there is nothing left to show.
  if (exited) {
    return tail.find(kBindMarker) != std::string_view::npos ? PassVerdict::kExitedBind
                                                            : PassVerdict::kExited;
  }
  return tail_shows_landing(tail) ? PassVerdict::kLanded : PassVerdict::kWaiting;
}

std::string timeout_message(const BootConfig& config) {
  return "The tovi window did not connect to the local bridge (" + bridge_base_url(config) +
         ").\nQuit all tovi instances (Cmd+Q), then relaunch.\nIf this persists, check " +
         config.app_data_display + "/logs/tovi.log.";
}

void boot_sidecar(BootHost& host, std::vector<std::string> args, const BootConfig& config,
                  Clock& clock, platform::ProcessTools& tools) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    // The recovery before a retry can take seconds, during which the user may close the window; a
    // new bridge would then have no window to serve.
    if (attempt == 1 && !host.has_main_window()) {
      log::info("tovi window closed during boot; aborting before retry");
      return;
    }
    auto spawned = host.spawn_bridge(args);
    // A failed spawn is not retried, since freeing the port would not help a program that could
    // not be started.
    if (!spawned.ok()) {
      log::error("failed to spawn tovi sidecar: " + spawned.error());
      surface_boot_error(host, format_boot_error(spawned.error()));
      return;
    }
    auto& s = spawned.value();
    // The pid must be read before the move below, which leaves s.child null.
    const int pid = s.child->pid();
    store_child(host.state(), std::move(s.child));
    // A fresh status for each attempt keeps the first child's bind message from being judged as
    // the second one's. It is shared because the detached pump may still use it after this
    // function has returned.
    auto status = std::make_shared<SidecarStatus>();
    start_output_pump(std::move(s.events), status);

    // The landing URL is built from fixed text and always parses.
    auto failure = wait_for_landing(host, *status, pid, config, clock, tools);
    if (!failure) return;
    // Only attempt 0 may recover; a bind failure on attempt 1 is surfaced like other failures.
    if (attempt == 0 && failure->bind) {
      reap_stale_holder(config.addr, tools, clock);
      continue;
    }
    // The failure text quotes the bridge's output: escaped, it stays one log line.
    log::error("tovi never reached the sidecar; surfacing boot error to the webview: " +
               log::escape_control(failure->text));
    surface_boot_error(host, failure->text);
    return;
  }
}

}  // namespace tovi
