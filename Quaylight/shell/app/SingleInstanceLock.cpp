#include "Quaylight/shell/app/SingleInstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

namespace quaylight {

namespace {

std::string systemError(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

// Makes each missing folder of `path`'s parent with mode 0700; existing ones stay as they are.
bool makeParentFolders(const std::string& path) {
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

}  // namespace

std::string SingleInstanceLock::defaultPath(const std::string& homeDirectory) {
    return homeDirectory + "/.local/share/Quaylight/instance.lock";
}

SingleInstanceLock::Result SingleInstanceLock::acquire(const std::string& path) {
    // A second launch finds the file and must not change anything: open it as it is first.
    OwnedDescriptor file(open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW));
    if (!file && errno == ENOENT) {
        if (!makeParentFolders(path)) return Failed{systemError("couldn't make the folder for", path)};
        file.reset(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    }
    if (!file) return Failed{systemError("couldn't open the instance lock", path)};
    struct stat status {};
    if (fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != geteuid())
        return Failed{"the instance lock " + path + " is not a file of this user"};
    if (flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) return AlreadyRunning{};
        return Failed{systemError("couldn't lock", path)};
    }
    // Only ever read as a hint for the user: a failed write leaves the lock as good as before.
    const std::string pid = std::to_string(getpid()) + "\n";
    if (ftruncate(file.get(), 0) == 0) (void)!pwrite(file.get(), pid.data(), pid.size(), 0);
    return SingleInstanceLock(std::move(file));
}

std::optional<pid_t> SingleInstanceLock::holder(const std::string& path) {
    OwnedDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!file) return std::nullopt;
    // A free lock names nobody: its last holder has ended.
    if (flock(file.get(), LOCK_SH | LOCK_NB) == 0) return std::nullopt;
    char text[24] = {};
    const ssize_t got = pread(file.get(), text, sizeof text - 1, 0);
    if (got <= 0) return std::nullopt;
    char* end = nullptr;
    const long pid = std::strtol(text, &end, 10);
    if (end == text || *end != '\n' || pid <= 0 || pid > std::numeric_limits<pid_t>::max()) return std::nullopt;
    struct stat process {};
    const std::string procPath = "/proc/" + std::to_string(pid);
    if (stat(procPath.c_str(), &process) != 0 || process.st_uid != geteuid()) return std::nullopt;
    return static_cast<pid_t>(pid);
}

}  // namespace quaylight
