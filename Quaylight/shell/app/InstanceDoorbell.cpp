#include "Quaylight/shell/app/InstanceDoorbell.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <thread>

#include <QSocketNotifier>
#include <QTimer>

#include "ProcessCoreKit/support/Log.h"
#include "Quaylight/agent-hooks/paths/PrivateSocketFolder.h"
#include "Quaylight/agent-hooks/support/UnixSocketAddress.h"

namespace quaylight {

namespace {

constexpr std::string_view kLogCategory = "app";
constexpr int listenBacklog = 16;

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string systemText(int error) { return std::strerror(error); }

// Pauses accepting once accept has failed for want of descriptors, and resumes it at the next
// check, which may come while they are still all taken. The undefined-behaviour sanitizer's
// check of the call's object type reads the process's memory map through a pipe, which
// cannot be made then, and would take our own notifier for a broken object; the check is
// left out of this one call (the address sanitizer still checks the access).
__attribute__((no_sanitize("vptr"))) void setAccepting(QSocketNotifier* notifier, bool accepting) {
    notifier->setEnabled(accepting);
}

// "3 seconds", "0.3 seconds".
std::string inSeconds(std::chrono::milliseconds span) {
    const auto tenths = span.count() / 100;
    return std::to_string(tenths / 10) + (tenths % 10 ? "." + std::to_string(tenths % 10) : "") + " seconds";
}

// What stands at a socket's path that is not a socket, in words.
std::string kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISREG(mode)) return "a file";
    if (S_ISLNK(mode)) return "a symbolic link";
    if (S_ISFIFO(mode)) return "a pipe";
    return "something else";
}

// The reason a connection to `path` failed with `error`, completing "because …".
std::string connectFailure(const std::string& path, int error) {
    struct stat st{};
    const bool exists = lstat(path.c_str(), &st) == 0;
    if (exists && !S_ISSOCK(st.st_mode)) return path + " is " + kindOf(st.st_mode) + ", not a socket";
    switch (error) {
        case ENOENT: return "there is no socket at " + path;
        case ECONNREFUSED: return "nothing accepts connections at " + path;
        case EACCES: case EPERM: return "you don't have permission to connect to " + path;
        case EAGAIN: return "it did not accept the connection at " + path + " in time";
        default: return "connecting to " + path + " failed: " + systemText(error);
    }
}

std::string folderProblemText(PrivateSocketFolderProblem problem, const std::string& folder) {
    switch (problem) {
        case PrivateSocketFolderProblem::isSymlink: return "its folder " + folder + " is a symbolic link";
        case PrivateSocketFolderProblem::notOwnedByUser: return "its folder " + folder + " belongs to another user";
        case PrivateSocketFolderProblem::unavailable: break;
    }
    return "its folder " + folder + " could not be made private to you";
}

}  // namespace

AgentHookPaths InstanceDoorbell::location(const std::string& lockPath,
                                          const std::optional<std::string>& userTemporaryDirectory) {
    return AgentHookPaths::forSocket(folderOf(lockPath), socketName, userTemporaryDirectory);
}

std::optional<std::string> InstanceDoorbell::ring(const std::string& socketPath, std::chrono::milliseconds patience) {
    using Clock = std::chrono::steady_clock;
    if (socketPath.size() > AgentHookPaths::maxSocketPathBytes)
        return "its socket path " + socketPath + " is too long for this system";
    const auto deadline = Clock::now() + patience;
    const OwnedDescriptor fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd) return "no socket could be made: " + systemText(errno);
    const auto address = unixSocketAddress(socketPath);
    while (connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (errno == EINTR) continue;
        // A full backlog is a busy instance, no socket yet one that is still starting or
        // making its socket again: worth waiting for.
        const bool mayComeSoon = errno == EAGAIN || errno == ENOENT || errno == ECONNREFUSED;
        if (mayComeSoon && Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        return connectFailure(socketPath, errno);
    }
    ssize_t sent;
    do sent = send(fd.get(), request.data(), request.size(), MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    if (sent != static_cast<ssize_t>(request.size()))
        return "the connection to " + socketPath + " broke before the request was sent";

    std::string answer;
    while (answer.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd readable{fd.get(), POLLIN, 0};
        const int ready = left.count() > 0 ? poll(&readable, 1, static_cast<int>(left.count())) : 0;
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return "it did not answer at " + socketPath + " within " + inSeconds(patience);
        std::array<char, 16> chunk{};
        const ssize_t got = recv(fd.get(), chunk.data(), chunk.size(), 0);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got <= 0) return "it closed the connection at " + socketPath + " without taking the request";
        answer.append(chunk.data(), static_cast<std::size_t>(got));
        if (answer.size() > chunk.size()) break;
    }
    if (answer != acknowledgement) return "it answered at " + socketPath + " with something other than its acknowledgement";
    return std::nullopt;
}

