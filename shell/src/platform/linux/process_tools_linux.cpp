// Tools through posix_spawnp (search path, argument vector); listener
// ownership from /proc/net/tcp{,6} inodes matched against the /proc/<pid>/fd
// of a process and its descendants.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "platform/process_tools.h"

extern char** environ;

namespace tovi::platform {
namespace {

// Starts the tool without waiting for it. On success the caller owns the pid and must pass it to
// reap, or a zombie stays behind.
Result<pid_t> spawn_tool(const std::string& tool, const std::vector<std::string>& args,
                         int stdout_fd) {
  // The vector borrows the character data of tool and args, which both outlive the spawn call.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(tool.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child carries out these actions in the order they are added. The copy onto descriptor 1
  // must come before everything from 3 up is closed, or the pipe would be gone before it could be
  // copied.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (stdout_fd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, stdout_fd, 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);  // nothing of the shell's leaks
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns the error number itself, so the text comes from rc and not from errno.
  if (rc != 0) return make_error(tool + ": " + std::strerror(rc));
  return pid;
}

void reap(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

// Inodes of the sockets listening on `port` at an address that accepts
// connections to 127.0.0.1: the loopback itself, any address, or their IPv6 forms.
std::set<std::string> listening_inodes(std::uint16_t port) {
  static const std::set<std::string> kLocal4 = {"0100007F", "00000000"};
  static const std::set<std::string> kLocal6 = {"00000000000000000000000000000000",
                                                "0000000000000000FFFF00000100007F"};
  char port_hex[8];
  // The table shows ports as four upper-case hex digits, so 8080 is compared as 1F90 and 80 as
  // 0050.
  std::snprintf(port_hex, sizeof port_hex, "%04X", port);
  std::set<std::string> inodes;
  for (const char* file : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      // The two queue sizes share one field joined by a colon, and so do the timer and its expiry.
      // That makes the inode the tenth field.
      std::string sl, local, remote, state, queues, timer, retr, uid, timeout, inode;
      fields >> sl >> local >> remote >> state >> queues >> timer >> retr >> uid >> timeout >>
          inode;
      if (state != "0A") continue;  // LISTEN
      auto colon = local.find(':');
      if (colon == std::string::npos || local.substr(colon + 1) != port_hex) continue;
      // An IPv4 entry is 8 + 1 + 4 = 13 characters and an IPv6 entry 32 + 1 + 4 = 37, so a length
      // above 14 means IPv6.
      const auto& allowed = (local.size() > 14) ? kLocal6 : kLocal4;
      if (!allowed.count(local.substr(0, colon))) continue;
      inodes.insert(inode);
    }
  }
  return inodes;
}

// `root` and every process descended from it, from the parent ids in /proc.
std::vector<int> process_tree(int root) {
  std::map<int, std::vector<int>> children;
  std::error_code ec;
  for (std::filesystem::directory_iterator it("/proc", ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(it->path() / "stat");
    std::string line;
    std::getline(stat, line);
    auto close = line.rfind(')');  // the command name may hold blanks and parentheses
    // A process can end between the listing and the read. Its line is then empty, has no
    // parenthesis and is skipped.
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 1));
    std::string state;
    int ppid = 0;
    if (rest >> state >> ppid) children[ppid].push_back(std::stoi(name));
  }
  std::vector<int> tree{root};
  // The vector grows while it is walked, one generation after another. If 10 has the children 11
  // and 12, and 11 has the child 13, the result is 10, 11, 12, 13. An index is used because insert
  // can invalidate iterators.
  for (std::size_t i = 0; i < tree.size(); ++i) {
    auto found = children.find(tree[i]);
    if (found != children.end()) tree.insert(tree.end(), found->second.begin(), found->second.end());
  }
  return tree;
}

class LinuxProcessTools final : public ProcessTools {
 protected:
  Result<std::string> run_capture_impl(const std::string& tool,
                                       const std::vector<std::string>& args) override {
    int fds[2];
    // Close-on-exec keeps the pipe out of any other process started meanwhile, which would hold
    // the write end open and delay the end of file.
    if (pipe2(fds, O_CLOEXEC) != 0) return make_error(std::string("pipe: ") + std::strerror(errno));
    auto pid = spawn_tool(tool, args, fds[1]);
    ::close(fds[1]);
    if (!pid.ok()) {
      ::close(fds[0]);
      return make_error(pid.error());
    }
    std::string out;
    char buf[4096];
    // Reads until end of file, which comes only when every write end is closed. That is why the
    // shell's own copy is closed right after the spawn.
    for (;;) {
      ssize_t n = ::read(fds[0], buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    // Waiting comes after the pipe is drained. A tool that fills the pipe would block on its
    // write, and waiting for it first would never end.
    reap(pid.value());
    return out;
  }

  // Success means that the tool was started and has ended. Its exit status does not enter the
  // result.
  Status run_wait_impl(const std::string& tool, const std::vector<std::string>& args) override {
    auto pid = spawn_tool(tool, args, -1);
    if (!pid.ok()) return make_error(pid.error());
    reap(pid.value());
    return {};
  }

  // True only if each matching listening socket belongs to the process tree. With one socket on
  // IPv4 and another on IPv6, both must be owned.
  bool port_listener_is_impl(int pid, std::uint16_t port) override {
    auto inodes = listening_inodes(port);
    // Without this test a port with no listener would pass the last loop untested and give true.
    if (inodes.empty() || pid <= 0) return false;
    // A launcher may run the real server as its child: the sockets of the
    // whole tree under `pid` count, and nothing outside it.
    std::set<std::string> owned;
    for (int member : process_tree(pid)) {
      std::error_code ec;
      std::filesystem::directory_iterator it("/proc/" + std::to_string(member) + "/fd", ec);
      for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        auto target = std::filesystem::read_symlink(it->path(), ec);
        // A descriptor may be closed between the listing and this read. The error is cleared
        // because the loop condition tests the same variable and would stop at it.
        if (ec) {
          ec.clear();
          continue;
        }
        const std::string t = target.string();
        // Cuts the inode out of the link text: "socket:[12345]" has 14 characters, so 14 - 9 = 5
        // are taken from position 8, giving "12345".
        if (t.rfind("socket:[", 0) == 0 && t.back() == ']') owned.insert(t.substr(8, t.size() - 9));
      }
    }
    for (const auto& inode : inodes) {
      if (!owned.count(inode)) return false;
    }
    return true;
  }

  int own_pid_impl() const override { return static_cast<int>(::getpid()); }
};

}  // namespace

std::unique_ptr<ProcessTools> make_process_tools() { return std::make_unique<LinuxProcessTools>(); }

}  // namespace tovi::platform
