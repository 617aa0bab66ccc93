/*
 * Turns a manifest body into a checked Manifest for one target and puts version strings in order.
 * A manifest is returned only if its version parses, so a caller can parse that text again and
 * count on a value. Missing notes or dates become empty strings, but a missing version, URL or
 * signature is refused.
 */
#include "lib/updater/manifest.h"

#include <charconv>
#include <nlohmann/json.hpp>
#include <vector>

#include "lib/updater/minisign.h"

namespace tovi::updater {
namespace {

using Json = nlohmann::json;

// A missing key and a value of another type both give an empty string, so callers need only one
// test.
std::string string_field(const Json& obj, const char* key) {
  auto it = obj.find(key);
  return it != obj.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Takes the whole text or nothing: "0" and "10" pass, while "01", "1x", "-1" and a value too large
// for unsigned long are refused.
std::optional<unsigned long> number(std::string_view s) {
  if (s.empty() || (s.size() > 1 && s[0] == '0')) return std::nullopt;
  unsigned long v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// Empty parts are kept: "a..b" gives "a", "" and "b", and empty text gives one empty part. The
// views point into the caller's text, which must outlive them.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  for (;;) {
    size_t at = s.find(sep);
    out.push_back(s.substr(0, at));
    if (at == std::string_view::npos) return out;
    s.remove_prefix(at + 1);
  }
}

bool all_digits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return !s.empty();
}

}  // namespace

std::optional<Version> parse_version(std::string_view text) {
  if (!text.empty() && text[0] == 'v') text.remove_prefix(1);
  // Build text goes first, so a dash inside it is not taken for a pre-release: "1.2.3+a-b" is
  // plain 1.2.3.
  text = text.substr(0, text.find('+'));
  Version v;
  if (size_t dash = text.find('-'); dash != std::string_view::npos) {
    v.prerelease = std::string(text.substr(dash + 1));
    text = text.substr(0, dash);
    // An empty identifier is refused, which covers "1.2.3-" as well as "1.2.3-rc..1".
    for (auto id : split(v.prerelease, '.'))
      if (id.empty()) return std::nullopt;
  }
  auto parts = split(text, '.');
  if (parts.size() != 3) return std::nullopt;
  auto a = number(parts[0]), b = number(parts[1]), c = number(parts[2]);
  if (!a || !b || !c) return std::nullopt;
  v.major = *a;
  v.minor = *b;
  v.patch = *c;
  return v;
}

int compare_versions(const Version& a, const Version& b) {
  auto cmp = [](unsigned long x, unsigned long y) { return x < y ? -1 : x > y ? 1 : 0; };
  if (int c = cmp(a.major, b.major)) return c;
  if (int c = cmp(a.minor, b.minor)) return c;
  if (int c = cmp(a.patch, b.patch)) return c;
  if (a.prerelease.empty() || b.prerelease.empty())
    return a.prerelease.empty() == b.prerelease.empty() ? 0 : a.prerelease.empty() ? 1 : -1;
  auto x = split(a.prerelease, '.'), y = split(b.prerelease, '.');
  for (size_t i = 0; i < x.size() && i < y.size(); ++i) {
    bool nx = all_digits(x[i]), ny = all_digits(y[i]);
    if (nx && ny) {
      // Comparing lengths before text orders numbers without converting them, so a long one cannot
      // overflow: "9" comes before "10" because it is shorter.
      if (x[i].size() != y[i].size()) return x[i].size() < y[i].size() ? -1 : 1;
    } else if (nx != ny) {
      return nx ? -1 : 1;  // numeric identifiers order first
    }
    if (int c = x[i].compare(y[i])) return c < 0 ? -1 : 1;
  }
  // When the shared identifiers are equal the shorter list orders first: "rc" before "rc.1".
  return cmp(x.size(), y.size());
}

Result<Manifest> parse_manifest(std::string_view body, std::string_view target) {
  if (body.size() > kMaxManifestBytes)
    return make_error("update manifest is larger than " + std::to_string(kMaxManifestBytes) +
                      " bytes");
  // The last argument turns exceptions off, so a syntax error comes back as a discarded value.
  Json doc = Json::parse(body, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return make_error("update manifest is not valid JSON");
  Manifest m;
  m.version = string_field(doc, "version");
  if (!parse_version(m.version))
    return make_error("update manifest has no valid version");
  m.notes = string_field(doc, "notes");
  m.pub_date = string_field(doc, "pub_date");
  auto platforms = doc.find("platforms");
  if (platforms == doc.end() || !platforms->is_object())
    return make_error("update manifest lists no platforms");
  auto entry = platforms->find(std::string(target));
  if (entry == platforms->end() || !entry->is_object())
    return make_error("update manifest has no package for " + std::string(target));
  m.url = string_field(*entry, "url");
  m.signature = string_field(*entry, "signature");
  if (m.url.rfind("https://", 0) != 0) return make_error("update package URL is not https");
  if (m.signature.empty()) return make_error("update package has no signature");
  // Base64 needs four characters for three bytes, so 4096 bytes take 5464 characters and fit the
  // 8192 allowed here. The exact limit is applied after decoding, in parse_signature.
  if (m.signature.size() > kMaxSignatureBytes * 2)
    return make_error("update signature is too large");
  return m;
}

}  // namespace tovi::updater
