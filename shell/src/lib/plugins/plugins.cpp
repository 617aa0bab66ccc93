/*
 * Implements the command groups that pages call and the factories that hand them out as plug-ins.
 * A handler compares the command name, reads its arguments from the call's JSON and answers
 * resolve, reject or not_handled; a malformed argument is thrown as std::invalid_argument instead.
 * Most handlers pass the work straight to the App or to the calling window. The global shortcut
 * plug-in has no commands here: its init connects the shortcut facility to the shell's handler and
 * stores it in the managed state. The updater is built elsewhere and only given its HTTP client
 * here.
 */
#include "lib/plugins/plugins.h"

#include <string>

#include "lib/log/log.h"
#include "lib/updater/plugin.h"
#include "platform/http.h"

namespace tovi::plugins {

using platform::App;
using platform::CommandOutcome;
using platform::Invocation;
using platform::Json;

namespace {

// Reads a required string argument; throws a message that names the command and key.
std::string string_arg(const Invocation& call, const char* key) {
  // A missing key and a value of another type are treated alike; numbers are not converted to
  // text.
  auto it = call.args.find(key);
  if (it == call.args.end() || !it->is_string())
    throw std::invalid_argument("invalid args `" + std::string(key) + "` for command `" +
                                call.command + "`: expected a string");
  return it->get<std::string>();
}

// Holds the group name, so that the plug-ins below only supply their commands. The page log's
// "plugin:log|log", for example, is group "log" with command "log".
class NamedPlugin : public platform::Plugin {
 public:
  explicit NamedPlugin(std::string name) : m_name(std::move(name)) {}
  std::string name() const override { return m_name; }

 private:
  std::string m_name;
};

class EventPlugin final : public NamedPlugin {
 public:
  EventPlugin() : NamedPlugin("event") {}
  CommandOutcome handle(App& app, std::string_view command, const Invocation& call) override {
    if (command == "listen") {
      // The listener is filed under the label of the calling window, taken from the call and not
      // from the arguments, so a page subscribes only its own window.
      app.add_listener(call.window_label, string_arg(call, "event"));
      return CommandOutcome::resolve();
    }
    if (command == "unlisten") {
      app.remove_listener(call.window_label, string_arg(call, "event"));
      return CommandOutcome::resolve();
    }
    if (command == "emit") {
      // A call without a payload emits JSON null.
      app.emit(string_arg(call, "event"), call.args.value("payload", Json()));
      return CommandOutcome::resolve();
    }
    if (command == "emit_to") {
      app.emit_to(string_arg(call, "target"), string_arg(call, "event"),
                  call.args.value("payload", Json()));
      return CommandOutcome::resolve();
    }
    // Says that the name is unknown to this group, which is distinct from a known command that was
    // refused.
    return CommandOutcome::not_handled();
  }
};

class AppInfoPlugin final : public NamedPlugin {
 public:
  AppInfoPlugin() : NamedPlugin("app") {}
  CommandOutcome handle(App& app, std::string_view command, const Invocation&) override {
    if (command == "version") return CommandOutcome::resolve(app.version());
    if (command == "name") return CommandOutcome::resolve(app.product_name());
    if (command == "identifier") return CommandOutcome::resolve(app.identifier());
    return CommandOutcome::not_handled();
  }
};

// Window commands act on the calling window.
class WindowPlugin final : public NamedPlugin {
 public:
  WindowPlugin() : NamedPlugin("window") {}
  CommandOutcome handle(App& app, std::string_view command, const Invocation& call) override {
    // Looked up before the command is compared, so a call whose window is gone is rejected even
    // when the command is unknown.
    platform::Window* window = app.get_window(call.window_label);
    if (!window) return CommandOutcome::reject("window not found");
    // Turns a Status into an outcome: success resolves without a value, failure rejects with the
    // window's error text.
    auto answer = [](const Status& s) {
      return s ? CommandOutcome::resolve() : CommandOutcome::reject(s.error());
    };
    if (command == "show") return answer(window->show());
    if (command == "hide") return answer(window->hide());
    if (command == "close") return answer(window->close());
    if (command == "is_visible") return CommandOutcome::resolve(window->visible());
    return CommandOutcome::not_handled();
  }
};

class ShellPlugin final : public NamedPlugin {
 public:
  ShellPlugin() : NamedPlugin("shell") {}
  CommandOutcome handle(App&, std::string_view command, const Invocation& call) override {
    // The scope allows no program, so pages can run nothing.
    if (command == "execute")
      return CommandOutcome::reject("program not allowed on the configured shell scope: " +
                                    string_arg(call, "program"));
    return CommandOutcome::not_handled();
  }
  std::string page_script() const override { return kBlankLinkScript; }
};

class GlobalShortcutPlugin final : public NamedPlugin {
 public:
  GlobalShortcutPlugin(HotkeyHandler handler, ShortcutsFactory factory)
      : NamedPlugin("global-shortcut"), m_handler(std::move(handler)), m_factory(std::move(factory)) {}
  // Runs the factory and makes the result available to the rest of the shell through the managed
  // state. A null result fails the start of this plug-in.
  Status init(App& app) override {
    std::shared_ptr<platform::GlobalShortcuts> shortcuts = m_factory();
    if (!shortcuts) return make_error("no global shortcut facility");
    // The callback outlives this call and keeps the plain pointer, so the App has to outlive the
    // shortcut facility. The handler is copied in, which makes the callback independent of this
    // plug-in object.
    App* a = &app;
    shortcuts->set_handler([a, handler = m_handler](const platform::ShortcutEvent& event) {
      if (handler) handler(*a, event);
    });
    // Published last, so code that finds the facility in the state finds it with its handler
    // already set.
    app.state().manage<platform::GlobalShortcuts>(std::move(shortcuts));
    return {};
  }

