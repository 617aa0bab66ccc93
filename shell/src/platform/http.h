#pragma once
// HTTPS downloads for the updater: one GET with headers, a time limit, a size
// cap and progress. Redirects are followed over https only, and a backend never
// carries the Authorization header to a host other than the one it was set for.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/result.h"

namespace tovi::platform {

struct HttpGet {
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::chrono::milliseconds timeout{30000};
  // A body (or an announced length) past this is refused before it is all read.
  std::size_t max_bytes = 0;
  // Bytes received so far and the announced length (0 when unknown).
  std::function<void(std::uint64_t received, std::uint64_t total)> on_progress;
};

struct HttpResponse {
  long status = 0;
  std::string body;
};

// Failures that callers tell apart; anything else is kOther.
enum class HttpFailure { kOther, kTooLarge, kTruncated, kTimeout };

struct HttpError {
  HttpFailure kind = HttpFailure::kOther;
  std::string message;
};

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // A non-2xx answer is a response, not an error; the caller decides.
  Result<HttpResponse> get(const HttpGet& request, HttpError* error = nullptr) {
    return get_impl(request, error);
  }

 protected:
  virtual Result<HttpResponse> get_impl(const HttpGet& request, HttpError* error) = 0;
};

struct HttpOptions {
  // An extra certificate authority file trusted by this client alone (tests).
  std::string ca_file;
};

// The backend's client (linux/http_curl.cpp).
std::unique_ptr<HttpClient> make_http_client(const HttpOptions& options = {});

}  // namespace tovi::platform
