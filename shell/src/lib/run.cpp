/*
 * Assembles the application description from the context and the hooks, then builds and runs the
 * application. run creates the context over the embedded assets, make_app_spec turns it into
 * windows, access check, plug-ins and callbacks, and the backend takes over from there. The order
 * matters: the access rules must be complete before they are frozen and shared, and build must
 * succeed before the loop starts.
 */
#include "lib/run.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "lib/capture/capture.h"
#include "lib/plugins/plugins.h"
#include "lib/shell_events.h"
#include "platform/backend.h"

namespace tovi {

AppHooks default_hooks() {
  // Filled by position, so the order has to match the fields of AppHooks.
  return {setup_step, handle_window_event, dispatch_command, handle_quit_request};
}

platform::AppSpec make_app_spec(Context context, AppHooks hooks, BuildFlavour flavour) {
  const bool development = flavour == BuildFlavour::kDevelopment;
  platform::AppSpec spec;
  spec.identifier = context.config.identifier;
  spec.product_name = context.config.product_name;
  spec.version = context.package.version.text;
  // Each window is copied, which leaves the context's own list unchanged while the URL is
  // rewritten.
  for (auto window : context.config.windows) {
    window.url = development ? resolve_window_url(window.url, context.config.dev_url_text)
                             : resolve_window_url(window.url);
    spec.windows.push_back(std::move(window));
  }
  spec.assets = context.assets;
  spec.default_window_icon = context.default_window_icon;
  // Has to happen before the next line moves the authority into a const object.
  if (development) context.authority.dev_origin = context.config.dev_url;
  auto authority = std::make_shared<const acl::Authority>(std::move(context.authority));
  // The check owns a share of the authority, so the rules live as long as any copy of this
  // function.
  spec.access_check = [authority](const platform::Invocation& call, std::string_view boot_page) {
    return acl::check(*authority, call.command, call.window_label, call.page_url, boot_page);
  };
  spec.plugins.push_back(plugins::shell_plugin());
  updater::UpdaterConfig update_channel;
  update_channel.endpoints = context.config.updater.endpoints;
  update_channel.pubkey = context.config.updater.pubkey;
  update_channel.current_version = context.package.version.text;
  update_channel.target = TOVI_UPDATE_TARGET;
  spec.plugins.push_back(plugins::updater_plugin(std::move(update_channel)));
  spec.plugins.push_back(plugins::process_plugin());
  spec.plugins.push_back(plugins::global_shortcut_plugin(handle_hotkey));
  for (auto& core : plugins::core_plugins()) spec.plugins.push_back(std::move(core));
  spec.plugins.push_back(plugins::log_plugin());
  spec.setup = std::move(hooks.setup);
  // An empty hook is left out, so the handler list never holds a function that cannot be called.
  if (hooks.window_event) spec.window_event_handlers.push_back(std::move(hooks.window_event));
  spec.commands = std::move(hooks.commands);
  spec.quit_requested = std::move(hooks.quit);
  return spec;
}

int run() {
  AppHooks hooks = default_hooks();
  Context context = inner(std::make_unique<assets::EmbeddedAssets>());
  auto app = platform::create_app(make_app_spec(std::move(context), std::move(hooks)));
  if (!app) {
    std::fprintf(stderr, "error while running tovi application: no platform backend\n");
    return 101;
  }
  // Status is true on success; a failed build ends here, before the event loop is entered.
  if (Status built = app->build(); !built) {
    std::fprintf(stderr, "error while running tovi application: %s\n", built.error().c_str());
    return 101;
  }
  int code = app->run();
  // The loop has ended: end the process now, as the framework's exit does. The boot
  // task's thread may still hold the application, so it is never destroyed.
  std::fflush(nullptr);
  // Skips destructors and atexit handlers, and need not flush open streams, hence the fflush
  // before it.
  std::_Exit(code);
}

}  // namespace tovi