 private:
  HotkeyHandler m_handler;
  ShortcutsFactory m_factory;
};

class ProcessPlugin final : public NamedPlugin {
 public:
  ProcessPlugin() : NamedPlugin("process") {}
  CommandOutcome handle(App& app, std::string_view command, const Invocation& call) override {
    if (command == "exit") {
      // Without a "code" argument the status is 0. A code that is present must be a JSON integer:
      // "1", 1.5 and null all throw.
      int code = 0;
      if (auto it = call.args.find("code"); it != call.args.end()) {
        if (!it->is_number_integer())
          throw std::invalid_argument("invalid args `code` for command `" + call.command + "`");
        code = it->get<int>();
      }
      app.exit(code);
      return CommandOutcome::resolve();
    }
    if (command == "restart") {
      app.restart();
      return CommandOutcome::resolve();
    }
    return CommandOutcome::not_handled();
  }
};

// Page log levels follow the numeric scale 1 trace .. 5 error.
log::Level page_level(const Json& value) {
  if (value.is_number_integer()) {
    switch (value.get<int>()) {
      case 1:
        return log::Level::kTrace;
      case 2:
        return log::Level::kDebug;
      case 3:
        return log::Level::kInfo;
      case 4:
        return log::Level::kWarn;
      case 5:
        return log::Level::kError;
      default:
        break;
    }
  }
  throw std::invalid_argument("invalid args `level` for command `plugin:log|log`: expected 1 to 5");
}

class LogPlugin final : public NamedPlugin {
 public:
  LogPlugin() : NamedPlugin("log") {}
  CommandOutcome handle(App&, std::string_view command, const Invocation& call) override {
    if (command != "log") return CommandOutcome::not_handled();
    // Page levels 1 and 2 are accepted here, but log::write then drops them, so the page sees
    // success and no line appears.
    log::Level level = page_level(call.args.value("level", Json()));
    std::string message = string_arg(call, "message");
    // Optional: anything but an object is ignored. Strings are added without quotes, other values
    // as JSON, so message "done" with the single pair n and 3 is written as "done n=3".
    if (auto kv = call.args.find("keyValues"); kv != call.args.end() && kv->is_object()) {
      for (const auto& [key, value] : kv->items()) {
        // Keys and values become "key=value"; the file target escapes control characters.
        message += " " + key + "=" + (value.is_string() ? value.get<std::string>() : value.dump());
      }
    }
    log::write(level, log::kWebviewTarget, message);
    return CommandOutcome::resolve();
  }
};

}  // namespace

// Runs in the top window only and waits for the document, because document.body does not exist
// while the page is still loading. The click may land on an element inside the link, so the script
// climbs to the nearest A. Links it does not match keep their default action. For a match the
// default is cancelled before the call goes out, and a rejected call is swallowed, so the click
// then has no visible effect.
const char* const kBlankLinkScript = R"JS((function () {
  if (window.top !== window) return;
  var start = function () {
    document.body.addEventListener('click', function (e) {
      var el = e.target;
      while (el && el.tagName !== 'A') el = el.parentElement;
      if (!el) return;
      var href = el.getAttribute('href') || '';
      if (href === '' || el.target !== '_blank' || !/^(https?:\/\/|mailto:|tel:)/.test(href)) return;
      e.preventDefault();
      if (window.__TOVI_NATIVE__) window.__TOVI_NATIVE__.invoke('plugin:shell|open', { path: href }).catch(function () {});
    });
  };
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start);
  else start();
})();)JS";

// The caller appends these in the order given here and takes over ownership.
std::vector<std::unique_ptr<platform::Plugin>> core_plugins() {
  std::vector<std::unique_ptr<platform::Plugin>> out;
  out.push_back(std::make_unique<EventPlugin>());
  out.push_back(std::make_unique<AppInfoPlugin>());
  out.push_back(std::make_unique<WindowPlugin>());
  return out;
}

std::unique_ptr<platform::Plugin> shell_plugin() { return std::make_unique<ShellPlugin>(); }
std::unique_ptr<platform::Plugin> updater_plugin(updater::UpdaterConfig config) {
  return updater::make_updater_plugin(std::move(config), platform::make_http_client());
}
std::unique_ptr<platform::Plugin> process_plugin() { return std::make_unique<ProcessPlugin>(); }
std::unique_ptr<platform::Plugin> global_shortcut_plugin(HotkeyHandler handler,
                                                         ShortcutsFactory factory) {
  // Only stores the two functions; the facility itself is created when init runs.
  return std::make_unique<GlobalShortcutPlugin>(std::move(handler), std::move(factory));
}
std::unique_ptr<platform::Plugin> log_plugin() { return std::make_unique<LogPlugin>(); }

}  // namespace tovi::plugins
