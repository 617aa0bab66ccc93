#pragma once
// The shell's log: one file target "<app data>/logs/tovi.log" at level Info.
// Before the target is attached, records go to standard error.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace tovi::log {

enum class Level { kError = 1, kWarn = 2, kInfo = 3, kDebug = 4, kTrace = 5 };

// Target of the shell's own lines.
inline constexpr std::string_view kShellTarget = "tovi_shell";
// Target of lines written by pages through plugin:log|log.
inline constexpr std::string_view kWebviewTarget = "webview";

void write(Level level, std::string_view target, std::string_view message);
inline void error(std::string_view message) { write(Level::kError, kShellTarget, message); }
inline void warn(std::string_view message) { write(Level::kWarn, kShellTarget, message); }
inline void info(std::string_view message) { write(Level::kInfo, kShellTarget, message); }

// Attaches the one file target (replacing any earlier one): creates `dir` with
// its parents, opens `<dir>/<file_name>` with the extension "log" for appending.
Status attach_file_target(const std::filesystem::path& dir, std::string_view file_name);
void detach_file_target();

// One record as it lands in the file, without the line feed:
// "[YYYY-MM-DD][HH:MM:SS][target][LEVEL] message" (UTC). Control characters in
// target and message are escaped, so a record is always exactly one line.
std::string format_record(std::chrono::system_clock::time_point when, Level level,
                          std::string_view target, std::string_view message);

// Makes control characters visible ("\n", "\r", "\t", "\x1b", "\u{85}", and the
// line and paragraph separators) so that text from outside can never start a new
// log line or drive a terminal; everything else unchanged. Idempotent.
std::string escape_control(std::string_view text);

inline constexpr std::uintmax_t kMaxLogBytes = 40000;

// Time source of the records (tests pin it).
void set_clock(std::function<std::chrono::system_clock::time_point()> now);

// The file target: appends one flushed line per record; a line that would take a
// non-empty file past kMaxLogBytes starts the file anew; so does an existing file
// of kMaxLogBytes or more when it is opened.
class LogFile {
 public:
  static Result<std::unique_ptr<LogFile>> open(const std::filesystem::path& path);
  Status append(const std::string& line);  // `line` ends with "\n"
  const std::filesystem::path& path() const { return m_path; }
  std::uintmax_t size() const { return m_size; }
  ~LogFile();

 private:
  LogFile(std::filesystem::path path, std::FILE* file, std::uintmax_t size);
  Status reopen_truncated();
  std::filesystem::path m_path;
  std::FILE* m_file;
  std::uintmax_t m_size;
};

// Records written while it lives, for tests; the file target still receives them.
class ScopedCapture {
 public:
  struct Record {
    Level level;
    std::string target;
    std::string message;
  };
  ScopedCapture();
  ~ScopedCapture();
  ScopedCapture(const ScopedCapture&) = delete;
  ScopedCapture& operator=(const ScopedCapture&) = delete;
  std::vector<Record> records() const;
  // The messages only, in order.
  std::vector<std::string> messages() const;
};

}  // namespace tovi::log
