#pragma once
// Verification of minisign signatures: the public key, the signature file
// (plain "Ed" and prehashed "ED"), the key id and the trusted comment's global
// signature. Every failure is a refusal with a message; nothing is trusted on a
// partial match.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace tovi::updater {

struct PublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};
};

struct Signature {
  bool prehashed = false;
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;  // the text after "trusted comment: "
  std::array<std::uint8_t, 64> global_signature{};
};

// Signature files are a few hundred bytes; anything much larger is not one.
inline constexpr std::size_t kMaxSignatureBytes = 4096;

// The key as configured: the base64 text of a public-key file, the file's text
// itself, or its bare key line.
Result<PublicKey> parse_public_key(std::string_view text);

// A signature: the base64 text of a signature file (as update manifests carry
// it) or the file's text itself.
Result<Signature> parse_signature(std::string_view text);

// The key id must match, the signature must cover `data` exactly, and the
// trusted comment must carry the key's global signature.
Status verify(const PublicKey& key, const Signature& sig, std::string_view data);

// The key id as minisign prints it (upper-case hex, most significant byte first).
std::string key_id_text(const std::array<std::uint8_t, 8>& id);

}  // namespace tovi::updater
