/*
 * Plays back scripted monitor lists and paints captures in one flat colour per monitor name. The
 * screen's mutex covers the script, its position and the capture log, while the list-call counter
 * is atomic and read without it. The encoder wrapper counts each call before it fails or
 * delegates.
 */
#include "platform/fake/fake_capture.h"

namespace tovi::platform::fake {

void FakeScreen::script_lists(std::vector<Result<std::vector<MonitorInfo>>> lists) {
  std::lock_guard lock(m_mutex);
  m_lists = std::move(lists);
  m_next = 0;
}

std::vector<std::string> FakeScreen::captured() const {
  std::lock_guard lock(m_mutex);
  return m_captured;
}

Result<std::vector<MonitorInfo>> FakeScreen::monitors_impl() {
  m_list_calls.fetch_add(1);
  std::lock_guard lock(m_mutex);
  if (m_lists.empty()) return std::vector<MonitorInfo>{};
  // The index stops at the last list: with two scripted, successive calls use 0, 1, 1 and so on.
  const auto& answer = m_lists[std::min(m_next, m_lists.size() - 1)];
  ++m_next;
  return answer;
}

Result<RgbaImage> FakeScreen::capture_impl(const MonitorInfo& monitor) {
  std::uint32_t colour = 0;
  {
    std::lock_guard lock(m_mutex);
    if (fail_capture) return make_error(*fail_capture);
    m_captured.push_back(monitor.name);
    if (auto it = colours.find(monitor.name); it != colours.end()) colour = it->second;
  }
  RgbaImage image;
  image.width = monitor.width;
  image.height = monitor.height;
  image.pixels.resize(std::size_t(monitor.width) * monitor.height * 4);
  // Unpacks 0xRRGGBB into opaque RGBA: 0x336699 gives bytes 0x33, 0x66, 0x99, 255. A name without
  // a colour gives black.
  for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
    image.pixels[i] = static_cast<std::uint8_t>(colour >> 16);
    image.pixels[i + 1] = static_cast<std::uint8_t>(colour >> 8);
    image.pixels[i + 2] = static_cast<std::uint8_t>(colour);
    image.pixels[i + 3] = 255;
  }
  return image;
}

Result<std::string> FakePngEncoder::encode_impl(const RgbaView& image) {
  ++m_calls;
  if (fail_with) return make_error(*fail_with);
  return m_real->encode(image);
}

}  // namespace tovi::platform::fake
