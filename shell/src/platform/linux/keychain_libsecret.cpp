// The secret store over libsecret (the Secret Service on the session bus).
// Items carry the attributes "service" and "account"; a write replaces the
// item with the same pair.

#include <libsecret/secret.h>

#include "platform/keychain.h"

namespace tovi::platform {
namespace {

// The entry with the null name ends the attribute list. The schema is static, so the returned
// pointer stays valid for the life of the process.
const SecretSchema* schema() {
  static const SecretSchema s = {"org.tovi.GenericPassword",
                                 SECRET_SCHEMA_NONE,
                                 {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                  {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                  {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                 0,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr};
  return &s;
}

// The store that cannot be reached, is locked or has no usable collection is
// "unavailable"; anything else is a failure of the store itself.
std::string failure_text(const GError* e) {
  // Falls back to the numeric code when the message is missing or empty, and to -1 when there is
  // no error object at all, so the text always has a description.
  std::string description = (e && e->message && *e->message)
                                ? e->message
                                : "error code " + std::to_string(e ? e->code : -1);
  bool unavailable = e && (e->domain == G_DBUS_ERROR || e->domain == G_IO_ERROR ||
                           (e->domain == SECRET_ERROR && (e->code == SECRET_ERROR_IS_LOCKED ||
                                                          e->code == SECRET_ERROR_NO_SUCH_OBJECT)));
  return (unavailable ? "Couldn't access platform secure storage: "
                      : "Platform secure storage failure: ") +
         description;
}

class LibsecretKeychain final : public Keychain {
 protected:
  // Tells three outcomes apart: an error, no matching item, and a value. The trailing nullptr in
  // the call ends the list of attribute names and values.
  KeychainRead get_impl(const std::string& service, const std::string& account) override {
    GError* error = nullptr;
    SecretValue* value = secret_password_lookup_binary_sync(
        schema(), nullptr, &error, "service", service.c_str(), "account", account.c_str(), nullptr);
    KeychainRead out;
    // The error is tested first, because a null value alone means only that nothing matched, while
    // a failed lookup gives null too.
    if (error) {
      out.kind = KeychainRead::Kind::Failure;
      out.error = failure_text(error);
      g_error_free(error);
    } else if (!value) {
      out.kind = KeychainRead::Kind::NotFound;
    } else {
      gsize len = 0;
      const gchar* data = secret_value_get(value, &len);
      out.kind = KeychainRead::Kind::Found;
      // Copies by length, so a value with zero bytes inside survives whole. The copy is needed
      // because data belongs to value, which is released below.
      out.value.assign(data, len);
    }
    if (value) secret_value_unref(value);
    return out;
  }

  KeychainWrite set_impl(const std::string& service, const std::string& account,
                         const std::string& value) override {
    GError* error = nullptr;
    // The length is passed explicitly rather than found by a terminator. secret_value_new takes
    // its own copy of the bytes.
    SecretValue* secret =
        secret_value_new(value.data(), static_cast<gssize>(value.size()), "text/plain");
    // The label is only what a keyring viewer shows. Lookups and removals match on the two
    // attributes, so its wording does not affect them.
    const std::string label = service + " " + account;
    gboolean ok = secret_password_store_binary_sync(
        schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret, nullptr, &error, "service",
        service.c_str(), "account", account.c_str(), nullptr);
    // The store call is synchronous, so the secret can be released here, before the result is
    // examined and on success and failure alike.
    secret_value_unref(secret);
    KeychainWrite out;
    // A false return with no error set still counts as a failure, and failure_text accepts the
    // null. On success the default-constructed result goes back unchanged.
    if (!ok || error) {
      out.kind = KeychainWrite::Kind::Failure;
      out.error = failure_text(error);
      if (error) g_error_free(error);
    }
    return out;
  }

  // secret_password_clear_sync returns false both when it fails and when nothing matched. Only the
  // error tells the two apart, so it is tested first.
  KeychainWrite remove_impl(const std::string& service, const std::string& account) override {
    GError* error = nullptr;
    gboolean removed = secret_password_clear_sync(
        schema(), nullptr, &error, "service", service.c_str(), "account", account.c_str(), nullptr);
    KeychainWrite out;
    if (error) {
      out.kind = KeychainWrite::Kind::Failure;
      out.error = failure_text(error);
      g_error_free(error);
    } else if (!removed) {
      out.kind = KeychainWrite::Kind::NotFound;
    }
    return out;
  }
};

}  // namespace

std::unique_ptr<Keychain> make_keychain() { return std::make_unique<LibsecretKeychain>(); }

}  // namespace tovi::platform
