/*
 * Runs the per-user hook socket. start binds a listening Unix stream socket; each accepted
 * connection is read to end of stream, and its decoded envelope goes to the handler. All state
 * (listening descriptor, accept watch, connections, bound device and inode) is touched only inside
 * queue_ blocks: start, stop and the destructor enter the queue synchronously, and watch and timer
 * callbacks run on it. Each connection carries a serial, so a deadline armed for one connection
 * never finishes a later one that reuses its descriptor.
 */
#include "Quaylight/agent-hooks/server/AgentHookSocketServer.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>

#include "ProcessCoreKit/support/OwnedDescriptor.h"
#include "Quaylight/agent-hooks/paths/PrivateSocketFolder.h"
#include "Quaylight/agent-hooks/support/UnixSocketAddress.h"

namespace quaylight {

// SO_PEERCRED reports the credentials of the connecting process. The peer is accepted only when
// the full structure is read and its uid equals this process's effective uid.
bool AgentHookSocketServer::Dependencies::sameEffectiveUser(int fd) {
    ucred peer{};
    socklen_t length = sizeof peer;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && length == sizeof peer &&
           peer.uid == geteuid();
}

AgentHookSocketServer::AgentHookSocketServer(AgentHookPaths paths, Dependencies dependencies,
                                             EnvelopeHandler onEnvelope)
    : paths_(std::move(paths)),
      dependencies_(std::move(dependencies)),
      onEnvelope_(std::move(onEnvelope)),
      queue_(queueLabel) {}

// Unlike stop, the destructor leaves the socket path in place; a later start's stale check removes
// it once nobody listens there.
AgentHookSocketServer::~AgentHookSocketServer() {
    queue_.sync([this] {
        closeEverything();
        listenFD_.reset();
    });
}

std::optional<AgentHookSocketServer::StartError> AgentHookSocketServer::start() {
    std::optional<StartError> result;
    // sync lets start return the result computed on the queue.
    queue_.sync([&] { result = startOnQueue(); });
    return result;
}

void AgentHookSocketServer::stop() {
    queue_.sync([this] {
        closeEverything();
        // When nothing is listening, nothing is unlinked.
        if (!listenFD_) return;
        listenFD_.reset();
        // The descriptor is closed first, and the path is then removed only if it still names the
        // inode that was bound.
        unlinkIfStillOurs();
    });
}

std::optional<AgentHookSocketServer::StartError> AgentHookSocketServer::startOnQueue() {
    // Starting again while already listening succeeds without doing anything.
    if (listenFD_) return std::nullopt;
    // The folder is made private before anything inside it is touched, and a stale socket is
    // removed before bind, which would fail on an existing path.
    if (auto error = prepareRuntimeDirectory()) return error;
    if (auto error = removeStaleSocketIfSafe()) return error;
    const std::string& path = paths_.socketPath;
    // This runs before unixSocketAddress, which would cut a longer path, so a 104-byte path is
    // refused here.
    if (path.size() > AgentHookPaths::maxSocketPathBytes) return StartError::socketPathTooLong;

    OwnedDescriptor fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd) return StartError::socketUnavailable;
    auto address = unixSocketAddress(path);
    // A failed bind leaves the path alone: whatever is there is not ours.
    if (bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return StartError::socketUnavailable;
    struct stat bound{};
    // The device and inode recorded here let unlinkIfStillOurs tell this socket from a file later
    // put at the same path.
    if (lstat(path.c_str(), &bound) != 0) return StartError::socketUnavailable;
    boundDevice_ = bound.st_dev;
    boundInode_ = bound.st_ino;
    // From here on a failure closes the socket before its path goes.
    if (chmod(path.c_str(), 0600) != 0 || listen(fd.get(), listenBacklog) != 0 ||
        fcntl(fd.get(), F_SETFL, fcntl(fd.get(), F_GETFL) | O_NONBLOCK) != 0) {
        fd.reset();
        unlinkIfStillOurs();
        return StartError::socketUnavailable;
    }
    acceptWatch_ = queue_.watchReadable(fd.get(), [this] { acceptPending(); });
    if (!acceptWatch_) {
        fd.reset();
        unlinkIfStillOurs();
        return StartError::socketUnavailable;
    }
    // listenFD_ takes the descriptor only after full success; every earlier return closes it
    // through OwnedDescriptor.
    listenFD_ = std::move(fd);
    return std::nullopt;
}

// Maps each folder problem to its own start error.
std::optional<AgentHookSocketServer::StartError> AgentHookSocketServer::prepareRuntimeDirectory() const {
    const auto problem = preparePrivateSocketFolder(paths_.runtimeDirectory);
    if (!problem) return std::nullopt;
    switch (*problem) {
        case PrivateSocketFolderProblem::isSymlink: return StartError::runtimeDirectoryIsSymlink;
        case PrivateSocketFolderProblem::notOwnedByUser: return StartError::runtimeDirectoryNotOwnedByUser;
        case PrivateSocketFolderProblem::unavailable: return StartError::runtimeDirectoryUnavailable;
    }
    // Reached only for a value outside the three enumerators.
    return StartError::runtimeDirectoryUnavailable;
}

std::optional<AgentHookSocketServer::StartError> AgentHookSocketServer::removeStaleSocketIfSafe() const {
    const std::string& path = paths_.socketPath;
    struct stat st{};
    // When nothing exists at the path, there is nothing to remove.
    if (lstat(path.c_str(), &st) != 0) return std::nullopt;
    // A non-socket, or another user's socket, is never removed.
    if (!S_ISSOCK(st.st_mode) || st.st_uid != geteuid()) return StartError::stalePathIsNotAnOwnedSocket;
    // A second instance must never take the socket of one that is still running.
    const auto listening = someoneListensAt(path);
    if (!listening) return StartError::socketUnavailable;  // could not tell: tried again later
    if (*listening) return StartError::stalePathIsNotAnOwnedSocket;
    // ENOENT is tolerated, since the path may vanish between the checks and the unlink.
    if (unlink(path.c_str()) != 0 && errno != ENOENT) return StartError::socketUnavailable;
    return std::nullopt;
}

// Loops until accept fails, because one readable event can stand for several pending connections.
void AgentHookSocketServer::acceptPending() {
    for (;;) {
        OwnedDescriptor accepted(accept4(listenFD_.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!accepted) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            // Exhaustion pauses the watch. Any other error, EAGAIN included, just returns and
            // waits for the next readable event.
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) pauseAccepting();
            return;
        }
        const int fd = accepted.get();
        // A connection over maxConnections, or one from a peer that fails validation, is closed
        // when `accepted` leaves scope at the end of the iteration, and nothing is read from it.
        if (connections_.size() >= maxConnections || !dependencies_.validatePeer(fd)) continue;  // closes it
        std::uint64_t serial = nextSerial_++;
        auto watch = queue_.watchReadable(fd, [this, fd] { readPending(fd); });
        // Connections are keyed by descriptor number, and each Connection owns its descriptor.
        connections_.emplace(fd, Connection{serial, watch, {}, std::move(accepted)});
        // Armed for this connection, not for the descriptor number, which a later
        // connection may reuse.
        queue_.after(dependencies_.connectionDeadline(), [this, fd, serial] {
            auto it = connections_.find(fd);
            if (it != connections_.end() && it->second.serial == serial) finishConnection(fd, false);
        });
    }
}

