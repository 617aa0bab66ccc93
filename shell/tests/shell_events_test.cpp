/*
 * Sends window and tray events through the fake backend and checks their effect on the windows,
 * the bridge's child and the exit of the application. The fixture installs the handlers with
 * shutdown steps that only write to a recorder, so a graceful stop appears as an ordered list of
 * strings. The overlay flag and the child handle are registered by the tests that need them, which
 * also allows their absence to be tested. Where a child is needed, one that counts its kills takes
 * the place of a real process.
 */
#include "lib/shell_events.h"

#include <gtest/gtest.h>

#include "lib/state/managed.h"
#include "platform/fake/fake_app.h"

namespace tovi {
namespace {

using platform::fake::FakeApp;

class CountingChild final : public platform::SidecarChild {
 public:
  // The counter belongs to the test, so it can still be read after the handle has given up the
  // child.
  explicit CountingChild(int* kills, bool fail = false) : m_kills(kills), m_fail(fail) {}

 protected:
  int pid_impl() const override { return 4242; }
  Status write_stdin_impl(const std::string&) override { return {}; }
  Status kill_impl() override {
    // Counted before the result is chosen, so a failing kill still shows as an attempt.
    ++*m_kills;
    return m_fail ? Status(make_error("no such process")) : Status();
  }

 private:
  int* m_kills;
  bool m_fail;
};

struct Recorder {
  std::vector<std::string> steps;
  // Both closures hold a pointer to this recorder, so it must stay in place for as long as a
  // handler may run.
  ShutdownSteps shutdown() {
    return {[this] { steps.push_back("shutdown"); },
            [this](std::chrono::milliseconds limit) {
              steps.push_back("wait " + std::to_string(limit.count()));
            }};
  }
};

class ShellEvents : public testing::Test {
 protected:
  void SetUp() override {
    platform::AppSpec spec;
    spec.windows = {{"main", "tovi://localhost/index.html", "tovi"}};
    spec.window_event_handlers.push_back(
        [this](Window& w, WindowEvent& e) { handle_window_event_with(w, e, recorder.shutdown()); });
    app = std::make_unique<FakeApp>(std::move(spec));
    app->start();
    ASSERT_TRUE(app->build_tray(
        {"tovi-tray",
         "tovi",
         {},
         {{"show", "Show tovi"}, platform::MenuItem::separator(), {"quit", "Quit tovi"}}},
        [this](App& a, const std::string& id) {
          handle_tray_menu_with(a, id, recorder.shutdown());
        }));
  }

  // nullopt registers nothing, which is a different case from a registered state that is off.
  void overlay(std::optional<bool> on) {
    if (on) app->state().manage(std::make_shared<OverlayState>(*on));
  }

