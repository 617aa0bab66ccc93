/*
 * Keeps secrets in a map keyed by service and account, with two ways in: the Keychain overrides,
 * which obey the injected failure, and put and peek, which bypass it to prepare or inspect the
 * contents. Every access to the map or the failure text takes the same mutex.
 */
#pragma once
// An in-memory secret store with switchable failures, for tests.

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "platform/keychain.h"

namespace tovi::platform::fake {

class FakeKeychain final : public platform::Keychain {
 public:
  // Every operation fails with this text while it is set.
  void fail_with(std::optional<std::string> text) {
    std::lock_guard lock(m_mutex);
    m_failure = std::move(text);
  }
  void put(const std::string& service, const std::string& account, std::string value) {
    std::lock_guard lock(m_mutex);
    m_items[{service, account}] = std::move(value);
  }
  std::optional<std::string> peek(const std::string& service, const std::string& account) const;

 protected:
  platform::KeychainRead get_impl(const std::string& service, const std::string& account) override;
  platform::KeychainWrite set_impl(const std::string& service, const std::string& account,
                                   const std::string& value) override;
  platform::KeychainWrite remove_impl(const std::string& service,
                                      const std::string& account) override;

 private:
  // Mutable because peek is const and still has to lock.
  mutable std::mutex m_mutex;
  // The pair keeps both parts apart: ("ab", "c") and ("a", "bc") are different items, which joined
  // strings would confuse.
  std::map<std::pair<std::string, std::string>, std::string> m_items;
  std::optional<std::string> m_failure;
};

}  // namespace tovi::platform::fake
