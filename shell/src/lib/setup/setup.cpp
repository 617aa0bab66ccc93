/*
 * Carries out the start routine and holds the helpers that find bundled executables and build the
 * bridge's command line. run_setup goes from log file to workspace, executables, boot task,
 * managed state, picker window and tray, and each step uses what earlier ones resolved. Failures
 * of the data directory, the log file, the icon or the tray are returned to the caller; a missing
 * executable or picker window is not fatal. The boot itself runs on a pool thread through the
 * given BootStarter.
 */
#include "lib/setup/setup.h"

#include <cstdlib>
#include <memory>

#include "lib/app_hooks.h"
#include "lib/context/context.h"
#include "lib/log/log.h"
#include "lib/sidecar/boot.h"
#include "lib/sidecar/host.h"
#include "lib/sidecar/text.h"
#include "lib/state/managed.h"
#include "platform/process_tools.h"
#include "platform/sidecar.h"

#ifndef TOVI_TARGET_TRIPLE
#error "TOVI_TARGET_TRIPLE is defined by the build"
#endif

namespace tovi {

namespace fs = std::filesystem;

std::string sidecar_file_name(const std::string& base) {
  // The executable suffix is empty on every platform this shell is built for.
  return base + "-" + TOVI_TARGET_TRIPLE;
}

// For file "f", resource directory /r and executable /b/tovi the list is /r/f, /r/binaries/f,
// /b/f, /b/binaries/f. Nothing is checked on disk here.
std::vector<fs::path> sidecar_candidates(const std::string& file_name,
                                         const std::optional<fs::path>& resource_dir,
                                         const std::optional<fs::path>& executable_path) {
  std::vector<fs::path> out;
  if (resource_dir) {
    out.push_back(*resource_dir / file_name);
    out.push_back(*resource_dir / "binaries" / file_name);
  }
  // A bare executable name has no parent; without this test its candidates would be relative to
  // the current directory.
  if (executable_path && executable_path->has_parent_path()) {
    const fs::path dir = executable_path->parent_path();
    out.push_back(dir / file_name);
    out.push_back(dir / "binaries" / file_name);
  }
  return out;
}

std::optional<fs::path> first_regular_file(const std::vector<fs::path>& candidates) {
  for (const auto& c : candidates) {
    std::error_code ec;
    // The error_code form answers false for a missing or unreadable candidate instead of throwing,
    // so the search goes on.
    if (fs::is_regular_file(c, ec)) return c;
  }
  return std::nullopt;
}

// A directory that cannot be resolved only shortens the search; its error is dropped, and nullopt
// means no candidate was found.
std::optional<fs::path> find_sidecar_executable(platform::App& app, const std::string& base) {
  std::optional<fs::path> resource, exe;
  if (auto r = app.resource_dir(); r.ok()) resource = r.value();
  if (auto e = app.executable_path(); e.ok()) exe = e.value();
  return first_regular_file(sidecar_candidates(sidecar_file_name(base), resource, exe));
}

std::string path_text(const fs::path& path) { return sidecar::decode_utf8_lossy(path.native()); }

// An executable that was not found leaves out its flag together with the value, so a flag never
// stands alone.
std::vector<std::string> bridge_arguments(const fs::path& workspace,
                                          const std::optional<fs::path>& engine,
                                          const std::optional<fs::path>& runtime) {
  std::vector<std::string> args = {"serve",          "--embed",     "--addr",
                                   "127.0.0.1:7878", "--workspace", path_text(workspace)};
  if (engine) {
    args.push_back("--sidecar");
    args.push_back(path_text(*engine));
  }
  if (runtime) {
    args.push_back("--ollama");
    args.push_back(path_text(*runtime));
  }
  return args;
}

// With HOME=/home/u/ the trailing slash is dropped and /home/u/data becomes "~/data". The
// character after the prefix must be a slash, so /home/u2/data stays as it is, and so does the
// home folder itself. An unset or empty HOME changes nothing.
std::string home_relative(const fs::path& path) {
  const std::string text = path_text(path);
  const char* home = std::getenv("HOME");
  if (home && *home) {
    std::string h = home;
    while (h.size() > 1 && h.back() == '/') h.pop_back();
    if (text.size() > h.size() && text.compare(0, h.size(), h) == 0 && text[h.size()] == '/') {
      return "~" + text.substr(h.size());
    }
  }
  return text;
}

BootStarter default_boot_starter() {
  return [](platform::App& app, std::vector<std::string> args) {
    BootConfig config;
    config.version = app.version();
    if (auto dir = app.app_data_dir(); dir.ok())
      config.app_data_display = home_relative(dir.value());
    // The task holds the App by reference and may still be running when the event loop ends, so
    // the App must not be destroyed before it. The lambda is mutable because args is moved out of
    // it.
    app.spawn_blocking([&app, args = std::move(args), config]() mutable {
      std::shared_ptr<platform::SidecarSpawner> spawner = platform::make_sidecar_spawner();
      auto host = make_app_boot_host(app, spawner);
      auto tools = platform::make_process_tools();
      boot_sidecar(*host, std::move(args), config, platform::system_clock(), *tools);
    });
  };
}

// Returns at the first fatal error and undoes nothing: a late failure, such as a missing icon,
// leaves the log attached and the boot task started.
Status run_setup(platform::App& app, const BootStarter& start_boot) {
  // 1. Log directory.
  auto data = app.app_data_dir();
  if (!data.ok()) return make_error("resolve app data dir for logs: " + data.error());
  const fs::path logs = data.value() / "logs";
  std::error_code ec;
  fs::create_directories(logs, ec);  // the log target creates it again if this failed

  // 2. Log file.
  if (Status st = log::attach_file_target(logs, "tovi.log"); !st.ok()) return st;

  // 3. Workspace directory.
  auto workspace = app.app_data_dir();
  if (!workspace.ok()) {
    return make_error("resolve app data dir for sidecar workspace: " + workspace.error());
  }
  // The application data directory itself serves as the workspace. An error is not reported here;
  // logs was created inside it above.
  fs::create_directories(workspace.value(), ec);

  // 4. Engine.
  auto engine = find_sidecar_executable(app, "qbr");
  // Whether or not it is found, the boot goes ahead; without it the bridge simply gets no
  // "--sidecar" argument.
  if (engine) {
    log::info("resolved bundled qbr sidecar -> " + path_text(*engine));
  } else {
    log::warn("bundled qbr sidecar not found; tovi will fall back to workspace/PATH resolution");
  }

  // 5. Bridge arguments, with the local-model runtime looked up silently.
  auto args = bridge_arguments(workspace.value(), engine, find_sidecar_executable(app, "ollama"));

  // 6. The boot runs on the blocking pool; nothing waits for it.
  start_boot(app, std::move(args));

  // 7. Managed state.
  app.state().manage(std::make_shared<OverlayState>(false));
  app.state().manage(std::make_shared<CaptureSession>());

  // The region picker: hidden until a capture shows it over the captured monitor.
  if (Status picker = app.create_window(region_window_config()); !picker)
    log::warn("region picker window not created: " + picker.error());

  // 8. Tray.
  if (!app.default_window_icon()) return make_error("window icon");
  platform::TraySpec tray;
  tray.id = "tovi-tray";
  tray.tooltip = "tovi";
  tray.icon = *app.default_window_icon();
  // The first string of each entry is its id and the second the visible label; handle_tray_menu is
  // the callback for the menu, so ids must be changed in both places.
  tray.menu = {{"show", "Show tovi"}, platform::MenuItem::separator(), {"quit", "Quit tovi"}};
  return app.build_tray(std::move(tray), handle_tray_menu);
}

platform::WindowConfig region_window_config() {
  platform::WindowConfig config;
  config.label = "region";
  // Uses the form without a development URL, so the picker comes from the embedded assets in a
  // development build too.
  config.url = resolve_window_url("region.html");
  config.title = "tovi region";
  config.visible = false;
  config.decorated = false;
  config.always_on_top = true;
  config.skip_taskbar = true;
  config.auxiliary = true;
  return config;
}

// Matches the setup hook's signature by binding the real boot starter.
Status setup_step(platform::App& app) { return run_setup(app, default_boot_starter()); }

}  // namespace tovi
