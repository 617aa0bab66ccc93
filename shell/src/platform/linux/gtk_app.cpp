/*
 * Runs the shell on GTK: one main loop, a window around each web view, and the traffic between
 * pages and the App base class. run_loop_impl prepares the web context and the asset scheme,
 * queues loop_started and then enters gtk_main; create_window_impl relies on that context. A page
 * load passes through on_load_changed, which gives the document a new secret, and the page's calls
 * return with that secret through on_message_with_reply. GTK can destroy a window while its object
 * still exists, so on_destroy clears the widget pointers and the window methods test them before
 * use.
 */
#include "platform/linux/gtk_app.h"

#include <glib-unix.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

// From Xlib, declared here: its macros (Status, None) would clash with ours.
extern "C" int XInitThreads(void);

namespace tovi::platform::linux_backend {

namespace {

// Must match the detail after "::" in the signal name the window constructor connects to; with
// different names the relay's messages would reach no callback.
constexpr const char* kHandlerName = "tovi";
// Taken during static initialisation, so the printed times leave out the loading of the program
// before it; a relaunch starts again from zero.
const auto kProcessStart = std::chrono::steady_clock::now();

double ms_since_start() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - kProcessStart)
      .count();
}

// Resolves once the page has painted twice after load; its answer is the number of
// elements the interface mounted under #root.
constexpr const char* kFirstPaintProbe =
    "return new Promise(function (r) { requestAnimationFrame(function () { "
    "requestAnimationFrame(function () {"
    " var root = document.getElementById('root'); r(root ? root.childElementCount : -1); }); }); "
    "});";

// Carries the URL to first_paint_done, since the view may already show another address when the
// probe answers.
struct PaintProbe {
  std::string url;
};

// Takes ownership of the probe before anything else, so the early return on an error frees it too.
// A probe that fails prints no line.
void first_paint_done(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<PaintProbe> probe(static_cast<PaintProbe*>(data));
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source),
                                                                          result, &error);
  if (error) {
    g_error_free(error);
    return;
  }
  // -1 stands both for a page without #root and for an answer that is not a number; 0 means #root
  // exists but is still empty.
  int mounted = jsc_value_is_number(value) ? jsc_value_to_int32(value) : -1;
  g_object_unref(value);
  std::printf("tovi-shell: first paint %s %.1f ms root=%d\n", probe->url.c_str(), ms_since_start(),
              mounted);
  // Stdout is block-buffered when it is a pipe, so without the flush a waiting reader would see
  // the marker late.
  std::fflush(stdout);
}

// Gives a std::function a heap address that fits GLib's single gpointer argument.
struct MainTask {
  std::function<void()> task;
};

// Runs the task once: the unique_ptr frees it afterwards, and G_SOURCE_REMOVE keeps GLib from
// calling again with the freed pointer.
gboolean run_main_task(gpointer data) {
  std::unique_ptr<MainTask> task(static_cast<MainTask*>(data));
  task->task();
  return G_SOURCE_REMOVE;
}

}  // namespace

// ---------------------------------------------------------------- windows

GtkAppWindow::GtkAppWindow(GtkApp& app, const WindowConfig& config, WebKitWebContext* context)
    : Window(app, config.label, config.auxiliary),
      m_gtk_app(app),
      m_start_visible(config.visible) {
  // This reference is the window's own and lasts until the destructor, so the manager can still be
  // used after the view is gone.
  m_content = webkit_user_content_manager_new();
  m_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                        "user-content-manager", m_content, nullptr));
  // Registered in the relay's world only: page scripts and sub-frames never see it.
  webkit_user_content_manager_register_script_message_handler_with_reply(m_content, kHandlerName,
                                                                         kRelayWorld);
  g_signal_connect(m_content, "script-message-with-reply-received::tovi",
                   G_CALLBACK(on_message_with_reply), this);
  // A restored cached document would carry a secret the shell has moved past.
  webkit_settings_set_enable_page_cache(webkit_web_view_get_settings(m_view), FALSE);
  g_signal_connect(m_view, "load-changed", G_CALLBACK(on_load_changed), this);
  g_signal_connect(m_view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);

  m_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(m_window), config.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(m_window), static_cast<int>(config.width),
                              static_cast<int>(config.height));
  // The size request is a hard minimum that also holds against gtk_window_resize; cover_impl has
  // to lift it.
  if (config.min_width > 0 || config.min_height > 0)
    gtk_widget_set_size_request(m_window, static_cast<int>(config.min_width),
                                static_cast<int>(config.min_height));
  gtk_window_set_decorated(GTK_WINDOW(m_window), config.decorated ? TRUE : FALSE);
  gtk_window_set_keep_above(GTK_WINDOW(m_window), config.always_on_top ? TRUE : FALSE);
  gtk_window_set_skip_taskbar_hint(GTK_WINDOW(m_window), config.skip_taskbar ? TRUE : FALSE);
  gtk_window_set_skip_pager_hint(GTK_WINDOW(m_window), config.skip_taskbar ? TRUE : FALSE);
  // The container takes over the view's floating reference, so the view is destroyed along with
  // the window.
  gtk_container_add(GTK_CONTAINER(m_window), GTK_WIDGET(m_view));
  g_signal_connect(m_window, "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(m_window, "destroy", G_CALLBACK(on_destroy), this);
}

