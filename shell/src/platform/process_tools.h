#pragma once
// Command-line tools run by name from the executable search path, always with
// an argument vector (never through a shell), and the ownership test of a
// listening port.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/result.h"

namespace tovi::platform {

class ProcessTools {
 public:
  virtual ~ProcessTools() = default;

  // Runs `tool` and answers its standard output; fails only when it cannot be run.
  Result<std::string> run_capture(const std::string& tool, const std::vector<std::string>& args) {
    return run_capture_impl(tool, args);
  }
  // Runs `tool` and waits for it; its exit status is not judged.
  Status run_wait(const std::string& tool, const std::vector<std::string>& args) {
    return run_wait_impl(tool, args);
  }
  // True only when every socket listening on the loopback TCP `port` is open in
  // process `pid` or one of its descendants (and there is at least one).
  bool port_listener_is(int pid, std::uint16_t port) { return port_listener_is_impl(pid, port); }
  int own_pid() const { return own_pid_impl(); }

 protected:
  virtual Result<std::string> run_capture_impl(const std::string& tool,
                                               const std::vector<std::string>& args) = 0;
  virtual Status run_wait_impl(const std::string& tool, const std::vector<std::string>& args) = 0;
  virtual bool port_listener_is_impl(int pid, std::uint16_t port) = 0;
  virtual int own_pid_impl() const = 0;
};

// The backend's tools (linux/process_tools_linux.cpp).
std::unique_ptr<ProcessTools> make_process_tools();

}  // namespace tovi::platform
