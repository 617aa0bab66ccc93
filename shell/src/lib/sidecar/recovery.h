#pragma once
// Recovery from a port held by a stale bridge, before the one retry.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/net.h"
#include "platform/process_tools.h"

namespace tovi {

// The pid on the first line of `lsof -t` output, or nothing.
std::optional<std::uint32_t> parse_holder_pid(std::string_view lsof_output);

// The first line of `ps` output, decoded and trimmed (may be empty).
std::string holder_command_line(std::string_view ps_output);

// Whether the holder may be force-killed: its program (the first word of its
// command line, without directories) is "tovi", and the pid is none of 0, 1,
// the shell's own, or beyond what `kill` reads as a single process.
bool may_reap_holder(std::uint32_t pid, std::string_view command_line, int own_pid);

// Asks the holder of `addr` to shut down; force-kills it when it is a stale
// bridge that still listens. Logs its decisions; never fails.
void reap_stale_holder(const platform::TcpAddress& addr, platform::ProcessTools& tools,
                       platform::Clock& clock);

}  // namespace tovi
