// The ten native commands: dispatch by exact name, argument reading, the
// Keychain-backed preferences and token with their log lines, and restart.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "lib/commands/args.h"
#include "lib/commands/update_prefs.h"
#include "lib/log/log.h"
#include "lib/state/managed.h"
#include "platform/fake/fake_app.h"
#include "platform/fake/fake_keychain.h"

namespace tovi {
namespace {

using platform::CommandOutcome;
using platform::Json;
using Kind = CommandOutcome::Kind;

// Runs commands against a fake Keychain and a map in place of the process environment, and
// captures the log. Most tests compare three things for a call: the outcome, the log line and what
// the store holds afterwards.
class Commands : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::AppSpec spec;
    spec.windows = {{"main", "tovi://localhost/index.html", "tovi"}};
    app = std::make_unique<platform::fake::FakeApp>(std::move(spec));
    app->start();
    env.keychain = &keychain;
    // A name not in the map gives nothing, while one mapped to an empty text gives that text, so
    // tests can tell an unset variable from an empty one.
    env.getenv = [this](const char* name) -> std::optional<std::string> {
      auto it = vars.find(name);
      if (it == vars.end()) return std::nullopt;
      return it->second;
    };
  }

  CommandOutcome call(const std::string& command, Json args = Json::object()) {
    platform::Invocation inv{"main", "tovi://localhost/index.html", command, std::move(args)};
    return dispatch_command_in(env, *app, inv);
  }
  std::vector<log::ScopedCapture::Record> records() const { return capture.records(); }
  // Uses a check that does not stop the test, since the stopping kind is not allowed in a function
  // that returns a value. Without a record it returns an empty text instead of reading past the
  // end.
  std::string only_line() const {
    auto r = records();
    EXPECT_EQ(r.size(), 1u);
    return r.empty() ? "" : r[0].message;
  }

  std::unique_ptr<platform::fake::FakeApp> app;
  platform::fake::FakeKeychain keychain;
  std::map<std::string, std::string> vars;
  CommandEnv env;
  log::ScopedCapture capture;
};

TEST_F(Commands, PrefGetAnswersTheStoredValueOrNull) {
  // The surrounding blanks are part of the value: it must come back with them, and the logged
  // length is 6 and not 4.
  keychain.put("tovi", "update-enabled", " true ");
  keychain.put("tovi", "empty", "");
  // One character in three bytes, which shows that the logged length counts bytes.
  keychain.put("tovi", "euro", "\xE2\x82\xAC");
  // These bytes are not UTF-8 and cannot become a JSON text, so the read is answered and logged as
  // a miss, like a key that does not exist.
  keychain.put("tovi", "binary", "\xFF\xFE");
  struct Case {
    std::string key;
    Json answer;
    std::string line;
  };
  const std::string p = "update pref read component=updater op=pref_get key=";
  const Case cases[] = {
      {"update-enabled", " true ", p + "update-enabled result=hit len=6"},  // not trimmed
      {"empty", "", p + "empty result=hit len=0"},
      {"euro", "\xE2\x82\xAC", p + "euro result=hit len=3"},
      {"missing", nullptr, p + "missing result=miss"},
      {"binary", nullptr, p + "binary result=miss"},
      {"", nullptr, p + " result=miss"},
  };
  for (const auto& c : cases) {
    log::ScopedCapture each;
    auto out = call("update_pref_get", {{"key", c.key}});
    EXPECT_EQ(out.kind(), Kind::kResolved) << c.key;
    EXPECT_EQ(out.value(), c.answer) << c.key;
    ASSERT_EQ(each.records().size(), 1u) << c.key;
    EXPECT_EQ(each.records()[0].level, log::Level::kInfo);
    EXPECT_EQ(each.records()[0].message, c.line);
  }
  // A failing store is answered with null as well, so the page cannot tell it from a missing key
  // by the answer.
  keychain.fail_with("Platform secure storage failure: boom");
  auto out = call("update_pref_get", {{"key", "update-enabled"}});
  EXPECT_EQ(out.value(), nullptr);
}

TEST_F(Commands, PrefSetStoresAndLogsOnlyTheLength) {
  // The value has seven plain characters and one of two bytes, hence the length of 9 in the log
  // line.
  auto out = call("update_pref_set", {{"key", "update-token"}, {"value", "s3cr3t-\xC3\xA9"}});
  EXPECT_EQ(out.kind(), Kind::kResolved);
  EXPECT_EQ(keychain.peek("tovi", "update-token"), "s3cr3t-\xC3\xA9");
  EXPECT_EQ(only_line(),
            "update pref written component=updater op=pref_set key=update-token len=9 ok=true");
  // The value may be a secret, so its length is logged in its place.
  EXPECT_EQ(records()[0].message.find("s3cr3t"), std::string::npos);
}

