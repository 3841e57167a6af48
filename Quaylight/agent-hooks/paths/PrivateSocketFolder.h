#pragma once
// The folder a per-user socket lives in: the user's own, entered by nobody else. The hook
// socket and the one a second launch rings make theirs the same way.

#include <optional>
#include <string>

namespace quaylight {

enum class PrivateSocketFolderProblem {
    isSymlink,
    notOwnedByUser,
    unavailable,  // cannot be made, is not a folder, or its mode cannot be set
};

// Makes `folder` (and missing parents) with mode 0700, or sets an existing folder of the
// user's to 0700. A symbolic link or another user's folder is left as it is.
std::optional<PrivateSocketFolderProblem> preparePrivateSocketFolder(const std::string& folder);

}  // namespace quaylight
