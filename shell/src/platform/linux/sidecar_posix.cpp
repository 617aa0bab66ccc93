// Child processes through fork and exec: argument vectors only, no shell.
// The child gets only its three standard streams, and dies with the shell:
// the parent-death signal fires when the thread that forked it ends, so each
// child is forked by a thread that lives exactly as long as the child (it
// waits for its exit). One reader thread per child turns its two pipes into
// line events and reports the termination after the output that came before it.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>

#include "platform/sidecar.h"

extern char** environ;

namespace tovi::platform {
namespace {

// A line longer than this is handed on in pieces, so a child that never ends
// its line cannot grow the shell's memory without bound.
constexpr std::size_t kMaxLine = 16 * 1024;

std::string errno_text(const char* what, int err) {
  return std::string(what) + ": " + std::strerror(err);
}

class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : m_fd(fd) {}
  Fd(Fd&& o) noexcept : m_fd(o.release()) {}
  Fd& operator=(Fd&& o) noexcept {
    if (this != &o) {
      reset();
      m_fd = o.release();
    }
    return *this;
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { reset(); }
  int get() const { return m_fd; }
  int release() {
    int fd = m_fd;
    m_fd = -1;
    return fd;
  }
  void reset() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
  }

 private:
  int m_fd = -1;
};

// Shared between the handle (kill) and the reader (reap), so a kill never
// reaches a pid that has already been reaped and possibly reused.
struct ProcessSlot {
  std::mutex mutex;
  pid_t pid = -1;
  bool reaped = false;
};

// Splits one pipe's bytes into lines ending in "\n", "\r\n" or a lone "\r".
class LineSplitter {
 public:
  explicit LineSplitter(SidecarEvent::Kind kind) : m_kind(kind) {}

  void feed(const char* data, std::size_t n, SidecarEvents& out) {
    m_buf.append(data, n);
    emit_complete(out, false);
  }
  // At end of input: whatever remains is the last line, without a line end.
  void finish(SidecarEvents& out) {
    emit_complete(out, true);
    if (!m_buf.empty()) out.push({m_kind, std::move(m_buf), {}, {}});
    m_buf.clear();
  }

 private:
  void emit_complete(SidecarEvents& out, bool at_end) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < m_buf.size(); ++i) {
      char c = m_buf[i];
      std::size_t end = std::string::npos;
      if (c == '\n') {
        end = i + 1;
      } else if (c == '\r') {
        if (i + 1 < m_buf.size()) {
          end = m_buf[i + 1] == '\n' ? i + 2 : i + 1;
        } else if (at_end) {
          end = i + 1;
        } else {
          break;  // a "\n" may still follow in the next read
        }
      } else if (i + 1 - start >= kMaxLine) {
        end = i + 1;
      }
      if (end != std::string::npos) {
        out.push({m_kind, m_buf.substr(start, end - start), {}, {}});
        start = end;
        i = end - 1;
      }
    }
    m_buf.erase(0, start);
  }

  SidecarEvent::Kind m_kind;
  std::string m_buf;
};

class PosixChild final : public SidecarChild {
 public:
  PosixChild(std::shared_ptr<ProcessSlot> slot, Fd stdin_fd)
      : m_slot(std::move(slot)), m_stdin(std::move(stdin_fd)), m_pid(m_slot->pid) {}

 protected:
  int pid_impl() const override { return m_pid; }