GtkAppWindow::~GtkAppWindow() {
  // Handlers carry `this` as their data, so they must be disconnected before the object's memory
  // goes.
  detach();
  if (m_content) g_object_unref(m_content);
}

// Called from on_destroy and again from the destructor; the second call finds null widgets and no
// handlers left to remove. m_content stays set because the destructor still has to release it.
void GtkAppWindow::detach() {
  if (m_content) g_signal_handlers_disconnect_by_data(m_content, this);
  if (m_view) g_signal_handlers_disconnect_by_data(m_view, this);
  if (m_window) g_signal_handlers_disconnect_by_data(m_window, this);
  m_view = nullptr;
  m_window = nullptr;
}

Status GtkAppWindow::show_impl() {
  if (!m_window) return make_error("window is gone");
  gtk_widget_show_all(m_window);
  return {};
}

Status GtkAppWindow::hide_impl() {
  if (!m_window) return make_error("window is gone");
  gtk_widget_hide(m_window);
  return {};
}

Status GtkAppWindow::focus_impl() {
  if (!m_window) return make_error("window is gone");
  gtk_window_present(GTK_WINDOW(m_window));
  return {};
}

// Asks rather than forces: GTK sends delete-event, where on_delete may still refuse. Success
// therefore means the request was made, not that the window has closed.
Status GtkAppWindow::close_impl() {
  if (!m_window) return make_error("window is gone");
  gtk_window_close(GTK_WINDOW(m_window));
  return {};
}

// Moves and sizes the window to fill the given area. x and y may be negative, as for a monitor
// placed left of or above the origin.
Status GtkAppWindow::cover_impl(std::int32_t x, std::int32_t y, std::uint32_t width,
                                std::uint32_t height) {
  if (!m_window) return make_error("window is gone");
  // gtk_window_resize accepts positive sizes only.
  if (width == 0 || height == 0) return make_error("empty area");
  // Drops the configured minimum first; with a minimum of 800x600, an area of 640x480 would
  // otherwise come out as 800x600.
  gtk_widget_set_size_request(m_window, -1, -1);
  gtk_window_move(GTK_WINDOW(m_window), x, y);
  gtk_window_resize(GTK_WINDOW(m_window), static_cast<int>(width), static_cast<int>(height));
  return {};
}

// Only starts the load. Its progress arrives later in on_load_changed, and a load that fails does
// not show in this status.
Status GtkAppWindow::navigate_impl(const std::string& url) {
  if (!m_view) return make_error("window is gone");
  webkit_web_view_load_uri(m_view, url.c_str());
  return {};
}

std::string GtkAppWindow::url_impl() const {
  if (!m_view) return {};
  const char* uri = webkit_web_view_get_uri(m_view);
  return uri ? uri : "";
}

bool GtkAppWindow::visible_impl() const { return m_window && gtk_widget_get_visible(m_window); }

