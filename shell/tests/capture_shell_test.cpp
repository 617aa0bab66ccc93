// The screenshot road end to end in the real shell: its own Xvfb with two
// XRandR monitors side by side (left red, right blue), the stand-in bridge on
// 127.0.0.1:7878 (hence the suite's name), the main window on the embedded
// interface with the demo bridge. The overlay is switched on in the settings,
// Alt+Shift+T is pressed, a rectangle is dragged in the picker, and the image
// lands in the chat composer; switched off, the hotkey is gone.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "fixtures/shell_run.h"
#include "fixtures/support.h"
#include "lib/sidecar/shutdown.h"
#include "platform/process_tools.h"
#include "platform/ipc.h"
#include "platform/sidecar.h"

// Xlib last: its macros (Status, None, Bool) must not reach the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#if defined(TOVI_PROBE_SHELL)

extern char** environ;

namespace tovi {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kSeed =
    "I captured this screenshot \xE2\x80\x94 what does it show, and what should I look at?";

// A private X server; the display number is its own choice (-displayfd).
class Xvfb {
 public:
  Xvfb() {
    int fds[2];
    if (pipe(fds) != 0) return;
    std::string fd = std::to_string(fds[1]);
    const char* argv[] = {"Xvfb",     "-displayfd",          fd.c_str(), "-screen", "0",
                          "1920x1080x24", "-nolisten", "tcp", "-noreset",   nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ) != 0)
      m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) m_display = ":" + number;
  }
  ~Xvfb() {
    if (m_pid > 0) {
      kill(m_pid, SIGTERM);
      waitpid(m_pid, nullptr, 0);
    }
  }
  const std::string& display() const { return m_display; }

 private:
  pid_t m_pid = -1;
  std::string m_display;
};

// The probe shell: scripts go to a window's page, its reports come back.
class ProbeShell : public testing::ShellRun {
 public:
  ProbeShell() : ShellRun(TOVI_PROBE_SHELL, {{"FAKE_BRIDGE_MODE", "demo"}}) {}
  // Runs a script in a window's page.
  void eval(const std::string& label, const std::string& script) {
    ASSERT_TRUE(write_stdin(label + "\t" + script + "\n").ok());
  }
  // The value of the page's last report `tag` (its JSON text), once it came.
  std::string report(const std::string& label, const std::string& tag,
                     std::chrono::milliseconds limit = 60s) const {
    const std::string head = "tovi-probe: " + label + " ";
    std::string value;
    testing::eventually(
        [&] {
          std::string out = output();
          for (std::size_t at = out.find(head); at != std::string::npos;
               at = out.find(head, at + 1)) {
            auto end = out.find('\n', at);
            if (end == std::string::npos) break;
            auto j = platform::Json::parse(out.substr(at + head.size(), end - at - head.size()),
                                           nullptr, false);
            if (j.is_object() && j.value("tag", "") == tag) value = j["value"].dump();
          }
          return !value.empty();
        },
        limit);
    return value;
  }
};