// An empty value is a value and not a deletion: it replaces the old one, and reading it back gives
// an empty text rather than null, logged as a hit of length 0.
TEST_F(Commands, PrefSetOfAnEmptyValueStoresIt) {
  keychain.put("tovi", "k", "old");
  EXPECT_EQ(call("update_pref_set", {{"key", "k"}, {"value", ""}}).kind(), Kind::kResolved);
  EXPECT_EQ(keychain.peek("tovi", "k"), "");
  EXPECT_EQ(call("update_pref_get", {{"key", "k"}}).value(), "");
  auto r = records();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].message, "update pref written component=updater op=pref_set key=k len=0 ok=true");
  EXPECT_EQ(r[1].message, "update pref read component=updater op=pref_get key=k result=hit len=0");
}

TEST_F(Commands, EmptyKeyCannotBeWrittenOrDeleted) {
  // Writing and deleting under an empty key both reject with the same text and log one line at
  // ERROR. Reading under an empty key is milder: it resolves with null, as the table of reads
  // above shows.
  for (auto [command, args, line] : {
           std::tuple{"update_pref_set", Json{{"key", ""}, {"value", "v"}},
                      "update pref write failed component=updater op=pref_set key= err=credential "
                      "store unavailable"},
           std::tuple{"update_pref_delete", Json{{"key", ""}},
                      "update pref delete failed component=updater op=pref_delete key= "
                      "err=credential store unavailable"},
       }) {
    log::ScopedCapture each;
    auto out = call(command, args);
    EXPECT_EQ(out.kind(), Kind::kRejected);
    EXPECT_EQ(out.message(), "credential store unavailable");
    ASSERT_EQ(each.records().size(), 1u);
    EXPECT_EQ(each.records()[0].level, log::Level::kError);
    EXPECT_EQ(each.records()[0].message, line);
  }
}

// The store is reached with short, printable keys and small values only; a
// refused call changes nothing and logs a long key cut short.
TEST_F(Commands, OversizeAndControlCharacterKeysNeverReachTheStore) {
  // These two items are bait. A key cut at its NUL byte would turn into one of them,
  // "update-token" or the empty account, and the checks at the end would see the change.
  keychain.put("tovi", "update-token", "kept");
  keychain.put("tovi", "", "under the empty account");
  // 32 shifted left by 20 is 33554432, the byte count expected in both the refusal and the
  // shortened log text.
  const std::string long_key(32u << 20, 'k');
  const std::string cut = std::string(kLoggedKeyBytes, 'k') + "...(33554432 bytes)";
  // The limits are written out as numbers here, so changing the constants makes this test fail and
  // the new text has to be chosen on purpose.
  const std::string too_long = "preference key too long: 33554432 bytes (at most 128)";
  const std::string control = "preference key holds a control character";
  struct Case {
    const char* what;
    std::string key;
    std::string value;
    std::string refusal;
    std::string logged_key;
  };
  // Strings with a NUL need an explicit length, or they would end there: twelve letters, the NUL
  // and the x make 14. The last column shows how a key is made printable: a line feed as \n, other
  // ASCII control bytes in hex, and the two-byte C1 control as a single code point.
  const Case cases[] = {
      {"a 32 MiB key", long_key, "v", too_long, cut},
      {"one byte over the key cap", std::string(kMaxPrefKeyBytes + 1, 'a'), "v",
       "preference key too long: 129 bytes (at most 128)",
       std::string(kLoggedKeyBytes, 'a') + "...(129 bytes)"},
      {"NUL aliasing update-token", std::string("update-token\0x", 14), "v", control,
       "update-token\\x00x"},
      {"a lone NUL", std::string("\0", 1), "v", control, "\\x00"},
      {"a line feed", "a\nb", "v", control, "a\\nb"},
      {"DEL", "a\x7F", "v", control, "a\\x7f"},
      {"a C1 control", "a\xC2\x85", "v", control, "a\\u{85}"},
      {"a value over the cap", "k", std::string(kMaxPrefValueBytes + 1, 'v'),
       "preference value too long: 16385 bytes (at most 16384)", "k"},
  };
  for (const auto& c : cases) {
    log::ScopedCapture each;
    auto set = call("update_pref_set", {{"key", c.key}, {"value", c.value}});
    EXPECT_EQ(set.kind(), Kind::kRejected) << c.what;
    EXPECT_EQ(set.message(), c.refusal) << c.what;
    auto records = each.records();
    ASSERT_EQ(records.size(), 1u) << c.what;
    EXPECT_EQ(records[0].message, "update pref write failed component=updater op=pref_set key=" +
                                      c.logged_key + " err=" + c.refusal)
        << c.what;
    if (c.value.size() > 1) continue;  // the key itself is fine
    // Deletion applies the same key check as writing and gives the same refusal. Reading a refused
    // key does not reject but answers null.
    auto del = call("update_pref_delete", {{"key", c.key}});
    EXPECT_EQ(del.message(), c.refusal) << c.what;
    auto get = call("update_pref_get", {{"key", c.key}});
    EXPECT_EQ(get.kind(), Kind::kResolved) << c.what;
    EXPECT_EQ(get.value(), nullptr) << c.what;
    // Even the 32 MiB key must give a short log line, because the cut is made before the key is
    // put into the message.
    EXPECT_LT(each.records().back().message.size(), 200u) << c.what;
  }
  // Both planted items are unchanged, and the value that was over its cap left nothing under k.
  EXPECT_EQ(keychain.peek("tovi", "update-token"), "kept");
  EXPECT_EQ(keychain.peek("tovi", ""), "under the empty account");
  EXPECT_FALSE(keychain.peek("tovi", "k"));
  // At the caps the store is reached.
  EXPECT_EQ(call("update_pref_set", {{"key", std::string(kMaxPrefKeyBytes, 'a')},
                                     {"value", std::string(kMaxPrefValueBytes, 'v')}})
                .kind(),
            Kind::kResolved);
}

