// The failure text and the boot-error page.

#include "lib/sidecar/boot_error.h"

#include <gtest/gtest.h>

#include <string>

#include "fixtures/support.h"
#include "lib/log/log.h"

namespace tovi {
namespace {

const std::string kHint(kRestartHint);

// Builds the text expected when the output has a line to quote: failed("two") is the heading, then
// "two", then the restart hint, each on its own line.
std::string failed(const std::string& line) {
  return "tovi sidecar failed to start:\n" + line + "\n" + kHint;
}
// Expected when there is nothing to quote. It copies kHint during static initialization, so it
// must stay below it.
const std::string kDidNotStart = "tovi sidecar did not start. " + kHint;

TEST(BootErrorText, TakesTheLastNonBlankLineTrimmed) {
  struct Case {
    const char* name;
    std::string output;
    std::string expected;
  };
  // Only a line feed separates lines. A carriage return is trimmed at a line's edge but kept
  // inside, so "x\ra\ry" counts as one line. The bytes C2 A0 are a no-break space in UTF-8, so the
  // blank test has to know more than ASCII.
  const Case cases[] = {
      {"text, empty, blanks", "first\n  the error  \n\n   \n", failed("the error")},
      {"crlf line end", "a\r\nbind failed\r\n", failed("bind failed")},
      {"no line feed at all", "  only line  ", failed("only line")},
      {"last line without line end", "one\ntwo", failed("two")},
      {"inner carriage return stays", "x\ra\ry\n", failed("x\ra\ry")},
      {"empty", "", kDidNotStart},
      {"blank lines only", "\n  \n\t\r\n", kDidNotStart},
      {"unicode blanks only", "\xC2\xA0\n", kDidNotStart},
  };
  for (const auto& c : cases) EXPECT_EQ(format_boot_error(c.output), c.expected) << c.name;
}

// Reverses the percent-encoding of a data URL.
std::string decode_data_url(const std::string& url) {
  const std::string prefix = "data:text/html;charset=utf-8,";
  // rfind with position 0 can match only at the start, so this is a starts-with check. A mismatch
  // is recorded and decoding goes on.
  EXPECT_EQ(url.rfind(prefix, 0), 0u);
  std::string out;
  for (std::size_t i = prefix.size(); i < url.size(); ++i) {
    if (url[i] == '%') {
      // The two hex digits after the percent sign make one byte: "%0A" becomes 10, a line feed.
      // Bytes of a multi-byte character are rebuilt one at a time.
      out += static_cast<char>(std::stoi(url.substr(i + 1, 2), nullptr, 16));
      // Skips the two digits; the loop's own increment steps past the percent sign.
      i += 2;
    } else {
      out += url[i];
    }
  }
  return out;
}

TEST(BootErrorPage, MessageIsEscapedAndSurvivesTheDataUrl) {
  // Mixes markup, an entity already written out, quotes, a line feed, "#", a bare percent sign, a
  // ready-made "%25" and a two-byte character.
  const std::string message = "a <b>&amp; \"q\" 'x'\nline #2 100%25 % done\ncaf\xC3\xA9";
  const std::string url = boot_error_data_url(message);
  // Nothing in the URL can end it early or be read as a fragment or escape.
  EXPECT_EQ(url.find('#'), std::string::npos);
  EXPECT_EQ(url.find('\n'), std::string::npos);
  EXPECT_EQ(url.find(' '), std::string::npos);
  const std::string page = decode_data_url(url);
  // One round of decoding must give the page back byte for byte, so the "%25" in the message may
  // not shrink to "%".
  EXPECT_EQ(page, boot_error_page(message));
  // The typed "&amp;" turns into "&amp;amp;", so the reader sees what was written. Quotes stay as
  // they are because the message is element text, not an attribute value.
  EXPECT_NE(page.find("<div class=\"m\">a &lt;b&gt;&amp;amp; \"q\" 'x'\nline #2 100%25 % "
                      "done\ncaf\xC3\xA9</div>"),
            std::string::npos);
  EXPECT_NE(page.find(">Restart</button></div></body></html>"), std::string::npos);
  EXPECT_EQ(page.rfind("<!doctype html><html><head><meta charset=\"utf-8\"><style>html,body{", 0),
            0u);
  EXPECT_EQ(page.find("<title>"), std::string::npos);
}

TEST(BootErrorPage, RestartButtonInvokesTheNativeCommandOrAlerts) {
  const std::string page = boot_error_page("x");
  // These are text searches only; the page's script is not run.
  EXPECT_NE(page.find("window.__TOVI_NATIVE__"), std::string::npos);
  EXPECT_NE(page.find("invoke('restart_app')"), std::string::npos);
  EXPECT_NE(page.find("alert('Quit tovi (Cmd+Q) and relaunch.')"), std::string::npos);
}

class RecordingHost final : public BootHost {
 public:
  bool window = true;
  std::string refuse;
  std::vector<std::string> urls;
  bool has_main_window() override { return window; }
  Status navigate_main(const std::string& url) override {
    // Recorded before the refusal is looked at, so a refused load still appears in urls.
    urls.push_back(url);
    if (!refuse.empty()) return make_error(refuse);
    return {};
  }
  Result<platform::SpawnedSidecar> spawn_bridge(const std::vector<std::string>&) override {
    return make_error("unused");
  }
  platform::StateRegistry& state() override { return m_state; }

 private:
  platform::StateRegistry m_state;
};

// Each block has its own capture and host, so one case's messages cannot count in the next.
TEST(BootErrorPage, SurfaceLogsWhyItCouldNotShowThePage) {
  {
    log::ScopedCapture capture;
    RecordingHost host;
    host.window = false;
    surface_boot_error(host, "boom");
    EXPECT_TRUE(host.urls.empty());
    EXPECT_EQ(capture.messages(),
              std::vector<std::string>{"cannot surface boot error: main webview not found"});
  }
  {
    log::ScopedCapture capture;
    RecordingHost host;
    host.refuse = "load refused";
    surface_boot_error(host, "boom");
    EXPECT_EQ(capture.messages(),
              std::vector<std::string>{"failed to navigate to boot-error page: load refused"});
  }
  {
    log::ScopedCapture capture;
    RecordingHost host;
    surface_boot_error(host, "boom");
    ASSERT_EQ(host.urls.size(), 1u);
    EXPECT_EQ(host.urls[0], boot_error_data_url("boom"));
    EXPECT_TRUE(capture.messages().empty());
  }
}

}  // namespace
}  // namespace tovi