// Out of descriptors or memory, the pending connection stays queued and the listening
// socket stays readable: watching it would spin the queue at full speed. Look again a
// little later instead, when connections in hand may have been closed.
void AgentHookSocketServer::pauseAccepting() {
    // If the watch is already paused, a second pause arms nothing.
    if (!acceptWatch_) return;
    queue_.unwatch(acceptWatch_);
    acceptWatch_ = 0;
    // The descriptor number is kept so the timer can tell whether a stop or restart happened in
    // between.
    int listening = listenFD_.get();
    queue_.after(acceptRetryDelay, [this, listening] {
        if (listenFD_.get() != listening || !listenFD_ || acceptWatch_) return;  // stopped or restarted meanwhile
        acceptWatch_ = queue_.watchReadable(listenFD_.get(), [this] { acceptPending(); });
        // Accepts at once whatever was queued during the pause.
        acceptPending();
    });
}

// Reads until the socket would block. End of stream delivers the buffer; a read error or an
// oversized buffer finishes the connection without delivery.
void AgentHookSocketServer::readPending(int fd) {
    auto it = connections_.find(fd);
    // The connection may already have been finished by its deadline.
    if (it == connections_.end()) return;
    char chunk[readChunkBytes];
    for (;;) {
        ssize_t n = read(fd, chunk, sizeof chunk);
        if (n > 0) {
            it->second.buffer.append(chunk, static_cast<std::size_t>(n));
            // A buffer of exactly maxEnvelopeBytes is kept; one byte more ends the connection.
            if (it->second.buffer.size() > AgentHookProtocol::maxEnvelopeBytes) return finishConnection(fd, false);
            continue;
        }
        // The peer closing its side marks the whole envelope as received.
        if (n == 0) return finishConnection(fd, true);
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return;
        return finishConnection(fd, false);
    }
}

void AgentHookSocketServer::finishConnection(int fd, bool deliver) {
    auto it = connections_.find(fd);
    if (it == connections_.end()) return;
    // The Connection is moved out before erase, so its watch can still be removed and its
    // descriptor closed in order.
    Connection connection = std::move(it->second);
    connections_.erase(it);
    queue_.unwatch(connection.watch);
    connection.descriptor.reset();  // closed before the envelope is handed on
    if (!deliver) return;
    // An envelope that fails to decode is dropped; the handler also receives the time from
    // dependencies_.now().
    if (auto envelope = AgentHookProtocol::decodeEnvelope(connection.buffer))
        if (onEnvelope_) onEnvelope_(*envelope, dependencies_.now());
}

// Leaves listenFD_ to the caller, so stop can decide whether to unlink.
void AgentHookSocketServer::closeEverything() {
    if (acceptWatch_) queue_.unwatch(acceptWatch_);
    acceptWatch_ = 0;
    for (auto& [fd, connection] : connections_) queue_.unwatch(connection.watch);
    connections_.clear();  // closes each connection
}

void AgentHookSocketServer::unlinkIfStillOurs() const {
    struct stat st{};
    const std::string& path = paths_.socketPath;
    // The path is unlinked only while it is a socket with the device and inode recorded at bind.
    if (lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_dev == boundDevice_ &&
        st.st_ino == boundInode_)
        unlink(path.c_str());
}

}  // namespace quaylight