  // Declared before app, so it is destroyed after it and the handlers stored in app never outlive
  // their recorder.
  Recorder recorder;
  std::unique_ptr<FakeApp> app;
};

const std::vector<std::string> kGraceful = {"shutdown", "wait 2000"};

// The main window hides only while the overlay is on, and the region picker hides even with no
// overlay state. Other labels close and stop the bridge; "Main" shows that the label is compared
// with its case.
TEST_F(ShellEvents, CloseRequestDependsOnLabelAndOverlay) {
  struct Case {
    const char* label;
    std::optional<bool> overlay;  // nullopt: never registered
    bool hides;
  };
  for (const Case& c :
       {Case{"main", true, true}, Case{"main", false, false}, Case{"main", std::nullopt, false},
        // Closing the region picker only hides it: the bridge keeps running.
        Case{"region", true, true}, Case{"tbutton", true, false},
        Case{"region", std::nullopt, true}, Case{"Main", true, false}}) {
    SCOPED_TRACE(std::string(c.label) +
                 " overlay=" + (c.overlay ? (*c.overlay ? "on" : "off") : "absent"));
    // Each case needs a new app, because managed state and closed windows would carry over. The
    // recorder is not rebuilt by this, so its steps are cleared separately.
    SetUp();
    recorder.steps.clear();
    overlay(c.overlay);
    auto* w = app->fake_window(c.label);
    if (!w) w = &app->open_window({c.label, "tovi://localhost/index.html", c.label});
    app->user_close(c.label);
    if (c.hides) {
      EXPECT_TRUE(recorder.steps.empty());
      // Must hold before w is used, since w points into a window that a wrong close would have
      // removed.
      ASSERT_NE(app->get_window(c.label), nullptr);
      EXPECT_FALSE(w->visible());
    } else {
      EXPECT_EQ(recorder.steps, kGraceful);
      EXPECT_EQ(app->get_window(c.label), nullptr);
    }
  }
}

TEST_F(ShellEvents, HideFailureStillPreventsTheClose) {
  overlay(true);
  app->fake_window("main")->fail_hide = true;
  app->user_close("main");
  EXPECT_NE(app->get_window("main"), nullptr);
  EXPECT_TRUE(recorder.steps.empty());
}

// Destroying a secondary window is enough to kill the child. The later destruction of main finds
// the slot empty, so the count stays at 1.
TEST_F(ShellEvents, DestroyKillsTheChildOnceAndEmptiesTheSlot) {
  int kills = 0;
  auto handle = std::make_shared<SidecarHandle>(std::make_unique<CountingChild>(&kills));
  app->state().manage(handle);
  app->open_window({"region", "tovi://localhost/index.html", "region"});
  app->destroy("region");
  EXPECT_EQ(kills, 1);
  EXPECT_EQ(*handle->child.lock(), nullptr);
  app->destroy("main");
  EXPECT_EQ(kills, 1);
}

// A kill that fails empties the slot as well, so the child is not kept for another try.
TEST_F(ShellEvents, DestroyWithoutHandleOrWithFailingKillIsQuiet) {
  app->open_window({"region", "tovi://localhost/index.html", "region"});
  app->destroy("region");  // nothing registered
  int kills = 0;
  auto handle = std::make_shared<SidecarHandle>(std::make_unique<CountingChild>(&kills, true));
  app->state().manage(handle);
  app->destroy("main");
  EXPECT_EQ(kills, 1);
  EXPECT_EQ(*handle->child.lock(), nullptr);
}

TEST_F(ShellEvents, PoisonedSlotLeavesTheChildRunning) {
  int kills = 0;
  auto handle = std::make_shared<SidecarHandle>(std::make_unique<CountingChild>(&kills));
  app->state().manage(handle);
  // The exception leaves the block while the guard is held, and that marks the slot as poisoned.
  // The handler then leaves the child alone: no kill, and the slot stays filled.
  try {
    auto guard = handle->child.lock();
    throw std::runtime_error("holder failed");
  } catch (const std::runtime_error&) {
  }
  app->destroy("main");
  EXPECT_EQ(kills, 0);
  auto guard = handle->child.lock();
  EXPECT_TRUE(guard.poisoned());
  EXPECT_NE(*guard, nullptr);
}

TEST_F(ShellEvents, TrayShowBringsBackAndFocusesMain) {
  overlay(true);
  app->user_close("main");
  ASSERT_FALSE(app->fake_window("main")->visible());
  app->fake_window("main")->fail_show = true;
  app->click_menu("show");  // a failing show still asks for the focus
  EXPECT_EQ(app->fake_window("main")->focus_count(), 1);
  app->fake_window("main")->fail_show = false;
  app->click_menu("show");
  EXPECT_TRUE(app->fake_window("main")->visible());
  EXPECT_EQ(app->fake_window("main")->focus_count(), 2);
  EXPECT_TRUE(recorder.steps.empty());
}

TEST_F(ShellEvents, TrayQuitStopsTheBridgeThenExitsZero) {
  app->click_menu("quit");
  EXPECT_EQ(recorder.steps, kGraceful);
  EXPECT_EQ(app->exit_requests(), std::vector<int>{0});
}

// Menu ids must match exactly, so a different case, a trailing space or an empty id has no effect.
// Once main is gone, "show" does not create it again.
TEST_F(ShellEvents, OtherMenuIdsAndMissingMainDoNothing) {
  for (const char* id : {"Quit", "QUIT", "Show", "quit ", "", "other"}) app->click_menu(id);
  EXPECT_TRUE(recorder.steps.empty());
  EXPECT_TRUE(app->exit_requests().empty());
  app->destroy("main");  // last window: the application ends on its own
  app->click_menu("show");
  EXPECT_EQ(app->get_window("main"), nullptr);
}

}  // namespace
}  // namespace tovi
