// The factory of this backend, in a file of its own so that tests can link the
// GTK application beside the fake without two factories.
#include "platform/backend.h"
#include "platform/linux/gtk_app.h"

namespace tovi::platform {

std::unique_ptr<App> create_app(AppSpec spec) {
  return std::make_unique<linux_backend::GtkApp>(std::move(spec));
}

}  // namespace tovi::platform
