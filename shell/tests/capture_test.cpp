// Region capture: monitor choice, the gates of open_region_select with their
// log lines, the hotkey, the frame and crop commands, crop clamping, Base64,
// and the overlay switch with its Keychain record, window and hotkey.

#include <gtest/gtest.h>
#include <png.h>

#include <memory>
#include <string>
#include <vector>

#include "lib/capture/base64.h"
#include "lib/capture/capture.h"
#include "lib/capture/overlay.h"
#include "lib/commands/update_prefs.h"
#include "lib/log/log.h"
#include "lib/state/managed.h"
#include "platform/fake/fake_app.h"
#include "platform/fake/fake_capture.h"
#include "platform/fake/fake_keychain.h"
#include "platform/linux/accelerator.h"

namespace tovi {
namespace {

using platform::CommandOutcome;
using platform::Json;
using platform::MonitorInfo;
using Kind = CommandOutcome::Kind;

// A decoded PNG: RGBA pixels and size.
struct Decoded {
  // Both stay 0 when decoding fails, so the size checks in the tests catch a PNG that could not be
  // read.
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
};

// Reads in two steps with the simplified libpng interface: the first call parses the header and
// fills in the size, the second converts the pixels. Either failure gives an empty Decoded with
// width 0.
Decoded decode_png(const std::string& bytes) {
  png_image image{};
  // libpng refuses an image structure whose version is not filled in, so this comes before the
  // first call.
  image.version = PNG_IMAGE_VERSION;
  Decoded out;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return out;
  // The format must be chosen between the two calls: PNG_IMAGE_SIZE depends on it, and the second
  // call converts whatever the file holds to four bytes a pixel.
  image.format = PNG_FORMAT_RGBA;
  out.rgba.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 asks for tightly packed rows, which the corner checks rely on when they
  // index from the end of the buffer.
  if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) return {};
  out.width = image.width;
  out.height = image.height;
  return out;
}

// A decoder of the tests' own, so that the data URLs are not checked with the encoder that made
// them. Six bits are added per character and a byte is taken out once eight are there. "Zg=="
// gives 25 and 32, so 1632 in twelve bits; shifted right by four that is 102, the letter f, and
// the padding ends the loop with four bits dropped. The text must hold characters of the alphabet
// up to the padding.
std::string base64_decode(const std::string& text) {
  static const std::string kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  unsigned bits = 0;
  int count = 0;
  for (char c : text) {
    if (c == '=') break;
    // Bits already used are left in place and drift off the top of the unsigned value; the mask
    // below keeps just the byte wanted.
    bits = (bits << 6) | static_cast<unsigned>(kAlphabet.find(c));
    count += 6;
    if (count >= 8) {
      count -= 8;
      out += static_cast<char>((bits >> count) & 0xff);
    }
  }
  return out;
}

// The PNG behind a data URL, decoded.
Decoded decode_data_url(const std::string& url) {
  // Searching backwards from position 0 can match at the start alone, so this is a prefix test. A
  // URL with another prefix gives the empty result.
  const std::string prefix = "data:image/png;base64,";
  if (url.rfind(prefix, 0) != 0) return {};
  std::string text = url.substr(prefix.size());
  return decode_png(base64_decode(text));
}

// An empty x or y stands for a position that could not be read. The default width of 64 lets
// monitors at x 0 and x 64 sit side by side.
MonitorInfo monitor(std::string name, std::optional<int> x, std::optional<int> y,
                    std::uint32_t w = 64, std::uint32_t h = 48) {
  return {std::move(name), x, y, w, h};
}

// A frame whose every pixel tells its own position: red = x, green = y.
CapturedFrame gradient(std::uint32_t w, std::uint32_t h) {
  CapturedFrame f;
  f.width = w;
  f.height = h;
  f.image.resize(std::size_t(w) * h * 4);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      auto* p = &f.image[(std::size_t(y) * w + x) * 4];
      // The byte wraps at 256, so column 1915 is stored as 123. A test that compares a pixel with
      // a plain coordinate has to stay below 256.
      p[0] = static_cast<std::uint8_t>(x);
      p[1] = static_cast<std::uint8_t>(y);
      p[2] = 7;
      p[3] = 255;
    }
  return f;
}