TEST_F(Commands, StoreFailuresRejectWithTheStoreText) {
  const std::string text =
      "Couldn't access platform secure storage: org.freedesktop.secrets was not provided";
  // The failure stays in force for both calls below. The text of the store must reach the page
  // unchanged and also close the log line.
  keychain.fail_with(text);
  auto set = call("update_pref_set", {{"key", "k"}, {"value", "v"}});
  EXPECT_EQ(set.kind(), Kind::kRejected);
  EXPECT_EQ(set.message(), text);
  auto del = call("update_pref_delete", {{"key", "k"}});
  EXPECT_EQ(del.message(), text);
  auto r = records();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].message,
            "update pref write failed component=updater op=pref_set key=k err=" + text);
  EXPECT_EQ(r[1].message,
            "update pref delete failed component=updater op=pref_delete key=k err=" + text);
  EXPECT_EQ(r[1].level, log::Level::kError);
}

TEST_F(Commands, DeleteOfAnAbsentItemIsASuccess) {
  keychain.put("tovi", "k", "v");
  const std::string tail = " component=updater op=pref_delete key=k";
  // The first round removes the item, the other two find none. All three resolve with null, so a
  // caller can repeat a deletion; the difference shows just in the log, as ok or noentry.
  for (const char* result : {" result=ok", " result=noentry", " result=noentry"}) {
    log::ScopedCapture each;
    auto out = call("update_pref_delete", {{"key", "k"}});
    EXPECT_EQ(out.kind(), Kind::kResolved);
    EXPECT_EQ(out.value(), nullptr);
    ASSERT_EQ(each.records().size(), 1u);
    // The wording follows the result: "deleted" when an item was removed, "delete" when there was
    // none.
    EXPECT_EQ(each.records()[0].message,
              std::string(std::string(result) == " result=ok" ? "update pref deleted"
                                                              : "update pref delete") +
                  tail + result);
  }
  EXPECT_FALSE(keychain.peek("tovi", "k"));
}

