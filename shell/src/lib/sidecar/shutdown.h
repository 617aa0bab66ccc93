#pragma once
// Blocking operations on the bridge's address: the port probe, the wait for
// the port to close, and the raw shutdown request. None of them logs or fails.

#include <chrono>
#include <string_view>

#include "platform/clock.h"
#include "platform/net.h"

namespace tovi {

inline const platform::TcpAddress kBridgeAddress{"127.0.0.1", 7878};

// The exact bytes of the shutdown request.
inline constexpr std::string_view kShutdownRequest =
    "POST /api/shutdown HTTP/1.0\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\nConnection: "
    "close\r\n\r\n";

// True when a connection to the address opens within 300 ms.
bool port_is_listening(const platform::TcpAddress& addr = kBridgeAddress);

// Returns once a connection attempt (100 ms limit) fails or `limit` has passed.
void wait_for_sidecar_exit(std::chrono::milliseconds limit,
                           const platform::TcpAddress& addr = kBridgeAddress,
                           platform::Clock& clock = platform::system_clock());

// Sends the shutdown request to whatever listens on the address and reads
// once (up to 64 bytes, 1.5 s); the answer is not examined.
void graceful_shutdown_sidecar(const platform::TcpAddress& addr = kBridgeAddress);

}  // namespace tovi