// Wires the capture commands to fakes for screen, encoder, Keychain and application. Tests either
// go through call(), as a page would, or run open_region_select and handle_hotkey_with directly on
// env. Overlay state, session and picker window are not set up here, because their absence is one
// of the things tested; overlay(), session() and region() add them.
class Capture : public ::testing::Test {
 protected:
  // Some tests call this again to get a fresh application with nothing registered. The other
  // members live on through that: probes, the screen's call count and bridge_up keep their values.
  void SetUp() override {
    platform::AppSpec spec;
    spec.windows = {{"main", "tovi://localhost/index.html", "tovi"}};
    app = std::make_unique<platform::fake::FakeApp>(std::move(spec));
    app->start();
    // The environments hold plain pointers to members of the fixture, so they stay valid for as
    // long as the test runs.
    env.screen = &screen;
    env.png = &png;
    // Records the time limit it was given before it answers, so a test can tell whether the
    // sidecar was asked at all and how long it was allowed to take.
    env.bridge_ready = [this](std::chrono::milliseconds limit) {
      probes.push_back(limit);
      return bridge_up;
    };
    commands.keychain = &keychain;
    commands.capture = &env;
    screen.set_monitors({monitor("LEFT", 0, 0), monitor("RIGHT", 64, 0)});
    screen.colours = {{"LEFT", 0xff0000}, {"RIGHT", 0x0000ff}};
  }

  // Registers the flag in the given position. Leaving out this call is a case of its own: the flag
  // is then absent rather than off.
  void overlay(bool on) { app->state().manage(std::make_shared<OverlayState>(on)); }
  // Fetches the session back from the managed state, so the test holds the same object that the
  // commands find there.
  std::shared_ptr<CaptureSession> session() {
    app->state().manage(std::make_shared<CaptureSession>());
    return app->state().try_get<CaptureSession>();
  }
  // Opens the picker window hidden, so that a later visible() can be put down to the run under
  // test.
  platform::fake::FakeWindow& region() {
    platform::WindowConfig c{"region", "tovi://localhost/region.html", "region"};
    c.visible = false;
    c.auxiliary = true;
    return app->open_window(c);
  }
  // Goes through the dispatcher as a call from the main window, so name lookup and argument
  // reading are tested along with the command.
  CommandOutcome call(const std::string& command, Json args = Json::object()) {
    return dispatch_command_in(commands, *app,
                               {"main", "tovi://localhost/index.html", command, std::move(args)});
  }
  // Copies the frame while the lock is held, so the test can look at it after the lock is gone. No
  // session and a session without a frame both give nothing.
  std::optional<CapturedFrame> stored() {
    auto s = app->state().try_get<CaptureSession>();
    if (!s) return std::nullopt;
    auto g = s->frame.lock();
    return *g ? std::optional<CapturedFrame>(**g) : std::nullopt;
  }

  std::unique_ptr<platform::fake::FakeApp> app;
  platform::fake::FakeScreen screen;
  // Must be declared before png, whose initialiser takes this pointer; members are built in the
  // order of their declaration.
  std::unique_ptr<platform::PngEncoder> real_png = platform::make_png_encoder();
  platform::fake::FakePngEncoder png{real_png.get()};
  platform::fake::FakeKeychain keychain;
  CaptureEnv env;
  CommandEnv commands;
  bool bridge_up = true;
  std::vector<std::chrono::milliseconds> probes;
  log::ScopedCapture logs;
};

TEST(Base64, EncodesKnownBytesPadded) {
  // The inputs cover all three remainders of the length by 3, so two, one and no padding signs.
  // The last one yields both "/" and "+", and needs its explicit length because it begins with a
  // NUL byte.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foobar", "Zm9vYmFy"},
      {std::string("\x00\xff\xfe\x3e\x3f", 5), "AP/+Pj8="},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(base64_encode(in), out) << out;
  EXPECT_EQ(png_data_url("foo"), "data:image/png;base64,Zm9v");
}