  Status write_stdin_impl(const std::string& bytes) override {
    if (m_stdin.get() < 0) return make_error("stdin closed");
    // A child that closed its end must not take the shell down with SIGPIPE.
    sigset_t block, old;
    sigemptyset(&block);
    sigaddset(&block, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &block, &old);
    std::size_t done = 0;
    int err = 0;
    while (done < bytes.size()) {
      ssize_t n = ::write(m_stdin.get(), bytes.data() + done, bytes.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        err = errno;
        break;
      }
      done += static_cast<std::size_t>(n);
    }
    if (err == EPIPE) {
      timespec zero{0, 0};
      sigtimedwait(&block, nullptr, &zero);
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    if (err != 0) return make_error(errno_text("write stdin", err));
    return {};
  }

  Status kill_impl() override {
    std::lock_guard lock(m_slot->mutex);
    if (m_slot->reaped) return make_error("process already exited");
    if (::kill(m_slot->pid, SIGKILL) != 0) return make_error(errno_text("kill", errno));
    return {};
  }

 private:
  std::shared_ptr<ProcessSlot> m_slot;
  Fd m_stdin;
  int m_pid;
};

void set_nonblocking(int fd) {
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

// What the forked child needs, prepared before the fork: after it only
// async-signal-safe calls are made.
struct ChildPlan {
  std::string program;
  std::vector<std::string> args;
  int stdin_fd = -1, stdout_fd = -1, stderr_fd = -1;
  int error_fd = -1;  // close-on-exec; the errno of a failed exec goes here
};

[[noreturn]] void exec_child(const ChildPlan& plan, pid_t parent, char* const* argv) {
  // Ends with the shell for any reason, a crash or SIGKILL included.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(127);
  int err = 0;
  if (dup2(plan.stdin_fd, 0) < 0 || dup2(plan.stdout_fd, 1) < 0 || dup2(plan.stderr_fd, 2) < 0)
    err = errno;
  // Nothing of the shell's leaks into the child: every other descriptor goes,
  // whoever opened it and however.
  if (err == 0 && plan.error_fd > 3) close_range(3, static_cast<unsigned>(plan.error_fd) - 1, 0);
  if (err == 0) close_range(static_cast<unsigned>(plan.error_fd) + 1, ~0U, 0);
  // Default handling and an empty mask, whatever the shell's threads set up.
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, &dfl, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  if (err == 0) {
    execve(plan.program.c_str(), argv, environ);
    err = errno;
  }
  while (::write(plan.error_fd, &err, sizeof err) < 0 && errno == EINTR) {
  }
  _exit(127);
}

// Forks the child, answers its pid or the exec error through `started`, then
// waits for its exit without reaping it and tells the reader through a pipe.
void child_thread(ChildPlan plan, Fd error_read, Fd notify,
                  std::shared_ptr<std::promise<Result<pid_t>>> started) {
  std::vector<char*> argv;
  argv.push_back(plan.program.data());
  for (auto& a : plan.args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) exec_child(plan, parent, argv.data());
  const int fork_errno = errno;
  ::close(plan.error_fd);
  if (pid < 0) {
    started->set_value(make_error(errno_text(("spawn " + plan.program).c_str(), fork_errno)));
    return;
  }
  int err = 0;
  ssize_t n;
  while ((n = ::read(error_read.get(), &err, sizeof err)) < 0 && errno == EINTR) {
  }
  if (n == static_cast<ssize_t>(sizeof err)) {
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    started->set_value(make_error(errno_text(("spawn " + plan.program).c_str(), err)));
    return;
  }
  started->set_value(pid);
  siginfo_t info{};
  while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
  }
  char b = 1;
  while (::write(notify.get(), &b, 1) < 0 && errno == EINTR) {
  }
}

void reader_thread(std::shared_ptr<ProcessSlot> slot, Fd out_fd, Fd err_fd, Fd exit_fd,
                   std::shared_ptr<SidecarEvents> events) {
  LineSplitter out_lines(SidecarEvent::Kind::Stdout);
  LineSplitter err_lines(SidecarEvent::Kind::Stderr);
  std::array<char, 65536> buf{};
  bool exited = false;

  auto read_fd = [&](Fd& fd, LineSplitter& lines) {
    for (;;) {
      ssize_t n = ::read(fd.get(), buf.data(), buf.size());
      if (n > 0) {
        lines.feed(buf.data(), static_cast<std::size_t>(n), *events);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
      lines.finish(*events);  // EOF or a hard error: this pipe is done
      fd.reset();
      return;
    }
  };

  auto report_exit = [&] {
    siginfo_t info{};
    {
      std::lock_guard lock(slot->mutex);
      while (waitid(P_PID, static_cast<id_t>(slot->pid), &info, WEXITED) != 0 && errno == EINTR) {
      }
      slot->reaped = true;
    }
    std::optional<int> code, sig;
    if (info.si_code == CLD_EXITED) {
      code = info.si_status;
    } else {
      sig = info.si_status;
    }
    events->push(SidecarEvent::terminated(code, sig));
    exited = true;
  };

  while (out_fd.get() >= 0 || err_fd.get() >= 0 || !exited) {
    std::array<pollfd, 3> fds{};
    fds[0] = {out_fd.get(), POLLIN, 0};
    fds[1] = {err_fd.get(), POLLIN, 0};
    fds[2] = {exited ? -1 : exit_fd.get(), POLLIN, 0};
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      events->push(SidecarEvent::error(errno_text("poll", errno)));
      break;
    }
    if (fds[0].revents != 0) read_fd(out_fd, out_lines);
    if (fds[1].revents != 0) read_fd(err_fd, err_lines);
    if (!exited && fds[2].revents != 0) {
      // Output written before the exit comes first.
      if (out_fd.get() >= 0) read_fd(out_fd, out_lines);
      if (err_fd.get() >= 0) read_fd(err_fd, err_lines);
      report_exit();
    }
  }
  events->close();
}

struct Pipe {
  Fd read;
  Fd write;
};

Result<Pipe> make_pipe() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return make_error(errno_text("pipe", errno));
  return Pipe{Fd(fds[0]), Fd(fds[1])};
}

