#pragma once
// The desktop web-view application: windows by label, page-to-native calls with
// access control, events to pages, managed state, tray, paths, exit and restart.
//
// Public methods are non-virtual and hold the shared rules (access check,
// plug-in routing, listener bookkeeping); backends implement the *_impl hooks.
// A backend provides `create_app` (platform/backend.h).

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/ipc.h"
#include "platform/result.h"
#include "platform/state.h"
#include "platform/window.h"

namespace tovi::platform {

// Origin of the embedded pages; the asset source answers its paths.
inline constexpr std::string_view kAssetScheme = "tovi";
inline constexpr std::string_view kAssetHost = "localhost";
inline constexpr std::string_view kAssetOrigin = "tovi://localhost";

struct Icon {
  std::vector<std::uint8_t> rgba;  // 4 bytes a pixel, rows top to bottom
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// A served file: decompressed bytes and their content type.
struct Asset {
  std::string bytes;
  std::string content_type;
};

class AssetSource {
 public:
  virtual ~AssetSource() = default;
  // Exact-match lookup of a URL path such as "/index.html".
  virtual std::optional<Asset> get(std::string_view path) const = 0;
};

struct MenuItem {
  std::string id;  // empty for a separator
  std::string label;
  static MenuItem separator() { return {}; }
  bool is_separator() const { return id.empty(); }
};

struct TraySpec {
  std::string id;
  std::string tooltip;
  Icon icon;
  std::vector<MenuItem> menu;
};

using MenuHandler = std::function<void(App&, const std::string& item_id)>;
using SetupHandler = std::function<Status(App&)>;
using WindowEventHandler = std::function<void(Window&, WindowEvent&)>;

// Decides a call before any handler sees it. `boot_page_url` is the exact data
// URL the shell itself last navigated the calling window to (empty if none).
using AccessCheck = std::function<Status(const Invocation&, std::string_view boot_page_url)>;

// A plug-in owns the commands "plugin:<name>|<command>".
class Plugin {
 public:
  virtual ~Plugin() = default;
  virtual std::string name() const = 0;
  // Called in registration order when the application is built; a failure fails the build.
  virtual Status init(App&) { return {}; }
  // A call that passed the access check; `command` is the part after "|".
  virtual CommandOutcome handle(App&, std::string_view /*command*/, const Invocation&) {
    return CommandOutcome::not_handled();
  }
  // Long work (downloads) runs off the main thread: a plug-in that takes the
  // call answers true and calls `reply` exactly once, from any thread; the
  // answer reaches the page on the main loop. False hands the call to handle().
  virtual bool handle_async(App&, std::string_view /*command*/, const Invocation&,
                            std::function<void(CommandOutcome)> /*reply*/) {
    return false;
  }
  // Script run at document start in the top frame of every page.
  virtual std::string page_script() const { return {}; }
};

struct AppSpec {
  std::string identifier;
  std::string product_name;
  std::string version;
  std::vector<WindowConfig> windows;
  std::shared_ptr<const AssetSource> assets;
  std::optional<Icon> default_window_icon;
  AccessCheck access_check;
  std::vector<std::unique_ptr<Plugin>> plugins;  // initialised in this order
  SetupHandler setup;
  std::vector<WindowEventHandler> window_event_handlers;
  CommandHandler commands;  // the app's own commands (names without "plugin:")
  // The operating system asked the process to end (SIGTERM, SIGINT or SIGHUP
  // on POSIX); without a handler the application exits with 0.
  std::function<void(App&)> quit_requested;
};

class App {
 public:
  App(const App&) = delete;
  App& operator=(const App&) = delete;
  virtual ~App();

  // Initialises the plug-ins in order; the first failure is answered.
  Status build();
  // Runs the event loop on the calling (main) thread: creates the configured
  // windows, runs setup, then dispatches until exit. Answers the exit status;
  // a failed setup prints a fatal message and answers 101.
  int run();

  // --- windows (main thread) ---
  Window* get_window(std::string_view label) const;
  // Creates a window the configuration does not declare.
  Status create_window(const WindowConfig& config) { return create_window_impl(config); }
  std::vector<Window*> windows() const;
  // Any thread: whether a window of that label exists, without asking the main
  // loop (which may be busy for a while, e.g. in a secret-store prompt).
  bool has_window(std::string_view label) const;
  // Any thread: moves the window to `url`. Off the main thread the request is
  // posted to the main loop, and success means that it was accepted.
  Status navigate(std::string_view label, const std::string& url);

  // --- managed state (any thread) ---
  StateRegistry& state() { return m_state; }

  // --- life cycle ---
  void exit(int code);
  void restart();
  bool restart_requested() const { return m_restart.load(); }

  // --- paths ---
  // <data home>/<identifier>
  Result<std::filesystem::path> app_data_dir() const;
  Result<std::filesystem::path> resource_dir() const { return resource_dir_impl(); }
  Result<std::filesystem::path> executable_path() const { return executable_path_impl(); }

  // --- events to pages (any thread) ---
  // Sends `{event, payload}` to the pages of every window that listen to `event`.
  void emit(const std::string& event, const Json& payload);
  void emit_to(std::string_view label, const std::string& event, const Json& payload);

  // --- tray (main thread) ---
  Status build_tray(TraySpec spec, MenuHandler handler);

  // --- threads ---
  void run_on_main(std::function<void()> task) { post_to_main_impl(std::move(task)); }
  void spawn_blocking(std::function<void()> task);
  bool on_main_thread() const { return std::this_thread::get_id() == m_main_thread; }

