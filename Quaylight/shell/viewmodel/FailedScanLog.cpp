/*
 * Builds the log text for a failed scan and tells whether this process has run out of descriptors,
 * which that text names as the cause when it is true.
 */
#include "Quaylight/shell/viewmodel/FailedScanLog.h"

#include <fcntl.h>

#include <cerrno>

#include "ProcessCoreKit/support/OwnedDescriptor.h"

namespace quaylight {

std::string failedScanLogText(ScanError error, bool outOfDescriptors) {
    std::string reason = error == ScanError::enumerationUnavailable ? "the processes could not be listed"
                                                                      : "the scan failed unexpectedly";
    if (outOfDescriptors)
        reason += " (Quaylight has as many files and sockets open as it may: no descriptor is left)";
    return "The panel could not read the local ports, because " + reason + "; it tries again at each scan.";
}

bool processIsOutOfDescriptors() {
    // Opening /dev/null just to test the limit; EMFILE is this process's own limit and ENFILE the
    // system's, and either one counts as out of descriptors.
    const OwnedDescriptor probe(open("/dev/null", O_RDONLY | O_CLOEXEC));
    return !probe && (errno == EMFILE || errno == ENFILE);
}

}  // namespace quaylight
