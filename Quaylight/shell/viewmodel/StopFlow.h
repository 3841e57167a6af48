#pragma once
// The stop flow as one value: the requests waiting for a confirmation card and the notice
// an action left.

#include <optional>
#include <string>

#include "QuaylightKit/terminator/StopRequests.h"

namespace quaylight {

// The stop requests waiting for a confirmation card, each set by its own trigger.
struct PendingStops {
    std::optional<KillRequest> kill;
    std::optional<ForceKillRequest> forceKill;
    std::optional<StopPoolRequest> stopPool;
    std::optional<StopVisibleRequest> stopVisible;
    std::optional<StopAgentRequest> stopAgent;

    bool any() const { return kill || forceKill || stopPool || stopVisible || stopAgent; }
    friend bool operator==(const PendingStops&, const PendingStops&) = default;
};

struct StopFlow {
    PendingStops pending;
    // Why the last action did not do all it was asked; cleared by the next one.
    std::optional<std::string> notice;
};

}  // namespace quaylight
