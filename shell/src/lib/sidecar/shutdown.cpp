/*
 * Probes the bridge's port, waits for it to close and sends the shutdown request, taking a failed
 * connection to mean that nobody listens.
 */
#include "lib/sidecar/shutdown.h"

namespace tovi {

using namespace std::chrono_literals;

bool port_is_listening(const platform::TcpAddress& addr) {
  return platform::tcp_connect(addr, 300ms).ok();
}

void wait_for_sidecar_exit(std::chrono::milliseconds limit, const platform::TcpAddress& addr,
                           platform::Clock& clock) {
  const auto deadline = clock.now() + limit;
  while (clock.now() < deadline) {
    // The limit is checked only between probes, so a wait can overrun it by roughly one probe and
    // one sleep, about 150 ms.
    if (!platform::tcp_connect(addr, 100ms).ok()) return;
    clock.sleep_for(50ms);
  }
}

void graceful_shutdown_sidecar(const platform::TcpAddress& addr) {
  auto conn = platform::tcp_connect(addr, 500ms);
  if (!conn.ok()) return;
  auto& c = conn.value();
  c.set_read_timeout(1500ms);
  c.set_write_timeout(500ms);
  if (!c.write_all(std::string(kShutdownRequest)).ok()) return;
  (void)c.read_some(64);
}

}  // namespace tovi
