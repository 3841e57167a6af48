#pragma once
// What the pages ask of the stop flow: raising and cancelling a confirmation, confirming it,
// dismissing the notice, and asking to stop an agent. StopFlowState answers it in the
// application; tests bring a fake.

#include "Quaylight/agent-inventory/model/AgentSessionSnapshot.h"
#include "Quaylight/shell/viewmodel/StopFlow.h"

namespace quaylight {

class StopActions {
public:
    virtual ~StopActions() = default;

    // The requests waiting for a card, all five at once: a trigger adds one, cancelling drops one.
    virtual void setPending(PendingStops pending) = 0;
    virtual void confirmKill(const KillRequest& request) = 0;
    virtual void confirmForceKill(const ForceKillRequest& request) = 0;
    virtual void confirmStopPool(const StopPoolRequest& request) = 0;
    virtual void confirmStopVisible(const StopVisibleRequest& request) = 0;
    virtual void confirmStopAgent(const StopAgentRequest& request) = 0;
    virtual void dismissNotice() = 0;
    // Verifies the session's process off the GUI thread and then raises its card, or explains
    // in the notice why it cannot be stopped.
    virtual void requestStopAgent(const AgentSessionSnapshot& session) = 0;
};

}  // namespace quaylight
