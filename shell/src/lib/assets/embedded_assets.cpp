/*
 * Serves files from a blob of Brotli streams. The constructor indexes the table by key, compressed
 * cuts an entry's stream out of the blob, and get unpacks it and adds the content type. Nothing is
 * cached, so each get decompresses again. The object holds only views and pointers, so the table
 * and the blob must outlive it.
 */
#include "lib/assets/embedded_assets.h"

#include <brotli/decode.h>

#include <array>
#include <utility>

namespace tovi::assets {

namespace {

// Extensions are compared exactly, case included. The count is written out, so adding a type means
// raising it too.
constexpr std::array<std::pair<std::string_view, std::string_view>, 14> kTypes{{
    {".html", "text/html; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".mjs", "text/javascript; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
    {".map", "application/json"},
    {".json", "application/json"},
    {".woff2", "font/woff2"},
    {".woff", "font/woff"},
    {".png", "image/png"},
    {".svg", "image/svg+xml"},
    {".ico", "image/x-icon"},
    {".jpg", "image/jpeg"},
    {".webp", "image/webp"},
    {".txt", "text/plain; charset=utf-8"},
}};

}  // namespace

std::string_view content_type(std::string_view key) {
  // The dot is looked for only after the last slash, so "v1.2/LICENSE" has no extension and gets
  // the fallback type.
  auto slash = key.rfind('/');
  std::string_view name = slash == std::string_view::npos ? key : key.substr(slash + 1);
  auto dot = name.rfind('.');
  if (dot != std::string_view::npos) {
    std::string_view ext = name.substr(dot);
    for (const auto& [known, type] : kTypes)
      if (ext == known) return type;
  }
  return "application/octet-stream";
}

Result<std::string> decompress(std::string_view stream, std::size_t raw_size) {
  // The buffer has exactly the expected size: a stream that unpacks to more fails in the decoder,
  // and one that unpacks to less is caught by comparing sizes afterwards.
  std::string out(raw_size, '\0');
  std::size_t size = raw_size;
  auto result =
      BrotliDecoderDecompress(stream.size(), reinterpret_cast<const uint8_t*>(stream.data()), &size,
                              reinterpret_cast<uint8_t*>(out.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS) return make_error("corrupt brotli stream");
  if (size != raw_size) return make_error("brotli stream has the wrong size");
  return out;
}

EmbeddedAssets::EmbeddedAssets() : EmbeddedAssets(raw_entries(), blob()) {}

EmbeddedAssets::EmbeddedAssets(std::span<const RawEntry> entries, const unsigned char* data)
    : m_entries(entries), m_blob(data) {
  m_index.reserve(entries.size());
  // The loop takes references, so the stored pointers lead into the table itself and not to
  // copies. If a key occurs twice, emplace keeps the first entry.
  for (const auto& entry : m_entries) m_index.emplace(entry.key, &entry);
}

std::optional<std::string_view> EmbeddedAssets::compressed(std::string_view key) const {
  auto it = m_index.find(key);
  if (it == m_index.end()) return std::nullopt;
  const RawEntry& e = *it->second;
  return std::string_view(reinterpret_cast<const char*>(m_blob) + e.offset, e.size);
}

std::optional<platform::Asset> EmbeddedAssets::get(std::string_view key) const {
  auto it = m_index.find(key);
  if (it == m_index.end()) return std::nullopt;
  // The key was found above, so compressed has a value here. A stream that fails to unpack looks
  // to the caller like a missing key.
  auto bytes = decompress(*compressed(key), it->second->raw_size);
  if (!bytes) return std::nullopt;
  return platform::Asset{std::move(bytes).value(), std::string(content_type(key))};
}

}  // namespace tovi::assets
