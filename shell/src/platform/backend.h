#pragma once
// Each backend (linux/, fake/, later macos/) defines this factory; CMake links one.

#include <memory>

#include "platform/app.h"

namespace tovi::platform {

std::unique_ptr<App> create_app(AppSpec spec);

}  // namespace tovi::platform
