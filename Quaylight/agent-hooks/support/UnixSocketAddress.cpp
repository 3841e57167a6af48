/*
 * Builds a Unix socket address from a path, and probes whether a server is listening there by
 * trying to connect.
 */
#include "Quaylight/agent-hooks/support/UnixSocketAddress.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "ProcessCoreKit/support/OwnedDescriptor.h"

namespace quaylight {

sockaddr_un unixSocketAddress(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // At most sizeof sun_path - 1 bytes are copied, so the zero-initialised last byte always stays
    // a terminator.
    std::memcpy(address.sun_path, path.data(), std::min(path.size(), sizeof address.sun_path - 1));
    return address;
}

std::optional<bool> someoneListensAt(const std::string& path) {
    // The socket is non-blocking, so a full backlog reports EAGAIN rather than waiting. Any other
    // failure, such as a refused connection, counts as no listener.
    const OwnedDescriptor fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd) return std::nullopt;
    const auto address = unixSocketAddress(path);
    return connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 || errno == EAGAIN ||
           errno == EINPROGRESS;
}

}  // namespace quaylight
