/*
 * Opens IPv4 TCP connections under a time limit and moves bytes over them with blocking calls.
 * tcp_connect starts a non-blocking connect, waits for its outcome, then switches the socket back
 * to blocking and hands it over as a TcpConnection. The connection holds one descriptor, with -1
 * meaning closed, and a move passes that descriptor on. Read and write limits are socket options,
 * so they must be set before the call they should bound.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/net.h"

namespace tovi::platform {
namespace {

// Splits the limit into seconds and microseconds: 1500 ms becomes 1 s and 500000 us. A limit of 0
// means that the socket waits without end.
bool set_timeout(int fd, int opt, std::chrono::milliseconds t) {
  timeval tv{};
  tv.tv_sec = static_cast<time_t>(t.count() / 1000);
  tv.tv_usec = static_cast<suseconds_t>((t.count() % 1000) * 1000);
  return setsockopt(fd, SOL_SOCKET, opt, &tv, sizeof tv) == 0;
}

}  // namespace

TcpConnection& TcpConnection::operator=(TcpConnection&& o) noexcept {
  if (this != &o) {
    // The descriptor held so far is closed before the new one is taken, or it would leak. The
    // source is set to -1 so that only one object closes the descriptor.
    close();
    m_fd = o.m_fd;
    o.m_fd = -1;
  }
  return *this;
}

bool TcpConnection::set_read_timeout(std::chrono::milliseconds t) {
  return m_fd >= 0 && set_timeout(m_fd, SO_RCVTIMEO, t);
}

bool TcpConnection::set_write_timeout(std::chrono::milliseconds t) {
  return m_fd >= 0 && set_timeout(m_fd, SO_SNDTIMEO, t);
}

Status TcpConnection::write_all(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // send may take only part of the bytes, so the loop goes on from done. MSG_NOSIGNAL turns a
    // write to a closed peer into an EPIPE error instead of a SIGPIPE that would end the process.
    ssize_t n = ::send(m_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return make_error(std::string("write: ") + std::strerror(errno));
    }
    done += static_cast<std::size_t>(n);
  }
  return {};
}

std::optional<std::string> TcpConnection::read_some(std::size_t max) {
  std::string buf(max, '\0');
  for (;;) {
    ssize_t n = ::recv(m_fd, buf.data(), max, 0);
    if (n < 0 && errno == EINTR) continue;
    // The peer's orderly close, an expired read limit and a socket error all come back as nullopt.
    if (n <= 0) return std::nullopt;
    buf.resize(static_cast<std::size_t>(n));
    return buf;
  }
}

void TcpConnection::close() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
}

Result<TcpConnection> tcp_connect(const TcpAddress& addr, std::chrono::milliseconds timeout) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(addr.port);
  if (inet_pton(AF_INET, addr.host.c_str(), &sa.sin_addr) != 1) {
    return make_error("invalid address " + addr.text());
  }
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return make_error(std::string("socket: ") + std::strerror(errno));
  TcpConnection conn(fd);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
    if (errno != EINPROGRESS) return make_error(std::string("connect: ") + std::strerror(errno));
    pollfd p{fd, POLLOUT, 0};
    int rc;
    do {
      rc = ::poll(&p, 1, static_cast<int>(timeout.count()));
    } while (rc < 0 && errno == EINTR);
    if (rc == 0) return make_error("connect: timed out");
    if (rc < 0) return make_error(std::string("connect: ") + std::strerror(errno));
    // poll reports the socket writable when the connect failed as well as when it succeeded.
    // SO_ERROR holds the actual outcome, with 0 for connected.
    int soerr = 0;
    socklen_t len = sizeof soerr;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &soerr, &len) != 0 || soerr != 0) {
      return make_error(std::string("connect: ") + std::strerror(soerr != 0 ? soerr : errno));
    }
  }
  // Back to blocking, so the per-call time limits of reads and writes apply.
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return conn;
}

}  // namespace tovi::platform
