/*
 * Carries the bridge's output from its event stream to the log and to the status the supervisor
 * polls. A detached thread takes events one by one, and pump_event logs each before it changes the
 * status. Output goes into the tail under the mutex, while the exit is a separate atomic flag.
 */
#include "lib/sidecar/status.h"

#include <thread>

#include "lib/log/log.h"
#include "lib/sidecar/text.h"

namespace tovi {

using platform::SidecarEvent;

void SidecarStatus::append_output(std::string_view bytes) {
  std::string text = sidecar::decode_utf8_lossy(bytes);
  std::lock_guard lock(m_mutex);
  // The limit applies to decoded text, in which one bad byte grows to three.
  if (text.size() >= kTailLimit) {
    m_tail = std::move(text);  // an append this long leaves only its own end
  } else {
    m_tail += text;
  }
  if (m_tail.size() > kTailLimit) {
    // With 4,000 bytes held and 200 added, cut is 104; it then moves past continuation bytes, so
    // the tail may end up slightly under the limit but does not begin inside a character.
    std::size_t cut = m_tail.size() - kTailLimit;
    while (cut < m_tail.size() && (static_cast<unsigned char>(m_tail[cut]) & 0xC0) == 0x80) ++cut;
    m_tail.erase(0, cut);
  }
}

std::string SidecarStatus::copy_tail() const {
  std::lock_guard lock(m_mutex);
  return m_tail;
}

std::string format_optional(std::optional<int> v) {
  return v ? "Some(" + std::to_string(*v) + ")" : "None";
}

std::string pump_log_line(const SidecarEvent& e) {
  switch (e.kind) {
    case SidecarEvent::Kind::Stdout:
    case SidecarEvent::Kind::Stderr:
      // trim_end returns a view into the decoded temporary, which lives until the end of this full
      // expression.
      return "[sidecar] " +
             log::escape_control(sidecar::trim_end(sidecar::decode_utf8_lossy(e.bytes)));
    case SidecarEvent::Kind::Error:
      return "[sidecar] error: " + log::escape_control(e.bytes);
    case SidecarEvent::Kind::Terminated:
      return "[sidecar] exited code=" + format_optional(e.code) +
             " signal=" + format_optional(e.signal);
  }
  return {};
}

void pump_event(const SidecarEvent& e, SidecarStatus& status) {
  const std::string line = pump_log_line(e);
  if (e.kind == SidecarEvent::Kind::Stdout) {
    log::info(line);
  } else {
    log::warn(line);
  }
  if (e.kind == SidecarEvent::Kind::Terminated) {
    status.mark_exited();
  } else {
    status.append_output(e.bytes);
  }
}

void start_output_pump(std::shared_ptr<platform::SidecarEvents> events,
                       std::shared_ptr<SidecarStatus> status) {
  // The thread owns both shared pointers, so it can be detached and outlive the caller.
  std::thread([events = std::move(events), status = std::move(status)] {
    while (auto e = events->next()) pump_event(*e, *status);
  }).detach();
}

}  // namespace tovi
