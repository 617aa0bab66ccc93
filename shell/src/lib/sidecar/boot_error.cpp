/*
 * Turns the output of a failed boot into a short message and shows it in the main window as a
 * self-contained HTML page. The text passes through format_boot_error, then escape_html inside
 * boot_error_page, then percent-encoding into a data URL that surface_boot_error navigates to. No
 * server is needed, which matters because the bridge that normally serves the window is the part
 * that failed.
 */
#include "lib/sidecar/boot_error.h"

#include <vector>

#include "lib/log/log.h"
#include "lib/sidecar/host.h"
#include "lib/sidecar/text.h"

namespace tovi {
namespace {

// The message block uses white-space:pre-wrap, so line feeds in the message show as line breaks
// without any <br>.
constexpr std::string_view kPageHead =
    "<!doctype html><html><head><meta charset=\"utf-8\"><style>"
    "html,body{margin:0;height:100%;background:rgb(11,13,16);color:rgb(199,208,219);"
    "font-family:-apple-system,BlinkMacSystemFont,'Segoe UI',Roboto,sans-serif}"
    ".w{min-height:100%;display:flex;flex-direction:column;align-items:center;"
    "justify-content:center;gap:14px;padding:32px;box-sizing:border-box}"
    ".t{font-size:1.15rem;letter-spacing:0.14em;font-weight:600}"
    ".m{max-width:80vw;font-size:0.78rem;line-height:1.5;color:rgb(255,157,157);"
    "white-space:pre-wrap;word-break:break-word;font-family:ui-monospace,Menlo,monospace;"
    "text-align:center}"
    "button{margin-top:10px;padding:7px 18px;font-size:0.82rem;border:1px solid rgb(58,66,80);"
    "border-radius:6px;background:rgb(23,27,34);color:rgb(199,208,219);cursor:pointer}"
    "</style></head><body><div class=\"w\"><div class=\"t\">tovi</div><div class=\"m\">";

// The call is not awaited: a refusal reported later shows nothing.
constexpr std::string_view kPageTail =
    "</div><button onclick=\"try{var n=window.__TOVI_NATIVE__;"
    "if(n&&typeof n.invoke==='function'){var p=n.invoke('restart_app');"
    "if(p&&typeof p.catch==='function'){p.catch(function(){});}}"
    "else{alert('Quit tovi (Cmd+Q) and relaunch.');}}"
    "catch(e){alert('Quit tovi (Cmd+Q) and relaunch.');}\">Restart</button></div></body></html>";

// Each input character is replaced once in a single pass, so the ampersand of an inserted "&lt;"
// is not escaped again. Quotes stay as they are, because the result is placed in element text and
// not in an attribute.
std::string escape_html(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

bool unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

}  // namespace

std::string format_boot_error(std::string_view output) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < output.size()) {
    std::size_t lf = output.find('\n', start);
    if (lf == std::string_view::npos) {
      lines.push_back(output.substr(start));
      break;
    }
    std::string_view line = output.substr(start, lf - start);
    // CRLF output leaves a carriage return before the line feed; it is dropped here.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = lf + 1;
  }
  // The search runs backwards because the last words before an exit usually tell the cause. For
  // "starting\nport busy\n\n" the blank line is skipped and "port busy" is quoted; output with
  // only blank lines falls through to the general text.
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    std::string_view t = sidecar::trim(*it);
    if (!t.empty()) {
      return "tovi sidecar failed to start:\n" + std::string(t) + "\n" + std::string(kRestartHint);
    }
  }
  return "tovi sidecar did not start. " + std::string(kRestartHint);
}

std::string boot_error_page(std::string_view message) {
  std::string page(kPageHead);
  page += escape_html(message);
  page += kPageTail;
  return page;
}

std::string boot_error_data_url(std::string_view message) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const std::string page = boot_error_page(message);
  std::string url = "data:text/html;charset=utf-8,";
  // A starting guess only: an encoded byte takes three characters, so the string may still grow.
  url.reserve(url.size() + page.size() * 2);
  for (char ch : page) {
    // Where char is signed, bytes from 0x80 up are negative and would index outside kHex after the
    // shift. As unsigned, 0xE2 gives the digits 14 and 2, so "%E2".
    auto c = static_cast<unsigned char>(ch);
    if (unreserved(c)) {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += kHex[c >> 4];
      url += kHex[c & 0xF];
    }
  }
  return url;
}

void surface_boot_error(BootHost& host, std::string_view message) {
  if (!host.has_main_window()) {
    log::error("cannot surface boot error: main webview not found");
    return;
  }
  // Every byte outside the unreserved set is percent-encoded, so the URL
  // always parses; there is no parse step that could fail.
  Status st = host.navigate_main(boot_error_data_url(message));
  if (!st.ok()) log::error("failed to navigate to boot-error page: " + st.error());
}

}  // namespace tovi
