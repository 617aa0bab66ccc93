#pragma once
// The secret store: generic passwords addressed by service and account. A
// missing entry is told apart from every other failure; failure texts are the
// ones the shell shows and logs.

#include <memory>
#include <string>

namespace tovi::platform {

// What a read found. `value` holds the stored bytes exactly (they need not be
// UTF-8); `error` is the failure text of a Failure.
struct KeychainRead {
  enum class Kind { Found, NotFound, Failure };
  Kind kind = Kind::NotFound;
  std::string value;
  std::string error;
};

// The outcome of a write or delete.
struct KeychainWrite {
  enum class Kind { Ok, NotFound, Failure };
  Kind kind = Kind::Ok;
  std::string error;
};

class Keychain {
 public:
  virtual ~Keychain() = default;
  KeychainRead get(const std::string& service, const std::string& account) {
    return get_impl(service, account);
  }
  // Creates the entry or replaces its value.
  KeychainWrite set(const std::string& service, const std::string& account,
                    const std::string& value) {
    return set_impl(service, account, value);
  }
  // NotFound when there was no such entry.
  KeychainWrite remove(const std::string& service, const std::string& account) {
    return remove_impl(service, account);
  }

 protected:
  virtual KeychainRead get_impl(const std::string& service, const std::string& account) = 0;
  virtual KeychainWrite set_impl(const std::string& service, const std::string& account,
                                 const std::string& value) = 0;
  virtual KeychainWrite remove_impl(const std::string& service, const std::string& account) = 0;
};

// The backend's store (linux/keychain_libsecret.cpp).
std::unique_ptr<Keychain> make_keychain();

}  // namespace tovi::platform
