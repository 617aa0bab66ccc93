// The real shell in a real window under Xvfb: it renders the embedded interface,
// exports its tray over the session bus, and quits through the tray's Quit.
// Named *Port7878* so it never runs beside the tests that hold the bridge's port.

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

// Xlib last: its macros (None, Status, Bool) must not reach the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A running shell with its standard output read line by line.
class ShellProcess {
 public:
  ShellProcess(const fs::path& exe, const fs::path& data_home) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::string data = "XDG_DATA_HOME=" + data_home.string();
    std::vector<std::string> env_store;
    for (char** e = environ; *e; ++e)
      if (std::string(*e).rfind("XDG_DATA_HOME=", 0) != 0) env_store.emplace_back(*e);
    env_store.push_back(data);
    std::vector<char*> env;
    for (auto& s : env_store) env.push_back(s.data());
    env.push_back(nullptr);
    std::string path = exe.string();
    char* argv[] = {path.data(), nullptr};
    EXPECT_EQ(posix_spawn(&m_pid, path.c_str(), &actions, nullptr, argv, env.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    m_fd = fds[0];
  }
  ~ShellProcess() {
    if (m_pid > 0 && !m_reaped) {
      kill(m_pid, SIGKILL);
      waitpid(m_pid, nullptr, 0);
    }
    if (m_fd >= 0) close(m_fd);
  }

  // Reads lines until one starts with `prefix` (the line), the output ends or
  // `limit` passes (an upper bound for a loaded machine).
  std::string wait_for_line(const std::string& prefix, std::chrono::milliseconds limit = 90s) {
    auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
      auto nl = m_buffer.find('\n');
      while (nl != std::string::npos) {
        std::string text = m_buffer.substr(0, nl + 1);
        m_buffer.erase(0, nl + 1);
        if (text.rfind(prefix, 0) == 0) return text;
        nl = m_buffer.find('\n');
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return {};
      pollfd p{m_fd, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return {};
      char chunk[4096];
      ssize_t n = read(m_fd, chunk, sizeof chunk);
      if (n <= 0) return {};
      m_buffer.append(chunk, static_cast<std::size_t>(n));
    }
  }

  std::optional<int> wait_exit(std::chrono::milliseconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      int status = 0;
      if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_reaped = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(20ms);
    }
    return std::nullopt;
  }

  pid_t pid() const { return m_pid; }

 private:
  pid_t m_pid = -1;
  int m_fd = -1;
  std::string m_buffer;
  bool m_reaped = false;
};

// Distinct colours in the top-left 1280x800 of the screen.
std::size_t distinct_colours() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 0;
  Window root = DefaultRootWindow(display);
  XImage* image = XGetImage(display, root, 0, 0, 1280, 800, AllPlanes, ZPixmap);
  std::set<unsigned long> colours;
  if (image) {
    for (int y = 0; y < image->height; y += 2)
      for (int x = 0; x < image->width; x += 2) colours.insert(XGetPixel(image, x, y));
    XDestroyImage(image);
  }
  XCloseDisplay(display);
  return colours.size();
}

// The reply limit is an upper bound for a loaded machine; answers come at once.
GVariant* call(GDBusConnection* bus, const std::string& dest, const char* path, const char* iface,
               const char* method, GVariant* args, GError** error) {
  return g_dbus_connection_call_sync(bus, dest.c_str(), path, iface, method, args, nullptr,
                                     G_DBUS_CALL_FLAGS_NONE, 60000, nullptr, error);
}