TEST(MonitorOrder, LeftmostThenTopmostThenFirstListed) {
  struct Case {
    const char* what;
    std::vector<MonitorInfo> list;
    std::vector<std::string> order;
  };
  // Positions compare as signed numbers: -1920 comes before 0, which an unsigned comparison would
  // turn round. An unreadable x lands between -10 and 10 as if it were 0, and full ties keep their
  // order, so the sort has to be stable.
  const Case cases[] = {
      {"signed x", {monitor("A", 0, 0), monitor("B", -1920, 0)}, {"B", "A"}},
      {"equal x by y", {monitor("A", 0, 1080), monitor("B", 0, -5), monitor("C", 0, 0)},
       {"B", "C", "A"}},
      {"equal keys keep the listed order", {monitor("A", 5, 5), monitor("B", 5, 5)}, {"A", "B"}},
      {"unreadable x counts as 0",
       {monitor("A", 10, 0), monitor("B", std::nullopt, 0), monitor("C", -10, 0)},
       {"C", "B", "A"}},
      {"unreadable y counts as 0", {monitor("A", 0, 3), monitor("B", 0, std::nullopt)},
       {"B", "A"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> got;
    for (const auto& m : order_monitors(c.list)) got.push_back(m.name);
    EXPECT_EQ(got, c.order) << c.what;
  }
  platform::fake::FakeScreen screen;
  // A list that fails and a list that is empty give different errors: the first carries the cause
  // behind a prefix, the second has a fixed text.
  screen.script_lists({make_error("no randr")});
  EXPECT_EQ(active_monitor(screen).error(), "list monitors: no randr");
  screen.set_monitors({});
  EXPECT_EQ(active_monitor(screen).error(), "no monitors available");
}

TEST(CropClamp, NearEdgesMoveOnlyFarEdgesShorten) {
  struct Case {
    ScreenRect rect;
    Cut cut;
  };
  // The frame is 1920 by 1080. A rectangle at -50 moves to 0 and keeps its width of 100, while one
  // at 1915 keeps its place and is cut to 1920 - 1915 = 5. One at 5000 ends on the far edge at
  // 1920 with width 0, so the clamp itself reports nothing and leaves refusal to its caller. The
  // last row writes the smallest int as -2147483647 - 1, since the literal 2147483648 does not fit
  // an int.
  const Case cases[] = {
      {{100, 100, 400, 300}, {100, 100, 400, 300}},
      {{-50, -50, 100, 100}, {0, 0, 100, 100}},
      {{1915, 0, 100, 100}, {1915, 0, 5, 100}},
      {{5000, 0, 100, 100}, {1920, 0, 0, 100}},
      {{0, 1070, 50, 50}, {0, 1070, 50, 10}},
      {{0, 0, 4294967295u, 4294967295u}, {0, 0, 1920, 1080}},
      {{-2147483647 - 1, 2147483647, 10, 10}, {0, 1080, 10, 0}},
  };
  for (const auto& c : cases) {
    Cut got = clamp_cut(c.rect, 1920, 1080);
    EXPECT_EQ(std::vector<std::uint32_t>({got.left, got.top, got.width, got.height}),
              std::vector<std::uint32_t>({c.cut.left, c.cut.top, c.cut.width, c.cut.height}))
        << c.rect.x << "," << c.rect.y;
  }
}

TEST(CropAndEncode, CutsThePixelsOrSaysWhyNot) {
  auto encoder = platform::make_png_encoder();
  // Both sides are below 256, so the red and green bytes of this frame equal the coordinates
  // without wrapping.
  CapturedFrame f = gradient(200, 100);
  struct Case {
    ScreenRect rect;
    std::string error;  // empty: a cut of (w, h) at (x0, y0)
    std::uint32_t x0, y0, w, h;
  };
  // The size limit applies after clamping: 100 pixels wanted at x 195 leave 5, and the message
  // names 5x100 rather than the size asked for. Eight by eight is accepted and seven by eight is
  // not.
  const Case cases[] = {
      {{10, 20, 30, 40}, "", 10, 20, 30, 40},
      {{-50, -50, 100, 60}, "", 0, 0, 100, 60},
      {{0, 0, 8, 8}, "", 0, 0, 8, 8},
      {{0, 0, 4294967295u, 4294967295u}, "", 0, 0, 200, 100},
      {{0, 0, 7, 8}, "rect too small: 7x8", 0, 0, 0, 0},
      {{195, 0, 100, 100}, "rect too small: 5x100", 0, 0, 0, 0},
      {{5000, 0, 100, 100}, "rect too small: 0x100", 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    auto png = crop_and_encode(f.image, c.rect, f.width, f.height, *encoder);
    if (!c.error.empty()) {
      // An unexpected success is turned into an empty text, which fails the comparison instead of
      // asking a good result for its error.
      EXPECT_EQ(png.ok() ? "" : png.error(), c.error);
      continue;
    }
    ASSERT_TRUE(png.ok()) << png.error();
    Decoded d = decode_png(png.value());
    ASSERT_EQ(d.width, c.w);
    ASSERT_EQ(d.height, c.h);
    // The first and last pixels are the frame's pixels at the cut's corners.
    EXPECT_EQ(d.rgba[0], c.x0);
    EXPECT_EQ(d.rgba[1], c.y0);
    // The last four bytes are the last pixel, so these two are its red and green. For the cut of
    // 30 by 40 at (10, 20) they must be 39 and 59.
    EXPECT_EQ(d.rgba[d.rgba.size() - 4], c.x0 + c.w - 1);
    EXPECT_EQ(d.rgba[d.rgba.size() - 3], c.y0 + c.h - 1);
  }
  // Too large a cut is refused before any pixel is read: here there are none.
  const std::vector<std::uint8_t> none;
  // The frame is declared as 20000 by 20000 so that clamping leaves both cuts whole. The first is
  // long and thin with just 131080 pixels, the second nearly square with 16781312, so a long side
  // and a large area are both tried.
  EXPECT_EQ(crop_and_encode(none, {0, 0, 16385, 8}, 20000, 20000, *encoder).error(),
            "rect too large: 16385x8");
  EXPECT_EQ(crop_and_encode(none, {0, 0, 4097, 4096}, 20000, 20000, *encoder).error(),
            "rect too large: 4097x4096");
}

// A disabled overlay ends the run before the monitors are listed or the sidecar is asked. The
// other two gates are both evaluated, even when the first of them already fails, and missing
// consent is the one reported if both do. A blocked run still resolves with null, but captures and
// stores nothing.
TEST_F(Capture, GatesRunInOrderAndBlockedRunsSucceed) {
  struct Case {
    const char* what;
    std::optional<bool> overlay;  // nothing: never registered
    std::vector<Result<std::vector<MonitorInfo>>> lists;
    bool bridge;
    std::string line;
    int lists_asked;
    bool probed;
  };
  const std::vector<MonitorInfo> two = {monitor("LEFT", 0, 0), monitor("RIGHT", 64, 0)};
  const Case cases[] = {
      {"overlay absent", std::nullopt, {two}, true,
       "open_region_select blocked: overlay feature disabled", 0, false},
      {"overlay off", false, {two}, true, "open_region_select blocked: overlay feature disabled", 0,
       false},
      {"no monitors", true, {std::vector<MonitorInfo>{}}, true,
       "open_region_select blocked: Screen Recording consent missing", 1, true},
      {"list fails, bridge down too", true, {make_error("denied")}, false,
       "open_region_select blocked: Screen Recording consent missing", 1, true},
      {"bridge down", true, {two}, false, "open_region_select blocked: sidecar not ready", 1, true},
  };
  for (const auto& c : cases) {
    // Gives each case an application with empty state; without it the flag registered by one case
    // would still be there for the next.
    SetUp();
    if (c.overlay) overlay(*c.overlay);
    session();
    screen.script_lists(c.lists);
    bridge_up = c.bridge;
    // The counter belongs to the fixture's screen and is not reset by SetUp, so the case is judged
    // by the difference.
    const int lists_before = screen.list_calls();
    log::ScopedCapture each;
    EXPECT_EQ(call("open_region_select", {{"ignored", 1}}).value(), nullptr) << c.what;
    // This has to be an assertion that stops the test, because the next check reads the first
    // record.
    ASSERT_EQ(each.messages(), std::vector<std::string>{c.line}) << c.what;
    EXPECT_EQ(each.records()[0].level, log::Level::kInfo);
    EXPECT_EQ(screen.list_calls() - lists_before, c.lists_asked) << c.what;
    EXPECT_EQ(probes, c.probed ? std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(200)}
                               : std::vector<std::chrono::milliseconds>{})
        << c.what;
    EXPECT_TRUE(screen.captured().empty()) << c.what;
    EXPECT_FALSE(stored()) << c.what;
    probes.clear();
  }
}

TEST_F(Capture, CapturesTheLeftmostMonitorAndShowsThePickerOverIt) {
  overlay(true);
  session();
  auto& picker = region();
  // The wanted monitor is listed second, lies at a negative x and has its own size. Taking the
  // first entry or the one at the origin would show in the name, the frame size and the covered
  // area.
  screen.set_monitors({monitor("RIGHT", 0, 0, 32, 16), monitor("LEFT", -1920, 40, 24, 12)});
  EXPECT_TRUE(open_region_select(*app, env).ok());
  EXPECT_EQ(screen.captured(), std::vector<std::string>{"LEFT"});
  auto frame = stored();
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->width, 24u);
  EXPECT_EQ(frame->height, 12u);
  EXPECT_EQ(frame->image.size(), 24u * 12 * 4);
  EXPECT_TRUE(picker.visible());
  EXPECT_EQ(picker.focus_count(), 1);
  // The picker is placed by the monitor's position and size, including the offset of 40 in y, so
  // that points in the window match pixels of the frame.
  EXPECT_EQ(picker.covered(), (std::array<std::int64_t, 4>{-1920, 40, 24, 12}));
  EXPECT_TRUE(logs.messages().empty());
  // The picker page is told that a frame waits, once it listens.
  app->pump();
  // Nobody listened during the first run, and its event is not kept for later: once the listener
  // is added, the second run accounts for the single event found below.
  EXPECT_TRUE(app->emitted().empty());
  app->add_listener("region", kRegionOpenedEvent);
  EXPECT_TRUE(open_region_select(*app, env).ok());
  app->pump();
  ASSERT_EQ(app->emitted().size(), 1u);
  EXPECT_EQ(app->emitted()[0].window, "region");
  EXPECT_EQ(app->emitted()[0].event, kRegionOpenedEvent);
}

TEST_F(Capture, WithoutAPickerTheFrameIsStoredAndTheRunWarns) {
  overlay(true);
  session();
  // region() is not called here, so there is no picker window to find. The command still resolves,
  // and the lack shows up as a log line at WARN.
  EXPECT_EQ(call("open_region_select").value(), nullptr);
  EXPECT_TRUE(stored());
  ASSERT_EQ(logs.records().size(), 1u);
  EXPECT_EQ(logs.records()[0].level, log::Level::kWarn);
  EXPECT_EQ(logs.records()[0].message, "region overlay window not found");
}

TEST_F(Capture, FailuresRejectTheCommandAndKeepTheEarlierFrame) {
  overlay(true);
  session();
  // This first run succeeds and leaves the frame that each failing run below must not remove.
  ASSERT_TRUE(open_region_select(*app, env).ok());
  const std::vector<MonitorInfo> one = {monitor("LEFT", 0, 0)};
  struct Case {
    std::vector<Result<std::vector<MonitorInfo>>> lists;
    std::optional<std::string> capture_error;
    std::string message;
  };
  // The monitors are listed twice in a run, once for the gate and once to pick the monitor. A good
  // first answer lets the gates pass, so the second one, or the capture itself, is what fails.
  const Case cases[] = {
      {{one, make_error("gone")}, std::nullopt, "list monitors: gone"},
      {{one, std::vector<MonitorInfo>{}}, std::nullopt, "no monitors available"},
      {{one}, std::string("XGetImage failed"), "capture monitor: XGetImage failed"},
  };
  for (const auto& c : cases) {
    screen.script_lists(c.lists);
    screen.fail_capture = c.capture_error;
    log::ScopedCapture each;
    auto out = call("open_region_select");
    EXPECT_EQ(out.kind(), Kind::kRejected);
    EXPECT_EQ(out.message(), c.message);
    EXPECT_TRUE(each.messages().empty()) << "the command form logs nothing of its own";
    EXPECT_TRUE(stored()) << c.message;
  }
  // The hotkey's task logs the same failure at WARN.
  screen.script_lists({one, std::vector<MonitorInfo>{}});
  // The last case left a capture failure set. Clearing it makes the empty second list the sole
  // cause of the logged message.
  screen.fail_capture.reset();
  log::ScopedCapture each;
  // The given runner executes the task at once, so its log line is there when the call returns.
  handle_hotkey_with(*app, {kHotkey, platform::ShortcutEvent::State::kPressed}, env,
                     [](std::function<void()> task) { task(); });
  ASSERT_EQ(each.records().size(), 1u);
  EXPECT_EQ(each.records()[0].level, log::Level::kWarn);
  EXPECT_EQ(each.records()[0].message, "open_region_select (hotkey) failed: no monitors available");
}

TEST_F(Capture, APoisonedOrMissingSessionDiscardsTheFrameAndStillShowsThePicker) {
  overlay(true);
  auto& picker = region();
  EXPECT_TRUE(open_region_select(*app, env).ok());  // no session registered
  EXPECT_TRUE(picker.visible());
  auto s = session();
  // An exception that leaves the block while the guard is held marks the lock as poisoned when the
  // guard is destroyed.
  try {
    auto g = s->frame.lock();
    throw std::runtime_error("holder failed");
  } catch (const std::runtime_error&) {
  }
  ASSERT_TRUE(s->frame.is_poisoned());
  // Hidden again, so that visible() below is the work of the second run.
  ASSERT_TRUE(picker.hide().ok());
  EXPECT_TRUE(open_region_select(*app, env).ok());
  EXPECT_TRUE(picker.visible());
  // A poisoned lock can still be taken, which is how the test sees that no frame was put in. The
  // two commands treat it differently: reading answers null, cropping rejects.
  EXPECT_FALSE(s->frame.lock()->has_value());
  EXPECT_EQ(call("get_capture_frame").value(), nullptr);
  EXPECT_EQ(call("crop_captured_region", {{"rect", {0, 0, 10, 10}}}).message(), "session poisoned");
}

TEST_F(Capture, EveryPressStartsItsOwnTaskAndAReleaseNone) {
  int started = 0;
  // Counts the tasks without running them, so the result does not depend on what a capture would
  // do.
  auto count = [&](std::function<void()>) { ++started; };
  using State = platform::ShortcutEvent::State;
  handle_hotkey_with(*app, {kHotkey, State::kReleased}, env, count);
  EXPECT_EQ(started, 0);
  handle_hotkey_with(*app, {kHotkey, State::kPressed}, env, count);
  // Another accelerator counts as well: the handler goes by pressed or released and does not
  // compare the text.
  handle_hotkey_with(*app, {"ctrl+x", State::kPressed}, env, count);
  EXPECT_EQ(started, 2);
}

TEST_F(Capture, FrameIsAPngDataUrlWithItsSizeUntilACropTakesIt) {
  EXPECT_EQ(call("get_capture_frame").value(), nullptr);  // no session
  auto s = session();
  EXPECT_EQ(call("get_capture_frame").value(), nullptr);  // no frame
  EXPECT_EQ(call("crop_captured_region", {{"rect", {0, 0, 10, 10}}}).message(),
            "no captured frame");
  *s->frame.lock() = gradient(1920, 1080);
  auto first = call("get_capture_frame");
  ASSERT_EQ(first.kind(), Kind::kResolved);
  // The serialised text is compared because the order of the fields matters here: dataUrl first,
  // then width and height. The opening text is 33 characters long, and the ending checked next is
  // 28.
  EXPECT_EQ(first.value().dump().substr(0, 33), R"({"dataUrl":"data:image/png;base64)");
  EXPECT_EQ(first.value().dump().rfind(R"(,"width":1920,"height":1080})"),
            first.value().dump().size() - 28);
  Decoded d = decode_data_url(first.value()["dataUrl"]);
  EXPECT_EQ(d.width, 1920u);
  EXPECT_EQ(d.height, 1080u);
  EXPECT_EQ(call("get_capture_frame").value(), first.value());  // the frame stays
  // An encoder failure while reading answers null instead of rejecting, and the frame survives it,
  // since the crop further down still works on it.
  png.fail_with = "out of memory";
  EXPECT_EQ(call("get_capture_frame").value(), nullptr);
  png.fail_with.reset();

  auto& picker = region();
  ASSERT_TRUE(picker.show().ok());
  // The listener has to be there before the crop, because an event without one is dropped.
  app->add_listener("main", kScreenshotEvent);
  EXPECT_EQ(call("crop_captured_region", {{"rect", {{"x", 100}, {"y", 100}, {"w", 400}, {"h", 300}}}})
                .value(),
            nullptr);
  app->pump();
  ASSERT_EQ(app->emitted().size(), 1u);
  const auto& e = app->emitted()[0];
  EXPECT_EQ(e.event, "screenshot-captured");
  EXPECT_EQ(e.payload.dump().rfind(R"(","name":"screenshot.png"})"),
            e.payload.dump().size() - 26);
  Decoded cut = decode_data_url(e.payload["dataUrl"]);
  EXPECT_EQ(cut.width, 400u);
  EXPECT_EQ(cut.height, 300u);
  EXPECT_EQ(cut.rgba[0], 100);  // x 100 of the frame
  EXPECT_FALSE(picker.visible());
  // The successful crop took the frame out of the session, so reading finds none and a second crop
  // is rejected.
  EXPECT_EQ(call("get_capture_frame").value(), nullptr);
  EXPECT_EQ(call("crop_captured_region", {{"rect", {100, 100, 400, 300}}}).message(),
            "no captured frame");
  EXPECT_TRUE(logs.messages().empty()) << "neither command logs";
}

