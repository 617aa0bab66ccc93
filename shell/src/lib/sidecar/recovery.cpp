/*
 * Frees the bridge's port for a second start attempt. It first sends the polite shutdown request
 * and waits; only if the port still answers does it ask lsof for the listener's pid and ps for its
 * command line. may_reap_holder then decides whether that process may be killed. When a lookup
 * fails or is unreadable, the function returns without killing, and the retry meets the port as it
 * is.
 */
#include "lib/sidecar/recovery.h"

#include "lib/log/log.h"
#include "lib/sidecar/shutdown.h"
#include "lib/sidecar/text.h"

namespace tovi {
namespace {

using namespace std::chrono_literals;

// Returns a copy because the trimmed view points into the local decoded string.
std::string first_line(std::string_view text) {
  std::string decoded = sidecar::decode_utf8_lossy(text);
  std::string_view line = decoded;
  if (auto lf = line.find('\n'); lf != std::string_view::npos) line = line.substr(0, lf);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return std::string(sidecar::trim(line));
}

// The highest pid Linux hands out; anything above it cannot be a live process
// and could be read by `kill` as a negative number (a process group, or all).
constexpr std::uint32_t kMaxPid = 4194304;

}  // namespace

std::optional<std::uint32_t> parse_holder_pid(std::string_view lsof_output) {
  std::string line = first_line(lsof_output);
  std::string_view digits = line;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // Checked after each digit, so the 64-bit value cannot overflow however long the input is;
    // 4294967296 is rejected at its last digit.
    if (value > 0xFFFFFFFFull) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

std::string holder_command_line(std::string_view ps_output) { return first_line(ps_output); }

bool may_reap_holder(std::uint32_t pid, std::string_view command_line, int own_pid) {
  // The pid is widened to 64 bits so that the comparison with the signed own_pid does not mix
  // signs.
  if (pid <= 1 || pid > kMaxPid || static_cast<std::int64_t>(pid) == own_pid) return false;
  // With no blank, find_first_of gives npos and the whole text is the program. "/opt/x/tovi --port
  // 1" is cut to "/opt/x/tovi" and then to "tovi", while "tovi-helper" does not match.
  std::string_view program = command_line.substr(0, command_line.find_first_of(" \t"));
  if (auto slash = program.rfind('/'); slash != std::string_view::npos) {
    program.remove_prefix(slash + 1);
  }
  return program == "tovi";
}

void reap_stale_holder(const platform::TcpAddress& addr, platform::ProcessTools& tools,
                       platform::Clock& clock) {
  const std::string a = addr.text();
  log::warn("tovi sidecar bind-failure on attempt 0; reaping stale holder of " + a +
            " and retrying once");
  graceful_shutdown_sidecar(addr);
  wait_for_sidecar_exit(3000ms, addr, clock);
  // Probed again because the wait returns nothing, whether the port closed or the time ran out.
  if (!port_is_listening(addr)) {
    log::info("sidecar port " + a + " freed after /api/shutdown");
    return;
  }
  const std::string port = std::to_string(addr.port);
  auto lsof = tools.run_capture("lsof", {"-nP", "-iTCP:" + port, "-sTCP:LISTEN", "-t"});
  if (!lsof.ok()) return;
  auto pid = parse_holder_pid(lsof.value());
  if (!pid) return;
  const std::string pid_text = std::to_string(*pid);
  auto ps = tools.run_capture("ps", {"-o", "command=", "-p", pid_text});
  if (!ps.ok()) return;
  const std::string cmd = holder_command_line(ps.value());
  if (cmd.empty()) return;
  if (may_reap_holder(*pid, cmd, tools.own_pid())) {
    log::warn("tovi holder of " + a + " did not exit on /api/shutdown; force-killing pid=" +
              pid_text + " cmd=" + sidecar::quoted(cmd));
    (void)tools.run_wait("kill", {"-9", pid_text});
    // The port may not close at the instant of the kill, so the retry is held back until it does,
    // for about 2 s at most.
    wait_for_sidecar_exit(2000ms, addr, clock);
  } else {
    log::warn("port " + a + " held by non-tovi process pid=" + pid_text + " (" +
              sidecar::quoted(cmd) + "); not reaping \xE2\x80\x94 retry will fail and surface");
  }
}

}  // namespace tovi
