/*
 * Computes the runtime folder and socket path from a home folder and an optional temporary folder,
 * keeping no state. The preferred folder under home is used while its socket path stays short
 * enough; otherwise a fallback folder inside the per-user temporary folder is used. candidates
 * returns both locations whatever their length, while standard and forSocket choose one.
 */
#include "Quaylight/agent-hooks/paths/AgentHookPaths.h"

#include <unistd.h>

#include <cstdlib>

namespace quaylight {
namespace {

AgentHookPaths inFolder(std::string folder, const std::string& name) {
    // The socket path is built before `folder` is moved into the result.
    std::string socket = folder + "/" + name;
    return {std::move(folder), std::move(socket)};
}

std::string fallbackFolder(const std::optional<std::string>& userTemporaryDirectory) {
    std::string temporary = userTemporaryDirectory ? *userTemporaryDirectory : AgentHookPaths::userTemporaryDirectory();
    // Trimming lets "/tmp/" and "/tmp" give the same fallback, and lets fallbackFolderName
    // recognise the trimmed text as the shared folder.
    if (!temporary.empty() && temporary.back() == '/') temporary.pop_back();  // one trailing "/" only
    return temporary + "/" + AgentHookPaths::fallbackFolderName(temporary);
}

}  // namespace

std::pair<AgentHookPaths, AgentHookPaths> AgentHookPaths::candidates(
    const std::string& homeDirectory, const std::optional<std::string>& userTemporaryDirectory) {
    return {inFolder(homeDirectory + preferredFolderUnderHome, socketName),
            inFolder(fallbackFolder(userTemporaryDirectory), socketName)};
}

AgentHookPaths AgentHookPaths::forSocket(const std::string& preferredFolder, const std::string& name,
                                         const std::optional<std::string>& userTemporaryDirectory) {
    AgentHookPaths preferred = inFolder(preferredFolder, name);
    // The comparison is strict: a 103-byte path stays in the preferred folder and a 104-byte one
    // falls back. The fallback's own length is not checked here.
    if (preferred.socketPath.size() < preferredSocketPathLimit) return preferred;
    return inFolder(fallbackFolder(userTemporaryDirectory), name);
}

std::string AgentHookPaths::fallbackFolderName(const std::string& temporaryDirectory) {
    // In the folder every user shares, a fixed name could be taken first by anyone.
    if (temporaryDirectory == sharedTemporaryDirectory) return "quaylight-" + std::to_string(geteuid());
    return "quaylight";
}

AgentHookPaths AgentHookPaths::standard(const std::string& homeDirectory,
                                        const std::optional<std::string>& userTemporaryDirectory) {
    return forSocket(homeDirectory + preferredFolderUnderHome, socketName, userTemporaryDirectory);
}

std::string AgentHookPaths::userTemporaryDirectory() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // A variable that is unset, empty or relative is ignored, and the shared folder is used
    // instead.
    if (runtime && runtime[0] == '/') return runtime;
    return sharedTemporaryDirectory;
}

}  // namespace quaylight
