#pragma once
// In-memory screen capture, PNG encoder and global shortcuts for tests: scripted
// monitors and failures, counted calls, presses delivered on demand.

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/image.h"
#include "platform/screen.h"
#include "platform/shortcut.h"

namespace tovi::platform::fake {

class FakeScreen final : public ScreenCapture {
 public:
  // Answers for the coming monitor lists, in turn; the last one repeats.
  void script_lists(std::vector<Result<std::vector<MonitorInfo>>> lists);
  void set_monitors(std::vector<MonitorInfo> monitors) { script_lists({std::move(monitors)}); }
  std::optional<std::string> fail_capture;
  // Pixels of a capture: the monitor's name picks the colour of every pixel.
  std::map<std::string, std::uint32_t> colours;  // 0xRRGGBB
  int list_calls() const { return m_list_calls.load(); }
  std::vector<std::string> captured() const;

 protected:
  Result<std::vector<MonitorInfo>> monitors_impl() override;
  Result<RgbaImage> capture_impl(const MonitorInfo& monitor) override;

 private:
  mutable std::mutex m_mutex;
  std::vector<Result<std::vector<MonitorInfo>>> m_lists;
  std::size_t m_next = 0;
  std::vector<std::string> m_captured;
  std::atomic<int> m_list_calls{0};
};

// Wraps a real encoder, or fails with a text while `fail_with` is set.
class FakePngEncoder final : public PngEncoder {
 public:
  explicit FakePngEncoder(PngEncoder* real) : m_real(real) {}
  std::optional<std::string> fail_with;
  int calls() const { return m_calls; }

 protected:
  Result<std::string> encode_impl(const RgbaView& image) override;

 private:
  PngEncoder* m_real;
  int m_calls = 0;
};

class FakeShortcuts final : public GlobalShortcuts {
 public:
  std::set<std::string> registered() const { return m_registered; }
  // The user presses or releases a registered shortcut.
  void press(const std::string& accelerator,
             ShortcutEvent::State state = ShortcutEvent::State::kPressed) {
    if (m_registered.count(accelerator)) deliver({accelerator, state});
  }

 protected:
  Status register_impl(const std::string& accelerator) override {
    if (!m_registered.insert(accelerator).second) return make_error("already registered");
    return {};
  }
  Status unregister_impl(const std::string& accelerator) override {
    if (!m_registered.erase(accelerator)) return make_error("not registered");
    return {};
  }
  bool is_registered_impl(const std::string& accelerator) const override {
    return m_registered.count(accelerator) > 0;
  }

 private:
  std::set<std::string> m_registered;
};

}  // namespace tovi::platform::fake
