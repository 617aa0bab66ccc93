/*
 * Answers tool runs from a table keyed by tool name alone, whatever the arguments, and logs each
 * run as one line of text. Port checks return a preset flag and leave no trace in the log.
 */
#pragma once
// Process tools that run nothing: answers are set by the test, calls recorded.

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/process_tools.h"

namespace tovi::platform::fake {

class FakeProcessTools final : public ProcessTools {
 public:
  // What port_listener_is answers, for any pid and port.
  bool listener_is_child = true;
  std::map<std::string, std::string> outputs;  // tool -> standard output
  std::vector<std::string> calls() const {
    std::lock_guard lock(m_mutex);
    return m_calls;
  }

 protected:
  Result<std::string> run_capture_impl(const std::string& tool,
                                       const std::vector<std::string>& args) override {
    // Recorded before the lookup, so a run that fails for want of an output still appears in
    // calls().
    record(tool, args);
    auto it = outputs.find(tool);
    if (it == outputs.end()) return make_error(tool + ": not found");
    return it->second;
  }
  Status run_wait_impl(const std::string& tool, const std::vector<std::string>& args) override {
    record(tool, args);
    return {};
  }
  bool port_listener_is_impl(int, std::uint16_t) override { return listener_is_child; }
  int own_pid_impl() const override { return 1; }

 private:
  // Joins with single spaces and no quoting: tool "ps" with "-p" and "42" becomes "ps -p 42".
  void record(const std::string& tool, const std::vector<std::string>& args) {
    std::string line = tool;
    for (const auto& a : args) line += " " + a;
    std::lock_guard lock(m_mutex);
    m_calls.push_back(line);
  }
  // Guards m_calls alone.
  mutable std::mutex m_mutex;
  std::vector<std::string> m_calls;
};

}  // namespace tovi::platform::fake
