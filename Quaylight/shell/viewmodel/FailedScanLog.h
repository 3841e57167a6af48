#pragma once
// The panel shows a failed scan as "Couldn't read local ports." and nothing more; the log
// says why, once for each run of failed scans, so a user who reads it can act.

#include <string>

#include "ProcessCoreKit/records/ScanError.h"

namespace quaylight {

// "The panel could not read the local ports, because …; it tries again at each scan."
std::string failedScanLogText(ScanError error, bool outOfDescriptors);

// Whether this process may open no more descriptors (its limit is reached), the likeliest
// reason for the processes not to be listable on a working machine.
bool processIsOutOfDescriptors();

}  // namespace quaylight
