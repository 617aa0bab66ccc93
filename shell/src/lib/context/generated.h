#pragma once
// Constant data generated at build time by shell/tools/gen_context from
// shell/config/ (configuration, permission manifests, capabilities) and
// shell/icons/32x32.png. Nothing here is parsed from files at run time.

#include <cstddef>
#include <cstdint>
#include <span>

namespace tovi::generated {

struct RawWindow {
  const char* label;
  const char* url;
  const char* title;
  double width, height, min_width, min_height;
};

struct RawConfig {
  const char* product_name;
  const char* version;
  const char* identifier;
  const char* dev_url;
  const char* frontend_dist;
  const char* csp;  // null: none
  bool global_page_api;
  const char* authors;
  const char* description;
  const char* target_name;
  const char* updater_pubkey;
  const char* updater_install_mode;
};

// A permission of a manifest: the commands it allows and denies.
struct RawPermission {
  const char* manifest;
  const char* id;
  std::span<const char* const> allow;
  std::span<const char* const> deny;
};

// A permission set; members are "<manifest>:<id>" or bare ids of the same manifest.
struct RawSet {
  const char* manifest;
  const char* id;
  std::span<const char* const> members;
};

struct RawCapability {
  const char* id;
  std::span<const char* const> windows;
  bool local;
  std::span<const char* const> remote_urls;
  std::span<const char* const> permissions;
};

// One resolved entry of a command key: local (url null) or remote with a URL pattern.
struct RawResolved {
  const char* key;
  const char* remote_url;  // null for the local context
  std::span<const char* const> windows;
};

const RawConfig& config();
std::span<const RawWindow> windows();
std::span<const char* const> bundle_icons();
std::span<const char* const> external_bins();
std::span<const char* const> updater_endpoints();

std::span<const char* const> manifest_keys();  // in key order
std::span<const RawPermission> permissions();
std::span<const RawSet> permission_sets();
std::span<const RawCapability> capabilities();
// Sorted by key; per key in capability order, local first, then each URL pattern.
std::span<const RawResolved> resolved();
std::span<const RawResolved> denied();

// The default window icon: RGBA pixels of icons/32x32.png.
std::span<const std::uint8_t> icon_rgba();
std::uint32_t icon_width();
std::uint32_t icon_height();

}  // namespace tovi::generated
