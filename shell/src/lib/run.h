#pragma once
// The shell's entry: assembles the application and runs its event loop.

#include "lib/app_hooks.h"
#include "lib/context/context.h"

namespace tovi {

// The application description handed to the backend, from the context and hooks.
// Plug-ins are registered in this order: sidecar processes (shell), updater,
// process control, global shortcuts; then the framework's own groups and the log.
platform::AppSpec make_app_spec(Context context, AppHooks hooks);

// Runs the shell on the calling (main) thread and ends the process with the
// status the application asked for; answers 101 only when it cannot start.
int run();

}  // namespace tovi