// One solid window per monitor, under everything the shell shows.
class Halves {
 public:
  Halves() : m_display(XOpenDisplay(nullptr)) {
    if (!m_display) return;
    int screen = DefaultScreen(m_display);
    XSetWindowAttributes a{};
    a.override_redirect = True;
    for (auto [x, colour] : {std::pair{0, 0xff0000ul}, std::pair{960, 0x0000fful}}) {
      a.background_pixel = colour;
      Window w = XCreateWindow(m_display, RootWindow(m_display, screen), x, 0, 960, 1080, 0,
                               CopyFromParent, InputOutput, CopyFromParent,
                               CWOverrideRedirect | CWBackPixel, &a);
      XMapWindow(m_display, w);
      XLowerWindow(m_display, w);
    }
    XSync(m_display, False);
  }
  ~Halves() {
    if (m_display) XCloseDisplay(m_display);
  }
  Display* display() const { return m_display; }
  unsigned long pixel(int x, int y) const {
    XImage* image = XGetImage(m_display, DefaultRootWindow(m_display), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return 0;
    unsigned long p = XGetPixel(image, 0, 0) & 0xffffff;
    XDestroyImage(image);
    return p;
  }
  // Whether another client holds Alt+Shift+T: a grab of our own then fails.
  bool hotkey_grabbed_elsewhere() {
    static bool refused;
    refused = false;
    auto previous = XSetErrorHandler([](Display*, XErrorEvent* e) {
      if (e->error_code == BadAccess) refused = true;
      return 0;
    });
    KeyCode t = XKeysymToKeycode(m_display, XK_t);
    Window root = DefaultRootWindow(m_display);
    XGrabKey(m_display, t, Mod1Mask | ShiftMask, root, True, GrabModeAsync, GrabModeAsync);
    XSync(m_display, False);
    if (!refused) XUngrabKey(m_display, t, Mod1Mask | ShiftMask, root);
    XSync(m_display, False);
    XSetErrorHandler(previous);
    return refused;
  }

 private:
  Display* m_display;
};

class CaptureShellPort7878 : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs session.sh (Xvfb, D-Bus)";
    ASSERT_TRUE(testing::eventually([] { return !port_is_listening(); }, 30s)) << "7878 is busy";
    ASSERT_FALSE(m_x.display().empty()) << "Xvfb did not start";
    m_outer_display = std::getenv("DISPLAY");
    ::setenv("DISPLAY", m_x.display().c_str(), 1);
    for (auto [name, geometry] : {std::pair{"LEFT", "960/254x1080/286+0+0"},
                                  std::pair{"RIGHT", "960/254x1080/286+960+0"}}) {
      ASSERT_TRUE(tools->run_wait("xrandr", {"--setmonitor", name, geometry, "none"}).ok());
    }
  }
  void TearDown() override {
    if (!m_outer_display.empty()) ::setenv("DISPLAY", m_outer_display.c_str(), 1);
  }
  void run(const std::vector<std::string>& args) { ASSERT_TRUE(tools->run_wait("xdotool", args).ok()); }

  Xvfb m_x;
  std::string m_outer_display;
  std::unique_ptr<platform::ProcessTools> tools = platform::make_process_tools();
};

// Clicks, in the main window's page, the first button whose text starts with `label`.
std::string click_button(const std::string& scope, const std::string& label) {
  return "Array.from(document.querySelectorAll('" + scope +
         " button')).find(function (b) { return b.textContent.trim().indexOf('" + label +
         "') === 0; })";
}

