/*
 * Serves reads, writes and removals from a map under one mutex. An injected failure is checked
 * before the map is touched, so it hides whether an item exists and leaves stored values
 * unchanged. peek skips that check, which lets a test inspect the contents while operations fail.
 */
#include "platform/fake/fake_keychain.h"

namespace tovi::platform::fake {

using platform::KeychainRead;
using platform::KeychainWrite;

std::optional<std::string> FakeKeychain::peek(const std::string& service,
                                              const std::string& account) const {
  std::lock_guard lock(m_mutex);
  auto it = m_items.find({service, account});
  if (it == m_items.end()) return std::nullopt;
  return it->second;
}

KeychainRead FakeKeychain::get_impl(const std::string& service, const std::string& account) {
  std::lock_guard lock(m_mutex);
  if (m_failure) return {KeychainRead::Kind::Failure, {}, *m_failure};
  auto it = m_items.find({service, account});
  if (it == m_items.end()) return {KeychainRead::Kind::NotFound, {}, {}};
  return {KeychainRead::Kind::Found, it->second, {}};
}

KeychainWrite FakeKeychain::set_impl(const std::string& service, const std::string& account,
                                     const std::string& value) {
  std::lock_guard lock(m_mutex);
  if (m_failure) return {KeychainWrite::Kind::Failure, *m_failure};
  m_items[{service, account}] = value;
  return {};
}

KeychainWrite FakeKeychain::remove_impl(const std::string& service, const std::string& account) {
  std::lock_guard lock(m_mutex);
  if (m_failure) return {KeychainWrite::Kind::Failure, *m_failure};
  // erase returns the number of items removed, so removing the same item twice succeeds first and
  // then reports NotFound.
  if (m_items.erase({service, account}) == 0) return {KeychainWrite::Kind::NotFound, {}};
  return {};
}

}  // namespace tovi::platform::fake
