#include "platform/sidecar.h"

namespace tovi::platform {

void SidecarEvents::push(SidecarEvent e) {
  {
    std::lock_guard lock(m_mutex);
    if (m_closed) return;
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
}

std::optional<SidecarEvent> SidecarEvents::next() {
  std::unique_lock lock(m_mutex);
  m_cv.wait(lock, [&] { return !m_queue.empty() || m_closed; });
  if (m_queue.empty()) return std::nullopt;
  SidecarEvent e = std::move(m_queue.front());
  m_queue.pop_front();
  return e;
}

}  // namespace tovi::platform
