/*
 * Ensures the socket folder exists as a directory owned by the effective user with mode 0700. It
 * uses lstat, so a symbolic link at the path is reported rather than followed.
 */
#include "Quaylight/agent-hooks/paths/PrivateSocketFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include "QuaylightKit/support/LiveFileSystem.h"

namespace quaylight {

std::optional<PrivateSocketFolderProblem> preparePrivateSocketFolder(const std::string& folder) {
    using Problem = PrivateSocketFolderProblem;
    struct stat st{};
    if (lstat(folder.c_str(), &st) != 0) {
        if (!createDirectories(folder, 0700)) return Problem::unavailable;
        // The new path is checked again, because what stands there now must be a directory of this
        // user before its mode is set.
        if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
            return Problem::unavailable;
        // Sets 0700 whatever mode creation left behind.
        chmod(folder.c_str(), 0700);
        return std::nullopt;
    }
    if (S_ISLNK(st.st_mode)) return Problem::isSymlink;
    if (!S_ISDIR(st.st_mode)) return Problem::unavailable;
    if (st.st_uid != geteuid()) return Problem::notOwnedByUser;
    // Masks the permission, set-id and sticky bits: 0700 returns at once, while 0755 or 1700 is
    // changed.
    if ((st.st_mode & 07777) == 0700) return std::nullopt;
    if (chmod(folder.c_str(), 0700) != 0) return Problem::unavailable;
    return std::nullopt;
}

}  // namespace quaylight
