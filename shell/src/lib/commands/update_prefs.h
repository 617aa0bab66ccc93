#pragma once
// The Keychain-backed update preferences and token, and restart.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "platform/app.h"
#include "platform/keychain.h"

namespace tovi {
struct CaptureEnv;
}

namespace tovi {

inline constexpr const char* kKeychainService = "tovi";

// A preference key is a short name and a value is small; both are refused
// beyond these before they reach the store.
inline constexpr std::size_t kMaxPrefKeyBytes = 128;
inline constexpr std::size_t kMaxPrefValueBytes = 16 * 1024;
// A longer key is logged cut to this many bytes, with its length.
inline constexpr std::size_t kLoggedKeyBytes = 64;

// What the commands reach outside themselves; tests give their own.
struct CommandEnv {
  platform::Keychain* keychain = nullptr;
  // The raw bytes of an environment variable, or nothing when unset.
  std::function<std::optional<std::string>(const char*)> getenv;
  // The screen, encoder and bridge probe of the capture commands.
  CaptureEnv* capture = nullptr;
};

// The process's environment: the backend's store and the real variables.
CommandEnv& default_command_env();

platform::CommandOutcome update_pref_get(CommandEnv& env, const std::string& key);
platform::CommandOutcome update_pref_set(CommandEnv& env, const std::string& key,
                                         const std::string& value);
platform::CommandOutcome update_pref_delete(CommandEnv& env, const std::string& key);
platform::CommandOutcome get_update_token(CommandEnv& env);

// Dispatches with an explicit environment (dispatch_command uses the default).
platform::CommandOutcome dispatch_command_in(CommandEnv& env, platform::App& app,
                                             const platform::Invocation& call);

}  // namespace tovi
