/*
 * Keeps update preferences in the credential store, one item per key under a shared service name,
 * and finds the update token there or in the environment. A caller's key has to be non-empty and
 * pass refused_key before the store sees it, and it is logged only through shown. The two kinds of
 * command differ on failure: reads answer null, while writes and deletes reject with the reason.
 * The success lines log the length of a value, not its text.
 */
#include "lib/commands/update_prefs.h"

#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>

#include "lib/capture/capture.h"
#include "lib/log/log.h"
#include "lib/sidecar/text.h"

namespace tovi {
namespace {

using platform::CommandOutcome;
using platform::KeychainRead;
using platform::KeychainWrite;

constexpr const char* kUnavailable = "credential store unavailable";
constexpr const char* kNotUtf8 = "Password cannot be UTF-8 encoded";

// Keys come from pages: never able to break a log line, and a long one is
// cut on a character boundary with its length.
std::string shown(const std::string& key) {
  if (key.size() <= kLoggedKeyBytes) return log::escape_control(key);
  // UTF-8 continuation bytes have the form 10xxxxxx, so the loop steps back until key[cut] begins
  // a character. With a two-byte character at offsets 63 and 64, cut moves from 64 to 63 and the
  // character is left out whole. The first read is in range because the key is longer than cut.
  std::size_t cut = kLoggedKeyBytes;
  while (cut > 0 && (static_cast<unsigned char>(key[cut]) & 0xC0) == 0x80) --cut;
  return log::escape_control(std::string_view(key).substr(0, cut)) + "...(" +
         std::to_string(key.size()) + " bytes)";
}

// Why a key may not name a store item, or nothing. A control character would
// let two keys name one item (the store cuts at NUL) or break lines.
std::optional<std::string> refused_key(const std::string& key) {
  // The limit is inclusive: 128 bytes pass and 129 are refused.
  if (key.size() > kMaxPrefKeyBytes)
    return "preference key too long: " + std::to_string(key.size()) + " bytes (at most " +
           std::to_string(kMaxPrefKeyBytes) + ")";
  for (std::size_t i = 0; i < key.size(); ++i) {
    const auto c = static_cast<unsigned char>(key[i]);
    // UTF-8 writes U+0080 to U+009F as 0xC2 followed by 0x80 to 0x9F, so the lead byte alone
    // decides nothing: C2 85 is refused, C2 A9 passes. The length test keeps a trailing 0xC2 from
    // being paired with a byte past the end.
    const bool c1 = c == 0xC2 && i + 1 < key.size() &&
                    static_cast<unsigned char>(key[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(key[i + 1]) <= 0x9F;
    if (c < 0x20 || c == 0x7F || c1) return std::string("preference key holds a control character");
  }
  return std::nullopt;
}

}  // namespace

CommandEnv& default_command_env() {
  static std::unique_ptr<platform::Keychain> keychain = platform::make_keychain();
  static CommandEnv env{keychain.get(),
                        [](const char* name) -> std::optional<std::string> {
                          const char* v = std::getenv(name);
                          // An unset variable gives nothing and a set but empty one gives an empty
                          // string. A std::string cannot be built from a null pointer, so the test
                          // has to come first.
                          if (!v) return std::nullopt;
                          return std::string(v);
                        },
                        &default_capture_env()};
  return env;
}

// A refused key, a missing item, a store failure and a value that is not UTF-8 all answer null
// with the same miss line, so the caller cannot tell them apart. An empty stored value is a hit
// with len=0.
CommandOutcome update_pref_get(CommandEnv& env, const std::string& key) {
  const std::string prefix = "update pref read component=updater op=pref_get key=" + shown(key);
  // The store refuses an empty account, so such an item cannot be opened;
  // nor can one under a key that is refused.
  if (!key.empty() && !refused_key(key)) {
    KeychainRead r = env.keychain->get(kKeychainService, key);
    if (r.kind == KeychainRead::Kind::Found && sidecar::is_valid_utf8(r.value)) {
      log::info(prefix + " result=hit len=" + std::to_string(r.value.size()));
      return CommandOutcome::resolve(r.value);
    }
  }
  log::info(prefix + " result=miss");
  return CommandOutcome::resolve(nullptr);
}

CommandOutcome update_pref_set(CommandEnv& env, const std::string& key, const std::string& value) {
  const std::string failed =
      "update pref write failed component=updater op=pref_set key=" + shown(key);
  if (key.empty()) {
    log::error(failed + " err=" + kUnavailable);
    return CommandOutcome::reject(kUnavailable);
  }
  // The value is measured only when the key is accepted, so a bad key decides the message. A value
  // of 16384 bytes still passes.
  std::optional<std::string> refusal = refused_key(key);
  if (!refusal && value.size() > kMaxPrefValueBytes)
    refusal = "preference value too long: " + std::to_string(value.size()) + " bytes (at most " +
              std::to_string(kMaxPrefValueBytes) + ")";
  if (refusal) {
    log::error(failed + " err=" + *refusal);
    return CommandOutcome::reject(*refusal);
  }
  KeychainWrite w = env.keychain->set(kKeychainService, key, value);
  if (w.kind == KeychainWrite::Kind::Ok) {
    log::info("update pref written component=updater op=pref_set key=" + shown(key) +
              " len=" + std::to_string(value.size()) + " ok=true");
    return CommandOutcome::resolve(nullptr);
  }
  log::error(failed + " err=" + w.error);
  return CommandOutcome::reject(w.error);
}

CommandOutcome update_pref_delete(CommandEnv& env, const std::string& key) {
  const std::string tail = " component=updater op=pref_delete key=" + shown(key);
  if (key.empty()) {
    log::error("update pref delete failed" + tail + " err=" + kUnavailable);
    return CommandOutcome::reject(kUnavailable);
  }
  if (auto refusal = refused_key(key)) {
    log::error("update pref delete failed" + tail + " err=" + *refusal);
    return CommandOutcome::reject(*refusal);
  }
  KeychainWrite w = env.keychain->remove(kKeychainService, key);
  switch (w.kind) {
    case KeychainWrite::Kind::Ok:
      log::info("update pref deleted" + tail + " result=ok");
      return CommandOutcome::resolve(nullptr);
    // Deleting a missing item succeeds, so a delete can be repeated; only the log tells the two
    // results apart.
    case KeychainWrite::Kind::NotFound:
      log::info("update pref delete" + tail + " result=noentry");
      return CommandOutcome::resolve(nullptr);
    case KeychainWrite::Kind::Failure:
      break;
  }
  log::error("update pref delete failed" + tail + " err=" + w.error);
  return CommandOutcome::reject(w.error);
}

// The store comes first, and only a non-empty UTF-8 value found there ends the search. Every other
// outcome, a store failure included, falls through to the variable. With an empty item and the
// variable set to abc, the answer is abc, logged as source=env with token_len=3.
CommandOutcome get_update_token(CommandEnv& env) {
  const std::string resolved = "update token resolved component=updater op=get_token ";
  KeychainRead r = env.keychain->get(kKeychainService, "update-token");
  switch (r.kind) {
    case KeychainRead::Kind::Found:
      if (!sidecar::is_valid_utf8(r.value)) {
        log::warn(
            "update token read failed component=updater op=get_token source=keychain result=err "
            "err=" +
            std::string(kNotUtf8));
      } else if (!r.value.empty()) {
        log::info(resolved +
                  "source=keychain result=hit token_len=" + std::to_string(r.value.size()));
        return CommandOutcome::resolve(r.value);
      } else {
        log::info(resolved + "source=keychain result=empty");
      }
      break;
    case KeychainRead::Kind::NotFound:
      log::info(resolved + "source=keychain result=miss");
      break;
    case KeychainRead::Kind::Failure:
      log::warn(
          "update token read failed component=updater op=get_token source=keychain result=err "
          "err=" +
          r.error);
      break;
  }
  // Calling an empty std::function throws, so an environment without a lookup is treated as an
  // unset variable. A value that is empty or not UTF-8 ends in the miss line below.
  auto var = env.getenv ? env.getenv("TOVI_UPDATE_TOKEN") : std::nullopt;
  if (var && !var->empty() && sidecar::is_valid_utf8(*var)) {
    log::info(resolved + "source=env result=hit token_len=" + std::to_string(var->size()));
    return CommandOutcome::resolve(*var);
  }
  log::info(resolved + "source=none result=miss");
  return CommandOutcome::resolve(nullptr);
}

}  // namespace tovi