std::string own_exe_dir() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return ".";
  return exe.parent_path().string();
}

class PosixSpawner final : public SidecarSpawner {
 public:
  explicit PosixSpawner(std::string exe_dir) : m_exe_dir(std::move(exe_dir)) {}

 protected:
  Result<SpawnedSidecar> spawn_sidecar_impl(const std::string& name,
                                            const std::vector<std::string>& args) override {
    std::string dir = m_exe_dir.empty() ? own_exe_dir() : m_exe_dir;
    return spawn_impl((std::filesystem::path(dir) / name).string(), args);
  }

  Result<SpawnedSidecar> spawn_impl(const std::string& program,
                                    const std::vector<std::string>& args) override {
    auto in = make_pipe();
    auto out = make_pipe();
    auto err = make_pipe();
    auto exit_pipe = make_pipe();
    for (auto* p : {&in, &out, &err, &exit_pipe}) {
      if (!p->ok()) return make_error(p->error());
    }

    auto error_pipe = make_pipe();
    if (!error_pipe.ok()) return make_error(error_pipe.error());

    ChildPlan plan{program,
                   args,
                   in.value().read.get(),
                   out.value().write.get(),
                   err.value().write.get(),
                   error_pipe.value().write.release()};
    auto started = std::make_shared<std::promise<Result<pid_t>>>();
    auto result = started->get_future();
    std::thread(child_thread, std::move(plan), std::move(error_pipe.value().read),
                std::move(exit_pipe.value().write), started)
        .detach();
    Result<pid_t> spawned_pid = result.get();
    if (!spawned_pid.ok()) return make_error(spawned_pid.error());
    const pid_t pid = spawned_pid.value();

    in.value().read.reset();
    out.value().write.reset();
    err.value().write.reset();
    set_nonblocking(out.value().read.get());
    set_nonblocking(err.value().read.get());

    auto slot = std::make_shared<ProcessSlot>();
    slot->pid = pid;
    auto events = std::make_shared<SidecarEvents>();
    std::thread(reader_thread, slot, std::move(out.value().read), std::move(err.value().read),
                std::move(exit_pipe.value().read), events)
        .detach();

    SpawnedSidecar spawned;
    spawned.child = std::make_unique<PosixChild>(slot, std::move(in.value().write));
    spawned.events = events;
    return spawned;
  }

 private:
  std::string m_exe_dir;
};

}  // namespace

std::unique_ptr<SidecarSpawner> make_sidecar_spawner(std::string exe_dir) {
  return std::make_unique<PosixSpawner>(std::move(exe_dir));
}

}  // namespace tovi::platform
