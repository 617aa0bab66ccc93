/*
 * Assembles the static context from build-time tables on a dedicated thread with a fixed stack
 * size. Control runs from inner to assemble_context, which passes a ThreadJob to the thread; the
 * builder's result or its failure text is left in that job and read after the join. Exceptions
 * stop inside the thread and travel on as text, which inner prints before ending the process. By
 * default the builder is build_context, which copies the constants into owned values and throws on
 * malformed ones.
 */
#include "lib/context/context.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "lib/context/generated.h"

namespace tovi {

namespace {

std::vector<std::string> copy_strings(std::span<const char* const> items) {
  return {items.begin(), items.end()};
}

// Reads digits from pos and leaves pos behind them, or behind the dot when more parts follow. A
// lone 0 passes but 01 does not, and the limit of nine digits keeps the value at or below
// 999999999, which fits a 32-bit unsigned.
unsigned parse_part(const std::string& text, std::size_t& pos, bool last) {
  std::size_t start = pos;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') ++pos;
  if (pos == start || pos - start > 9 || (pos - start > 1 && text[start] == '0'))
    throw std::invalid_argument("invalid semantic version: " + text);
  unsigned value = static_cast<unsigned>(std::stoul(text.substr(start, pos - start)));
  if (!last) {
    if (pos >= text.size() || text[pos] != '.')
      throw std::invalid_argument("invalid semantic version: " + text);
    ++pos;
  }
  return value;
}

// Lives on the stack of assemble_context and is shared with the thread by raw pointer. It needs no
// lock, since the creator leaves it alone between starting and joining the thread.
struct ThreadJob {
  std::unique_ptr<assets::EmbeddedAssets> assets;
  const ContextBuilder* builder;
  std::optional<Context> context;
  std::string failure;
};

void* context_thread_main(void* raw) {
  auto* job = static_cast<ThreadJob*>(raw);
  pthread_setname_np(pthread_self(), kContextThreadName);
  // An exception leaving a thread's start function would terminate the process, so both handlers
  // end it here. Line breaks become spaces to keep the report on one line.
  try {
    job->context.emplace((*job->builder)(std::move(job->assets)));
  } catch (const std::exception& e) {
    job->failure = e.what();
    for (char& ch : job->failure)
      if (ch == '\n' || ch == '\r') ch = ' ';
  } catch (...) {
    job->failure = "unknown error";
  }
  return nullptr;
}

}  // namespace

SemVer parse_semver(const std::string& text) {
  SemVer v;
  std::size_t pos = 0;
  v.major = parse_part(text, pos, false);
  v.minor = parse_part(text, pos, false);
  v.patch = parse_part(text, pos, true);
  // The last part stops at the first character that is not a digit, so this test is what refuses
  // 1.2.3-beta and 1.2.3.4.
  if (pos != text.size()) throw std::invalid_argument("invalid semantic version: " + text);
  v.text = text;
  return v;
}

std::string resolve_window_url(const std::string& url, std::string_view origin) {
  // A URL with a scheme is returned as it is. Otherwise exactly one slash joins the two: origin o/
  // with a.html or /a.html gives o/a.html, and an empty url gives o/.
  if (url.find("://") != std::string::npos) return url;
  while (!origin.empty() && origin.back() == '/') origin.remove_suffix(1);
  std::string path = url.empty() || url.front() != '/' ? "/" + url : url;
  return std::string(origin) + path;
}

Context build_context(std::unique_ptr<assets::EmbeddedAssets> assets) {
  const auto& raw = generated::config();
  Context ctx;
  Config& c = ctx.config;
  c.product_name = raw.product_name;
  c.version = raw.version;
  c.identifier = raw.identifier;
  for (const auto& w : generated::windows()) {
    if (*w.label == '\0') throw std::invalid_argument("window without a label");
    c.windows.push_back({w.label, w.url, w.title, w.width, w.height, w.min_width, w.min_height});
  }
  auto dev = acl::parse_url(raw.dev_url);
  if (!dev || dev->host.empty())
    throw std::invalid_argument(std::string("invalid development URL: ") + raw.dev_url);
  c.dev_url = *dev;
  c.dev_url_text = raw.dev_url;
  c.frontend_dist = raw.frontend_dist;
  c.bundle_icons = copy_strings(generated::bundle_icons());
  c.external_bins = copy_strings(generated::external_bins());
  // A null csp leaves the optional empty; assigning the null pointer to a string would be
  // undefined.
  if (raw.csp) c.csp = raw.csp;
  c.global_page_api = raw.global_page_api;
  c.updater.endpoints = copy_strings(generated::updater_endpoints());
  c.updater.pubkey = raw.updater_pubkey;
  c.updater.install_mode = raw.updater_install_mode;

  ctx.package.name = raw.product_name;
  ctx.package.version = parse_semver(raw.version);
  ctx.package.authors = raw.authors;
  ctx.package.description = raw.description;
  ctx.package.target_name = raw.target_name;

  ctx.authority = acl::build_authority();

  auto rgba = generated::icon_rgba();
  ctx.default_window_icon = {
      {rgba.begin(), rgba.end()}, generated::icon_width(), generated::icon_height()};
  ctx.assets = std::move(assets);
  return ctx;
}

std::variant<Context, ContextThreadFailure> assemble_context(
    std::unique_ptr<assets::EmbeddedAssets> assets, const ContextBuilder& builder) {
  ThreadJob job{std::move(assets), &builder, std::nullopt, {}};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // The pthread calls return their error number instead of setting errno, so rc keeps the first
  // failure for strerror.
  int rc = pthread_attr_setstacksize(&attr, kContextThreadStack);
  pthread_t thread;
  if (rc == 0) rc = pthread_create(&thread, &attr, context_thread_main, &job);
  pthread_attr_destroy(&attr);
  if (rc != 0)
    return ContextThreadFailure{
        true, std::string("unable to create thread with 8MiB stack: ") + std::strerror(rc)};
  // The join has to precede both the read of job and its destruction, because the thread writes
  // into it.
  pthread_join(thread, nullptr);
  if (!job.context) return ContextThreadFailure{false, job.failure};
  return std::move(*job.context);
}

Context inner(std::unique_ptr<assets::EmbeddedAssets> assets, const ContextBuilder& builder) {
  auto result = assemble_context(std::move(assets), builder);
  if (auto* failure = std::get_if<ContextThreadFailure>(&result)) {
    if (failure->thread_not_created) {
      std::fprintf(stderr, "%s\n", failure->message.c_str());
    } else {
      std::fprintf(stderr, "the generated context panicked during creation: %s\n",
                   failure->message.c_str());
    }
    std::fflush(stderr);
    // _Exit skips static destructors and exit handlers.
    std::_Exit(101);
  }
  return std::move(std::get<Context>(result));
}

}  // namespace tovi