TEST_F(Capture, AFailedCropUsesTheFrameUpButABadArgumentDoesNot) {
  auto s = session();
  auto& picker = region();
  ASSERT_TRUE(picker.show().ok());
  *s->frame.lock() = gradient(1920, 1080);
  // A missing field, a short array and a string all fail while the argument is read, before the
  // session is touched, so the frame is still there for another try.
  for (Json bad : {Json{{"x", 0}, {"y", 0}, {"w", 100}}, Json::array({1, 2, 3}), Json("rect")}) {
    EXPECT_EQ(call("crop_captured_region", {{"rect", bad}}).kind(), Kind::kRejected);
    EXPECT_TRUE(stored()) << bad;
  }
  // This rectangle is well formed and fails later, when 1920 - 1915 leaves 5 columns. By then the
  // frame has been taken out, and it is not put back.
  EXPECT_EQ(call("crop_captured_region", {{"rect", {1915, 0, 100, 100}}}).message(),
            "rect too small: 5x100");
  EXPECT_FALSE(stored());
  EXPECT_TRUE(picker.visible()) << "only a successful crop hides the picker";
  *s->frame.lock() = gradient(64, 64);
  png.fail_with = "encoder broke";
  EXPECT_EQ(call("crop_captured_region", {{"rect", {0, 0, 10, 10}}}).message(), "encoder broke");
  EXPECT_FALSE(stored());
  EXPECT_EQ(call("crop_captured_region", {{"rect", {0, 0, 10, 10}}}).kind(), Kind::kRejected);
  // No session at all.
  SetUp();
  // The fresh application has no session registered, which has its own message, distinct from a
  // session that holds no frame.
  EXPECT_EQ(call("crop_captured_region", {{"rect", {0, 0, 10, 10}}}).message(),
            "no capture session");
}

