/*
 * Turns each record into one escaped, time-stamped line and hands it to a single process-wide
 * sink. write drops records less severe than Info; then, under the sink's mutex, it copies the raw
 * record to an active capture and appends the line to the attached file, or to standard error when
 * there is neither file nor capture. LogFile counts its own bytes to keep to the size limit; it
 * has no lock of its own and relies on the one write holds.
 */
#include "lib/log/log.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <system_error>

namespace tovi::log {

namespace {

// Shared by all threads, so its fields are touched only with mutex held. file owns the open
// target; capture is null or points at g_capture.
struct Sink {
  std::mutex mutex;
  std::unique_ptr<LogFile> file;
  std::vector<ScopedCapture::Record>* capture = nullptr;
  std::function<std::chrono::system_clock::time_point()> now = [] {
    return std::chrono::system_clock::now();
  };
};

// Built on first use, which the language makes thread-safe, so logging also works during static
// initialisation.
Sink& sink() {
  static Sink s;
  return s;
}

std::string_view level_name(Level level) {
  switch (level) {
    case Level::kError:
      return "ERROR";
    case Level::kWarn:
      return "WARN";
    case Level::kInfo:
      return "INFO";
    case Level::kDebug:
      return "DEBUG";
    case Level::kTrace:
      return "TRACE";
  }
  return "INFO";
}

// Captures live for one test at a time.
std::vector<ScopedCapture::Record> g_capture;

}  // namespace

// Works on bytes and looks ahead for the multi-byte cases. The replacements are printable ASCII,
// so a second pass finds nothing to change.
std::string escape_control(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<std::uint8_t>(text[i]);
    char buf[16];
    // The named escapes come before the range test, which would otherwise turn a line feed into
    // "\x0a".
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    } else if (c == 0xC2 && i + 1 < text.size() && static_cast<std::uint8_t>(text[i + 1]) >= 0x80 &&
               static_cast<std::uint8_t>(text[i + 1]) <= 0x9F) {
      // C1 controls, NEL among them.
      std::snprintf(buf, sizeof buf, "\\u{%x}", static_cast<std::uint8_t>(text[i + 1]));
      out += buf;
      ++i;
    } else if (c == 0xE2 && i + 2 < text.size() && static_cast<std::uint8_t>(text[i + 1]) == 0x80 &&
               (static_cast<std::uint8_t>(text[i + 2]) == 0xA8 ||
                static_cast<std::uint8_t>(text[i + 2]) == 0xA9)) {
      // U+2028 and U+2029 break lines in some viewers.
      out += static_cast<std::uint8_t>(text[i + 2]) == 0xA8 ? "\\u{2028}" : "\\u{2029}";
      i += 2;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// For the epoch, kWarn, target "webview" and message "hi" the result is
// "[1970-01-01][00:00:00][webview][WARN] hi".
std::string format_record(std::chrono::system_clock::time_point when, Level level,
                          std::string_view target, std::string_view message) {
  std::time_t t = std::chrono::system_clock::to_time_t(when);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "[%Y-%m-%d][%H:%M:%S]", &tm);
  std::string out = stamp;
  out += "[" + escape_control(target) + "][" + std::string(level_name(level)) + "] ";
  out += escape_control(message);
  return out;
}

LogFile::LogFile(std::filesystem::path path, std::FILE* file, std::uintmax_t size)
    : m_path(std::move(path)), m_file(file), m_size(size) {}

LogFile::~LogFile() {
  if (m_file) std::fclose(m_file);
}

Result<std::unique_ptr<LogFile>> LogFile::open(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  if (ec)
    return make_error("create log directory " + path.parent_path().string() + ": " + ec.message());
  auto existing = std::filesystem::file_size(path, ec);
  // A file of 40000 bytes is removed, one of 39999 is kept. For a file that does not exist yet,
  // file_size sets ec and the test is skipped.
  if (!ec && existing >= kMaxLogBytes) std::filesystem::remove(path, ec);
  std::FILE* file = std::fopen(path.c_str(), "abe");
  if (!file) return make_error("open log file " + path.string() + ": " + std::strerror(errno));
  std::fseek(file, 0, SEEK_END);
  long size = std::ftell(file);
  // The constructor is private, so make_unique cannot reach it.
  return std::unique_ptr<LogFile>(
      new LogFile(path, file, size < 0 ? 0 : static_cast<std::uintmax_t>(size)));
}

// Leaves m_file null when the new file cannot be opened; append tests for that before it writes.
Status LogFile::reopen_truncated() {
  if (m_file) std::fclose(m_file);
  std::error_code ec;
  std::filesystem::remove(m_path, ec);
  m_file = std::fopen(m_path.c_str(), "abe");
  m_size = 0;
  if (!m_file)
    return make_error("reopen log file " + m_path.string() + ": " + std::strerror(errno));
  return {};
}

Status LogFile::append(const std::string& line) {
  // With 39990 bytes in the file, a 10-byte line still fits (40000) and an 11-byte line starts the
  // file anew. The m_size test lets an oversized line into an empty file instead of restarting it
  // for nothing.
  if (m_size > 0 && m_size + line.size() > kMaxLogBytes) {
    Status status = reopen_truncated();
    if (!status) return status;
  }
  if (!m_file) return make_error("log file is closed");
  if (std::fwrite(line.data(), 1, line.size(), m_file) != line.size() || std::fflush(m_file) != 0)
    return make_error("write log file: " + std::string(std::strerror(errno)));
  m_size += line.size();
  return {};
}

// An empty function restores the system clock. write calls the clock with the mutex held, so a
// clock that itself logs would deadlock.
void set_clock(std::function<std::chrono::system_clock::time_point()> now) {
  std::lock_guard lock(sink().mutex);
  sink().now = now ? std::move(now) : [] { return std::chrono::system_clock::now(); };
}

void write(Level level, std::string_view target, std::string_view message) {
  // Larger values are less severe, so this drops kDebug and kTrace before a capture could see
  // them.
  if (level > Level::kInfo) return;  // the configured filter: Info and above
  Sink& s = sink();
  std::lock_guard lock(s.mutex);
  if (s.capture) s.capture->push_back({level, std::string(target), std::string(message)});
  std::string line = format_record(s.now(), level, target, message) + "\n";
  if (s.file) {
    (void)s.file->append(line);
  } else if (!s.capture) {
    std::fputs(line.c_str(), stderr);
  }
}

Status attach_file_target(const std::filesystem::path& dir, std::string_view file_name) {
  std::filesystem::path path = dir / std::string(file_name);
  path.replace_extension("log");
  // Opened before the lock is taken; on failure the earlier target stays attached.
  auto file = LogFile::open(path);
  if (!file) return make_error(file.error());
  std::lock_guard lock(sink().mutex);
  sink().file = std::move(file).value();
  return {};
}

void detach_file_target() {
  std::lock_guard lock(sink().mutex);
  sink().file.reset();
}

ScopedCapture::ScopedCapture() {
  std::lock_guard lock(sink().mutex);
  g_capture.clear();
  sink().capture = &g_capture;
}

ScopedCapture::~ScopedCapture() {
  std::lock_guard lock(sink().mutex);
  sink().capture = nullptr;
  g_capture.clear();
}

// Returns a copy made under the lock, so the caller can walk it while other threads go on logging.
std::vector<ScopedCapture::Record> ScopedCapture::records() const {
  std::lock_guard lock(sink().mutex);
  return g_capture;
}

std::vector<std::string> ScopedCapture::messages() const {
  std::vector<std::string> out;
  for (const auto& r : records()) out.push_back(r.message);
  return out;
}

}  // namespace tovi::log
