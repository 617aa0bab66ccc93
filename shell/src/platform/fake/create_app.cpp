// The factory of the in-memory backend (see linux/create_app.cpp).
#include "platform/backend.h"
#include "platform/fake/fake_app.h"

namespace tovi::platform {

std::unique_ptr<App> create_app(AppSpec spec) {
  return std::make_unique<fake::FakeApp>(std::move(spec));
}

}  // namespace tovi::platform