std::string InstanceDoorbell::unheardText(std::string_view reason, std::optional<pid_t> runningInstance) {
    // The running application calls itself "quaylight", so pkill finds it when its PID is not
    // known; the PID names that one process and no scan or hook relay beside it.
    const std::string command = runningInstance ? "kill " + std::to_string(*runningInstance) : "pkill -x quaylight";
    return "Quaylight is already running, but it could not be asked to open its panel, because " +
           std::string(reason) +
           ". Open the panel from its tray icon or with its shortcut, or end the running Quaylight "
           "(for example with \"" + command + "\") and start it again.";
}

struct InstanceDoorbellServer::Caller {
    OwnedDescriptor fd;
    QSocketNotifier* notifier = nullptr;
    QTimer* deadline = nullptr;
    std::string buffer;
};

InstanceDoorbellServer::InstanceDoorbellServer(AgentHookPaths location, std::function<void()> onRing, QObject* parent)
    : InstanceDoorbellServer(std::move(location), std::move(onRing), Limits{}, parent) {}

InstanceDoorbellServer::InstanceDoorbellServer(AgentHookPaths location, std::function<void()> onRing, Limits limits,
                                               QObject* parent)
    : QObject(parent),
      location_(std::move(location)),
      onRing_(std::move(onRing)),
      limits_(limits),
      checkTimer_(new QTimer(this)) {
    checkTimer_->setTimerType(Qt::VeryCoarseTimer);
    checkTimer_->setInterval(limits_.checkInterval);
    connect(checkTimer_, &QTimer::timeout, this, [this] { check(); });
}

InstanceDoorbellServer::~InstanceDoorbellServer() {
    while (!callers_.empty()) hangUp(callers_.front().get());
    stopListening();
}

bool InstanceDoorbellServer::listen() {
    checkTimer_->start();
    if (listening_) return true;
    report(makeSocket());
    return isListening();
}

std::size_t InstanceDoorbellServer::bufferedBytes() const {
    std::size_t total = 0;
    for (const auto& caller : callers_) total += caller->buffer.size();
    return total;
}

std::optional<std::string> InstanceDoorbellServer::makeSocket() {
    const std::string& path = location_.socketPath;
    if (path.size() > AgentHookPaths::maxSocketPathBytes) return "its path " + path + " is too long for a socket";
    if (const auto problem = preparePrivateSocketFolder(location_.runtimeDirectory))
        return folderProblemText(*problem, location_.runtimeDirectory);
    struct stat st{};
    if (lstat(path.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode))
            return path + " is " + kindOf(st.st_mode) + ", not a socket, and Quaylight leaves it alone";
        if (st.st_uid != geteuid()) return "the socket " + path + " belongs to another user";
        // Another Quaylight (under another home folder) may answer there: never take its socket.
        const auto listening = someoneListensAt(path);
        if (!listening) return "no descriptor was left to check whether another program answers at " + path;
        if (*listening) return "another program already answers at " + path;
        if (unlink(path.c_str()) != 0 && errno != ENOENT)
            return "the old socket " + path + " could not be removed: " + systemText(errno);
    }
    OwnedDescriptor fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd) return "no socket could be made: " + systemText(errno);
    const auto address = unixSocketAddress(path);
    // A failed bind leaves the path alone: whatever is there is not ours.
    if (bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return "the socket " + path + " could not be made: " + systemText(errno);
    if (lstat(path.c_str(), &st) != 0 || chmod(path.c_str(), 0600) != 0 || ::listen(fd.get(), listenBacklog) != 0) {
        const int error = errno;
        unlink(path.c_str());
        return "the socket " + path + " could not be set up: " + systemText(error);
    }
    boundDevice_ = st.st_dev;
    boundInode_ = st.st_ino;
    listening_ = std::move(fd);
    acceptPaused_ = false;
    acceptNotifier_ = new QSocketNotifier(listening_.get(), QSocketNotifier::Read, this);
    connect(acceptNotifier_, &QSocketNotifier::activated, this, [this] { acceptPending(); });
    return std::nullopt;
}

