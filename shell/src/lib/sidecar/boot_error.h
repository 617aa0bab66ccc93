#pragma once
// The failure text of a boot that did not land, and the page that shows it.

#include <string>
#include <string_view>

namespace tovi {

class BootHost;

inline constexpr std::string_view kRestartHint =
    "Another tovi may already be running and holding port 7878. Quit all tovi instances, then "
    "press Restart.";

// The user-facing text built from the last non-blank line of `output`.
std::string format_boot_error(std::string_view output);

// The whole error page for `message` (HTML-escaped into the message block).
std::string boot_error_page(std::string_view message);

// "data:text/html;charset=utf-8," and the page, percent-encoded so that every
// byte, line breaks, "#" and "%" included, reaches the web view unchanged.
std::string boot_error_data_url(std::string_view message);

// Shows the page in the main window; failures are logged, never returned.
void surface_boot_error(BootHost& host, std::string_view message);

}  // namespace tovi