// The bus connection of `pid` that exports the tray icon, and the path of its menu.
std::pair<std::string, std::string> find_tray(GDBusConnection* bus, pid_t pid) {
  GVariant* names = call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                         "org.freedesktop.DBus", "ListNames", nullptr, nullptr);
  if (!names) return {};
  GVariantIter* iter = nullptr;
  const char* name = nullptr;
  std::pair<std::string, std::string> found;
  g_variant_get(names, "(as)", &iter);
  while (g_variant_iter_next(iter, "&s", &name)) {
    if (name[0] != ':') continue;
    GVariant* owner =
        call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
             "GetConnectionUnixProcessID", g_variant_new("(s)", name), nullptr);
    if (!owner) continue;
    guint32 owner_pid = 0;
    g_variant_get(owner, "(u)", &owner_pid);
    g_variant_unref(owner);
    if (static_cast<pid_t>(owner_pid) != pid) continue;
    GVariant* menu = call(bus, name, "/org/ayatana/NotificationItem/tovi_tray",
                          "org.freedesktop.DBus.Properties", "Get",
                          g_variant_new("(ss)", "org.kde.StatusNotifierItem", "Menu"), nullptr);
    if (!menu) continue;
    GVariant* inner = nullptr;
    g_variant_get(menu, "(v)", &inner);
    found = {name, g_variant_get_string(inner, nullptr)};
    g_variant_unref(inner);
    g_variant_unref(menu);
    break;
  }
  g_variant_iter_free(iter);
  g_variant_unref(names);
  return found;
}

// Menu item ids by label, from the exported menu layout.
std::map<std::string, int> menu_items(GDBusConnection* bus, const std::string& dest,
                                      const std::string& path) {
  std::map<std::string, int> out;
  GVariant* layout = call(bus, dest, path.c_str(), "com.canonical.dbusmenu", "GetLayout",
                          g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)), nullptr);
  if (!layout) return out;
  GVariant* root = g_variant_get_child_value(layout, 1);
  GVariant* children = g_variant_get_child_value(root, 2);
  for (gsize i = 0; i < g_variant_n_children(children); ++i) {
    GVariant* boxed = g_variant_get_child_value(children, i);
    GVariant* item = g_variant_get_variant(boxed);
    gint32 id = 0;
    GVariant* props = nullptr;
    g_variant_get_child(item, 0, "i", &id);
    props = g_variant_get_child_value(item, 1);
    const char* label = nullptr;
    if (g_variant_lookup(props, "label", "&s", &label)) out[label] = id;
    g_variant_unref(props);
    g_variant_unref(item);
    g_variant_unref(boxed);
  }
  g_variant_unref(children);
  g_variant_unref(root);
  g_variant_unref(layout);
  return out;
}

