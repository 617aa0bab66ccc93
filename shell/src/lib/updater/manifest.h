#pragma once
// The update manifest "latest.json" and version order.
//
//   {"version": "0.4.0", "notes": "...", "pub_date": "2026-01-02T03:04:05Z",
//    "platforms": {"darwin-aarch64": {"url": "https://...", "signature": "..."}}}
//
// The signature is the base64 text of the package's minisign signature file.

#include <optional>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace tovi::updater {

inline constexpr std::size_t kMaxManifestBytes = 64 * 1024;

struct Manifest {
  std::string version;
  std::string notes;
  std::string pub_date;
  std::string url;        // https only
  std::string signature;  // at most kMaxSignatureBytes once decoded
};

// Refuses a body past kMaxManifestBytes before parsing, bad JSON, a missing
// entry for `target`, a package URL that is not https and an oversized signature.
Result<Manifest> parse_manifest(std::string_view body, std::string_view target);

// MAJOR.MINOR.PATCH with an optional "-prerelease" and "+build" (and an optional
// leading "v"); a pre-release orders before its release, build text is ignored.
struct Version {
  unsigned long major = 0, minor = 0, patch = 0;
  std::string prerelease;
};
std::optional<Version> parse_version(std::string_view text);
// <0, 0, >0 as a orders before, with, after b.
int compare_versions(const Version& a, const Version& b);

}  // namespace tovi::updater
