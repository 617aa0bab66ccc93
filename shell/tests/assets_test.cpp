/*
 * Checks the embedded asset table against the build directory that TOVI_DIST_DIR names, which must
 * therefore exist when the tests run. One test goes from the files on disk to the table, another
 * from the references inside the embedded text files to the table's keys. Keys are rooted paths
 * with forward slashes, such as /index.html. The remaining tests cover exact lookup, content types
 * and the refusal of damaged streams.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "lib/assets/embedded_assets.h"

namespace tovi::assets {
namespace {

namespace fs = std::filesystem;

const fs::path kDist = TOVI_DIST_DIR;

// Binary mode keeps line endings untouched, which the byte comparison needs. A file that cannot be
// opened reads as an empty string.
std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(EmbeddedAssets, EveryFileOfTheBuildRoundTripsByteForByte) {
  EmbeddedAssets table;
  std::size_t files = 0;
  for (const auto& item : fs::recursive_directory_iterator(kDist)) {
    if (!item.is_regular_file()) continue;
    ++files;
    // A file assets/a.js under the build directory becomes /assets/a.js; generic_string() gives
    // forward slashes on every platform.
    std::string key = "/" + fs::relative(item.path(), kDist).generic_string();
    auto asset = table.get(key);
    ASSERT_TRUE(asset.has_value()) << key;
    EXPECT_EQ(asset->bytes, read(item.path())) << key;
  }
  // Each file was found under its own key, so equal counts leave no room for an entry without a
  // file.
  EXPECT_EQ(table.size(), files);
  ASSERT_TRUE(table.get("/index.html").has_value());
}

TEST(EmbeddedAssets, LookupIsExact) {
  EmbeddedAssets table;
  for (const char* miss :
       {"index.html", "/index.html/", "/INDEX.HTML", "/", "", "/index.html?x=1", "/../index.html"})
    EXPECT_FALSE(table.get(miss).has_value()) << miss;
}

// Every file that the page, the style sheets and the scripts name is in the table.
TEST(EmbeddedAssets, EveryReferencedFileIsEmbedded) {
  EmbeddedAssets table;
  std::set<std::string> keys;
  for (const auto& e : table.entries()) keys.insert(e.key);
  // A reference with a query or fragment is not matched at all, because the closing quote must
  // follow directly. The style sheet pattern below skips such references likewise.
  const std::regex html_ref(R"re((?:src|href)="([^"#?]+)")re");
  const std::regex css_ref(R"re(url\(\s*['"]?([^'")?#]+)['"]?\s*\))re");
  const std::regex js_ref(
      R"re(["'`]((?:\.{1,2}/|/|assets/)[\w\-./]+\.(?:js|css|woff2?|png|svg))["'`])re");
  std::size_t checked = 0;
  for (const auto& key : keys) {
    const std::regex* pattern = nullptr;
    if (key.ends_with(".html"))
      pattern = &html_ref;
    else if (key.ends_with(".css"))
      pattern = &css_ref;
    else if (key.ends_with(".js"))
      pattern = &js_ref;
    if (!pattern) continue;
    // The regex iterators point into this string, so it needs a name that lives through the loop.
    std::string text = table.get(key)->bytes;
    fs::path dir = fs::path(key).parent_path();
    for (std::sregex_iterator it(text.begin(), text.end(), *pattern), end; it != end; ++it) {
      std::string ref = (*it)[1];
      if (ref.find("://") != std::string::npos || ref.rfind("data:", 0) == 0) continue;
      // A leading slash or assets/ counts from the root, anything else from the naming file's
      // directory: ./b.woff2 in /assets/a.css becomes /assets/b.woff2.
      fs::path resolved = ref[0] == '/'                  ? fs::path(ref)
                          : ref.rfind("assets/", 0) == 0 ? fs::path("/") / ref
                                                         : dir / ref;
      std::string target = resolved.lexically_normal().generic_string();
      EXPECT_TRUE(keys.count(target)) << key << " names " << ref << " (" << target << ")";
      ++checked;
    }
  }
  // Without this, patterns that matched nothing would let the test pass.
  EXPECT_GT(checked, 0u) << "the page names at least its main script";
}

TEST(EmbeddedAssets, ContentTypeFollowsTheExtension) {
  struct Case {
    const char* key;
    const char* type;
  };
  for (const Case& c :
       {Case{"/index.html", "text/html; charset=utf-8"},
        Case{"/assets/index-AbC_12-x.js", "text/javascript; charset=utf-8"},
        Case{"/assets/index-AbC.css", "text/css; charset=utf-8"},
        Case{"/assets/index-AbC.js.map", "application/json"},
        Case{"/assets/inter-latin-400-normal-x.woff2", "font/woff2"},
        Case{"/assets/inter-latin-400-normal-x.woff", "font/woff"},
        Case{"/favicon.png", "image/png"}, Case{"/assets/no-extension", "application/octet-stream"},
        Case{"/assets.dir/file", "application/octet-stream"}})
    EXPECT_EQ(content_type(c.key), c.type) << c.key;
}

TEST(EmbeddedAssets, CorruptOrMisSizedStreamsAreRefused) {
  EmbeddedAssets table;
  auto stream = table.compressed("/index.html");
  ASSERT_TRUE(stream.has_value());
  std::size_t raw = read(kDist / "index.html").size();
  EXPECT_TRUE(decompress(*stream, raw));
  // The stated size has to match exactly; even one byte too few is refused.
  EXPECT_FALSE(decompress(*stream, raw - 1));
  EXPECT_FALSE(decompress(stream->substr(0, stream->size() / 2), raw));
  EXPECT_FALSE(decompress("not brotli at all", 17));
}

}  // namespace
}  // namespace tovi::assets
