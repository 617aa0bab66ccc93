#pragma once
// The static context: configuration, package information, default window icon,
// the embedded asset table and the access-control authority. Built once at start
// on its own thread and read-only afterwards.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "lib/acl/acl.h"
#include "lib/assets/embedded_assets.h"
#include "platform/app.h"

namespace tovi {

struct SemVer {
  unsigned major = 0, minor = 0, patch = 0;
  std::string text;
};

// Throws std::invalid_argument on anything but MAJOR.MINOR.PATCH.
SemVer parse_semver(const std::string& text);

struct UpdaterSettings {
  std::vector<std::string> endpoints;
  std::string pubkey;
  std::string install_mode;
};

struct Config {
  std::string product_name;
  std::string version;
  std::string identifier;
  acl::PageUrl dev_url;
  std::string dev_url_text;
  std::string frontend_dist;
  std::vector<platform::WindowConfig> windows;  // url relative to the asset origin
  std::optional<std::string> csp;
  bool global_page_api = false;
  std::vector<std::string> bundle_icons;
  std::vector<std::string> external_bins;
  UpdaterSettings updater;
};

struct PackageInfo {
  std::string name;
  SemVer version;
  std::string authors;
  std::string description;
  std::string target_name;
};

struct Context {
  Config config;
  PackageInfo package;
  platform::Icon default_window_icon;
  std::shared_ptr<const assets::EmbeddedAssets> assets;
  acl::Authority authority;
};

// Builds the context around `assets` (moved in unchanged). Throws on a malformed
// built-in text: the context thread turns that into exit 101.
Context build_context(std::unique_ptr<assets::EmbeddedAssets> assets);

inline constexpr std::size_t kContextThreadStack = 8u * 1024u * 1024u;
inline constexpr const char* kContextThreadName = "gen-context";

using ContextBuilder = std::function<Context(std::unique_ptr<assets::EmbeddedAssets>)>;

// Runs `builder` on a thread of `kContextThreadStack` bytes and joins it. Answers the
// context, or the failure text: thread creation ("unable to create thread with
// 8MiB stack: <error>") or the builder's failure.
struct ContextThreadFailure {
  bool thread_not_created = false;
  std::string message;
};
std::variant<Context, ContextThreadFailure> assemble_context(
    std::unique_ptr<assets::EmbeddedAssets> assets, const ContextBuilder& builder);

// assemble_context with build_context; on failure writes one line on standard
// error and ends the process with status 101.
Context inner(std::unique_ptr<assets::EmbeddedAssets> assets,
              const ContextBuilder& builder = build_context);

// The window URL the framework loads: relative config URLs resolve against
// `origin`, by default the asset origin.
std::string resolve_window_url(const std::string& url,
                               std::string_view origin = platform::kAssetOrigin);

}  // namespace tovi