// Runs in the page's own script world, and with no callback, so the script's result and any
// exception are dropped.
void GtkAppWindow::eval_impl(const std::string& script) {
  if (!m_view) return;
  webkit_web_view_evaluate_javascript(m_view, script.c_str(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

// TRUE stops GTK's default action, which is to destroy the window; FALSE lets it go on, and
// on_destroy follows.
gboolean GtkAppWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  auto* w = static_cast<GtkAppWindow*>(self);
  WindowEvent event(WindowEvent::Kind::kCloseRequested);
  w->m_gtk_app.close_requested(*w, event);
  return event.close_prevented() ? TRUE : FALSE;
}

void GtkAppWindow::on_destroy(GtkWidget*, gpointer self) {
  auto* w = static_cast<GtkAppWindow*>(self);
  // Comes before window_gone, so the widget pointers are already null while the application drops
  // the window.
  w->detach();
  // Drops this window: nothing of it may be touched afterwards.
  w->m_gtk_app.window_gone(w->label());
}

// Acts on three stages of a load in order: started prepares the scripts and the secret, committed
// tells the application which URL is now current, finished prints the marker and sends the paint
// probe.
void GtkAppWindow::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
  auto* w = static_cast<GtkAppWindow*>(self);
  if (event == WEBKIT_LOAD_STARTED) {
    // A fresh secret for the coming document, injected into its top frame
    // only; the current document keeps its own until a new one commits.
    std::string secret = w->m_gtk_app.begin_page(w->label());
    // Without this, scripts would pile up with every load and a new document would also receive
    // the relays of earlier ones, with their outdated secrets.
    webkit_user_content_manager_remove_all_scripts(w->m_content);
    std::string page = w->m_gtk_app.page_scripts();
    WebKitUserScript* script =
        webkit_user_script_new(page.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(w->m_content, script);
    // The content manager holds its own reference by now, so this one can go.
    webkit_user_script_unref(script);
    std::string relay = relay_script(secret);
    // The relay goes into the world where the message handler is registered. That keeps the secret
    // in its text out of reach of scripts in the page's own world.
    script = webkit_user_script_new_for_world(relay.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                              WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                                              kRelayWorld, nullptr, nullptr);
    webkit_user_content_manager_add_script(w->m_content, script);
    webkit_user_script_unref(script);
    w->m_first_paint_reported = false;
  } else if (event == WEBKIT_LOAD_COMMITTED) {
    const char* uri = webkit_web_view_get_uri(view);
    // Passes the address the web view itself reports, not one sent by the page.
    w->m_gtk_app.commit_page(w->label(), uri ? uri : "");
  } else if (event == WEBKIT_LOAD_FINISHED) {
    const char* uri = webkit_web_view_get_uri(view);
    std::string url = uri ? uri : "";
    // Ready marker for tests and benchmarks: the page has loaded.
    std::printf("tovi-shell: page loaded %s %.1f ms\n", url.c_str(), ms_since_start());
    std::fflush(stdout);
    // The flag is cleared when a load starts, which limits the probe to one for each load.
    if (!w->m_first_paint_reported) {
      w->m_first_paint_reported = true;
      // The length -1 marks a zero-terminated script. Ownership of the PaintProbe passes to
      // first_paint_done.
      webkit_web_view_call_async_javascript_function(view, kFirstPaintProbe, -1, nullptr, nullptr,
                                                     nullptr, nullptr, first_paint_done,
                                                     new PaintProbe{url});
    }
  }
}

namespace {

// A string property of the relay's message, or nothing.
std::optional<std::string> string_property(JSCValue* object, const char* name) {
  // A missing property comes back as an undefined value, not as null, so the string test below is
  // what filters it out.
  JSCValue* v = jsc_value_object_get_property(object, name);
  std::optional<std::string> out;
  if (v && jsc_value_is_string(v)) {
    char* text = jsc_value_to_string(v);
    if (text) out = std::string(text);
    g_free(text);
  }
  if (v) g_object_unref(v);
  return out;
}

}  // namespace

// Turns a relay message into an application call and answers the page's promise. Returning TRUE
// tells WebKit that the reply is dealt with here, now or later.
gboolean GtkAppWindow::on_message_with_reply(WebKitUserContentManager*, JSCValue* value,
                                             WebKitScriptMessageReply* reply, gpointer self) {
  auto* w = static_cast<GtkAppWindow*>(self);
  // Only the relay posts here: {secret, cmd, args} with args as JSON text,
  // which the application checks and parses under its limits.
  std::optional<std::string> secret, command, args;
  if (jsc_value_is_object(value)) {
    secret = string_property(value, "secret");
    command = string_property(value, "cmd");
    args = string_property(value, "args");
  }
  // One missing or non-string field rejects the call before the application sees it.
  if (!secret || !command || !args) {
    webkit_script_message_reply_return_error_message(reply, "malformed native call");
    return TRUE;
  }
  // The answer may come later (a download): the reply and its context are held until then.
  JSCContext* context = JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)));
  webkit_script_message_reply_ref(reply);
  // The callback must run exactly once: it releases both references at its end, so a second call
  // would use freed objects, and without a call the page's promise would stay pending.
  w->m_gtk_app.invoke_from_page(
      w->label(), *secret, std::move(*command), *args, [context, reply](const CommandOutcome& outcome) {
        if (outcome.kind() == CommandOutcome::Kind::kResolved) {
          // The answer travels as JSON text in a string, so an empty result arrives as "null". The
          // replace handler swaps invalid UTF-8 for a substitute character; the default would
          // throw inside a callback.
          std::string json = outcome.value().dump(-1, ' ', false, Json::error_handler_t::replace);
          JSCValue* answer = jsc_value_new_string(context, json.c_str());
          webkit_script_message_reply_return_value(reply, answer);
          // Covers kNotHandled as well as kRejected; a plain not_handled() carries an empty
          // message.
          g_object_unref(answer);
        } else {
          webkit_script_message_reply_return_error_message(reply, outcome.message().c_str());
        }
        webkit_script_message_reply_unref(reply);
        g_object_unref(context);
      });
  return TRUE;
}

