#pragma once
// The embedded web interface: the built files keyed by URL path, each held as
// one Brotli stream and decompressed when it is served.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/app.h"

namespace tovi::assets {

// One generated entry: where its stream lies in the blob.
struct RawEntry {
  const char* key;
  std::size_t offset;
  std::size_t size;
  std::size_t raw_size;
};

// The generated table (assets_table.cpp, from shell/tools/gen_assets).
std::span<const RawEntry> raw_entries();
const unsigned char* blob();

// Content type by the key's extension; "application/octet-stream" when unknown.
std::string_view content_type(std::string_view key);

// Decompresses one Brotli stream; fails on a corrupt stream or a size other than `raw_size`.
Result<std::string> decompress(std::string_view stream, std::size_t raw_size);

class EmbeddedAssets final : public platform::AssetSource {
 public:
  // The table compiled into the shell.
  EmbeddedAssets();
  // A table over other data (tests).
  EmbeddedAssets(std::span<const RawEntry> entries, const unsigned char* blob);

  std::size_t size() const { return m_entries.size(); }
  std::span<const RawEntry> entries() const { return m_entries; }
  // The compressed stream of an entry.
  std::optional<std::string_view> compressed(std::string_view key) const;
  // Exact match; decompressed bytes and content type.
  std::optional<platform::Asset> get(std::string_view key) const override;

 private:
  std::span<const RawEntry> m_entries;
  const unsigned char* m_blob;
  std::unordered_map<std::string_view, const RawEntry*> m_index;
};

}  // namespace tovi::assets
