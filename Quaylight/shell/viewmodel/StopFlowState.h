#pragma once
// The stop flow: owns the StopFlow value (the requests waiting for a card and the notice)
// and announces every change of it with one `changed()`; runs confirmed actions and
// agent-stop preparations.
//
// Lives on the GUI thread. Actions and preparations run on a worker (the injected
// `runInBackground`); their results come back queued to the GUI thread under a QPointer and
// a generation, so a result of an action that was superseded, cancelled, or whose owner is
// gone is dropped.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QObject>

#include "Quaylight/agent-inventory/coordinator/AgentInventoryCoordinator.h"
#include "Quaylight/shell/viewmodel/StopActions.h"
#include "Quaylight/shell/viewmodel/StopFlow.h"
#include "QuaylightKit/terminator/ListenerTerminator.h"

namespace quaylight {

class GuiMailbox;

class StopFlowState : public QObject, public StopActions {
    Q_OBJECT
public:
    using Job = std::function<void()>;

    // The signalling callbacks run on a worker, never on the GUI thread; each defaults to
    // the terminator's own operation when left empty.
    struct Performers {
        std::function<KillOutcome(const KillRequest&)> kill;
        std::function<KillOutcome(const ForceKillRequest&)> forceKill;
        std::function<StopPoolOutcome(const StopPoolRequest&)> stopPool;
        std::function<StopVisibleOutcome(const StopVisibleRequest&)> stopVisible;
        std::function<StopAgentOutcome(const StopAgentRequest&)> stopAgent;
        std::function<std::optional<StopAgentRequest>(const std::string& id, AgentKind provider,
                                                      const AgentProcessIdentity& identity)>
            stopAgentRequest;
    };

    struct Dependencies {
        ListenerTerminator terminator;
        Performers performers;
        // Runs a job off the GUI thread; a shared pool when unset.
        std::function<void(Job)> runInBackground;
        // Asks for a scan after an action, to show what it changed.
        std::function<void()> requestScan;
    };

    // `inventory` tells which sessions share a process; it outlives this state.
    StopFlowState(Dependencies dependencies, const AgentInventoryCoordinator& inventory, QObject* parent = nullptr);
    ~StopFlowState() override;

    const StopFlow& value() const { return value_; }
    // Whose processes the stop requests may name.
    ProcessSafetyClassifier::Context context() const { return dependencies_.terminator.context(); }
    // True while a confirmed action or an agent-stop preparation is running.
    bool isStopActionRunning() const { return runningAction_.has_value(); }
    bool isPreparingStopAgent() const { return runningPreparation_.has_value(); }

    // ---- StopActions: each confirmation returns at once and finishes on a worker.
    void setPending(PendingStops pending) override;
    void confirmKill(const KillRequest& request) override;
    void confirmForceKill(const ForceKillRequest& request) override;
    void confirmStopPool(const StopPoolRequest& request) override;
    void confirmStopVisible(const StopVisibleRequest& request) override;
    void confirmStopAgent(const StopAgentRequest& request) override;
    void dismissNotice() override { setNotice(std::nullopt); }
    void requestStopAgent(const AgentSessionSnapshot& session) override;
    void setNotice(std::optional<std::string> notice);

    // The panel closed: nothing waits for a card, no notice stays, and the results of
    // running actions are dropped.
    void clearMonitoring();

signals:
    void changed();

private:
    template <class Outcome>
    void startAction(std::function<Outcome()> perform, std::function<std::optional<std::string>(const Outcome&)> notice);
    // Drops a request (it is being confirmed) and the old notice.
    template <class Request>
    void startConfirming(std::optional<Request> PendingStops::*request);
    int sessionsSharing(const std::function<bool(const AgentSessionSnapshot&)>& shares) const;

    Dependencies dependencies_;
    const AgentInventoryCoordinator& inventory_;
    std::shared_ptr<GuiMailbox> mailbox_;
    StopFlow value_;
    // The generation of the running confirm action and agent-stop preparation; a result
    // whose generation is no longer the running one is dropped.
    std::optional<std::uint64_t> runningAction_;
    std::optional<std::uint64_t> runningPreparation_;
    std::uint64_t nextGeneration_ = 1;
};

}  // namespace quaylight