void GtkAppWindow::on_web_process_terminated(WebKitWebView* view,
                                             WebKitWebProcessTerminationReason reason,
                                             gpointer self) {
  auto* w = static_cast<GtkAppWindow*>(self);
  std::fprintf(stderr, "tovi-shell: web process of window %s ended (reason %d)\n",
               w->label().c_str(), static_cast<int>(reason));
  // The shell ended this process itself through the API, so a reload would undo that.
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  // A page that ends its web process at every load would otherwise spin: a few
  // reloads in a short while, then the window keeps its blank view.
  const auto now = std::chrono::steady_clock::now();
  // The 30 seconds count from the previous crash, not from the first. Crashes at 0, 10 and 20 s
  // give counts 1, 2 and 3 and reload each time; one at 30 s makes 4 and stops. A crash after a
  // longer quiet spell starts again at 1.
  if (now - w->m_last_crash > std::chrono::seconds(30)) w->m_recent_crashes = 0;
  w->m_last_crash = now;
  if (++w->m_recent_crashes > 3) return;
  webkit_web_view_reload(view);
}

// ---------------------------------------------------------------- application

GtkApp::GtkApp(AppSpec spec) : App(std::move(spec)) {}

GtkApp::~GtkApp() {
  if (m_indicator) g_object_unref(m_indicator);
  if (m_context) g_object_unref(m_context);
  if (!m_icon_dir.empty()) {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(m_icon_dir, ec);
  }
}

// Answers a request on the asset scheme from the embedded assets; a foreign host, a missing asset
// store and an unknown path all end as the same "not found".
void GtkApp::serve_asset(WebKitURISchemeRequest* request, gpointer self) {
  auto* app = static_cast<GtkApp*>(self);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  const char* path = webkit_uri_scheme_request_get_path(request);
  std::optional<Asset> asset;
  // Only the host of the asset origin is served.
  std::string prefix = std::string(kAssetOrigin) + "/";
  // The slash at the end of the prefix matters: without it, a host whose name merely begins with
  // the expected one would match too.
  if (uri && path && std::strncmp(uri, prefix.c_str(), prefix.size()) == 0 && app->assets())
    asset = app->assets()->get(path);
  if (!asset) {
    GError* error =
        g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found: %s", path ? path : "");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  // Moved to the heap because WebKit reads the stream after this function has returned. The GBytes
  // points into this string without a copy and deletes it with its last reference.
  auto* bytes = new std::string(std::move(asset->bytes));
  GBytes* data = g_bytes_new_with_free_func(
      bytes->data(), bytes->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, bytes);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(data);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(data)));
  webkit_uri_scheme_response_set_status(response, 200, nullptr);
  webkit_uri_scheme_response_set_content_type(response, asset->content_type.c_str());
  webkit_uri_scheme_request_finish_with_response(request, response);
  // The request keeps the response, which keeps the stream, which keeps the bytes; dropping the
  // local references leaves the request as the owner of the chain.
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(data);
}

// Needs the context made in run_loop_impl. The returned status is that of the navigation, so the
// window stays adopted even when it is an error.
Status GtkApp::create_window_impl(const WindowConfig& config) {
  auto window = std::make_unique<GtkAppWindow>(*this, config, m_context);
  // Taken before the move, which leaves `window` null; the object itself stays where it is.
  GtkAppWindow& ref = *window;
  adopt_window(std::move(window));
  if (ref.starts_visible()) {
    gtk_widget_show_all(ref.widget());
  } else {
    // Realised but not mapped, so its page loads and is ready when first shown.
    gtk_widget_show(GTK_WIDGET(ref.view()));
    gtk_widget_realize(ref.widget());
  }
  return ref.navigate(config.url);
}

