/*
 * Pins the values a built Context carries: package and window settings, bundle and updater
 * settings, and the default icon. Those tests call build_context directly on the test's own
 * thread. The thread tests instead hand a builder to assemble_context or inner, to check where the
 * builder runs, what becomes of the asset table and how a throwing builder ends the process.
 */
#include "lib/context/context.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <string>

#include "lib/context/generated.h"

namespace tovi {
namespace {

Context built() { return build_context(std::make_unique<assets::EmbeddedAssets>()); }

TEST(StaticContext, IdentityAndPackageInformation) {
  Context ctx = built();
  EXPECT_EQ(ctx.config.product_name, "tovi");
  EXPECT_EQ(ctx.config.version, "0.3.4");
  EXPECT_EQ(ctx.package.version.text, "0.3.4");
  EXPECT_EQ(ctx.package.version.major, 0u);
  EXPECT_EQ(ctx.package.version.minor, 3u);
  EXPECT_EQ(ctx.package.version.patch, 4u);
  EXPECT_EQ(ctx.package.name, "tovi");
  EXPECT_EQ(ctx.package.authors, "you");
  EXPECT_EQ(ctx.package.target_name, "app");
  EXPECT_EQ(ctx.package.description.size(), 32u);
  // With a start position of 0, rfind can match at index 0 alone, so this is a prefix test.
  EXPECT_EQ(ctx.package.description.rfind("TOVI", 0), 0u);
  // A reverse-domain identifier names the application-data folder.
  EXPECT_EQ(ctx.config.identifier, "dev.tovi.desktop");
}

TEST(StaticContext, OneMainWindowOnTheEmbeddedIndex) {
  Context ctx = built();
  // Fatal on purpose, since the next line indexes the vector.
  ASSERT_EQ(ctx.config.windows.size(), 1u);
  const auto& w = ctx.config.windows[0];
  EXPECT_EQ(w.label, "main");
  EXPECT_EQ(w.title, "tovi");
  EXPECT_EQ(w.width, 1280.0);
  EXPECT_EQ(w.height, 800.0);
  EXPECT_EQ(w.min_width, 960.0);
  EXPECT_EQ(w.min_height, 600.0);
  EXPECT_EQ(resolve_window_url(w.url), "tovi://localhost/index.html");
  EXPECT_FALSE(ctx.config.csp.has_value());
  EXPECT_FALSE(ctx.config.global_page_api);
  EXPECT_EQ(ctx.config.dev_url.port, 5174);
  EXPECT_EQ(ctx.config.frontend_dist, "../dist");
}

TEST(StaticContext, BundleAndUpdaterSettings) {
  Context ctx = built();
  EXPECT_EQ(ctx.config.external_bins,
            (std::vector<std::string>{"binaries/tovi", "binaries/qbr", "binaries/opencode"}));
  EXPECT_EQ(
      ctx.config.bundle_icons,
      (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                "icons/icon.icns", "icons/icon.ico"}));
  ASSERT_EQ(ctx.config.updater.endpoints.size(), 1u);
  const std::string& endpoint = ctx.config.updater.endpoints[0];
  EXPECT_EQ(endpoint.rfind("https://", 0), 0u);
  EXPECT_NE(endpoint.find("/main/latest.json"), std::string::npos);
  EXPECT_EQ(ctx.config.updater.pubkey.size(), 152u);
  EXPECT_EQ(ctx.config.updater.install_mode, "passive");
}

TEST(StaticContext, DefaultIconIsOpaque32By32Rgba) {
  Context ctx = built();
  EXPECT_EQ(ctx.default_window_icon.width, 32u);
  EXPECT_EQ(ctx.default_window_icon.height, 32u);
  ASSERT_EQ(ctx.default_window_icon.rgba.size(), 4096u);
  // Four bytes a pixel and 32 * 32 pixels make 4096 bytes; alpha is the fourth byte, so the walk
  // visits 3, 7, 11 and so on. The first transparent pixel ends the test instead of printing up to
  // 1024 failures.
  for (std::size_t i = 3; i < 4096; i += 4)
    ASSERT_EQ(ctx.default_window_icon.rgba[i], 255) << "pixel " << i / 4;
}

TEST(SemanticVersion, RejectsMalformedText) {
  // Covers too few and too many parts, a leading letter, a zero-padded number and a trailing
  // blank.
  for (const char* bad : {"", "0.3", "0.3.4.5", "v0.3.4", "0.03.4", "0.3.x", "0.3.4 "})
    EXPECT_THROW(parse_semver(bad), std::invalid_argument) << bad;
  EXPECT_EQ(parse_semver("10.0.12").patch, 12u);
}

TEST(ContextThread, BuildsOnAnEightMebibyteStackAndKeepsTheAssetTable) {
  auto assets = std::make_unique<assets::EmbeddedAssets>();
  // Taken before the move, so the last check can show that the very same object arrives in the
  // Context, not a copy.
  const assets::EmbeddedAssets* passed = assets.get();
  std::size_t stack = 0;
  std::string name;
  // The builder records its own thread's stack size and name through the captured references;
  // 8388608 is 8 * 1024 * 1024.
  auto result = assemble_context(std::move(assets), [&](std::unique_ptr<assets::EmbeddedAssets> a) {
    pthread_attr_t attr;
    pthread_getattr_np(pthread_self(), &attr);
    pthread_attr_getstacksize(&attr, &stack);
    pthread_attr_destroy(&attr);
    char buf[32] = {};
    pthread_getname_np(pthread_self(), buf, sizeof buf);
    name = buf;
    return build_context(std::move(a));
  });
  ASSERT_TRUE(std::holds_alternative<Context>(result));
  EXPECT_EQ(stack, 8388608u);
  EXPECT_EQ(name, kContextThreadName);
  EXPECT_EQ(std::get<Context>(result).assets.get(), passed);
}

TEST(ContextThreadDeathTest, FailingBuilderWritesOneLineAndExits101) {
  // The return type must be spelled out: a body that just throws would deduce void.
  auto failing = [](std::unique_ptr<assets::EmbeddedAssets>) -> Context {
    throw std::invalid_argument("bad window pattern\nsecond line");
  };
  // The statement runs in a child process and the pattern is matched against its stderr. The
  // newline inside the exception text must come out as a space to keep the report on one line.
  EXPECT_EXIT(inner(std::make_unique<assets::EmbeddedAssets>(), failing),
              testing::ExitedWithCode(101),
              "^the generated context panicked during creation: bad window pattern second line\n$");
}

}  // namespace
}  // namespace tovi
