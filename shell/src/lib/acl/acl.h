#pragma once
// Access control of native commands: which window, showing a page from which
// origin, may call which command. The tables are generated from shell/config/.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace tovi::acl {

// The parts of a page URL the check looks at; scheme and host are lower case.
struct PageUrl {
  std::string scheme;
  std::string host;
  std::optional<int> port;  // explicit or the scheme's default
  std::string path;         // "/" when empty
};

std::optional<PageUrl> parse_url(std::string_view url);

// A remote URL pattern: scheme, host and port exact, the path a glob ("*" any run);
// query and fragment are not constrained.
struct UrlPattern {
  std::string scheme;
  std::string host;
  int port = 0;
  std::string path;
};

// Fails on a pattern that is not an absolute http(s) URL.
Result<UrlPattern> parse_pattern(std::string_view text);
bool matches(const UrlPattern& pattern, std::string_view url);

// Pages of the shell's own asset origin (tovi://localhost/...).
bool is_local_page(std::string_view url);

// Window-label glob ("*" any run, "?" one character).
bool glob_match(std::string_view pattern, std::string_view text);

struct ResolvedEntry {
  bool local = false;
  std::optional<UrlPattern> remote;  // set when !local
  std::string remote_text;
  std::vector<std::string> windows;
};

using CommandTable = std::map<std::string, std::vector<ResolvedEntry>, std::less<>>;

struct Manifest {
  std::string key;
  std::map<std::string, std::vector<std::string>> allow;  // permission id -> commands
  std::map<std::string, std::vector<std::string>> deny;
  std::map<std::string, std::vector<std::string>> sets;  // set id -> members
  std::size_t permission_count() const { return allow.size() + deny.size(); }
};

struct Authority {
  std::map<std::string, Manifest> manifests;
  CommandTable allowed;
  CommandTable denied;
  // A development build serves the app's own pages from the development
  // server: pages of this origin then count as local pages.
  std::optional<PageUrl> dev_origin;
};

// Builds the authority from the generated tables; throws on a malformed pattern.
Authority build_authority();

inline constexpr std::string_view kRestartCommand = "restart_app";
inline constexpr std::string_view kBootPageWindow = "main";

// The check before every command. `boot_page_url` is the exact data URL the shell
// navigated the window to, or empty; that page may call restart_app and nothing else.
// Refusal: "Command <key> not allowed by ACL".
Status check(const Authority& authority, std::string_view command, std::string_view window,
             std::string_view page_url, std::string_view boot_page_url);

}  // namespace tovi::acl
