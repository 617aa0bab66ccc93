#pragma once
// The update channel: check the manifest on the configured endpoints, download
// and verify the package, install it. Fails closed: every step answers an error
// with a message, and nothing is written into place before the signature holds.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "lib/updater/manifest.h"
#include "platform/http.h"
#include "platform/result.h"

namespace tovi::updater {

inline constexpr std::size_t kDefaultMaxPackageBytes = 512u * 1024u * 1024u;

struct UpdaterConfig {
  std::vector<std::string> endpoints;  // https manifest URLs, tried in order
  std::string pubkey;                  // as in the static configuration
  std::string current_version;
  std::string target;  // the manifest's platform key, e.g. "darwin-aarch64"
  // The application file that an update replaces.
  std::filesystem::path install_root;
  std::string install_name;
  std::size_t max_package_bytes = kDefaultMaxPackageBytes;
};

using Headers = std::vector<std::pair<std::string, std::string>>;

// What the page passes with a request.
struct RequestOptions {
  Headers headers;
  std::chrono::milliseconds timeout{30000};
};

struct FoundUpdate {
  Manifest manifest;
  std::string endpoint;  // the manifest URL that answered
};

using Progress = std::function<void(std::uint64_t received, std::uint64_t total)>;

class Updater {
 public:
  Updater(UpdaterConfig config, std::shared_ptr<platform::HttpClient> http);

  // The newer version on the channel, or nothing when the running one is current.
  Result<std::optional<FoundUpdate>> check(const RequestOptions& options);
  // The package's bytes, verified against the configured key.
  Result<std::string> download(const FoundUpdate& update, const RequestOptions& options,
                               const Progress& progress);
  // Writes verified bytes into place (they are verified again as written).
  Status install(const FoundUpdate& update, std::string_view bytes);

  // The headers of a request to `url`: Accept always, the page's Authorization
  // only for an https URL on a configured endpoint's host and port.
  Headers headers_for(const std::string& url, const RequestOptions& options) const;

  const UpdaterConfig& config() const { return m_config; }
  void set_install_target(std::filesystem::path root, std::string name);

 private:
  Status verify(const FoundUpdate& update, std::string_view bytes) const;
  UpdaterConfig m_config;
  std::shared_ptr<platform::HttpClient> m_http;
};

// Scheme, lower-case host and port of an absolute URL; nothing when it has none.
struct UrlOrigin {
  std::string scheme, host;
  unsigned port = 0;
  bool operator==(const UrlOrigin&) const = default;
};
std::optional<UrlOrigin> url_origin(std::string_view url);

// The page's request options: "headers" (an object of strings without line
// breaks) and "timeout" (milliseconds, 1 to 600000). Throws invalid_argument.
RequestOptions request_options(const nlohmann::json& args, const std::string& command);

// Length of the bearer token in an Authorization header (0 when none).
std::size_t token_length(const Headers& headers);

}  // namespace tovi::updater