void InstanceDoorbellServer::stopListening() {
    if (!listening_) return;
    acceptNotifier_->setEnabled(false);
    acceptNotifier_->deleteLater();
    acceptNotifier_ = nullptr;
    if (socketFileIsOurs()) unlink(location_.socketPath.c_str());
    listening_.reset();
}

bool InstanceDoorbellServer::socketFileIsOurs() const {
    struct stat st{};
    return lstat(location_.socketPath.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_dev == boundDevice_ &&
           st.st_ino == boundInode_;
}

void InstanceDoorbellServer::report(std::optional<std::string> failure) {
    if (failure == lastFailure_) return;
    if (failure)
        logging::write(LogSeverity::warning, kLogCategory,
                       "A second launch can't open the panel for now, because " + *failure +
                           ". Quaylight tries again every few seconds.");
    else if (lastFailure_)
        logging::write(LogSeverity::info, kLogCategory,
                       "A second launch can open the panel again: Quaylight listens at " + location_.socketPath + ".");
    lastFailure_ = std::move(failure);
}

void InstanceDoorbellServer::check() {
    if (listening_ && !socketFileIsOurs()) {
        // Removed or replaced: nobody can reach the socket we hold any more.
        report("its socket " + location_.socketPath + " was removed or replaced");
        stopListening();
    }
    if (!listening_) {
        report(makeSocket());
        return;
    }
    if (acceptPaused_) {
        acceptPaused_ = false;
        setAccepting(acceptNotifier_, true);
    }
}

void InstanceDoorbellServer::acceptPending() {
    for (;;) {
        OwnedDescriptor accepted(accept4(listening_.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!accepted) {
            const int error = errno;
            if (error == EINTR || error == ECONNABORTED) continue;
            if (error == EAGAIN) return;
            // Out of descriptors (or kernel memory): the callers wait in the backlog until the
            // next check; the socket itself stays.
            setAccepting(acceptNotifier_, false);
            acceptPaused_ = true;
            report("it ran out of resources to take calls (" + systemText(error) + ")");
            return;
        }
        if (lastFailure_) report(std::nullopt);
        if (callers_.size() >= limits_.maxCallers) hangUp(callers_.front().get());
        auto caller = std::make_unique<Caller>();
        Caller* raw = caller.get();
        caller->fd = std::move(accepted);
        caller->notifier = new QSocketNotifier(raw->fd.get(), QSocketNotifier::Read, this);
        connect(caller->notifier, &QSocketNotifier::activated, this, [this, raw] { readFrom(raw); });
        caller->deadline = new QTimer(this);
        caller->deadline->setSingleShot(true);
        connect(caller->deadline, &QTimer::timeout, this, [this, raw] { hangUp(raw); });
        caller->deadline->start(limits_.lineTime);
        callers_.push_back(std::move(caller));
    }
}

void InstanceDoorbellServer::readFrom(Caller* caller) {
    for (;;) {
        std::array<char, 256> chunk{};
        const std::size_t room = limits_.maxLineBytes - caller->buffer.size();
        const ssize_t got = recv(caller->fd.get(), chunk.data(), std::min(room, chunk.size()), 0);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && errno == EAGAIN) return;
        if (got <= 0) return hangUp(caller);
        caller->buffer.append(chunk.data(), static_cast<std::size_t>(got));
        const auto end = caller->buffer.find('\n');
        if (end != std::string::npos) {
            // Taken only when the caller still waits for the answer: one that gave up has told
            // its user so, and the panel must not open behind that.
            const auto& answer = InstanceDoorbell::acknowledgement;
            const bool opensPanel = caller->buffer.compare(0, end + 1, InstanceDoorbell::request) == 0 &&
                                    send(caller->fd.get(), answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT) ==
                                        static_cast<ssize_t>(answer.size());
            // The caller is answered and gone before the panel opens, which may take its time.
            hangUp(caller);
            if (opensPanel && onRing_) onRing_();
            return;
        }
        // A request is one short line: anything longer is not one.
        if (caller->buffer.size() >= limits_.maxLineBytes) return hangUp(caller);
    }
}

void InstanceDoorbellServer::hangUp(Caller* caller) {
    const auto found = std::find_if(callers_.begin(), callers_.end(), [&](const auto& c) { return c.get() == caller; });
    if (found == callers_.end()) return;
    // Within their own signals: the notifier and the timer go once control is back.
    caller->notifier->setEnabled(false);
    caller->notifier->deleteLater();
    caller->deadline->stop();
    caller->deadline->deleteLater();
    callers_.erase(found);
}

}  // namespace quaylight
