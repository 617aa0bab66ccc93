#pragma once
// Plain TCP to loopback addresses: connect with a time limit, raw write and
// read with time limits. Used for the bridge's port probe and its shutdown.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/result.h"

namespace tovi::platform {

struct TcpAddress {
  std::string host;  // dotted IPv4, e.g. "127.0.0.1"
  std::uint16_t port = 0;
  std::string text() const { return host + ":" + std::to_string(port); }
};

// A connected socket; move-only, closed when destroyed.
class TcpConnection {
 public:
  TcpConnection() = default;
  explicit TcpConnection(int fd) : m_fd(fd) {}
  TcpConnection(TcpConnection&& o) noexcept : m_fd(o.m_fd) { o.m_fd = -1; }
  TcpConnection& operator=(TcpConnection&& o) noexcept;
  TcpConnection(const TcpConnection&) = delete;
  TcpConnection& operator=(const TcpConnection&) = delete;
  ~TcpConnection() { close(); }

  bool set_read_timeout(std::chrono::milliseconds t);
  bool set_write_timeout(std::chrono::milliseconds t);
  // Writes every byte or fails (a write time limit counts as a failure).
  Status write_all(const std::string& bytes);
  // One read of at most `max` bytes: nothing on end of stream, error or time limit.
  std::optional<std::string> read_some(std::size_t max);
  void close();
  int fd() const { return m_fd; }

 private:
  int m_fd = -1;
};

// Opens a connection or fails (refused, time limit passed, other error).
Result<TcpConnection> tcp_connect(const TcpAddress& addr, std::chrono::milliseconds timeout);

}  // namespace tovi::platform
