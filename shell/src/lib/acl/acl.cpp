/*
 * Decides whether a window showing a given page may call a command. build_authority turns the
 * generated rows into two tables keyed by command and parses each remote pattern there, so that
 * check has only the page's own URL left to parse. check first settles whether the page is local,
 * then asks the denied table, then the allowed one, and last the exception for the boot page. A
 * page URL that cannot be parsed is neither local nor a match for a remote pattern.
 */
#include "lib/acl/acl.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "lib/context/generated.h"
#include "platform/app.h"

namespace tovi::acl {

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  // std::tolower is undefined for negative values, so each character passes through unsigned char
  // first.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Other schemes get no port, and matches refuses a page without one.
std::optional<int> default_port(std::string_view scheme) {
  if (scheme == "http") return 80;
  if (scheme == "https") return 443;
  return std::nullopt;
}

bool entry_matches(const ResolvedEntry& entry, std::string_view window, std::string_view page_url,
                   bool local_page) {
  // The two kinds of entry exclude each other: a local entry needs a local page, and a remote
  // entry never applies to one, even where its pattern would match the URL. This matters for the
  // development origin, whose http pages count as local.
  bool context =
      entry.local ? local_page : (!local_page && entry.remote && matches(*entry.remote, page_url));
  if (!context) return false;
  return std::any_of(entry.windows.begin(), entry.windows.end(),
                     [&](const std::string& w) { return glob_match(w, window); });
}

bool table_matches(const CommandTable& table, std::string_view command, std::string_view window,
                   std::string_view page_url, bool local_page) {
  auto it = table.find(command);
  // A command without rows is neither denied nor allowed by the table; check then refuses it
  // unless the boot page exception applies.
  if (it == table.end()) return false;
  return std::any_of(it->second.begin(), it->second.end(), [&](const ResolvedEntry& e) {
    return entry_matches(e, window, page_url, local_page);
  });
}

CommandTable build_table(std::span<const generated::RawResolved> rows) {
  CommandTable table;
  for (const auto& row : rows) {
    ResolvedEntry entry;
    // A null remote_url marks a row for local pages; any other value must parse as a pattern, or
    // the build throws.
    entry.local = row.remote_url == nullptr;
    if (!entry.local) {
      auto pattern = parse_pattern(row.remote_url);
      if (!pattern)
        throw std::runtime_error("invalid origin pattern " + std::string(row.remote_url));
      entry.remote = pattern.value();
      entry.remote_text = row.remote_url;
    }
    for (const char* w : row.windows) {
      if (*w == '\0') throw std::runtime_error("empty window pattern");
      entry.windows.emplace_back(w);
    }
    // Several rows may name the same command. Their entries collect under one key, and a single
    // matching entry is enough.
    table[row.key].push_back(std::move(entry));
  }
  return table;
}

}  // namespace

// Splits a URL without decoding it. An authority of "user@Host:8443" gives the host "host" and
// port 8443; without the ":8443" the port would come from the scheme.
std::optional<PageUrl> parse_url(std::string_view url) {
  auto colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  PageUrl out;
  out.scheme = lower(url.substr(0, colon));
  if (!std::all_of(out.scheme.begin(), out.scheme.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '+' || c == '-' || c == '.';
      }))
    return std::nullopt;
  std::string_view rest = url.substr(colon + 1);
  if (rest.substr(0, 2) != "//") {
    // No authority (data:, about:): nothing but the scheme identifies it.
    out.path = std::string(rest);
    return out;
  }
  rest.remove_prefix(2);
  // The authority ends at the first of these characters, so an "@" or ":" in the path or query
  // cannot be taken for part of it.
  auto end = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, end);
  std::string_view tail = end == std::string_view::npos ? std::string_view() : rest.substr(end);
  // User info is dropped up to the last "@": "a@b@c" yields the host "c", not "b@c".
  if (auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  std::string_view host = authority;
  std::string_view port;
  // An IPv6 host holds colons of its own, so the port is looked for only after the "]". The
  // brackets stay part of the host.
  if (!authority.empty() && authority.front() == '[') {
    auto close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    host = authority.substr(0, close + 1);
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return std::nullopt;
      port = after.substr(1);
    }
  } else if (auto c = authority.rfind(':'); c != std::string_view::npos) {
    host = authority.substr(0, c);
    port = authority.substr(c + 1);
  }
  out.host = lower(host);
  if (!port.empty()) {
    // The limit of five digits keeps std::stoi from throwing on a huge number; 65536 to 99999 pass
    // here and fail the range test below.
    if (port.size() > 5 ||
        !std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c); }))
      return std::nullopt;
    int value = std::stoi(std::string(port));
    if (value > 65535) return std::nullopt;
    out.port = value;
  } else {
    out.port = default_port(out.scheme);
  }
  // A tail such as "?a=1" leaves an empty path, which becomes "/", so it compares equal to a URL
  // that spells the slash out.
  std::string_view path = tail.substr(0, tail.find_first_of("?#"));
  out.path = path.empty() ? "/" : std::string(path);
  return out;
}

