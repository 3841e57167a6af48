#pragma once

#include <sys/socket.h>
#include <sys/un.h>

#include <optional>
#include <string>

namespace quaylight {

// All bytes zero, family Unix, the path and its terminating zero byte. The caller has
// checked that the path fits (at most 103 bytes).
sockaddr_un unixSocketAddress(const std::string& path);

// True when a server accepts connections at `path` (or its backlog is full): the socket of a
// live server, not one a crashed run left behind. Nothing when that cannot be told (no
// descriptor left to try with): a socket is never removed on a guess.
std::optional<bool> someoneListensAt(const std::string& path);

}  // namespace quaylight
