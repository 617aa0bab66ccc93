/*
 * Routes page calls to plug-ins or the application's command handler, and events back to windows,
 * around an event loop that a backend supplies. A page message enters at invoke_from_page, which
 * matches its secret against the committed document, then goes through invoke and the access check
 * to a handler. begin_page must precede commit_page for a load, or that document has no secret and
 * its messages are refused. The window list belongs to the main thread; the label, listener,
 * boot-page and document tables sit behind m_mutex, which is not recursive and is released before
 * handlers or backend hooks run.
 */
#include "platform/app.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <future>
#include <random>

namespace tovi::platform {

namespace {

constexpr std::string_view kPluginPrefix = "plugin:";
constexpr std::string_view kDataUrlPrefix = "data:";

}  // namespace

App::App(AppSpec spec) : m_spec(std::move(spec)), m_main_thread(std::this_thread::get_id()) {}

App::~App() = default;

Status App::build() {
  for (auto& plugin : m_spec.plugins) {
    Status status = plugin->init(*this);
    if (!status)
      return make_error("plugin " + plugin->name() + " failed to initialise: " + status.error());
  }
  return {};
}

int App::run() {
  // Taken again here because the loop may run on another thread than the constructor did;
  // on_main_thread() compares with this value.
  m_main_thread = std::this_thread::get_id();
  int code = run_loop_impl();
  if (m_restart.load()) relaunch_impl();
  return code;
}

void App::loop_started() {
  for (const auto& config : m_spec.windows) {
    Status created = create_window_impl(config);
    if (!created) {
      std::fprintf(stderr, "error while running %s application: window %s: %s\n",
                   m_spec.product_name.c_str(), config.label.c_str(), created.error().c_str());
      // A window that cannot be created ends the start: later windows are not created and setup
      // does not run.
      exit(101);
      return;
    }
  }
  if (!m_spec.setup) return;
  Status status;
  // An exception from setup becomes an ordinary error status, so it does not unwind through the
  // backend's loop.
  try {
    status = m_spec.setup(*this);
  } catch (const std::exception& e) {
    status = make_error(e.what());
  }
  if (!status) {
    std::fprintf(stderr, "error while running %s application: setup failed: %s\n",
                 m_spec.product_name.c_str(), status.error().c_str());
    exit(101);
  }
}

Window* App::get_window(std::string_view label) const {
  for (const auto& w : m_windows)
    if (w->label() == label) return w.get();
  return nullptr;
}

std::vector<Window*> App::windows() const {
  std::vector<Window*> out;
  for (const auto& w : m_windows) out.push_back(w.get());
  return out;
}

void App::adopt_window(std::unique_ptr<Window> window) {
  {
    // The label goes into the locked set so that has_window() can answer on other threads, which
    // must not read m_windows.
    std::lock_guard lock(m_mutex);
    m_window_labels.insert(window->label());
  }
  m_windows.push_back(std::move(window));
}

bool App::has_window(std::string_view label) const {
  std::lock_guard lock(m_mutex);
  return m_window_labels.count(label) > 0;
}

void App::window_destroyed(std::string_view label) {
  Window* window = get_window(label);
  if (!window) return;
  WindowEvent event(WindowEvent::Kind::kDestroyed);
  // Handlers run while the window is still registered and the mutex is free, so they can look it
  // up or call methods that lock.
  deliver_window_event(*window, event);
  {
    std::lock_guard lock(m_mutex);
    // Clearing all four tables lets a later window with this label start without the old
    // listeners, boot page or secret.
    m_window_labels.erase(std::string(label));
    m_listeners.erase(std::string(label));
    m_boot_pages.erase(std::string(label));
    m_documents.erase(std::string(label));
  }
  for (auto it = m_windows.begin(); it != m_windows.end(); ++it) {
    if ((*it)->label() == label) {
      m_windows.erase(it);
      break;
    }
  }
  // Auxiliary windows do not keep the application alive: with one main and one auxiliary window,
  // closing the main one exits. An empty list also leaves this true. The exit code passed on is 0
  // unless exit() stored another.
  bool only_auxiliary = true;
  for (const auto& w : m_windows) only_auxiliary = only_auxiliary && w->auxiliary();
  if (only_auxiliary && !m_exiting.load()) exit(m_exit_code.load());
}

Status App::navigate(std::string_view label, const std::string& url) {
  std::string name(label);
  // Looks the window up when it runs, since a posted request may arrive after the window is gone.
  // The captured copies outlive the caller's arguments.
  auto run = [this, name, url]() -> Status {
    Window* w = get_window(name);
    if (!w) return make_error("window " + name + " not found");
    return w->navigate(url);
  };
  if (on_main_thread()) return run();
  // Waiting for a busy loop would report a failure for a navigation that still
  // happens later; the loop carries requests out in the order they were posted.
  if (!has_window(name)) return make_error("window " + name + " not found");
  run_on_main([run]() { (void)run(); });
  return {};
}

Status Window::navigate(const std::string& url) {
  // Recorded first so that a call from the new page is judged against this navigation, not the
  // previous one.
  m_app.record_navigation(m_label, url);
  return navigate_impl(url);
}

void App::record_navigation(std::string_view label, const std::string& url) {
  std::lock_guard lock(m_mutex);
  // Only the shell navigates to inline pages (the boot-error page); remember the
  // exact URL so that page, and no other, gets the boot-error grant.
  if (url.rfind(kDataUrlPrefix, 0) == 0)
    m_boot_pages[std::string(label)] = url;
  else
    m_boot_pages.erase(std::string(label));
}

std::string App::boot_page_for(std::string_view label) const {
  std::lock_guard lock(m_mutex);
  auto it = m_boot_pages.find(label);
  return it == m_boot_pages.end() ? std::string() : it->second;
}

void App::exit(int code) {
  m_exit_code.store(code);
  // Raised before the backend is asked to leave, so windows destroyed during the exit do not
  // request another one through window_destroyed().
  m_exiting.store(true);
  request_exit_impl(code);
}

void App::restart() {
  // Set before exit(), so run() finds the flag once the loop has ended.
  m_restart.store(true);
  exit(0);
}

Result<std::filesystem::path> App::app_data_dir() const {
  auto home = data_home_impl();
  if (!home) return Error{home.error()};
  // Joining an empty identifier would yield the shared data home itself, so it is an error.
  if (m_spec.identifier.empty()) return make_error("application identifier is empty");
  return home.value() / m_spec.identifier;
}

void App::emit(const std::string& event, const Json& payload) {
  // Listeners are looked up when the task runs, not when emit() is called, so a page that starts
  // listening in between still gets the event.
  run_on_main([this, event, payload]() {
    for (Window* w : windows())
      if (has_listener(w->label(), event)) emit_impl(*w, event, payload);
  });
}

void App::emit_to(std::string_view label, const std::string& event, const Json& payload) {
  std::string name(label);
  run_on_main([this, name, event, payload]() {
    Window* w = get_window(name);
    if (w && has_listener(name, event)) emit_impl(*w, event, payload);
  });
}

Status App::build_tray(TraySpec spec, MenuHandler handler) {
  Status status = build_tray_impl(spec);
  // A failed build keeps the handler that was set before.
  if (status) m_menu_handler = std::move(handler);
  return status;
}

// Nothing joins the thread, and an exception that escapes the task ends the process, so the task
// must catch its own.
void App::spawn_blocking(std::function<void()> task) { std::thread(std::move(task)).detach(); }

std::optional<CommandOutcome> App::refuse(const Invocation& call) const {
  if (m_spec.access_check) {
    Status allowed = m_spec.access_check(call, boot_page_for(call.window_label));
    if (!allowed) return CommandOutcome::reject(allowed.error());
  }
  if (!call.args.is_object()) return CommandOutcome::reject("invalid args for command " + call.command);
  return std::nullopt;
}

// For "plugin:event|listen" the rest is "event|listen", the bar is at 5, and the answer is the
// plug-in "event" with "listen". The returned view points into call.command, so a plug-in that
// replies later must copy what it needs from both.
std::pair<Plugin*, std::string_view> App::plugin_for(const Invocation& call) const {
  if (call.command.rfind(kPluginPrefix, 0) != 0) return {nullptr, {}};
  std::string_view rest = std::string_view(call.command).substr(kPluginPrefix.size());
  auto bar = rest.find('|');
  if (bar == std::string_view::npos) return {nullptr, {}};
  std::string_view name = rest.substr(0, bar);
  for (const auto& plugin : m_spec.plugins)
    if (plugin->name() == name) return {plugin.get(), rest.substr(bar + 1)};
  return {nullptr, {}};
}

namespace {
CommandOutcome not_found(const Invocation& call) {
  return CommandOutcome::reject("command " + call.command + " not found");
}
}  // namespace

CommandOutcome App::invoke_sync(const Invocation& call) {
  if (auto refused = refuse(call)) return *refused;
  try {
    auto [plugin, command] = plugin_for(call);
    if (plugin) {
      // Shared because std::function needs a copyable callback; the promise then lives as long as
      // any copy the plug-in keeps.
      auto answer = std::make_shared<std::promise<CommandOutcome>>();
      auto done = answer->get_future();
      if (plugin->handle_async(*this, command, call,
                               [answer](CommandOutcome out) { answer->set_value(std::move(out)); }))
        return done.get();
      CommandOutcome out = plugin->handle(*this, command, call);
      // An unhandled plug-in call falls through to "not found"; it is never offered to the
      // application's own commands.
      if (out.handled()) return out;
    } else if (call.command.rfind(kPluginPrefix, 0) != 0 && m_spec.commands) {
      CommandOutcome out = m_spec.commands(*this, call);
      if (out.handled()) return out;
    }
  } catch (const std::exception& e) {
    // A malformed argument must not take the shell down: the call fails instead.
    return CommandOutcome::reject(e.what());
  }
  return not_found(call);
}

void App::invoke(const Invocation& call, std::function<void(const CommandOutcome&)> reply) {
  auto [plugin, command] = plugin_for(call);
  if (plugin) {
    // Checked here only for plug-in calls; the others are checked inside invoke_sync(), so no call
    // goes through the access check twice.
    if (auto refused = refuse(call)) return reply(*refused);
    // The asynchronous callback and the direct answers below both need the reply, so they share
    // one copy.
    auto shared = std::make_shared<std::function<void(const CommandOutcome&)>>(std::move(reply));
    auto on_main = [this, shared](CommandOutcome out) {
      if (on_main_thread())
        (*shared)(out);
      else
        run_on_main([shared, out = std::move(out)] { (*shared)(out); });
    };
    try {
      if (plugin->handle_async(*this, command, call, on_main)) return;
      CommandOutcome out = plugin->handle(*this, command, call);
      return (*shared)(out.handled() ? out : not_found(call));
    } catch (const std::exception& e) {
      return (*shared)(CommandOutcome::reject(e.what()));
    }
  }
  reply(invoke_sync(call));
}

void App::deliver_window_event(Window& window, WindowEvent& event) {
  for (auto& handler : m_spec.window_event_handlers) handler(window, event);
}

void App::deliver_menu_event(const std::string& item_id) {
  if (m_menu_handler) m_menu_handler(*this, item_id);
}

void App::deliver_quit_request() {
  if (m_exiting.load()) return;  // a second signal while leaving changes nothing
  if (m_spec.quit_requested) {
    m_spec.quit_requested(*this);
  } else {
    exit(0);
  }
}

std::string App::begin_page(std::string_view label) {
  std::random_device rd;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string secret;
  // Each digit keeps the low 4 bits of a random value, so 32 digits carry 128 bits.
  for (int i = 0; i < 32; ++i) secret += kHex[rd() & 0xf];
  std::lock_guard lock(m_mutex);
  m_documents[std::string(label)].pending_secret = secret;
  return secret;
}

void App::commit_page(std::string_view label, const std::string& url) {
  std::lock_guard lock(m_mutex);
  PageDocument& doc = m_documents[std::string(label)];
  // Without a begin_page() since the last commit, this moves in an empty string, and the
  // document's messages are refused.
  doc.secret = std::move(doc.pending_secret);
  // A moved-from string has an unspecified value; clearing it keeps one secret from serving two
  // commits.
  doc.pending_secret.clear();
  doc.url = url;
  m_listeners.erase(std::string(label));
}

void App::invoke_from_page(std::string_view label, std::string_view secret, std::string command,
                           std::string_view args_text,
                           const std::function<void(const CommandOutcome&)>& reply) {
  Invocation call;
  call.window_label = std::string(label);
  // Stays empty for a window without a committed document, and an empty value matches nothing, not
  // even an empty secret.
  std::string expected;
  {
    std::lock_guard lock(m_mutex);
    auto it = m_documents.find(label);
    if (it != m_documents.end()) {
      expected = it->second.secret;
      call.page_url = it->second.url;
    }
  }
  // Compare without an early exit so timing tells a caller nothing.
  bool same = !expected.empty() && expected.size() == secret.size();
  unsigned diff = 0;
  // `same` also guards the index: with unequal lengths the loop never runs. Differing bytes leave
  // bits set in diff that later equal bytes cannot clear.
  for (std::size_t i = 0; same && i < expected.size(); ++i)
    diff |= static_cast<unsigned char>(expected[i] ^ secret[i]);
  if (!same || diff != 0) {
    reply(CommandOutcome::reject(
        "native calls are accepted only from the top frame of a shell page"));
    return;
  }
  // Name and arguments count together; a sum of exactly 1,048,576 bytes still passes.
  if (command.size() + args_text.size() > kMaxPageMessageBytes) {
    reply(CommandOutcome::reject("native call too large: more than " +
                                 std::to_string(kMaxPageMessageBytes) + " bytes"));
    return;
  }
  call.command = std::move(command);
  auto args = parse_json_limited(args_text, kMaxPageMessageDepth);
  if (!args) {
    reply(CommandOutcome::reject("invalid args for command " + call.command + ": " +
                                 args.error()));
    return;
  }
  call.args = std::move(args).value();
  invoke(call, reply);
}

void App::add_listener(std::string_view label, const std::string& event) {
  std::lock_guard lock(m_mutex);
  m_listeners[std::string(label)].insert(event);
}

void App::remove_listener(std::string_view label, const std::string& event) {
  std::lock_guard lock(m_mutex);
  auto it = m_listeners.find(label);
  if (it == m_listeners.end()) return;
  // Erasing by iterator removes one registration, while erasing by value would remove all equal
  // ones. A page that listened twice and unlistened once therefore still receives the event.
  auto one = it->second.find(event);
  if (one != it->second.end()) it->second.erase(one);
}

bool App::has_listener(std::string_view label, const std::string& event) const {
  std::lock_guard lock(m_mutex);
  auto it = m_listeners.find(label);
  return it != m_listeners.end() && it->second.count(event) > 0;
}

std::string App::page_scripts() const {
  // The bridge comes first so that plug-in scripts can use it; the newline keeps a trailing line
  // comment from swallowing the next script.
  std::string out = bridge_script();
  for (const auto& plugin : m_spec.plugins) {
    std::string script = plugin->page_script();
    if (!script.empty()) out += "\n" + script;
  }
  return out;
}

}  // namespace tovi::platform
