// The dispatcher of the ten native commands. The access check has already run;
// names are matched exactly and arguments read before any body runs.

#include "lib/app_hooks.h"
#include "lib/capture/capture.h"
#include "lib/commands/args.h"
#include "lib/commands/update_prefs.h"
#include "lib/state/managed.h"

namespace tovi {
namespace {

using platform::CommandOutcome;

}  // namespace

// Tries the names in turn and returns from the first match, so one call runs at most one command.
// A failed argument read becomes a rejection with the reader's text, while an unknown name is
// answered as not handled, which the caller can tell from a rejection. The capture and keychain
// pointers in env must be set for the commands that use them.
CommandOutcome dispatch_command_in(CommandEnv& env, platform::App& app,
                                   const platform::Invocation& call) {
  const std::string& name = call.command;
  // Arguments that are not an object count as an empty one: a command that needs a key is then
  // rejected for the missing key, and one without arguments still runs.
  const platform::Json& args = call.args.is_object() ? call.args : platform::Json::object();

  if (name == "restart_app") {
    // Posted, so the page gets its answer before the loop starts to exit.
    platform::App* a = &app;
    app.run_on_main([a] { a->restart(); });
    return CommandOutcome::resolve(nullptr);
  }
  if (name == "update_pref_get") {
    auto key = read_string_arg(name, args, "key");
    if (!key) return CommandOutcome::reject(key.error());
    return update_pref_get(env, key.value());
  }
  if (name == "update_pref_set") {
    // The key is read first, so when both arguments are bad the error names the key.
    auto key = read_string_arg(name, args, "key");
    if (!key) return CommandOutcome::reject(key.error());
    auto value = read_string_arg(name, args, "value");
    if (!value) return CommandOutcome::reject(value.error());
    return update_pref_set(env, key.value(), value.value());
  }
  if (name == "update_pref_delete") {
    auto key = read_string_arg(name, args, "key");
    if (!key) return CommandOutcome::reject(key.error());
    return update_pref_delete(env, key.value());
  }
  if (name == "get_update_token") return get_update_token(env);
  if (name == "open_region_select") {
    // Success also covers a closed gate, such as a disabled overlay, so a resolved null does not
    // prove that the window opened.
    Status st = open_region_select(app, *env.capture);
    return st ? CommandOutcome::resolve(nullptr) : CommandOutcome::reject(st.error());
  }
  if (name == "get_capture_frame") return get_capture_frame(app, *env.capture);
  if (name == "crop_captured_region") {
    auto rect = read_rect_arg(name, args, "rect");
    if (!rect) return CommandOutcome::reject(rect.error());
    return crop_captured_region(app, *env.capture, rect.value());
  }
  if (name == "get_overlay_enabled") {
    // Absent state reads as disabled, the same way open_region_select treats it.
    auto overlay = app.state().try_get<OverlayState>();
    return CommandOutcome::resolve(overlay ? overlay->enabled.load() : false);
  }
  if (name == "set_overlay_enabled") {
    auto enabled = read_bool_arg(name, args, "enabled");
    if (!enabled) return CommandOutcome::reject(enabled.error());
    return set_overlay_enabled(app, *env.keychain, enabled.value());
  }
  return CommandOutcome::not_handled();
}

CommandOutcome dispatch_command(platform::App& app, const platform::Invocation& call) {
  return dispatch_command_in(default_command_env(), app, call);
}

}  // namespace tovi
