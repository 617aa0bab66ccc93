/*
 * Fetches manifests and packages and decides whether an update is newer, correctly signed and may
 * be installed. check asks the endpoints in turn, download fetches and verifies the package, and
 * install verifies it once more as staged on disk. The object keeps only its configuration and
 * HTTP client; the update and its bytes travel through the caller. headers_for builds the headers
 * of both kinds of request and holds back the authorization header from hosts that are not
 * endpoints.
 */
#include "lib/updater/updater.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "lib/acl/acl.h"
#include "lib/updater/install.h"
#include "lib/updater/minisign.h"

namespace tovi::updater {
namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  // tolower is undefined for negative values, so each char is passed as unsigned.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Only the header is lowered, so the name must be given in lower case.
bool is(std::string_view header, std::string_view name) { return lower(header) == name; }

// CR or LF would end a header line and begin another. The explicit length 3 keeps the NUL in the
// set, where a plain literal would stop before it.
bool clean(std::string_view s) {
  return s.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

}  // namespace

std::optional<UrlOrigin> url_origin(std::string_view url) {
  size_t start = url.find("://");
  if (start == std::string_view::npos) return std::nullopt;
  std::string_view authority = url.substr(start + 3);
  // The authority ends at the first slash, question mark or hash, so an @ further on in the path
  // or query does not count as user information.
  authority = authority.substr(0, authority.find_first_of("/?#"));
  // User information would let "https://endpoint@elsewhere" pass for the endpoint.
  if (authority.find('@') != std::string_view::npos) return std::nullopt;
  auto parsed = acl::parse_url(url);
  if (!parsed || parsed->host.empty() || !parsed->port) return std::nullopt;
  return UrlOrigin{parsed->scheme, parsed->host, static_cast<unsigned>(*parsed->port)};
}

// Absent and null options leave the defaults. A value of the wrong kind throws, and the plug-in
// calls this before it marks itself busy.
RequestOptions request_options(const nlohmann::json& args, const std::string& command) {
  RequestOptions out;
  if (auto h = args.find("headers"); h != args.end() && !h->is_null()) {
    if (!h->is_object())
      throw std::invalid_argument("invalid args `headers` for command `" + command + "`");
    for (const auto& [name, value] : h->items()) {
      // A colon separates name from value in a header line, so a name containing one would be read
      // differently by the server.
      if (!value.is_string() || name.empty() || !clean(name) || !clean(value.get<std::string>()) ||
          name.find(':') != std::string::npos)
        throw std::invalid_argument("invalid args `headers` for command `" + command + "`");
      out.headers.emplace_back(name, value.get<std::string>());
    }
  }
  if (auto t = args.find("timeout"); t != args.end() && !t->is_null()) {
    // The timeout is in milliseconds, from 1 up to 600000, which is ten minutes.
    if (!t->is_number_integer() || t->get<long long>() < 1 || t->get<long long>() > 600000)
      throw std::invalid_argument("invalid args `timeout` for command `" + command + "`");
    out.timeout = std::chrono::milliseconds(t->get<long long>());
  }
  return out;
}

// Counts the first authorization header only: "Bearer abc" gives 3, and a value with another
// scheme is counted whole. Without such a header the result is 0.
std::size_t token_length(const Headers& headers) {
  for (const auto& [name, value] : headers) {
    if (!is(name, "authorization")) continue;
    std::string_view v = value;
    if (lower(v.substr(0, 7)) == "bearer ") v.remove_prefix(7);
    return v.size();
  }
  return 0;
}

Updater::Updater(UpdaterConfig config, std::shared_ptr<platform::HttpClient> http)
    : m_config(std::move(config)), m_http(std::move(http)) {}

void Updater::set_install_target(std::filesystem::path root, std::string name) {
  m_config.install_root = std::move(root);
  m_config.install_name = std::move(name);
}

Headers Updater::headers_for(const std::string& url, const RequestOptions& options) const {
  Headers out{{"Accept", "application/octet-stream"}};
  auto origin = url_origin(url);
  bool endpoint_host = false;
  // A URL whose origin cannot be read, or that is not https, matches no endpoint and so gets no
  // authorization header.
  if (origin && origin->scheme == "https") {
    for (const auto& e : m_config.endpoints) {
      auto eo = url_origin(e);
      if (eo && eo->scheme == "https" && *eo == *origin) endpoint_host = true;
    }
  }
  for (const auto& [name, value] : options.headers) {
    // The caller's own Accept is dropped so that the fixed one above is the only one sent.
    if (is(name, "accept")) continue;
    if (is(name, "authorization") && !endpoint_host) continue;
    out.emplace_back(name, value);
  }
  return out;
}

Result<std::optional<FoundUpdate>> Updater::check(const RequestOptions& options) {
  auto current = parse_version(m_config.current_version);
  if (!current) return make_error("running version " + m_config.current_version + " is invalid");
  if (m_config.endpoints.empty()) return make_error("no update endpoint is configured");
  std::string last_error;
  // A failed request or a status outside 2xx moves on to the next endpoint, and if none answers
  // the last error is reported. The first manifest that arrives settles the result, even when it
  // is invalid or offers nothing newer.
  for (const auto& endpoint : m_config.endpoints) {
    if (endpoint.rfind("https://", 0) != 0) {
      last_error = "update endpoint is not https";
      continue;
    }
    platform::HttpGet get{endpoint, headers_for(endpoint, options), options.timeout,
                          kMaxManifestBytes, nullptr};
    auto response = m_http->get(get);
    if (!response) {
      last_error = "update manifest could not be fetched: " + response.error();
      continue;
    }
    if (response.value().status < 200 || response.value().status > 299) {
      last_error = "update manifest request failed with status " +
                   std::to_string(response.value().status);
      continue;
    }
    auto manifest = parse_manifest(response.value().body, m_config.target);
    if (!manifest) return Error{manifest.error()};
    auto version = parse_version(manifest.value().version);
    // An equal or older version counts as no update, so a manifest cannot lead to a downgrade. The
    // dereference is valid because parse_manifest refuses a version that does not parse.
    if (compare_versions(*version, *current) <= 0) return std::optional<FoundUpdate>();
    return std::optional<FoundUpdate>(FoundUpdate{std::move(manifest).value(), endpoint});
  }
  return make_error(last_error);
}

// Used for the downloaded bytes and again for the staged file. Key and signature are parsed anew
// each time, so the result depends on no earlier call.
Status Updater::verify(const FoundUpdate& update, std::string_view bytes) const {
  auto key = parse_public_key(m_config.pubkey);
  if (!key) return Error{key.error()};
  auto sig = parse_signature(update.manifest.signature);
  if (!sig) return Error{sig.error()};
  return updater::verify(key.value(), sig.value(), bytes);
}

Result<std::string> Updater::download(const FoundUpdate& update, const RequestOptions& options,
                                      const Progress& progress) {
  const Manifest& m = update.manifest;
  // The version and URL rules are applied again here, so download does not rely on the update
  // having come straight from check.
  auto current = parse_version(m_config.current_version);
  auto offered = parse_version(m.version);
  if (!current || !offered || compare_versions(*offered, *current) <= 0)
    return make_error("update " + m.version + " is not newer than " + m_config.current_version);
  if (m.url.rfind("https://", 0) != 0) return make_error("update package URL is not https");
  // A key or signature that does not parse ends here, before any download.
  if (auto key = parse_public_key(m_config.pubkey); !key) return Error{key.error()};
  if (auto sig = parse_signature(m.signature); !sig) return Error{sig.error()};
  // The headers are chosen for the package URL, not the endpoint: a package hosted elsewhere is
  // requested without the caller's authorization.
  platform::HttpGet get{m.url, headers_for(m.url, options), options.timeout,
                        m_config.max_package_bytes, progress};
  auto response = m_http->get(get);
  if (!response) return make_error("update download failed: " + response.error());
  if (response.value().status < 200 || response.value().status > 299)
    return make_error("update download failed with status " +
                      std::to_string(response.value().status));
  std::string bytes = std::move(response).value().body;
  // Bytes that fail the check are dropped here and do not reach the caller.
  if (Status ok = verify(update, bytes); !ok) return Error{ok.error()};
  return bytes;
}

Status Updater::install(const FoundUpdate& update, std::string_view bytes) {
  if (m_config.install_root.empty() || m_config.install_name.empty())
    return make_error("install location is unknown");
  // The signature is checked on the staged file's content rather than on bytes, so what gets
  // renamed into place is what was verified. The lambda may capture by reference because
  // install_file calls it before returning.
  return install_file(m_config.install_root, m_config.install_name, bytes,
                      [&](std::string_view staged) { return verify(update, staged); });
}

}  // namespace tovi::updater