// A fresh folder, removed however the test ends.
struct TempDir {
  explicit TempDir(const std::string& name)
      : path(fs::temp_directory_path() / (name + "-" + std::to_string(getpid()))) {
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  fs::path path;
};

// Polls `pred` until it holds or `limit` passes.
template <class Pred>
bool poll_until(Pred pred, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!pred()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

bool running(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string pid_text, comm, state;
  if (!(stat >> pid_text >> comm >> state)) return false;
  return state != "Z" && state != "X";
}

TEST(RealWindowPort7878, RendersTheEmbeddedInterfaceAndQuitsFromTheTray) {
  if (!std::getenv("DISPLAY"))
    GTEST_SKIP() << "needs an X display (run under shell/tests/session.sh)";
  TempDir temp("tovi-window");
  const fs::path& dir = temp.path;
  // The shell starts the bridge from beside its own executable: a stand-in that
  // never opens the port keeps the window on the embedded interface.
  fs::copy_file(TOVI_SHELL_EXE, dir / "tovi-shell");
  {
    std::ofstream bridge(dir / "tovi");
    bridge << "#!/bin/sh\necho $$ > '" << (dir / "bridge.pid").string() << "'\nexec sleep 300\n";
  }
  fs::permissions(dir / "tovi", fs::perms::owner_all);

  ShellProcess shell(dir / "tovi-shell", dir / "data");
  std::string painted = shell.wait_for_line("tovi-shell: first paint tovi://localhost/index.html");
  ASSERT_FALSE(painted.empty()) << "the embedded interface never painted";
  EXPECT_EQ(painted.find("root=0"), std::string::npos) << painted;
  EXPECT_EQ(painted.find("root=-1"), std::string::npos) << painted;

  // The interface draws more than a blank page; fonts and layout settle within a moment.
  std::size_t colours = 0;
  poll_until([&] { return (colours = distinct_colours()) >= 16; }, 60s);
  EXPECT_GE(colours, 16u);
  std::system(("/usr/bin/import -window root '" +
               (fs::path(TOVI_ARTIFACT_DIR) / "real_window.png").string() + "' 2>/dev/null")
                  .c_str());

  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  ASSERT_NE(bus, nullptr);
  std::pair<std::string, std::string> tray;
  poll_until([&] { return !(tray = find_tray(bus, shell.pid())).first.empty(); }, 60s);
  ASSERT_FALSE(tray.first.empty()) << "no tray icon on the session bus";
  // The icon is the default window icon, written where the indicator can read it.
  GVariant* icon = call(bus, tray.first, "/org/ayatana/NotificationItem/tovi_tray",
                        "org.freedesktop.DBus.Properties", "Get",
                        g_variant_new("(ss)", "org.kde.StatusNotifierItem", "IconName"), nullptr);
  ASSERT_NE(icon, nullptr);
  GVariant* icon_name = nullptr;
  g_variant_get(icon, "(v)", &icon_name);
  fs::path icon_file = g_variant_get_string(icon_name, nullptr);
  g_variant_unref(icon_name);
  g_variant_unref(icon);
  EXPECT_TRUE(fs::is_regular_file(icon_file)) << icon_file;
  auto items = menu_items(bus, tray.first, tray.second);
  ASSERT_TRUE(items.count("Show tovi"));
  ASSERT_TRUE(items.count("Quit tovi"));

  std::ifstream pid_file(dir / "bridge.pid");
  pid_t bridge = 0;
  pid_file >> bridge;
  EXPECT_GT(bridge, 0);

  GError* error = nullptr;
  GVariant* clicked = call(
      bus, tray.first, tray.second.c_str(), "com.canonical.dbusmenu", "Event",
      g_variant_new("(isvu)", items["Quit tovi"], "clicked", g_variant_new_int32(0), 0u), &error);
  // Quit may end the process before the menu's reply leaves it; that is no failure.
  const bool exited_before_reply =
      !clicked && error && g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NO_REPLY);
  ASSERT_TRUE(clicked || exited_before_reply) << (error ? error->message : "");
  if (clicked) g_variant_unref(clicked);
  if (error) g_error_free(error);
  g_object_unref(bus);

  EXPECT_EQ(shell.wait_exit(60s), std::optional<int>(0));
  // Destroying the window killed the bridge child.
  if (bridge > 0) {
    EXPECT_TRUE(poll_until([&] { return !running(bridge); }, 30s));
  }
  std::ifstream log(dir / "data" / "dev.tovi.desktop" / "logs" / "tovi.log");
  EXPECT_TRUE(log.good()) << "the log file exists under the application-data folder";
}

// Without a bridge beside it the shell shows its boot-error page; that page's
// Restart button may call restart_app, and the process starts again.
TEST(RealWindowPort7878, BootErrorPageRestartsTheShell) {
  if (!std::getenv("DISPLAY"))
    GTEST_SKIP() << "needs an X display (run under shell/tests/session.sh)";
  TempDir temp("tovi-boot-page");
  const fs::path& dir = temp.path;
  fs::copy_file(TOVI_SHELL_EXE, dir / "tovi-shell");

  ShellProcess shell(dir / "tovi-shell", dir / "data");
  ASSERT_FALSE(
      shell.wait_for_line("tovi-shell: first paint data:text/html;charset=utf-8,").empty());
  // Focus the window and press the page's only button from the keyboard.
  // Only this shell's window: other suites may show windows on the same display.
  std::string press =
      "w=$(xdotool search --sync --onlyvisible --pid " + std::to_string(shell.pid()) +
      " | head -1) && xdotool windowfocus --sync \"$w\" && xdotool key --window \"$w\" Tab space";
  int rc = std::system(press.c_str());
  ASSERT_EQ(rc, 0);
  // The same process (exec keeps the pid) starts over and fails to boot again.
  EXPECT_FALSE(
      shell.wait_for_line("tovi-shell: first paint data:text/html;charset=utf-8,").empty());
}

}  // namespace