// A stored token that is not empty wins, and the environment is then not read. An empty, missing
// or unreadable one falls through to the variable, which must itself be non-empty and valid UTF-8.
// Every case resolves, with null when neither source helps.
TEST_F(Commands, UpdateTokenComesFromTheKeychainThenTheEnvironment) {
  const std::string p = "update token resolved component=updater op=get_token ";
  struct Case {
    const char* name;
    std::optional<std::string> stored;
    std::optional<std::string> var;
    bool store_fails;
    Json answer;
    // The expected lines in order: the Keychain's result comes first, and a second line names the
    // source that was used in the end, or none.
    std::vector<std::string> lines;
  };
  // A stored token of blanks, tok and a blank keeps both blanks, hence the length of 5. Where the
  // Keychain has an empty item, the first line says empty rather than miss, so the log tells the
  // two apart.
  const Case cases[] = {
      {"stored wins, env unread",
       " tok ",
       "env-token",
       false,
       " tok ",
       {p + "source=keychain result=hit token_len=5"}},
      {"empty stored, env set",
       "",
       "env-token",
       false,
       "env-token",
       {p + "source=keychain result=empty", p + "source=env result=hit token_len=9"}},
      {"empty stored, env unset",
       "",
       std::nullopt,
       false,
       nullptr,
       {p + "source=keychain result=empty", p + "source=none result=miss"}},
      {"missing, env empty",
       std::nullopt,
       "",
       false,
       nullptr,
       {p + "source=keychain result=miss", p + "source=none result=miss"}},
      {"missing, env not utf-8",
       std::nullopt,
       "\xFF",
       false,
       nullptr,
       {p + "source=keychain result=miss", p + "source=none result=miss"}},
      {"stored not utf-8",
       "\xC3",
       "e",
       false,
       "e",
       {"update token read failed component=updater op=get_token source=keychain result=err "
        "err=Password "
        "cannot be UTF-8 encoded",
        p + "source=env result=hit token_len=1"}},
      {"store fails",
       std::nullopt,
       std::nullopt,
       true,
       nullptr,
       {"update token read failed component=updater op=get_token source=keychain result=err "
        "err=Platform "
        "secure storage failure: locked",
        p + "source=none result=miss"}},
  };
  for (const auto& c : cases) {
    // A new store for each case keeps an item or a failure set by one case from reaching the next.
    platform::fake::FakeKeychain store;
    if (c.stored) store.put("tovi", "update-token", *c.stored);
    if (c.store_fails) store.fail_with("Platform secure storage failure: locked");
    env.keychain = &store;
    // Cleared for the same reason: an unset variable must really be absent and not left over from
    // the case before.
    vars.clear();
    if (c.var) vars["TOVI_UPDATE_TOKEN"] = *c.var;
    log::ScopedCapture each;
    auto out = get_update_token(env);
    EXPECT_EQ(out.kind(), Kind::kResolved) << c.name;
    EXPECT_EQ(out.value(), c.answer) << c.name;
    EXPECT_EQ(each.messages(), c.lines) << c.name;
    // The first line is at WARN when the Keychain could not be read, by a failure or by bytes that
    // are not UTF-8. A missing or empty item is ordinary and stays at INFO.
    EXPECT_EQ(each.records().front().level,
              c.store_fails || c.name == std::string("stored not utf-8") ? log::Level::kWarn
                                                                         : log::Level::kInfo)
        << c.name;
  }
}

TEST_F(Commands, ArgumentErrorsRejectBeforeTheBodyRuns) {
  keychain.put("tovi", "k", "v");
  struct Case {
    const char* command;
    Json args;
    const char* names;  // text the message must hold
  };
  // Covers a missing argument, a wrong type and an explicit null, none of which is converted or
  // replaced by a default. The number 5 is not turned into a text, nor the text "true" into a
  // flag.
  const Case cases[] = {
      {"update_pref_get", Json::object(), "key"},
      {"update_pref_get", {{"key", 5}}, "key"},
      {"update_pref_set", {{"key", "k"}}, "value"},
      {"update_pref_set", {{"value", "v"}}, "key"},
      {"update_pref_set", {{"key", "k"}, {"value", nullptr}}, "value"},
      {"update_pref_delete", {{"key", true}}, "key"},
      {"set_overlay_enabled", {{"enabled", "true"}}, "enabled"},
      {"crop_captured_region", Json::object(), "rect"},
  };
  for (const auto& c : cases) {
    auto out = call(c.command, c.args);
    EXPECT_EQ(out.kind(), Kind::kRejected) << c.command << c.args;
    // The message has to name the command and the argument, so a page can tell which call and
    // which value was wrong.
    EXPECT_NE(out.message().find(c.command), std::string::npos) << out.message();
    EXPECT_NE(out.message().find(c.names), std::string::npos) << out.message();
  }
  // No log line and an unchanged item show that the commands stopped at their arguments, since
  // their bodies log each read, write and deletion of a preference.
  EXPECT_TRUE(records().empty());
  EXPECT_EQ(keychain.peek("tovi", "k"), "v");
}

