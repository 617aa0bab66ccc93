/*
 * Fixes the flavour at link time, without any run-time switch.
 */
#include "lib/flavour/flavour.h"

namespace tovi {

BuildFlavour build_flavour() { return BuildFlavour::kRelease; }

}  // namespace tovi
