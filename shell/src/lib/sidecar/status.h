#pragma once
// One start attempt of the bridge: the newest 4,096 bytes of its output and
// whether it has exited, shared by the supervisor and the output pump.

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/sidecar.h"

namespace tovi {

inline constexpr std::size_t kTailLimit = 4096;

class SidecarStatus {
 public:
  // Appends the bytes, decoded lossily, and cuts the front on a character boundary.
  void append_output(std::string_view bytes);
  void mark_exited() { m_exited.store(true, std::memory_order_release); }
  std::string copy_tail() const;
  bool exited() const { return m_exited.load(std::memory_order_acquire); }

 private:
  mutable std::mutex m_mutex;  // guards m_tail, held for one append or copy
  std::string m_tail;
  std::atomic<bool> m_exited{false};
};

// "Some(1)" or "None".
std::string format_optional(std::optional<int> v);

// The log line the pump writes for one event (without the level).
std::string pump_log_line(const platform::SidecarEvent& e);

// Handles one event: the log line, then the change to the status.
void pump_event(const platform::SidecarEvent& e, SidecarStatus& status);

// Starts the pump on a thread of its own; it ends when the stream closes.
void start_output_pump(std::shared_ptr<platform::SidecarEvents> events,
                       std::shared_ptr<SidecarStatus> status);

}  // namespace tovi
