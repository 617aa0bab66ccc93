// The bridge's output tail, the lossy decoder and the pump's log lines.

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "lib/log/log.h"
#include "lib/sidecar/status.h"
#include "lib/sidecar/text.h"

namespace tovi {
namespace {

using platform::SidecarEvent;

const std::string kFffd = "\xEF\xBF\xBD";

struct DecodeCase {
  const char* name;
  std::string in;
  std::string out;
};

// A start that could still have become a valid character gets one mark as a whole, and a byte that
// fits nowhere gets its own. So E2 82 before "A" gives one mark, while E0 80 80 gives three: 80
// may not follow E0, and each 80 is then a stray byte.
TEST(SidecarDecode, ReplacesEachMaximalIllFormedSubpartOnce) {
  const DecodeCase cases[] = {
      {"ascii", "plain text\n", "plain text\n"},
      {"valid multibyte", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
       "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"lone 0xFF",
       "a\xFF"
       "b",
       "a" + kFffd + "b"},
      {"lone continuation", "\x80\x80", kFffd + kFffd},
      {"truncated 3-byte then ascii",
       "\xE2\x82"
       "A",
       kFffd + "A"},
      {"truncated 4-byte at end", "\xF0\x9F\x98", kFffd},
      {"overlong C0", "\xC0\xAF", kFffd + kFffd},
      {"E0 needs A0..BF", "\xE0\x80\x80", kFffd + kFffd + kFffd},
      {"surrogate ED A0", "\xED\xA0\x80", kFffd + kFffd + kFffd},
      {"F4 above max", "\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},
      {"F5 never valid", "\xF5", kFffd},
      {"bad byte inside sequence restarts", "\xE2\xFF\x82", kFffd + kFffd + kFffd},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sidecar::decode_utf8_lossy(c.in), c.out) << c.name;
    // Decoding leaves well-formed text unchanged and alters anything else, so comparing input with
    // output gives the expected validity without another column.
    EXPECT_EQ(sidecar::is_valid_utf8(c.in), c.in == c.out) << c.name;
  }
}

TEST(SidecarDecode, TrimsUnicodeWhiteSpaceOnly) {
  EXPECT_EQ(sidecar::trim_end("  text \t\r\n"), "  text");
  EXPECT_EQ(sidecar::trim_end("text\xC2\xA0\xE3\x80\x80"), "text");  // NBSP, ideographic space
  EXPECT_EQ(sidecar::trim(" \xE2\x80\x83x y\xE2\x80\xA8 "), "x y");  // em space, line separator
  // The last character ends in a continuation byte, which must not be cut off as if it were white
  // space of its own.
  EXPECT_EQ(sidecar::trim_end("caf\xC3\xA9"), "caf\xC3\xA9");
  EXPECT_EQ(sidecar::trim("   "), "");
}

struct TailCase {
  const char* name;
  std::string before;
  std::string append;
  std::size_t expected_size;
  std::string expected_prefix;
};

// The tail holds at most 4096 bytes and loses its oldest ones first. In the last case 4200 - 4096
// = 104 bytes have to go, but 104 = 34 * 3 + 2 falls inside a character, so the cut moves on to
// 105 and 4095 bytes remain.
TEST(SidecarTail, CutsTheFrontOnACharacterBoundary) {
  const std::string euro = "\xE2\x82\xAC";  // 3 bytes
  // 4200 is a multiple of 3, so the loop ends at exactly 1400 whole characters.
  std::string euros;
  while (euros.size() < 4200) euros += euro;
  const TailCase cases[] = {
      {"4000 + 200 drops 104", std::string(4000, 'a'), std::string(200, 'b'), 4096, "aaaa"},
      {"exactly 4096 keeps all", std::string(4000, 'a'), std::string(96, 'b'), 4096, "aaaa"},
      {"10000 alone keeps its last 4096", "old", std::string(5000, 'x') + std::string(5000, 'y'),
       4096, "yyyy"},
      // 4200 bytes of 3-byte characters: cut at 104 lands mid-character (104 % 3 == 2)
      {"cut moves past continuation bytes", "", euros, 4095, euro},
  };
  for (const auto& c : cases) {
    SidecarStatus s;
    if (!c.before.empty()) s.append_output(c.before);
    s.append_output(c.append);
    const std::string tail = s.copy_tail();
    EXPECT_EQ(tail.size(), c.expected_size) << c.name;
    EXPECT_EQ(tail.substr(0, c.expected_prefix.size()), c.expected_prefix) << c.name;
    EXPECT_TRUE(sidecar::is_valid_utf8(tail)) << c.name;
  }
}

// An append larger than the limit pushes out all earlier text, multibyte characters included. The
// repeating alphabet makes a shifted cut visible: the tail has to start at index 5904, and 5904 %
// 26 = 2 gives the letter "c".
TEST(SidecarTail, AppendOfTenThousandAsciiBytesLeavesTheirEnd) {
  std::string big;
  for (int i = 0; i < 10000; ++i) big += static_cast<char>('a' + i % 26);
  SidecarStatus s;
  s.append_output("\xE2\x82\xAC start");
  s.append_output(big);
  EXPECT_EQ(s.copy_tail(), big.substr(10000 - 4096));
}

TEST(SidecarPump, LogsEachEventAndUpdatesTheStatus) {
  log::ScopedCapture capture;
  SidecarStatus s;
  // The log line loses its trailing blanks and line end, while the tail checked at the end keeps
  // the bytes as they came.
  pump_event(SidecarEvent::out("listening  \r\n"), s);
  pump_event(SidecarEvent::err("bad \xFF byte\n"), s);
  pump_event(SidecarEvent::error("pipe broke"), s);
  pump_event(SidecarEvent::out("next\n"), s);
  pump_event(SidecarEvent::out("\n"), s);
  // Neither error output nor an error event counts as an exit; only a termination sets the flag.
  EXPECT_FALSE(s.exited());
  pump_event(SidecarEvent::terminated(0, std::nullopt), s);
  pump_event(SidecarEvent::terminated(std::nullopt, 9), s);
  // Output that arrives after the termination is still logged and added to the tail.
  pump_event(SidecarEvent::out("  late line"), s);

  const auto recs = capture.records();
  // Nine pump calls would be wrong here: each of the eight events gives one record, and the
  // indexes below rely on that.
  ASSERT_EQ(recs.size(), 8u);
  EXPECT_EQ(recs[0].level, log::Level::kInfo);
  EXPECT_EQ(recs[0].message, "[sidecar] listening");
  EXPECT_EQ(recs[1].level, log::Level::kWarn);
  EXPECT_EQ(recs[1].message, "[sidecar] bad " + kFffd + " byte");
  EXPECT_EQ(recs[2].message, "[sidecar] error: pipe broke");
  EXPECT_EQ(recs[2].level, log::Level::kWarn);
  EXPECT_EQ(recs[4].message, "[sidecar] ");
  EXPECT_EQ(recs[5].message, "[sidecar] exited code=Some(0) signal=None");
  EXPECT_EQ(recs[6].message, "[sidecar] exited code=None signal=Some(9)");
  EXPECT_EQ(recs[6].level, log::Level::kWarn);
  EXPECT_EQ(recs[7].message, "[sidecar]   late line");  // leading blanks stay

  EXPECT_TRUE(s.exited());
  // Line ends stay; the error text has none, so the next line continues it.
  EXPECT_EQ(s.copy_tail(), "listening  \r\nbad " + kFffd + " byte\npipe brokenext\n\n  late line");
}

// An escape sequence or a carriage return from the bridge could otherwise change how the log is
// displayed or imitate a separate line. The final line end is trimmed rather than escaped, while
// U+0085 stands inside the text and is written out.
TEST(SidecarPump, EscapesControlCharactersOfBridgeOutput) {
  log::ScopedCapture capture;
  SidecarStatus s;
  pump_event(SidecarEvent::out("a\x1b[31mred\rfake line\xC2\x85x\n"), s);
  EXPECT_EQ(capture.messages().at(0), "[sidecar] a\\x1b[31mred\\rfake line\\u{85}x");
}

TEST(SidecarPump, ThreadDrainsTheStreamInOrder) {
  log::ScopedCapture quiet;
  auto events = std::make_shared<platform::SidecarEvents>();
  auto status = std::make_shared<SidecarStatus>();
  // The hundred lines take 10 * 2 + 90 * 3 = 290 bytes, far below the tail's limit, so nothing is
  // cut. The stream is filled and closed before the pump starts.
  for (int i = 0; i < 100; ++i) events->push(SidecarEvent::out(std::to_string(i) + "\n"));
  events->push(SidecarEvent::terminated(1, std::nullopt));
  events->close();
  start_output_pump(events, status);
  // Waits for the pump's thread in steps of 2 ms, at most 500 times, so a pump that never finishes
  // fails the test instead of hanging it.
  for (int i = 0; i < 500 && !status->exited(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_TRUE(status->exited());
  // Everything before the termination is in the tail once exited is seen.
  EXPECT_EQ(status->copy_tail().substr(status->copy_tail().size() - 3), "99\n");
}

}  // namespace
}  // namespace tovi
