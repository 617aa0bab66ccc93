#include "platform/sidecar.h"

namespace tovi::platform {

namespace {

// What one queued event costs; the constant stands for the event itself.
std::size_t cost(const SidecarEvent& e) { return e.bytes.size() + 64; }

}  // namespace

void SidecarEvents::push(SidecarEvent e) {
  const std::size_t size = cost(e);
  {
    std::unique_lock lock(m_mutex);
    // Backpressure: a child that writes faster than its events are handled
    // waits in its own write instead of growing the shell's memory.
    m_space.wait(lock, [&] { return m_closed || m_bytes == 0 || m_bytes + size <= kMaxQueuedBytes; });
    if (m_closed) return;
    m_bytes += size;
    m_queue.push_back(std::move(e));
  }
  m_cv.notify_one();
}

void SidecarEvents::close() {
  {
    std::lock_guard lock(m_mutex);
    m_closed = true;
  }
  m_cv.notify_all();
  m_space.notify_all();
}

std::optional<SidecarEvent> SidecarEvents::next() {
  std::optional<SidecarEvent> out;
  {
    std::unique_lock lock(m_mutex);
    m_cv.wait(lock, [&] { return !m_queue.empty() || m_closed; });
    if (m_queue.empty()) return std::nullopt;
    out = std::move(m_queue.front());
    m_queue.pop_front();
    m_bytes -= cost(*out);
  }
  m_space.notify_one();
  return out;
}

std::size_t SidecarEvents::queued_bytes() const {
  std::lock_guard lock(m_mutex);
  return m_bytes;
}

}  // namespace tovi::platform