// The text goes through parse_url as a page does, so both sides are normalised alike. It also
// means that a "?" starts a query and is cut off: it cannot serve as a wildcard in the path.
Result<UrlPattern> parse_pattern(std::string_view text) {
  auto url = parse_url(text);
  if (!url || (url->scheme != "http" && url->scheme != "https") || url->host.empty() || !url->port)
    return make_error("not an absolute http URL pattern: " + std::string(text));
  return UrlPattern{url->scheme, url->host, *url->port, url->path};
}

// For "a*bc" on "abbc", the star first takes nothing and "b" matches, but "c" fails on the second
// "b". The star then takes one character, "bc" matches the rest, and the result is true.
bool glob_match(std::string_view pattern, std::string_view text) {
  // Iterative glob with backtracking on the last "*".
  size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = t;
    } else if (star != std::string_view::npos) {
      // Lets the last star swallow one more character and tries again from there. The mark only
      // moves forward, so the loop ends.
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Pattern left over here means the text ended too early: the match covers the whole text, not a
  // part of it.
  return p == pattern.size();
}

// Ports are compared after defaults are filled in, so an https pattern without a port matches a
// page that names 443.
bool matches(const UrlPattern& pattern, std::string_view url) {
  auto page = parse_url(url);
  if (!page || !page->port) return false;
  return page->scheme == pattern.scheme && page->host == pattern.host &&
         *page->port == pattern.port && glob_match(pattern.path, page->path);
}

bool is_local_page(std::string_view url) {
  auto page = parse_url(url);
  return page && page->scheme == platform::kAssetScheme && page->host == platform::kAssetHost;
}

Authority build_authority() {
  Authority authority;
  // Creates an entry for each key up front, so a manifest without permissions or sets is still
  // listed.
  for (const char* key : generated::manifest_keys()) authority.manifests[key].key = key;
  for (const auto& p : generated::permissions()) {
    Manifest& m = authority.manifests[p.manifest];
    m.key = p.manifest;
    auto& allow = m.allow[p.id];
    for (const char* c : p.allow) allow.emplace_back(c);
    // A row with denied commands is filed under deny alone, so permission_count does not count it
    // twice. The erase invalidates `allow`, which must not be used after it.
    if (!p.deny.empty()) {
      m.allow.erase(p.id);
      auto& deny = m.deny[p.id];
      for (const char* c : p.deny) deny.emplace_back(c);
    }
  }
  for (const auto& s : generated::permission_sets()) {
    auto& members = authority.manifests[s.manifest].sets[s.id];
    for (const char* c : s.members) members.emplace_back(c);
  }
  // check decides by these two tables and dev_origin; it does not consult the manifests filled
  // above.
  authority.allowed = build_table(generated::resolved());
  authority.denied = build_table(generated::denied());
  return authority;
}

Status check(const Authority& authority, std::string_view command, std::string_view window,
             std::string_view page_url, std::string_view boot_page_url) {
  bool local = is_local_page(page_url);
  if (!local && authority.dev_origin) {
    auto page = parse_url(page_url);
    const PageUrl& dev = *authority.dev_origin;
    // Scheme, host and port must all agree, the port after defaults are filled in; the path does
    // not matter.
    local = page && page->scheme == dev.scheme && page->host == dev.host && page->port == dev.port;
  }
  auto refused = [&] {
    return make_error("Command " + std::string(command) + " not allowed by ACL");
  };
  // Denials are asked first, so one wins over an allowing entry and over the boot page exception
  // below.
  if (table_matches(authority.denied, command, window, page_url, local)) return refused();
  bool allowed = table_matches(authority.allowed, command, window, page_url, local);
  // The test for an empty boot URL is needed: without it, an empty page URL would equal an empty
  // boot URL and be let through.
  if (!allowed && command == kRestartCommand && window == kBootPageWindow &&
      !boot_page_url.empty() && page_url == boot_page_url)
    allowed = true;
  if (allowed) return {};
  return refused();
}

}  // namespace tovi::acl
