/*
 * Gives the shell's code one shared compile-time version string.
 */
#pragma once

namespace tovi {
inline constexpr const char* kVersion = "0.3.4";
}