  // --- static facts ---
  const std::string& identifier() const { return m_spec.identifier; }
  const std::string& product_name() const { return m_spec.product_name; }
  const std::string& version() const { return m_spec.version; }
  const std::optional<Icon>& default_window_icon() const { return m_spec.default_window_icon; }
  const AssetSource* assets() const { return m_spec.assets.get(); }
  const std::vector<WindowConfig>& window_configs() const { return m_spec.windows; }

  // --- what backends call ---
  // A page called a command: access check, then plug-ins, then the app's commands.
  // `reply` runs once, on the main thread; at once unless a plug-in works off it.
  void invoke(const Invocation& call, std::function<void(const CommandOutcome&)> reply);
  // Waits for an answer that a plug-in gives off the main thread (call it off the main loop).
  CommandOutcome invoke_sync(const Invocation& call);
  void deliver_window_event(Window& window, WindowEvent& event);
  void deliver_menu_event(const std::string& item_id);
  // Main thread: the operating system asked the process to end.
  void deliver_quit_request();
  // A load starts in the window: the answer is the secret that the coming
  // document's relay will carry. The current document keeps its own secret,
  // since a load may never commit (a 204, a download, a refused URL).
  std::string begin_page(std::string_view label);
  // A new document was committed at `url`: the secret of the last load that
  // started becomes the page's, and the old document's listeners go.
  void commit_page(std::string_view label, const std::string& url);
  // A message from a page's relay: `secret` is checked first, so a message that
  // is not the current document's is refused before anything of it is parsed;
  // then `args_text` is capped in size and depth and must be a JSON object.
  // The access check sees the URL of the committed document, never a load
  // still in flight.
  void invoke_from_page(std::string_view label, std::string_view secret, std::string command,
                        std::string_view args_text,
                        const std::function<void(const CommandOutcome&)>& reply);
  // The main-world scripts of the top frame: the page-to-native object and the
  // plug-ins' scripts.
  std::string page_scripts() const;

  // Listener bookkeeping for plugin:event|listen / unlisten.
  void add_listener(std::string_view label, const std::string& event);
  void remove_listener(std::string_view label, const std::string& event);
  bool has_listener(std::string_view label, const std::string& event) const;

 protected:
  explicit App(AppSpec spec);

  // Registers a window the backend created.
  void adopt_window(std::unique_ptr<Window> window);
  // The backend destroyed the window: delivers its Destroyed event and drops it.
  // When the last window is gone the application exits.
  void window_destroyed(std::string_view label);
  // Called by run_loop_impl once the loop runs: creates the windows, runs setup.
  void loop_started();
  int requested_exit_code() const { return m_exit_code.load(); }

  virtual Status create_window_impl(const WindowConfig& config) = 0;
  virtual int run_loop_impl() = 0;
  virtual void request_exit_impl(int code) = 0;
  virtual void post_to_main_impl(std::function<void()> task) = 0;
  virtual Status build_tray_impl(const TraySpec& spec) = 0;
  virtual Result<std::filesystem::path> data_home_impl() const = 0;
  virtual Result<std::filesystem::path> resource_dir_impl() const = 0;
  virtual Result<std::filesystem::path> executable_path_impl() const = 0;
  // Delivers an event to the top frame of the window's page.
  virtual void emit_impl(Window& window, const std::string& event, const Json& payload) = 0;
  // Starts the executable again after the loop has ended on a restart.
  virtual void relaunch_impl() = 0;

 private:
  friend class Window;
  void record_navigation(std::string_view label, const std::string& url);
  // Access check and argument shape; a refusal is the answer.
  std::optional<CommandOutcome> refuse(const Invocation& call) const;
  // The plug-in named by a "plugin:<name>|<command>" call and the command part.
  std::pair<Plugin*, std::string_view> plugin_for(const Invocation& call) const;
  std::string boot_page_for(std::string_view label) const;

  AppSpec m_spec;
  StateRegistry m_state;
  std::thread::id m_main_thread;
  std::vector<std::unique_ptr<Window>> m_windows;
  MenuHandler m_menu_handler;
  std::atomic<int> m_exit_code{0};
  std::atomic<bool> m_exiting{false};
  std::atomic<bool> m_restart{false};

  mutable std::mutex m_mutex;  // guards the maps and the set below
  std::set<std::string, std::less<>> m_window_labels;
  std::map<std::string, std::string, std::less<>> m_boot_pages;
  std::map<std::string, std::multiset<std::string>, std::less<>> m_listeners;
  struct PageDocument {
    std::string secret;          // the committed document's
    std::string pending_secret;  // of the last load that started
    std::string url;             // the committed document's
  };
  std::map<std::string, PageDocument, std::less<>> m_documents;
};

// Limits of one page message, applied before it is parsed.
inline constexpr std::size_t kMaxPageMessageBytes = 1u << 20;
inline constexpr std::size_t kMaxPageMessageDepth = 64;

// Name of the isolated script world that alone reaches the message handler:
// page scripts, and every sub-frame, run in the main world and cannot post.
inline constexpr const char* kRelayWorld = "tovi-native";

// The page-to-native object window.__TOVI_NATIVE__ (main world, top frame). It
// hands calls to the relay through DOM events.
std::string bridge_script();
// The relay (isolated world, top frame): posts {secret, cmd, args} with args as
// JSON text to the message handler and hands the answers back.
std::string relay_script(std::string_view secret);

// Parses `text` as JSON, refusing more than `max_depth` nested arrays and
// objects before any of them is built. Errors are plain messages.
Result<Json> parse_json_limited(std::string_view text, std::size_t max_depth);

}  // namespace tovi::platform
