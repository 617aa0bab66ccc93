// The libsecret backend against the session's real secret service (the
// gnome-keyring that session.sh starts).

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "lib/commands/update_prefs.h"
#include "platform/keychain.h"
#include "platform/sidecar.h"

namespace tovi {
namespace {

using platform::KeychainRead;
using platform::KeychainWrite;

bool have_session_bus() { return std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr; }

std::string unique_account(const char* what) {
  return std::string("test-") + what + "-" +
         std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
}

TEST(KeychainLibsecret, StoresReplacesReadsAndDeletes) {
  if (!have_session_bus()) GTEST_SKIP() << "needs session.sh";
  auto kc = platform::make_keychain();
  const std::string account = unique_account("roundtrip");

  EXPECT_EQ(kc->get("tovi", account).kind, KeychainRead::Kind::NotFound);
  EXPECT_EQ(kc->remove("tovi", account).kind, KeychainWrite::Kind::NotFound);

  ASSERT_EQ(kc->set("tovi", account, " first ").kind, KeychainWrite::Kind::Ok)
      << kc->set("tovi", account, "x").error;
  ASSERT_EQ(kc->set("tovi", account, " second\xE2\x82\xAC ").kind, KeychainWrite::Kind::Ok);
  auto r = kc->get("tovi", account);
  EXPECT_EQ(r.kind, KeychainRead::Kind::Found);
  EXPECT_EQ(r.value, " second\xE2\x82\xAC ");  // replaced, not duplicated; blanks kept
  // Same account under another service is another item.
  EXPECT_EQ(kc->get("tovi-other", account).kind, KeychainRead::Kind::NotFound);

  EXPECT_EQ(kc->remove("tovi", account).kind, KeychainWrite::Kind::Ok);
  EXPECT_EQ(kc->get("tovi", account).kind, KeychainRead::Kind::NotFound);
  EXPECT_EQ(kc->remove("tovi", account).kind, KeychainWrite::Kind::NotFound);
}

TEST(KeychainLibsecret, EmptyAndNonUtf8ValuesComeBackAsStored) {
  if (!have_session_bus()) GTEST_SKIP() << "needs session.sh";
  auto kc = platform::make_keychain();
  const std::string a = unique_account("empty"), b = unique_account("bytes");
  ASSERT_EQ(kc->set("tovi", a, "").kind, KeychainWrite::Kind::Ok);
  auto empty = kc->get("tovi", a);
  EXPECT_EQ(empty.kind, KeychainRead::Kind::Found);
  EXPECT_EQ(empty.value, "");
  ASSERT_EQ(kc->set("tovi", b, std::string("\xFF\x00z", 3)).kind, KeychainWrite::Kind::Ok);
  EXPECT_EQ(kc->get("tovi", b).value, std::string("\xFF\x00z", 3));
  (void)kc->remove("tovi", a);
  (void)kc->remove("tovi", b);
}

// Through the preference commands: a key far larger than a bus message would
// make the bus drop the connection (and the process with it), and a NUL would
// make the store cut the key short onto another item.
TEST(KeychainLibsecret, PreferenceCommandsKeepOversizeAndNulKeysAwayFromTheStore) {
  if (!have_session_bus()) GTEST_SKIP() << "needs session.sh";
  auto kc = platform::make_keychain();
  CommandEnv env{kc.get(), [](const char*) { return std::optional<std::string>(); }};
  const std::string account = unique_account("alias");
  ASSERT_EQ(kc->set("tovi", account, "kept").kind, KeychainWrite::Kind::Ok);

  auto huge = update_pref_set(env, std::string(32u << 20, 'k'), "v");
  EXPECT_EQ(huge.kind(), platform::CommandOutcome::Kind::kRejected);
  auto alias = update_pref_set(env, account + std::string("\0x", 2), "overwritten");
  EXPECT_EQ(alias.message(), "preference key holds a control character");
  EXPECT_EQ(update_pref_set(env, std::string("\0", 1), "v").kind(),
            platform::CommandOutcome::Kind::kRejected);

  // The connection is still there and the item untouched.
  EXPECT_EQ(update_pref_get(env, account).value(), "kept");
  EXPECT_EQ(kc->get("tovi", "").kind, KeychainRead::Kind::NotFound);
  (void)kc->remove("tovi", account);
}

TEST(KeychainLibsecret, UnreachableStoreIsUnavailable) {
  // libsecret keeps its connection for the process, so a fresh process tries
  // a session bus that does not exist.
  const char* saved = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  const std::string saved_bus = saved ? saved : "";
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tovi-bus", 1);
  auto s = platform::make_sidecar_spawner()->spawn(TOVI_KEYCHAIN_PROBE, {});
  if (saved) {
    ::setenv("DBUS_SESSION_BUS_ADDRESS", saved_bus.c_str(), 1);
  } else {
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }
  ASSERT_TRUE(s.ok());
  std::vector<std::string> lines;
  while (auto e = s.value().events->next()) {
    if (e->kind == platform::SidecarEvent::Kind::Stdout) lines.push_back(e->bytes);
  }
  ASSERT_EQ(lines.size(), 3u);
  const char* ops[] = {"get:", "set:", "remove:"};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(lines[i].rfind(std::string(ops[i]) + "Couldn't access platform secure storage: ", 0),
              0u)
        << lines[i];
  }
}

}  // namespace
}  // namespace tovi