TEST_F(Capture, OverlaySwitchWritesTheRecordSetsTheFlagAndTheHotkey) {
  overlay(false);
  auto shortcuts = std::make_shared<platform::fake::FakeShortcuts>();
  // Registered under the interface type, which is the type the managed state files it under; the
  // test keeps the fake to look inside.
  app->state().manage<platform::GlobalShortcuts>(shortcuts);
  auto& button = app->open_window({"tbutton", "tovi://localhost/tbutton.html", "t"});
  // Hidden first, so that its becoming visible can be put down to the switch.
  ASSERT_TRUE(button.hide().ok());
  EXPECT_EQ(call("get_overlay_enabled").value(), false);
  // Setting the value it already has must succeed and leave the same record, flag, window and
  // hotkey.
  for (int twice = 0; twice < 2; ++twice) {
    EXPECT_EQ(call("set_overlay_enabled", {{"enabled", true}}).value(), nullptr);
    EXPECT_EQ(keychain.peek("tovi", "overlay-enabled"), "true");
    EXPECT_EQ(call("get_overlay_enabled").value(), true);
    EXPECT_TRUE(button.visible());
    EXPECT_EQ(shortcuts->registered(), std::set<std::string>{"option+shift+t"});
  }
  for (int twice = 0; twice < 2; ++twice) {
    EXPECT_EQ(call("set_overlay_enabled", {{"enabled", false}}).value(), nullptr);
    EXPECT_EQ(keychain.peek("tovi", "overlay-enabled"), "false");
    EXPECT_EQ(call("get_overlay_enabled").value(), false);
    EXPECT_FALSE(button.visible());
    EXPECT_TRUE(shortcuts->registered().empty());
  }
  // With the switch off, a failed write must leave it fully off: the flag, the button and the
  // hotkey are changed only when the record could be stored.
  keychain.fail_with("Platform secure storage failure: error code -1");
  auto out = call("set_overlay_enabled", {{"enabled", true}});
  EXPECT_EQ(out.message(), "Platform secure storage failure: error code -1");
  EXPECT_EQ(call("get_overlay_enabled").value(), false);
  EXPECT_FALSE(button.visible());
  EXPECT_TRUE(shortcuts->registered().empty());
  for (Json bad : {Json("true"), Json(1), Json(nullptr)})
    EXPECT_EQ(call("set_overlay_enabled", {{"enabled", bad}}).kind(), Kind::kRejected);
  EXPECT_EQ(call("set_overlay_enabled").kind(), Kind::kRejected);
  EXPECT_TRUE(logs.messages().empty());
}

TEST_F(Capture, WithNothingRegisteredTheSwitchStillWritesTheRecord) {
  EXPECT_EQ(call("set_overlay_enabled", {{"enabled", true}}).value(), nullptr);
  EXPECT_EQ(keychain.peek("tovi", "overlay-enabled"), "true");
  // There is no flag object to set, so reading still answers off although the record now says
  // true.
  EXPECT_EQ(call("get_overlay_enabled").value(), false);
}

TEST(Accelerators, KeybinderFormOfAcceleratorTexts) {
  using platform::linux_backend::keybinder_accelerator;
  // Names of modifiers match in any letter case, and a single letter is lowered while F5 keeps its
  // capital. The rows without a result are a modifier with no key, two keys, an unknown modifier,
  // an empty part between two plus signs, and an empty text.
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"option+shift+t", "<Alt><Shift>t"},
      {"Alt+Shift+T", "<Alt><Shift>t"},
      {"CommandOrControl+F5", "<Control>F5"},
      {"cmd+space", "<Super>space"},
      {"shift", std::nullopt},
      {"option+t+u", std::nullopt},
      {"hyper+t", std::nullopt},
      {"option++t", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(keybinder_accelerator(text), want) << text;
}

}  // namespace
}  // namespace tovi
