/*
 * Supplies the default of BootConfig::deadline, called whenever a config is built without one.
 */
#include "lib/sidecar/boot.h"

namespace tovi {

std::chrono::milliseconds boot_deadline() { return std::chrono::seconds(30); }

}  // namespace tovi
