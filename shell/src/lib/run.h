#pragma once
// The shell's entry: assembles the application and runs its event loop.

#include "lib/app_hooks.h"
#include "lib/context/context.h"
#include "lib/flavour/flavour.h"

namespace tovi {

// The application description handed to the backend, from the context and hooks.
// Plug-ins are registered in this order: sidecar processes (shell), updater,
// process control, global shortcuts; then the framework's own groups and the log.
// A development build opens the windows on the development server (devUrl),
// whose pages then have the rights of the embedded ones.
platform::AppSpec make_app_spec(Context context, AppHooks hooks,
                                BuildFlavour flavour = build_flavour());

// Runs the shell on the calling (main) thread and ends the process with the
// status the application asked for; answers 101 only when it cannot start.
int run();

}  // namespace tovi
