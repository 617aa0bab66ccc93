// Figures of region capture on the X display in $DISPLAY (its first monitor):
//   capture_bench figures [runs]   capture, get_capture_frame, crop of 800 x 600
//   capture_bench hotkey           presses Alt+Shift+T (xdotool) and waits until
//                                  the picker changes the screen; prints the ms
// The command bodies run as the shell runs them, on an in-memory application.

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "lib/capture/capture.h"
#include "lib/state/managed.h"
#include "platform/fake/fake_app.h"

// Xlib last: its macros must not reach the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds with their fraction. The clock is steady, so a change of the system time during a
// run cannot distort a figure.
double ms_since(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Sorts its own copy, so the caller's samples keep their order. An even count gives the upper of
// the two middle values: of 4 samples, the third smallest. No samples give 0.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Each run passes one frame through three timed stages: it is captured and stored in the session,
// read by get_capture_frame, then taken out by crop_captured_region. As the crop empties the
// session, each run needs a capture of its own.
int figures(int runs) {
  using namespace tovi;
  auto screen = platform::make_screen_capture();
  auto png = platform::make_png_encoder();
  CaptureEnv env{screen.get(), png.get(), [](std::chrono::milliseconds) { return true; }};
  platform::AppSpec spec;
  platform::fake::FakeApp app(std::move(spec));
  app.start();
  app.state().manage(std::make_shared<CaptureSession>());
  auto session = app.state().try_get<CaptureSession>();

  std::vector<double> capture, frame, crop;
  std::size_t frame_bytes = 0;
  std::uint32_t w = 0, h = 0;
  for (int i = 0; i < runs; ++i) {
    // The span includes listing the monitors and choosing one, not just reading the pixels.
    auto t0 = Clock::now();
    auto monitor = active_monitor(*screen);
    if (!monitor) {
      std::fprintf(stderr, "%s\n", monitor.error().c_str());
      return 1;
    }
    auto image = screen->capture(monitor.value());
    capture.push_back(ms_since(t0));
    if (!image) {
      std::fprintf(stderr, "%s\n", image.error().c_str());
      return 1;
    }
    // Size and pixels go into the session outside the timed spans; the clock is restarted only
    // after the store.
    w = image.value().width;
    h = image.value().height;
    *session->frame.lock() = CapturedFrame{std::move(image.value().pixels), w, h};

    t0 = Clock::now();
    auto view = get_capture_frame(app, env);
    frame.push_back(ms_since(t0));
    // Measured after the time is taken, so turning the answer into JSON text does not count
    // towards the figure.
    frame_bytes = view.value().dump().size();

    t0 = Clock::now();
    // The cut is clamped to the monitor, so one smaller than 900 x 700 is timed on less work: with
    // 680 rows, only 580 remain below y = 100.
    auto out = crop_captured_region(app, env, {100, 100, 800, 600});
    crop.push_back(ms_since(t0));
    if (out.kind() != platform::CommandOutcome::Kind::kResolved) {
      std::fprintf(stderr, "crop: %s\n", out.message().c_str());
      return 1;
    }
  }
  std::printf("monitor %ux%u (median of %d)\n", w, h, runs);
  std::printf("  capture (list, choose, XGetImage to RGBA)  %7.1f ms\n", median(capture));
  std::printf("  get_capture_frame (PNG + Base64 answer)    %7.1f ms  %.2f MiB answer\n",
              median(frame), frame_bytes / 1048576.0);
  std::printf("  crop_captured_region 800x600 (cut, PNG)    %7.1f ms\n", median(crop));
  return 0;
}

// Reads one pixel of the root window, keeping the low 24 bits. A failed read gives 0, the same
// value as a pixel whose low 24 bits are all zero.
unsigned long pixel(Display* d, int x, int y) {
  XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return 0;
  unsigned long p = XGetPixel(image, 0, 0) & 0xffffff;
  XDestroyImage(image);
  return p;
}

int hotkey(int x, int y) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return 1;
  // The reference colour must be read before the keys are sent; later it could already show the
  // picker.
  const unsigned long before = pixel(d, x, y);
  auto t0 = Clock::now();
  pid_t pid;
  const char* argv[] = {"xdotool", "key", "alt+shift+t", nullptr};
  // The spawn does not wait for xdotool to finish, so polling begins while it still works. Its
  // start-up time is part of the figure.
  if (posix_spawnp(&pid, "xdotool", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
    return 1;
  bool shown = false;
  // Gives up after 10 seconds. The 1 ms sleep and the image request in each round limit how finely
  // the change can be timed.
  while (ms_since(t0) < 10000) {
    if (pixel(d, x, y) != before) {
      shown = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Taken before waitpid, so the wait for xdotool to exit adds nothing to the figure. The wait
  // itself reaps the child.
  double ms = ms_since(t0);
  waitpid(pid, nullptr, 0);
  XCloseDisplay(d);
  if (!shown) return 2;
  std::printf("%.1f\n", ms);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "figures";
  if (mode == "figures") return figures(argc > 2 ? std::atoi(argv[2]) : 9);
  if (mode == "hotkey" && argc > 3) return hotkey(std::atoi(argv[2]), std::atoi(argv[3]));
  std::fprintf(stderr, "usage: capture_bench figures [runs] | hotkey <x> <y>\n");
  return 2;
}
