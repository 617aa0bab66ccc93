/*
 * Decodes keys and signatures into fixed-size arrays and checks them with libsodium. Both parsers
 * send their text through unwrap, lines and base64, and accept it only when the line count,
 * comment prefixes and decoded lengths fit. verify then compares key ids, checks the signature
 * over the package and last the global signature over signature and trusted comment. An error at
 * one step ends the check, so success means that each of them passed.
 */
#include "lib/updater/minisign.h"

#include <sodium.h>

#include <cstring>
#include <optional>
#include <vector>

namespace tovi::updater {
namespace {

constexpr std::string_view kUntrusted = "untrusted comment:";
constexpr std::string_view kTrusted = "trusted comment: ";

// The function-local static runs sodium_init once even when threads race. It returns 1 if the
// library was already initialised, hence the test for >= 0.
bool sodium_ready() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

// Strict decoding: no characters are skipped and the whole text must be used. The buffer allows
// three bytes for four characters plus three spare, so a 56-character key line gets 45 bytes for
// its 42.
std::optional<std::vector<std::uint8_t>> base64(std::string_view text) {
  std::vector<std::uint8_t> out(text.size() / 4 * 3 + 3);
  size_t len = 0;
  const char* end = nullptr;
  // Given an end pointer, libsodium can succeed and stop at a foreign character, so the position
  // must be compared with the end of the text.
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &len, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size())
    return std::nullopt;
  out.resize(len);
  return out;
}

// Splits at line feeds and drops a carriage return before each. Blank lines at the end are removed
// so that a final newline does not change the line count the parsers test, while blank lines in
// between still count. The views point into the given text.
std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.push_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// Text that is itself base64 of a file starting with a comment line is decoded once.
std::string unwrap(std::string_view text) {
  // Trailing line ends and blanks are cut for the decoding attempt only, because base64 would
  // refuse them.
  std::string_view trimmed = text;
  while (!trimmed.empty() && (trimmed.back() == '\n' || trimmed.back() == '\r' ||
                              trimmed.back() == ' '))
    trimmed.remove_suffix(1);
  if (!starts_with(trimmed, kUntrusted) && trimmed.find('\n') == std::string_view::npos) {
    if (auto decoded = base64(trimmed)) {
      std::string inner(decoded->begin(), decoded->end());
      // A bare key line is valid base64 too, but it decodes to raw key bytes without the comment
      // prefix, so it falls through and is returned unchanged.
      if (starts_with(inner, kUntrusted)) return inner;
    }
  }
  return std::string(text);
}

}  // namespace

std::string key_id_text(const std::array<std::uint8_t, 8>& id) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // minisign stores the id little-endian and prints it as a 64-bit number, without leading
  // zeros: printed the same way, the id reads as it does in the key file's comment.
  for (int i = 7; i >= 0; --i) {
    out += kHex[id[static_cast<size_t>(i)] >> 4];
    out += kHex[id[static_cast<size_t>(i)] & 0xf];
  }
  // Bytes 34 12 followed by six zeros give 0000000000001234 and print as 1234. An all-zero id has
  // no first digit to find and prints as 0.
  const size_t first = out.find_first_not_of('0');
  return first == std::string::npos ? "0" : out.substr(first);
}

Result<PublicKey> parse_public_key(std::string_view text) {
  // The lines are views into this string, so it has to live until the key has been copied out.
  std::string file = unwrap(text);
  std::vector<std::string_view> ls = lines(file);
  if (ls.empty()) return make_error("update public key is empty");
  // One line is a bare key and two are a comment with its key, so the last line is the key in both
  // forms.
  std::string_view key_line = ls.back();
  if (ls.size() > 2 || starts_with(key_line, kUntrusted) ||
      (ls.size() == 2 && !starts_with(ls[0], kUntrusted)))
    return make_error("update public key is malformed");
  auto raw = base64(key_line);
  // 42 bytes are the two algorithm letters, the 8-byte key id and the 32-byte key, copied below
  // from offsets 2 and 10.
  if (!raw || raw->size() != 42 || (*raw)[0] != 'E' || (*raw)[1] != 'd')
    return make_error("update public key is malformed");
  PublicKey key;
  std::memcpy(key.key_id.data(), raw->data() + 2, 8);
  std::memcpy(key.key.data(), raw->data() + 10, 32);
  return key;
}

Result<Signature> parse_signature(std::string_view text) {
  // This limit bounds the work of decoding; the one after unwrap bounds the file itself, whichever
  // form it came in.
  if (text.size() > kMaxSignatureBytes * 2) return make_error("update signature is too large");
  std::string file = unwrap(text);
  if (file.size() > kMaxSignatureBytes) return make_error("update signature is too large");
  std::vector<std::string_view> ls = lines(file);
  // The four lines are the untrusted comment, the signature, the trusted comment and the global
  // signature.
  if (ls.size() != 4 || !starts_with(ls[0], kUntrusted) || !starts_with(ls[2], kTrusted))
    return make_error("update signature is malformed");
  auto sig = base64(ls[1]);
  auto global = base64(ls[3]);
  // 74 bytes are two algorithm letters, an 8-byte key id and a 64-byte signature. The global
  // signature is a bare 64 bytes.
  if (!sig || sig->size() != 74 || !global || global->size() != 64)
    return make_error("update signature is malformed");
  Signature out;
  if ((*sig)[0] == 'E' && (*sig)[1] == 'D')
    out.prehashed = true;
  else if ((*sig)[0] == 'E' && (*sig)[1] == 'd')
    out.prehashed = false;
  else
    return make_error("update signature uses an unknown algorithm");
  std::memcpy(out.key_id.data(), sig->data() + 2, 8);
  std::memcpy(out.signature.data(), sig->data() + 10, 64);
  out.trusted_comment = std::string(ls[2].substr(kTrusted.size()));
  std::memcpy(out.global_signature.data(), global->data(), 64);
  return out;
}

Status verify(const PublicKey& key, const Signature& sig, std::string_view data) {
  if (!sodium_ready()) return make_error("signature check unavailable");
  // A matching id proves nothing by itself; this test tells a wrong key from a damaged package
  // before the data is read.
  if (sig.key_id != key.key_id)
    return make_error("update signed with another key (key id " + key_id_text(sig.key_id) +
                      ", expected " + key_id_text(key.key_id) + ")");
  const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
  int bad;
  if (sig.prehashed) {
    // A prehashed signature covers the 64-byte BLAKE2b hash of the package, so the full hash
    // length must be used here or a valid signature would fail.
    unsigned char hash[crypto_generichash_BYTES_MAX];
    crypto_generichash(hash, sizeof hash, bytes, data.size(), nullptr, 0);
    bad = crypto_sign_verify_detached(sig.signature.data(), hash, sizeof hash, key.key.data());
  } else {
    bad = crypto_sign_verify_detached(sig.signature.data(), bytes, data.size(), key.key.data());
  }
  if (bad != 0) return make_error("update signature does not match the package");
  // The global signature binds the trusted comment to this signature.
  std::string global(sig.signature.begin(), sig.signature.end());
  // The order is part of what was signed: the 64 signature bytes first, then the comment text
  // without its prefix.
  global += sig.trusted_comment;
  if (crypto_sign_verify_detached(sig.global_signature.data(),
                                  reinterpret_cast<const unsigned char*>(global.data()),
                                  global.size(), key.key.data()) != 0)
    return make_error("update signature's trusted comment is not signed by the key");
  return {};
}

}  // namespace tovi::updater
