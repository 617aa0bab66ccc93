// The HTTPS client over libcurl: https only (redirects too), peer and host
// verified, a whole-request time limit, a body cap and progress.

#include <curl/curl.h>

#include <mutex>

#include "platform/http.h"

namespace tovi::platform {
namespace {

struct Transfer {
  const HttpGet* request;
  std::string body;
  bool too_large = false;
};

// libcurl calls this for each chunk of the body that arrives. Returning any count other than n
// makes libcurl stop the transfer with a write error, which is how the cap is enforced.
size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  // A max_bytes of 0 means no cap. The test comes before the append, so the body never grows past
  // the cap: with a cap of 100 and 90 bytes held, a chunk of 10 is taken, while a chunk of 20
  // would give 110 and is refused with the body still at 90.
  if (t->request->max_bytes && t->body.size() + n > t->request->max_bytes) {
    t->too_large = true;
    return 0;  // aborts the transfer
  }
  t->body.append(data, n);
  return n;
}

int on_progress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  // An announced length past the cap ends the transfer before the body arrives.
  if (t->request->max_bytes && total > 0 &&
      static_cast<std::uint64_t>(total) > t->request->max_bytes) {
    // A non-zero return makes libcurl abort. The flag lets get_impl tell this abort from other
    // failures.
    t->too_large = true;
    return 1;
  }
  // The handler hears nothing until the first byte is in. It gets a total of 0 when the server
  // announced no length.
  if (t->request->on_progress && now > 0)
    t->request->on_progress(static_cast<std::uint64_t>(now),
                            total > 0 ? static_cast<std::uint64_t>(total) : 0);
  return 0;
}

struct CurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

class CurlHttpClient final : public HttpClient {
 public:
  explicit CurlHttpClient(HttpOptions options) : m_options(std::move(options)) {
    // libcurl's global setup runs once per process, however many clients are built. call_once also
    // makes a second thread wait until the first has finished it.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  }

 protected:
  Result<HttpResponse> get_impl(const HttpGet& request, HttpError* error) override {
    // Every failure leaves through here, so the optional error and the returned result carry the
    // same text. The message is copied into error first, because the next line moves it away.
    auto fail = [error](HttpFailure kind, std::string message) -> Result<HttpResponse> {
      if (error) *error = {kind, message};
      return make_error(std::move(message));
    };
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) return fail(HttpFailure::kOther, "could not start a download");
    std::unique_ptr<curl_slist, SlistDeleter> headers;
    for (const auto& [name, value] : request.headers) {
      std::string line = name + ": " + value;
      // Appending keeps the head of a non-empty list; the first append makes one.
      curl_slist* head = curl_slist_append(headers.get(), line.c_str());
      if (!head) return fail(HttpFailure::kOther, "out of memory");
      if (!headers) headers.reset(head);
    }
    // Both callbacks get a pointer to this local, so it must stay in place until curl_easy_perform
    // returns.
    Transfer t{&request, {}, false};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    // Custom Authorization headers stay with the first host (never the default off).
    curl_easy_setopt(c, CURLOPT_UNRESTRICTED_AUTH, 0L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_options.ca_file.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, m_options.ca_file.c_str());
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout.count()));
    // Keeps libcurl from using signals for its timeouts, which would be unsafe in a process with
    // several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // libcurl keeps only the pointer to this list, so headers must outlive the transfer. With no
    // headers the pointer is null, which adds none.
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    // Progress reports are off by default, and without this line on_progress would not run.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
    CURLcode code = curl_easy_perform(c);
    // Tested before the result code: a stop by either callback comes back as a generic write or
    // abort error and would otherwise be reported as kOther.
    if (t.too_large)
      return fail(HttpFailure::kTooLarge, "download is larger than " +
                                              std::to_string(request.max_bytes) + " bytes");
    if (code == CURLE_PARTIAL_FILE) return fail(HttpFailure::kTruncated, "download was cut short");
    if (code == CURLE_OPERATION_TIMEDOUT)
      return fail(HttpFailure::kTimeout, "download timed out after " +
                                             std::to_string(request.timeout.count()) + " ms");
    if (code != CURLE_OK) return fail(HttpFailure::kOther, curl_easy_strerror(code));
    // An HTTP error status is not a failure here. A 404 comes back as a normal response with
    // status 404 and its body, and the caller has to look at the status.
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    return HttpResponse{status, std::move(t.body)};
  }

 private:
  HttpOptions m_options;
};

}  // namespace

std::unique_ptr<HttpClient> make_http_client(const HttpOptions& options) {
  return std::make_unique<CurlHttpClient>(options);
}

}  // namespace tovi::platform