int GtkApp::run_loop_impl() {
  // Screen capture opens display connections of its own on worker threads.
  XInitThreads();
  // Unlike gtk_init, this returns on a missing display instead of ending the process, so the
  // message and exit code are the shell's own.
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "error while running %s application: cannot open a display\n",
                 product_name().c_str());
    return 101;
  }
  m_context = webkit_web_context_new();
  webkit_web_context_register_uri_scheme(m_context, std::string(kAssetScheme).c_str(), serve_asset,
                                         this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(m_context);
  // Makes WebKit treat asset pages as a secure origin, which some web features require.
  webkit_security_manager_register_uri_scheme_as_secure(security,
                                                        std::string(kAssetScheme).c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security,
                                                              std::string(kAssetScheme).c_str());

  // Termination requests end the shell as its Quit does, so the bridge is
  // asked to stop instead of being left behind.
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    // GLib calls this from the main loop and not from the signal handler itself, so ordinary code
    // may run here. G_SOURCE_CONTINUE keeps it installed for a repeated signal.
    g_unix_signal_add(
        sig,
        [](gpointer self) -> gboolean {
          static_cast<GtkApp*>(self)->deliver_quit_request();
          return G_SOURCE_CONTINUE;
        },
        this);
  }
  // Queued before gtk_main so that it runs inside the loop; an exit requested during loop_started
  // then finds a loop to quit.
  post_to_main_impl([this] { loop_started(); });
  m_loop_running = true;
  gtk_main();
  m_loop_running = false;
  // Leaving: destroy what is left, so every window reports its destruction.
  for (Window* w : windows()) {
    auto* gw = static_cast<GtkAppWindow*>(w);
    // Destroying skips delete-event, so no handler can refuse at this point; on_destroy still runs
    // for the window.
    if (gw->widget()) gtk_widget_destroy(gw->widget());
  }
  return requested_exit_code();
}

// The code is not used here, since run_loop_impl returns requested_exit_code(). Posting lets the
// current handler finish first, and the level test avoids gtk_main_quit without a running loop.
void GtkApp::request_exit_impl(int) {
  post_to_main_impl([] {
    if (gtk_main_level() > 0) gtk_main_quit();
  });
}

// May be called from any thread, as GLib locks its source list. Default priority puts tasks ahead
// of GTK's redraws, and tasks run in the order they were posted.
void GtkApp::post_to_main_impl(std::function<void()> task) {
  g_idle_add_full(G_PRIORITY_DEFAULT, run_main_task, new MainTask{std::move(task)}, nullptr);
}

Result<std::filesystem::path> GtkApp::data_home_impl() const {
  const char* dir = g_get_user_data_dir();
  if (!dir || !*dir) return make_error("no user data directory");
  return std::filesystem::path(dir);
}

// Reads the kernel's link, so the result does not depend on argv[0] or the working directory.
Result<std::filesystem::path> GtkApp::executable_path_impl() const {
  std::error_code ec;
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return make_error("resolve executable: " + ec.message());
  return path;
}

// A development build keeps its resources beside the executable.
Result<std::filesystem::path> GtkApp::resource_dir_impl() const {
  auto exe = executable_path_impl();
  if (!exe) return Error{exe.error()};
  if (!exe.value().has_parent_path()) return make_error("executable has no folder");
  return exe.value().parent_path();
}

// Builds a script call with both arguments as JSON literals, so quotes in the data cannot end the
// expression. Event "tick" with {"n":1} gives __dispatch("tick", {"n":1}); the && makes it do
// nothing on a page without the bridge object.
void GtkApp::emit_impl(Window& window, const std::string& event, const Json& payload) {
  auto dump = [](const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); };
  window.eval("window.__TOVI_NATIVE__ && window.__TOVI_NATIVE__.__dispatch(" + dump(Json(event)) +
              ", " + dump(payload) + ");");
}

// Replaces the running program in the same process; it returns only when that fails.
void GtkApp::relaunch_impl() {
  auto exe = executable_path_impl();
  if (!exe) {
    std::fprintf(stderr, "tovi-shell: cannot restart: %s\n", exe.error().c_str());
    return;
  }
  std::string path = exe.value().string();
  if (!m_icon_dir.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(m_icon_dir, ec);  // exec skips the destructor
  }
  // The new image gets its path as the sole argument; options of the current run are not passed
  // on.
  char* argv[] = {path.data(), nullptr};
  // Exec discards stdio buffers, so unwritten output has to leave now.
  std::fflush(nullptr);
  // The new image starts with the standard streams only, whatever a library
  // opened without close-on-exec; marked, not closed, in case exec fails.
  close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
  execv(path.c_str(), argv);
  std::fprintf(stderr, "tovi-shell: cannot restart: %s\n", std::strerror(errno));
}

}  // namespace tovi::platform::linux_backend