TEST_F(Commands, RectArgumentTakesObjectOrArrayOfIntegers) {
  struct Case {
    Json rect;
    bool ok;
    const char* detail;
  };
  // x and y are signed and w and h unsigned, all of 32 bits: -2147483648 and 4294967295 are
  // accepted, 2147483648 for x and -1 for w are not. A fraction is refused rather than rounded. A
  // height of 0 passes, because the smallest size is the crop's concern. An array must have
  // exactly four elements, while an object may carry extra fields.
  const Case cases[] = {
      {{{"x", 100}, {"y", 100}, {"w", 400}, {"h", 300}}, true, ""},
      {Json::array({100, 100, 400, 300}), true, ""},
      {{{"x", -50}, {"y", -2147483648LL}, {"w", 4294967295LL}, {"h", 0}, {"extra", "ignored"}},
       true,
       ""},
      {{{"x", 0}, {"y", 0}, {"w", 100}}, false, "missing field `h`"},
      {Json::array({1, 2, 3}), false, "struct ScreenRect with 4 elements"},
      {Json::array({1, 2, 3, 4, 5}), false, "invalid length 5"},
      {{{"x", 1.5}, {"y", 0}, {"w", 10}, {"h", 10}}, false, "floating point"},
      {{{"x", 0}, {"y", 0}, {"w", -1}, {"h", 10}}, false, "u32"},
      {{{"x", 2147483648LL}, {"y", 0}, {"w", 1}, {"h", 1}}, false, "i32"},
      {"a string", false, "expected struct ScreenRect"},
      {{{"x", "1"}, {"h", -1}}, false, "u32"},  // h is examined first
  };
  for (const auto& c : cases) {
    auto r = read_rect_arg("crop_captured_region", {{"rect", c.rect}}, "rect");
    EXPECT_EQ(r.ok(), c.ok) << c.rect;
    if (!c.ok) {
      EXPECT_NE(r.error().find(c.detail), std::string::npos) << r.error();
    }
  }
  // Four different numbers, so that two fields read in the wrong order would be noticed.
  auto r = read_rect_arg("crop_captured_region",
                         {{"rect", {{"x", -50}, {"y", 7}, {"w", 100}, {"h", 9}}}}, "rect");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.value().x, -50);
  EXPECT_EQ(r.value().y, 7);
  EXPECT_EQ(r.value().w, 100u);
  EXPECT_EQ(r.value().h, 9u);
}

TEST_F(Commands, NamesMatchExactly) {
  // Other letter case, a trailing blank, a shortened name and an empty one are all reported as not
  // handled. That differs from a rejection: it means that no command of this name exists here.
  for (const char* name : {"Update_pref_get", "UPDATE_PREF_GET", "update_pref_get ", "restart", "",
                           "plugin:log|log"}) {
    EXPECT_EQ(call(name, {{"key", "k"}}).kind(), Kind::kNotHandled) << name;
  }
  // The names are called without arguments, so several of them reject. A rejection still counts as
  // handled, because the command was found. The restart among them stays pending, as the loop is
  // not pumped.
  for (const char* name :
       {"restart_app", "update_pref_get", "update_pref_set", "update_pref_delete",
        "get_update_token", "open_region_select", "get_capture_frame", "crop_captured_region",
        "get_overlay_enabled", "set_overlay_enabled"}) {
    EXPECT_TRUE(call(name).handled()) << name;
  }
}

TEST_F(Commands, OverlayFlagIsReadAsOffUntilRegistered) {
  // With no flag registered the answer is false and not an error, so a page may ask at any time.
  EXPECT_EQ(call("get_overlay_enabled").value(), false);
  app->state().manage(std::make_shared<OverlayState>(true));
  EXPECT_EQ(call("get_overlay_enabled", {{"ignored", 1}}).value(), true);
  // Likewise null, not a rejection, when no capture session is registered.
  EXPECT_EQ(call("get_capture_frame").value(), nullptr);
}

TEST_F(Commands, RestartAnswersBeforeTheApplicationRestarts) {
  auto out = call("restart_app", {{"anything", 1}});
  EXPECT_EQ(out.kind(), Kind::kResolved);
  EXPECT_EQ(out.value(), nullptr);
  // The command just queues the restart. Its answer can therefore reach the page before the event
  // loop, run by pump(), carries it out.
  EXPECT_FALSE(app->restart_requested());
  app->pump();
  EXPECT_TRUE(app->restart_requested());
  // Exactly one exit is requested, with the value 0.
  EXPECT_EQ(app->exit_requests(), std::vector<int>{0});
}

TEST_F(Commands, PageGivenKeysCannotForgeLogLines) {
  // The key holds a line feed followed by text shaped like the head of a log line. The line feed
  // must come out as a backslash and an n, so that all of it stays within one record, while the
  // printable rest is left as it is.
  call("update_pref_get", {{"key", "k\n[2026-01-01][00:00:00][tovi_shell][INFO] fake"}});
  EXPECT_EQ(only_line(),
            "update pref read component=updater op=pref_get "
            "key=k\\n[2026-01-01][00:00:00][tovi_shell][INFO] fake "
            "result=miss");
}

}  // namespace
}  // namespace tovi