TEST_F(CaptureShellPort7878, HotkeyPickerCropLandsInTheComposerAndSwitchingOffRemovesTheHotkey) {
  Halves halves;
  ASSERT_NE(halves.display(), nullptr);
  ASSERT_EQ(halves.pixel(100, 100), 0xff0000ul);
  ProbeShell shell;
  ASSERT_TRUE(testing::eventually(
      [&] {
        return shell.output().find("page loaded tovi://localhost/index.html?demo=1") !=
               std::string::npos;
      },
      90s))
      << shell.output();

  // The main window goes to the right monitor, out of the left one's picture.
  auto win = tools->run_capture(
      "xdotool", {"search", "--sync", "--onlyvisible", "--pid", std::to_string(shell.pid())});
  ASSERT_TRUE(win.ok());
  const std::string main_window = win.value().substr(0, win.value().find('\n'));
  run({"windowmove", "--sync", main_window, "960", "0"});
  ASSERT_TRUE(testing::eventually([&] { return halves.pixel(100, 100) == 0xff0000ul; }, 10s));

  // Settings, Web Search, the overlay switch; then back to the chat.
  shell.eval("main",
             "__probeWhen('settings', function () { var b = " + click_button("nav[aria-label=\"Main\"]", "Settings") +
                 "; if (!b) return null; b.click(); return true; });");
  ASSERT_EQ(shell.report("main", "settings"), "true") << shell.output();
  shell.eval("main", "__probeWhen('overlay', function () { var s = " +
                         click_button("nav[aria-label=\"Settings sections\"]", "Web Search") +
                         "; if (s) s.click(); var c = document.querySelector("
                         "'[data-testid=overlay-enabled]'); if (!c) return null; if (!c.checked) "
                         "c.click(); return c.checked ? 'on' : null; });");
  ASSERT_EQ(shell.report("main", "overlay"), "\"on\"") << shell.output();
  ASSERT_TRUE(testing::eventually([&] { return halves.hotkey_grabbed_elsewhere(); }, 10s))
      << "switching the overlay on registers the hotkey";
  shell.eval("main", "__probeWhen('chat', function () { var b = " +
                         click_button("nav[aria-label=\"Main\"]", "Chat") +
                         "; if (b) b.click(); return document.getElementById('composer-input') "
                         "? true : null; });");
  ASSERT_EQ(shell.report("main", "chat"), "true") << shell.output();

  // The hotkey: the picker covers the left monitor with the dimmed frame.
  run({"key", "alt+shift+t"});
  const auto red = [&](int x, int y) {
    unsigned long p = halves.pixel(x, y);
    return std::tuple((p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff);
  };
  ASSERT_TRUE(testing::eventually(
      [&] {
        auto [r, g, b] = red(100, 100);
        return r > 60 && r < 200 && g == 0 && b == 0;
      },
      30s))
      << "no dimmed frame over the left monitor; pixel " << std::hex << halves.pixel(100, 100)
      << "\n"
      << shell.output() << "\n"
      << shell.log();
  // Below the main window, the right monitor shows its own colour still.
  EXPECT_EQ(halves.pixel(1500, 1000), 0x0000fful) << "the right monitor is left alone";
  shell.eval("region", "__probeWhen('frame', function () { return document.body.dataset.frame || null; });");
  EXPECT_EQ(shell.report("region", "frame"), "\"960x1080\"");

  // Drag a 400 x 300 rectangle; the release sends it.
  run({"mousemove", "--sync", "100", "100", "mousedown", "1", "mousemove", "--sync", "300", "250",
       "mousemove", "--sync", "500", "400", "mouseup", "1"});
  auto shot = platform::Json::parse(shell.report("main", "screenshot"), nullptr, false);
  ASSERT_TRUE(shot.is_object()) << shell.output();
  EXPECT_EQ(shot["name"], "screenshot.png");
  EXPECT_EQ(shot["width"], 400);
  EXPECT_EQ(shot["height"], 300);
  EXPECT_EQ(shot["centre"], platform::Json::parse("[255,0,0]")) << "the left monitor's pixels";
  shell.eval("main",
             "__probeWhen('composer', function () { var t = document.getElementById('composer-input');"
             " var chips = Array.from(document.querySelectorAll('.composer__chips .chip--file'))"
             ".map(function (c) { return c.title; }); return t && chips.length ? { text: t.value, "
             "chips: chips, focused: document.activeElement === t } : null; });");
  auto composer = platform::Json::parse(shell.report("main", "composer"), nullptr, false);
  ASSERT_TRUE(composer.is_object()) << shell.output();
  EXPECT_EQ(composer["text"], kSeed);
  EXPECT_EQ(composer["chips"], platform::Json::parse(R"(["screenshot.png"])"));
  EXPECT_EQ(composer["focused"], true);
  ASSERT_TRUE(testing::eventually([&] { return halves.pixel(100, 100) == 0xff0000ul; }, 10s))
      << "the picker hides after the crop";

  // Off again: the grab is released, and a press brings no picker.
  shell.eval("main", "__probeWhen('off', function () { var b = " +
                         click_button("nav[aria-label=\"Main\"]", "Settings") +
                         "; if (b) b.click(); var s = " +
                         click_button("nav[aria-label=\"Settings sections\"]", "Web Search") +
                         "; if (s) s.click(); var c = document.querySelector("
                         "'[data-testid=overlay-enabled]'); if (!c) return null; if (c.checked) "
                         "c.click(); return c.checked ? null : 'off'; });");
  ASSERT_EQ(shell.report("main", "off"), "\"off\"");
  ASSERT_TRUE(testing::eventually([&] { return !halves.hotkey_grabbed_elsewhere(); }, 10s))
      << "switching the overlay off removes the hotkey";
  run({"key", "alt+shift+t"});
  EXPECT_FALSE(testing::eventually([&] { return halves.pixel(100, 100) != 0xff0000ul; }, 1500ms));
}

}  // namespace
}  // namespace tovi

#endif
