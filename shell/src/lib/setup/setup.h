#pragma once
// The shell's one-time start routine: log file, workspace, the bridge's
// command line, the boot task, managed state and the tray.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/app.h"

namespace tovi {

// "<base>-<target triple><executable suffix>".
std::string sidecar_file_name(const std::string& base);

// Where a bundled executable is looked for, in order: the resource directory,
// its "binaries", the executable's directory, its "binaries". A directory
// that cannot be resolved adds nothing.
std::vector<std::filesystem::path> sidecar_candidates(
    const std::string& file_name, const std::optional<std::filesystem::path>& resource_dir,
    const std::optional<std::filesystem::path>& executable_path);

// The first candidate that is a regular file (links followed), or nothing.
std::optional<std::filesystem::path> first_regular_file(
    const std::vector<std::filesystem::path>& candidates);

std::optional<std::filesystem::path> find_sidecar_executable(platform::App& app,
                                                             const std::string& base);

// A path as text: bytes that are not UTF-8 become U+FFFD.
std::string path_text(const std::filesystem::path& path);

std::vector<std::string> bridge_arguments(const std::filesystem::path& workspace,
                                          const std::optional<std::filesystem::path>& engine,
                                          const std::optional<std::filesystem::path>& runtime);

// "~/..." when the path lies in the home folder.
std::string home_relative(const std::filesystem::path& path);

// How the boot task is started; tests replace it.
using BootStarter = std::function<void(platform::App&, std::vector<std::string> args)>;

// The starter the shell uses: boot_sidecar on the blocking pool with the real
// spawner, clock and tools.
BootStarter default_boot_starter();

// The region picker's window: hidden, undecorated, above the others, not in
// the task bar, on the embedded page "region.html".
platform::WindowConfig region_window_config();

Status run_setup(platform::App& app, const BootStarter& start_boot);

}  // namespace tovi
