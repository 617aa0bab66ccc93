#pragma once
// Child processes that ship beside the shell (the bridge): spawn by program
// path with an argument vector (never through a shell), a pipe to the child's
// standard input, and an ordered stream of what the child does.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/result.h"

namespace tovi::platform {

// One thing the child did. Output lines are raw bytes with their line end
// ("\n" or "\r"); the last line before the output closes may have none.
struct SidecarEvent {
  enum class Kind { Stdout, Stderr, Error, Terminated };
  Kind kind = Kind::Stdout;
  std::string bytes;          // Stdout/Stderr: the line; Error: the message text
  std::optional<int> code;    // Terminated: exit code, when the child exited
  std::optional<int> signal;  // Terminated: the signal that ended it, if any

  static SidecarEvent out(std::string b) { return {Kind::Stdout, std::move(b), {}, {}}; }
  static SidecarEvent err(std::string b) { return {Kind::Stderr, std::move(b), {}, {}}; }
  static SidecarEvent error(std::string m) { return {Kind::Error, std::move(m), {}, {}}; }
  static SidecarEvent terminated(std::optional<int> c, std::optional<int> s) {
    return {Kind::Terminated, {}, c, s};
  }
};

// The event stream of one child: a closable multi-producer queue of bounded
// size. The receiver blocks in next() until an event arrives or the stream is
// closed; a producer blocks in push() while the queue is full.
class SidecarEvents {
 public:
  // About this much output waits between the child and its receiver; one
  // event larger than that is still taken when the queue is empty.
  static constexpr std::size_t kMaxQueuedBytes = 1u << 20;

  void push(SidecarEvent e);
  void close();
  // The next event in order, or nothing once the stream is closed and drained.
  std::optional<SidecarEvent> next();
  std::size_t queued_bytes() const;

 private:
  mutable std::mutex m_mutex;
  std::condition_variable m_cv;     // an event or the close
  std::condition_variable m_space;  // room in the queue or the close
  std::deque<SidecarEvent> m_queue;
  std::size_t m_bytes = 0;
  bool m_closed = false;
};

// A running (or finished) child. Destroying the handle closes the child's
// standard input and does not stop the process.
class SidecarChild {
 public:
  virtual ~SidecarChild() = default;
  SidecarChild(const SidecarChild&) = delete;
  SidecarChild& operator=(const SidecarChild&) = delete;

  int pid() const { return pid_impl(); }
  Status write_stdin(const std::string& bytes) { return write_stdin_impl(bytes); }
  // SIGKILL.
  Status kill() { return kill_impl(); }

 protected:
  SidecarChild() = default;
  virtual int pid_impl() const = 0;
  virtual Status write_stdin_impl(const std::string& bytes) = 0;
  virtual Status kill_impl() = 0;
};

struct SpawnedSidecar {
  std::unique_ptr<SidecarChild> child;
  std::shared_ptr<SidecarEvents> events;
};

class SidecarSpawner {
 public:
  virtual ~SidecarSpawner() = default;

  // Starts the executable `name` found beside the shell's own executable.
  Result<SpawnedSidecar> spawn_sidecar(const std::string& name,
                                       const std::vector<std::string>& args) {
    return spawn_sidecar_impl(name, args);
  }
  // Starts the executable at `program` (absolute or relative path, no PATH lookup).
  Result<SpawnedSidecar> spawn(const std::string& program, const std::vector<std::string>& args) {
    return spawn_impl(program, args);
  }

 protected:
  virtual Result<SpawnedSidecar> spawn_sidecar_impl(const std::string& name,
                                                    const std::vector<std::string>& args) = 0;
  virtual Result<SpawnedSidecar> spawn_impl(const std::string& program,
                                            const std::vector<std::string>& args) = 0;
};

// The backend's spawner (linux/sidecar_posix.cpp). `exe_dir` is where sidecars
// are looked up; empty means the directory of the running executable.
std::unique_ptr<SidecarSpawner> make_sidecar_spawner(std::string exe_dir = {});

}  // namespace tovi::platform
