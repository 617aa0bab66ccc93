#include "lib/acl/acl.h"

#include <gtest/gtest.h>

#include <set>

#include "lib/context/context.h"
#include "lib/run.h"
#include "lib/updater/plugin.h"
#include "platform/http.h"
#include "platform/fake/fake_app.h"

namespace tovi {
namespace {

using platform::CommandOutcome;
using platform::Json;
using platform::fake::FakeApp;

const std::vector<std::string> kAppCommands = {
    "crop_captured_region", "get_capture_frame", "get_overlay_enabled", "get_update_token",
    "open_region_select",   "restart_app",       "set_overlay_enabled", "update_pref_delete",
    "update_pref_get",      "update_pref_set"};

std::vector<std::string> prefixed(const std::string& plugin,
                                  const std::vector<std::string>& commands) {
  std::vector<std::string> out;
  for (const auto& c : commands) out.push_back("plugin:" + plugin + "|" + c);
  return out;
}

// The 92 commands of the framework's default sets.
std::vector<std::string> core_default_keys() {
  std::vector<std::string> keys;
  auto add = [&](const std::string& p, std::vector<std::string> c) {
    for (auto& k : prefixed(p, c)) keys.push_back(k);
  };
  add("app", {"bundle_type", "identifier", "name", "register_listener", "remove_listener",
              "supports_multiple_windows", "version", "runtime_version"});
  add("event", {"emit", "emit_to", "listen", "unlisten"});
  add("image", {"from_bytes", "from_path", "new", "rgba", "size"});
  add("menu", {"append",
               "create_default",
               "get",
               "insert",
               "is_checked",
               "is_enabled",
               "items",
               "new",
               "popup",
               "prepend",
               "remove",
               "remove_at",
               "set_accelerator",
               "set_as_app_menu",
               "set_as_help_menu_for_nsapp",
               "set_as_window_menu",
               "set_as_windows_menu_for_nsapp",
               "set_checked",
               "set_enabled",
               "set_icon",
               "set_text",
               "text"});
  add("path", {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
               "resolve_directory"});
  add("resources", {"close"});
  add("tray", {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
               "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click",
               "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"});
  add("webview",
      {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"});
  add("window",
      {"activity_name",      "available_monitors", "current_monitor", "cursor_position",
       "get_all_windows",    "inner_position",     "inner_size",      "internal_toggle_maximize",
       "is_always_on_top",   "is_closable",        "is_decorated",    "is_enabled",
       "is_focused",         "is_fullscreen",      "is_maximizable",  "is_maximized",
       "is_minimizable",     "is_minimized",       "is_resizable",    "is_visible",
       "monitor_from_point", "outer_position",     "outer_size",      "primary_monitor",
       "scale_factor",       "scene_identifier",   "theme",           "title"});
  return keys;
}

const std::vector<std::string> kRemote = {"http://127.0.0.1:7878/", "http://127.0.0.1:7878/*",
                                          "http://localhost:7878/", "http://localhost:7878/*"};

class AccessTables : public testing::Test {
 protected:
  acl::Authority authority = acl::build_authority();
};

TEST_F(AccessTables, SixteenManifestsWithTheirPermissions) {
  const std::map<std::string, std::size_t> expected = {
      {"__app-acl__", 20}, {"core", 0},          {"core:app", 30},     {"core:event", 8},
      {"core:image", 10},  {"core:menu", 44},    {"core:path", 16},    {"core:resources", 2},
      {"core:tray", 24},   {"core:webview", 36}, {"core:window", 156}, {"global-shortcut", 10},
      {"log", 2},          {"process", 4},       {"shell", 10},        {"updater", 8}};
  ASSERT_EQ(authority.manifests.size(), 16u);
  std::size_t total = 0;
  for (const auto& [key, count] : expected) {
    ASSERT_TRUE(authority.manifests.count(key)) << key;
    EXPECT_EQ(authority.manifests.at(key).permission_count(), count) << key;
    total += authority.manifests.at(key).permission_count();
  }
  EXPECT_EQ(total, 380u);
  const auto& app = authority.manifests.at("__app-acl__");
  EXPECT_TRUE(app.sets.empty());
  for (const auto& c : kAppCommands) {
    std::string kebab = c;
    std::replace(kebab.begin(), kebab.end(), '_', '-');
    EXPECT_EQ(app.allow.at("allow-" + kebab), std::vector<std::string>{c});
    EXPECT_EQ(app.deny.at("deny-" + kebab), std::vector<std::string>{c});
  }
  EXPECT_EQ(authority.manifests.at("core").sets.at("default"),
            (std::vector<std::string>{
                "core:path:default", "core:event:default", "core:window:default",
                "core:webview:default", "core:app:default", "core:image:default",
                "core:resources:default", "core:menu:default", "core:tray:default"}));
  EXPECT_TRUE(authority.manifests.at("global-shortcut").sets.at("default").empty());
}

TEST_F(AccessTables, ResolvedTableHasEveryKeyWithItsEntriesInOrder) {
  std::set<std::string> main_only(kAppCommands.begin(), kAppCommands.end());
  for (const char* k : {"plugin:log|log", "plugin:process|exit", "plugin:process|restart",
                        "plugin:shell|execute", "plugin:updater|check", "plugin:updater|download",
                        "plugin:updater|download_and_install", "plugin:updater|install"})
    main_only.insert(k);
  auto both_keys = core_default_keys();
  std::set<std::string> both(both_keys.begin(), both_keys.end());
  std::set<std::string> overlay_only = {"plugin:window|close", "plugin:window|hide",
                                        "plugin:window|show", "plugin:window|start_dragging"};
  const std::set<std::string> picker = {"get_capture_frame", "crop_captured_region"};
  EXPECT_EQ(main_only.size(), 18u);
  EXPECT_EQ(both.size(), 92u);

  std::size_t entries = 0;
  for (const auto& [key, rows] : authority.allowed) entries += rows.size();
  EXPECT_EQ(authority.allowed.size(), 114u);
  EXPECT_EQ(entries, 1032u);
  EXPECT_TRUE(authority.denied.empty());

  auto expect_block = [&](const std::string& key, const std::vector<acl::ResolvedEntry>& rows,
                          std::size_t at, const std::vector<std::string>& windows) {
    ASSERT_GE(rows.size(), at + 5) << key;
    EXPECT_TRUE(rows[at].local) << key;
    EXPECT_EQ(rows[at].windows, windows) << key;
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_FALSE(rows[at + 1 + i].local) << key;
      EXPECT_EQ(rows[at + 1 + i].remote_text, kRemote[i]) << key;
      EXPECT_EQ(rows[at + 1 + i].windows, windows) << key;
    }
  };
  const std::vector<std::string> main = {"main"}, overlays = {"region", "tbutton"};
  for (const auto& [key, rows] : authority.allowed) {
    if (picker.count(key)) {
      // The region picker, on its embedded page only.
      EXPECT_EQ(rows.size(), 6u) << key;
      expect_block(key, rows, 0, main);
      EXPECT_TRUE(rows[5].local) << key;
      EXPECT_EQ(rows[5].windows, std::vector<std::string>{"region"}) << key;
    } else if (main_only.count(key)) {
      EXPECT_EQ(rows.size(), 5u) << key;
      expect_block(key, rows, 0, main);
    } else if (both.count(key)) {
      EXPECT_EQ(rows.size(), 10u) << key;
      expect_block(key, rows, 0, main);
      expect_block(key, rows, 5, overlays);
    } else if (overlay_only.count(key)) {
      EXPECT_EQ(rows.size(), 5u) << key;
      expect_block(key, rows, 0, overlays);
    } else {
      ADD_FAILURE() << "unexpected key " << key;
    }
  }
}

TEST(UrlPatterns, MatchScHemeHostPortAndPathOnly) {
  auto root = acl::parse_pattern("http://127.0.0.1:7878/").value();
  auto any = acl::parse_pattern("http://127.0.0.1:7878/*").value();
  struct Case {
    const char* url;
    bool root, any;
  };
  for (const Case& c :
       {Case{"http://127.0.0.1:7878/", true, true}, Case{"http://127.0.0.1:7878", true, true},
        Case{"http://127.0.0.1:7878/?desktop=1&v=0.3.4", true, true},
        Case{"http://127.0.0.1:7878/#top", true, true},
        Case{"http://127.0.0.1:7878/chat/1", false, true},
        Case{"HTTP://127.0.0.1:7878/x", false, true}, Case{"http://127.0.0.1:7879/", false, false},
        Case{"https://127.0.0.1:7878/", false, false}, Case{"http://127.0.0.1/", false, false},
        Case{"http://127.0.0.1:7878@evil.example/", false, false},
        Case{"http://127.0.0.10:7878/", false, false},
        Case{"data:text/html,http://127.0.0.1:7878/", false, false},
        Case{"not a url", false, false}}) {
    EXPECT_EQ(acl::matches(root, c.url), c.root) << c.url;
    EXPECT_EQ(acl::matches(any, c.url), c.any) << c.url;
  }
  EXPECT_FALSE(acl::parse_pattern("localhost:7878/"));
  EXPECT_FALSE(acl::parse_pattern("tovi://localhost/*"));
  EXPECT_TRUE(acl::is_local_page("tovi://localhost/index.html"));
  EXPECT_FALSE(acl::is_local_page("tovi://localhost.evil/index.html"));
  EXPECT_FALSE(acl::is_local_page("http://localhost/index.html"));
}

// Runs page calls through a real application spec on the fake backend: the real
// access check, the plug-ins, and a command handler that only says it ran.
class AccessCheck : public testing::Test {
 protected:
  void SetUp() override {
    AppHooks hooks;
    hooks.commands = [](platform::App&, const platform::Invocation& call) {
      for (const auto& c : kAppCommands)
        if (call.command == c) return CommandOutcome::resolve("ran " + c);
      return CommandOutcome::not_handled();
    };
    platform::AppSpec spec =
        make_app_spec(build_context(std::make_unique<assets::EmbeddedAssets>()), std::move(hooks));
    // An allowed update check must not leave this machine: the channel refuses at once.
    for (auto& plugin : spec.plugins) {
      if (plugin->name() != "updater") continue;
      updater::UpdaterConfig channel;
      channel.endpoints = {"https://127.0.0.1:1/latest.json"};
      channel.current_version = "0.3.4";
      plugin = updater::make_updater_plugin(channel, platform::make_http_client());
    }
    app = std::make_unique<FakeApp>(std::move(spec));
    app->start();
  }

  // Opens `label` (main exists already) on `url`, as the page itself got there.
  void at(const std::string& label, const std::string& url) {
    auto* w = app->fake_window(label);
    if (!w) w = &app->open_window({label, url, label});
    w->page_navigated(url);
  }

  static bool refused_by_acl(const CommandOutcome& out, const std::string& key) {
    return out.kind() == CommandOutcome::Kind::kRejected &&
           out.message() == "Command " + key + " not allowed by ACL";
  }

  std::unique_ptr<FakeApp> app;
};

TEST_F(AccessCheck, WindowOriginAndCommandDecideEachCall) {
  struct Case {
    const char* window;
    const char* url;
    const char* command;
    bool allowed;
  };
  const Case cases[] = {
      {"main", "tovi://localhost/index.html", "update_pref_get", true},
      {"main", "http://127.0.0.1:7878/?desktop=1&v=0.3.4", "update_pref_get", true},
      {"main", "http://localhost:7878/settings/updates", "update_pref_get", true},
      {"main", "http://127.0.0.1:7879/", "update_pref_get", false},
      {"main", "http://127.0.0.2:7878/", "update_pref_get", false},
      {"main", "https://localhost:7878/", "update_pref_get", false},
      {"main", "http://example.com/", "update_pref_get", false},
      {"main", "tovi://elsewhere/index.html", "update_pref_get", false},
      {"main", "file:///work/dist/index.html", "update_pref_get", false},
      {"main", "data:text/html,<p>hi</p>", "update_pref_get", false},
      {"main", "tovi://localhost/index.html", "plugin:process|restart", true},
      {"main", "http://127.0.0.1:7878/", "plugin:updater|check", true},
      {"main", "tovi://localhost/index.html", "plugin:log|log", true},
      {"main", "tovi://localhost/index.html", "plugin:event|listen", true},
      {"main", "tovi://localhost/index.html", "plugin:app|version", true},
      {"main", "tovi://localhost/index.html", "plugin:window|show", false},
      {"main", "tovi://localhost/index.html", "plugin:window|start_dragging", false},
      {"main", "tovi://localhost/index.html", "plugin:shell|open", false},
      {"main", "tovi://localhost/index.html", "plugin:shell|spawn", false},
      {"main", "tovi://localhost/index.html", "plugin:shell|kill", false},
      {"main", "tovi://localhost/index.html", "plugin:shell|stdin_write", false},
      {"main", "tovi://localhost/index.html", "plugin:global-shortcut|register", false},
      {"main", "tovi://localhost/index.html", "plugin:window|set_title", false},
      {"main", "tovi://localhost/index.html", "Update_pref_get", false},
      {"region", "tovi://localhost/region.html", "get_capture_frame", true},
      {"region", "tovi://localhost/region.html", "crop_captured_region", true},
      {"region", "http://127.0.0.1:7878/region.html", "get_capture_frame", false},
      {"region", "http://example.com/", "crop_captured_region", false},
      {"region", "tovi://localhost/region.html", "open_region_select", false},
      {"region", "tovi://localhost/region.html", "set_overlay_enabled", false},
      {"region", "tovi://localhost/region.html", "update_pref_get", false},
      {"tbutton", "tovi://localhost/index.html", "get_capture_frame", false},
      {"tbutton", "tovi://localhost/index.html", "open_region_select", false},
      {"tbutton", "http://127.0.0.1:7878/picker", "set_overlay_enabled", false},
      {"region", "tovi://localhost/index.html", "plugin:window|show", true},
      {"region", "tovi://localhost/index.html", "plugin:window|hide", true},
      {"tbutton", "http://localhost:7878/", "plugin:window|close", true},
      {"tbutton", "tovi://localhost/index.html", "plugin:window|start_dragging", true},
      {"region", "tovi://localhost/index.html", "plugin:process|restart", false},
      {"region", "tovi://localhost/index.html", "plugin:updater|check", false},
      {"region", "tovi://localhost/index.html", "plugin:event|listen", true},
      {"region", "http://example.com/", "plugin:window|show", false},
      {"settings", "tovi://localhost/index.html", "plugin:event|listen", false},
      {"settings", "tovi://localhost/index.html", "plugin:app|version", false},
  };
  for (const Case& c : cases) {
    at(c.window, c.url);
    Json args = {{"event", "screenshot-captured"},
                 {"rect", {0, 0, 8, 8}},
                 {"key", "update-enabled"},
                 {"level", 3},
                 {"message", "x"}};
    CommandOutcome out = app->page_call(c.window, c.command, args);
    EXPECT_EQ(!refused_by_acl(out, c.command), c.allowed)
        << c.window << " " << c.url << " " << c.command << " -> " << out.message();
  }
}

TEST_F(AccessCheck, AllowedCallsReachTheirHandler) {
  at("main", "tovi://localhost/index.html");
  EXPECT_EQ(app->page_call("main", "update_pref_get", {{"key", "k"}}).value(),
            "ran update_pref_get");
  EXPECT_EQ(app->page_call("main", "plugin:app|version").value(), "0.3.4");
  // Allowed, but the empty scope lets no program run.
  auto exec =
      app->page_call("main", "plugin:shell|execute", {{"program", "sh"}, {"args", {"-c", "id"}}});
  EXPECT_EQ(exec.message(), "program not allowed on the configured shell scope: sh");
}

TEST_F(AccessCheck, BootErrorPageMayOnlyRestart) {
  const std::string page = "data:text/html;charset=utf-8,%3Cbutton%3ERestart%3C%2Fbutton%3E";
  ASSERT_TRUE(app->navigate("main", page));
  EXPECT_EQ(app->page_call("main", "restart_app").value(), "ran restart_app");
  for (const char* other :
       {"update_pref_get", "get_update_token", "plugin:process|restart", "plugin:event|listen"})
    EXPECT_TRUE(
        refused_by_acl(app->page_call("main", other, {{"key", "k"}, {"event", "e"}}), other))
        << other;

  // The page moved itself to another inline page: not the one the shell showed.
  app->fake_window("main")->page_navigated(page + "%20");
  EXPECT_TRUE(refused_by_acl(app->page_call("main", "restart_app"), "restart_app"));
  // A later navigation by the shell elsewhere ends the grant.
  ASSERT_TRUE(app->navigate("main", "http://127.0.0.1:7878/?desktop=1&v=0.3.4"));
  app->fake_window("main")->page_navigated(page);
  EXPECT_TRUE(refused_by_acl(app->page_call("main", "restart_app"), "restart_app"));

  // Only in main.
  auto& region = app->open_window({"region", "about:blank", "region"});
  ASSERT_TRUE(region.navigate(page));
  EXPECT_TRUE(refused_by_acl(app->page_call("region", "restart_app"), "restart_app"));
}

TEST_F(AccessCheck, SubFramesCannotCallEvenOnAnAllowedPage) {
  at("main", "tovi://localhost/index.html");
  auto out = app->frame_call("main", "update_pref_get", {{"key", "k"}});
  EXPECT_EQ(out.kind(), CommandOutcome::Kind::kRejected);
  EXPECT_NE(out.message(), "ran update_pref_get");
  // The secret of an earlier page is worthless after a new document started.
  std::string old = app->fake_window("main")->page_secret();
  at("main", "tovi://localhost/index.html");
  EXPECT_EQ(app->frame_call("main", "update_pref_get", {{"key", "k"}}, old).kind(),
            CommandOutcome::Kind::kRejected);
  EXPECT_EQ(app->page_call("main", "update_pref_get", {{"key", "k"}}).value(),
            "ran update_pref_get");
  // The picker's two commands likewise.
  at("region", "tovi://localhost/region.html");
  EXPECT_EQ(app->frame_call("region", "get_capture_frame").kind(), CommandOutcome::Kind::kRejected);
  EXPECT_EQ(app->page_call("region", "get_capture_frame").value(), "ran get_capture_frame");
}

}  // namespace
}  // namespace tovi
