// Shared rules of the application layer, driven through the fake backend.
#include <gtest/gtest.h>

#include "lib/context/context.h"
#include "lib/plugins/plugins.h"
#include "lib/run.h"
#include "platform/fake/fake_app.h"

namespace tovi {
namespace {

using platform::CommandOutcome;
using platform::Json;
using platform::fake::FakeApp;

// Runs the specification that make_app_spec builds, with the embedded assets, on the fake backend.
// A test replaces only the hooks it passes; the window, plugins and access rules come from
// make_app_spec.
std::unique_ptr<FakeApp> real_app(AppHooks hooks = {}) {
  return std::make_unique<FakeApp>(
      make_app_spec(build_context(std::make_unique<assets::EmbeddedAssets>()), std::move(hooks)));
}

// Fails only when `fail` is set, and otherwise initialises normally. It does not own the vector
// behind m_order, which must outlive the plugin and which several plugins share.
class FailingPlugin final : public platform::Plugin {
 public:
  explicit FailingPlugin(std::vector<std::string>* order, std::string name, bool fail)
      : m_order(order), m_name(std::move(name)), m_fail(fail) {}
  std::string name() const override { return m_name; }
  Status init(App&) override {
    // The name is recorded before the outcome is chosen, so a plugin that fails still appears in
    // the order.
    m_order->push_back(m_name);
    return m_fail ? Status(make_error("no updater endpoint")) : Status();
  }

 private:
  std::vector<std::string>* m_order;
  std::string m_name;
  bool m_fail;
};

// The third plugin would succeed, so its absence from `order` shows that the build stopped at the
// second one.
TEST(AppBuild, PluginsInitialiseInOrderAndTheFirstFailureEndsTheBuild) {
  std::vector<std::string> order;
  platform::AppSpec spec;
  spec.plugins.push_back(std::make_unique<FailingPlugin>(&order, "shell", false));
  spec.plugins.push_back(std::make_unique<FailingPlugin>(&order, "updater", true));
  spec.plugins.push_back(std::make_unique<FailingPlugin>(&order, "process", false));
  FakeApp app(std::move(spec));
  Status built = app.build();
  ASSERT_FALSE(built);
  // The build wraps the plugin's own error text with the plugin's name, which is how a reader of
  // the message learns who failed.
  EXPECT_EQ(built.error(), "plugin updater failed to initialise: no updater endpoint");
  EXPECT_EQ(order, (std::vector<std::string>{"shell", "updater"}));
}

TEST(AppSpecOrder, PluginsAreRegisteredInTheWrittenOrder) {
  auto spec = make_app_spec(build_context(std::make_unique<assets::EmbeddedAssets>()), {});
  std::vector<std::string> names;
  for (const auto& p : spec.plugins) names.push_back(p->name());
  // This has to be an ASSERT: with fewer than four names, begin() + 4 below would run past the
  // end. Further plugins may follow the first four without failing the test.
  ASSERT_GE(names.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 4),
            (std::vector<std::string>{"shell", "updater", "process", "global-shortcut"}));
  ASSERT_EQ(spec.windows.size(), 1u);
  EXPECT_EQ(spec.windows[0].url, "tovi://localhost/index.html");
}

TEST(AppSpecFlavour, ADevelopmentBuildOpensTheDevServerAndGivesItTheEmbeddedPagesRights) {
  auto spec_for = [](BuildFlavour flavour) {
    return make_app_spec(build_context(std::make_unique<assets::EmbeddedAssets>()), {}, flavour);
  };
  auto release = spec_for(BuildFlavour::kRelease);
  auto dev = spec_for(BuildFlavour::kDevelopment);
  EXPECT_EQ(release.windows.at(0).url, "tovi://localhost/index.html");
  EXPECT_EQ(dev.windows.at(0).url, "http://localhost:5174/index.html");
  // Calls the specification's access check directly, with no running application. Window label and
  // command stay fixed, so only the URL can change the answer.
  auto allowed = [](const platform::AppSpec& spec, const std::string& url) {
    return spec.access_check({"main", url, "update_pref_get", Json::object()}, "").ok();
  };
  struct Row {
    const char* url;
    bool release, dev;
  };
  // The refused development rows differ from the dev server in one part each, the port (5175) or
  // the scheme (https). The /src/settings/ row shows that another path on the same origin keeps
  // the rights.
  const Row rows[] = {
      {"tovi://localhost/index.html", true, true},
      {"http://localhost:5174/index.html", false, true},
      {"http://localhost:5174/src/settings/", false, true},
      {"http://localhost:5175/index.html", false, false},
      {"https://localhost:5174/index.html", false, false},
      {"http://127.0.0.1:7878/?desktop=1", true, true},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(allowed(release, row.url), row.release) << row.url;
    EXPECT_EQ(allowed(dev, row.url), row.dev) << row.url;
  }
}

TEST(AppStart, WindowsExistBeforeSetupRuns) {
  bool main_existed = false;
  AppHooks hooks;
  // The hook stores what it saw and the test checks it after start(). Because main_existed begins
  // as false, a setup that never ran would fail the test too.
  hooks.setup = [&](App& app) {
    main_existed = app.get_window("main") != nullptr;
    return Status();
  };
  auto app = real_app(std::move(hooks));
  app->start();
  EXPECT_TRUE(main_existed);
  EXPECT_EQ(app->fake_window("main")->url(), "tovi://localhost/index.html");
  EXPECT_TRUE(app->exit_requests().empty());
}

TEST(AppStart, FailedSetupEndsWith101AndNamesTheError) {
  AppHooks hooks;
  hooks.setup = [](App&) { return Status(make_error("window icon")); };
  auto app = real_app(std::move(hooks));
  // The capture has to begin before start(), since setup runs and reports its failure inside that
  // call.
  testing::internal::CaptureStderr();
  app->start();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(app->exit_requests(), std::vector<int>{101});
  EXPECT_NE(err.find("setup failed: window icon"), std::string::npos) << err;
}

TEST(AppStart, AuxiliaryWindowsDoNotKeepTheApplicationRunning) {
  auto app = real_app();
  app->start();
  platform::WindowConfig picker{"region", "tovi://localhost/region.html", "region"};
  picker.auxiliary = true;
  picker.visible = false;
  app->open_window(picker);
  EXPECT_FALSE(app->fake_window("region")->visible());
  // The region window is still open here, yet an exit with code 0 is requested, because an
  // auxiliary window does not count as one that keeps the loop alive.
  app->destroy("main");
  EXPECT_EQ(app->exit_requests(), std::vector<int>{0});
}

TEST(AppPaths, AppDataIsTheDataHomeJoinedWithTheIdentifier) {
  auto app = real_app();
  app->data_home = "/home/u/.local/share";
  EXPECT_EQ(app->app_data_dir().value(),
            std::filesystem::path("/home/u/.local/share/dev.tovi.desktop"));
  // data_home is still set from above, so this also shows that the failure wins over a usable
  // path.
  app->fail_data_home = "no home";
  EXPECT_EQ(app->app_data_dir().error(), "no home");
}

TEST(AppEvents, EmissionsReachOnlyWindowsWhosePageListens) {
  auto app = real_app();
  app->start();
  // This window never calls listen, so a delivery to it would raise the count checked below.
  app->open_window({"region", "tovi://localhost/index.html", "region"});
  ASSERT_EQ(
      app->page_call("main", "plugin:event|listen", {{"event", "screenshot-captured"}}).kind(),
      CommandOutcome::Kind::kResolved);
  app->emit("screenshot-captured",
            {{"dataUrl", "data:image/png;base64,AA=="}, {"name", "screenshot.png"}});
  // No page listens for this name, so of the two emissions only the first may be recorded.
  app->emit("other", {});
  app->pump();
  ASSERT_EQ(app->emitted().size(), 1u);
  EXPECT_EQ(app->emitted()[0].window, "main");
  EXPECT_EQ(app->emitted()[0].payload["name"], "screenshot.png");

  // A new document has no listeners; an unlisten ends one.
  app->fake_window("main")->page_navigated("http://127.0.0.1:7878/?desktop=1&v=0.3.4");
  app->emit("screenshot-captured", {});
  app->pump();
  // emitted() keeps earlier deliveries, so a count still at 1 means that nothing new arrived after
  // the navigation.
  EXPECT_EQ(app->emitted().size(), 1u);
  app->page_call("main", "plugin:event|listen", {{"event", "screenshot-captured"}});
  app->page_call("main", "plugin:event|unlisten", {{"event", "screenshot-captured"}});
  app->emit("screenshot-captured", {});
  app->pump();
  EXPECT_EQ(app->emitted().size(), 1u);
}

TEST(AppCalls, BadArgumentsRejectTheCallInsteadOfCrashing) {
  AppHooks hooks;
  hooks.commands = [](App&, const platform::Invocation& call) {
    // Declining a command lets the call go on to the general answer, which is the "not found"
    // message checked at the end for get_update_token.
    if (call.command != "update_pref_get") return CommandOutcome::not_handled();
    return CommandOutcome::resolve(call.args.at("key").get<std::string>());  // throws on a bad type
  };
  auto app = real_app(std::move(hooks));
  app->start();
  // The number 5 makes get<std::string>() throw inside the hook; the exception has to come back to
  // the page as a rejection and not leave page_call.
  EXPECT_EQ(app->page_call("main", "update_pref_get", {{"key", 5}}).kind(),
            CommandOutcome::Kind::kRejected);
  EXPECT_EQ(app->page_call("main", "plugin:event|listen", {{"event", 5}}).kind(),
            CommandOutcome::Kind::kRejected);
  EXPECT_EQ(app->page_call("main", "update_pref_get", platform::Json::array()).kind(),
            CommandOutcome::Kind::kRejected);
  EXPECT_EQ(app->page_call("main", "get_update_token").message(),
            "command get_update_token not found");
}

TEST(AppCalls, ProcessExitAndRestartEndTheLoop) {
  auto app = real_app();
  app->start();
  // The code 3 travels from the page's arguments to the exit request unchanged, and the page still
  // gets a resolved answer.
  EXPECT_EQ(app->page_call("main", "plugin:process|exit", {{"code", 3}}).kind(),
            CommandOutcome::Kind::kResolved);
  EXPECT_EQ(app->exit_requests(), std::vector<int>{3});
}

TEST(AppRun, RestartEndsTheLoopThenRelaunches) {
  AppHooks hooks;
  hooks.setup = [](App& app) {
    // Setup only posts the restart, and the loop carries it out later. The posted closure outlives
    // the setup call, but it refers to the application itself, which stays alive until run() has
    // returned.
    app.run_on_main([&app] { app.restart(); });
    return Status();
  };
  auto app = real_app(std::move(hooks));
  EXPECT_EQ(app->run(), 0);
  EXPECT_TRUE(app->relaunched());
}

TEST(PageScripts, OnlyTheRelayCarriesTheSecretAndLinksAreIntercepted) {
  auto app = real_app();
  std::string page = app->page_scripts();
  EXPECT_NE(page.find("window.top !== window"), std::string::npos);
  EXPECT_NE(page.find("__TOVI_NATIVE__"), std::string::npos);
  EXPECT_NE(page.find(plugins::kBlankLinkScript), std::string::npos);
  // The search is for the word itself, so a page script that merely used "secret" as a variable
  // name would fail here.
  EXPECT_EQ(page.find("secret"), std::string::npos) << "page scripts never see the secret";
  std::string relay = platform::relay_script("0123abcd");
  // The quotes are part of the search: the relay has to carry the value as a complete string
  // literal.
  EXPECT_NE(relay.find("\"0123abcd\""), std::string::npos);
  EXPECT_NE(relay.find("window.top !== window"), std::string::npos);
}

// Nested arrays `depth` deep around a number.
std::string nested(std::size_t depth) {
  // The outer object and keyValues are two of the levels, so depth - 2 arrays remain: nested(4)
  // yields "k":[[1]]. The depth must be at least 2, or the unsigned subtraction wraps round to a
  // huge length.
  return "{\"message\":\"m\",\"level\":3,\"keyValues\":{\"k\":" + std::string(depth - 2, '[') +
         "1" + std::string(depth - 2, ']') + "}}";
}

TEST(PageMessages, SizeAndDepthAreCappedBeforeAnyHandlerRuns) {
  // Counts calls that reach the application's command hook. The log calls are answered without it,
  // even the one that resolves, so the count has to stay at zero throughout.
  int handled = 0;
  AppHooks hooks;
  hooks.commands = [&](App&, const platform::Invocation&) {
    ++handled;
    return CommandOutcome::resolve();
  };
  auto app = real_app(std::move(hooks));
  app->start();
  struct Row {
    const char* what;
    std::string args;
    bool resolved;
    const char* message_part;
  };
  // The first two rows pin the depth limit from both sides. In the size row the message text alone
  // fills kMaxPageMessageBytes, so the JSON around it pushes the whole over the cap.
  const std::vector<Row> rows = {
      {"at the depth limit", nested(platform::kMaxPageMessageDepth), true, ""},
      {"one level deeper", nested(platform::kMaxPageMessageDepth + 1), false, "nested deeper than"},
      {"far deeper than any stack", nested(50000), false, "nested deeper than"},
      {"larger than the cap",
       "{\"message\":\"" + std::string(platform::kMaxPageMessageBytes, 'x') + "\",\"level\":3}",
       false, "too large"},
      {"not JSON", "{\"message\":", false, "not JSON"},
      {"not an object", "[1]", false, "invalid args for command plugin:log|log"},
  };
  for (const auto& row : rows) {
    CommandOutcome out = app->page_call_text("main", "plugin:log|log", row.args);
    EXPECT_EQ(out.kind() == CommandOutcome::Kind::kResolved, row.resolved) << row.what;
    // An empty message_part is found at position 0 of any text, so the resolved row passes this
    // check whatever its message is.
    EXPECT_NE(out.message().find(row.message_part), std::string::npos)
        << row.what << ": " << out.message();
  }
  // The app's own commands stand behind the same guard.
  EXPECT_EQ(app->page_call_text("main", "restart_app", nested(100)).kind(),
            CommandOutcome::Kind::kRejected);
  // The hook resolves whatever it is given, so restart_app slipping past the guard would show
  // here. This relies on 100 levels being more than kMaxPageMessageDepth.
  EXPECT_EQ(handled, 0);
}

TEST(PageMessages, ALoadThatNeverCommitsKeepsThePageItsNativeAccess) {
  auto app = real_app();
  app->start();
  auto* main = app->fake_window("main");
  // Copied before the load starts, because the view reports a different URL afterwards and the
  // failure text should name the committed page.
  const std::string url = main->url();
  ASSERT_EQ(app->page_call("main", "plugin:event|listen", {{"event", "ping"}}).kind(),
            CommandOutcome::Kind::kResolved);
  // A 204, a download or a refused data: URL starts a load that never commits;
  // meanwhile the view reports that load's URL, which must not decide the check.
  main->start_uncommitted_load("data:text/html,refused");
  EXPECT_EQ(app->page_call("main", "plugin:app|version").value(), "0.3.4")
      << "judged by the committed page " << url;
  EXPECT_TRUE(app->has_listener("main", "ping"));
  // Once a new document commits, the old one's secret and listeners are gone.
  main->page_navigated("https://example.com/");
  EXPECT_FALSE(app->has_listener("main", "ping"));
  // Replays the secret the old document held. It must be refused although it was valid before the
  // navigation.
  EXPECT_EQ(app->frame_call("main", "plugin:app|version", {}, main->previous_secret()).message(),
            "native calls are accepted only from the top frame of a shell page");
}

}  // namespace
}  // namespace tovi
