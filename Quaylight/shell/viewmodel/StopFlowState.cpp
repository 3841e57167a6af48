/*
 * Implements the stop flow. A confirmation clears the card's pending request and the old notice,
 * then runs the signalling performer as a background job; its outcome returns through the mailbox
 * and becomes the next notice. requestStopAgent refuses finished, unconfirmed or shared-process
 * sessions with a fixed notice. Otherwise it resolves a StopAgentRequest in the background and
 * installs it as pending, so a card can show it. Both kinds of background work carry a generation,
 * and a posted result applies only while that generation is still running and the object still
 * exists. Value changes go through replace, so changed() fires only when something differs.
 */
#include "Quaylight/shell/viewmodel/StopFlowState.h"

#include <algorithm>
#include <utility>

#include <QPointer>

#include "Quaylight/shell/viewmodel/GuiMailbox.h"
#include "Quaylight/shell/viewmodel/PanelStateSupport.h"
#include "ProcessCoreKit/concurrency/WorkerPool.h"

namespace quaylight {

namespace {

// These texts become the notice when a stop is refused before any signal is sent; outcome-based
// notices come from each outcome's own message().
constexpr const char* kAlreadyFinishedText = "That agent already finished.";
constexpr const char* kNoProcessText = "Stop is unavailable because no local agent process was confirmed.";
constexpr const char* kSharedProcessText = "Stop is unavailable because this process backs multiple agent sessions.";
constexpr const char* kSharedPIDText =
    "Stop is unavailable because this process now backs multiple agent sessions. Nothing was signaled.";
constexpr const char* kUnverifiedText =
    "That agent changed or stopped before Quaylight could verify it. Nothing was signaled.";

// One pool of two workers, made on first call and shared by every StopFlowState given no
// runInBackground; the function-local static is initialised once even under concurrent first
// calls.
std::shared_ptr<WorkerPool> sharedActionPool() {
    static const auto pool = std::make_shared<WorkerPool>(2);
    return pool;
}

// Signaling the process, force-signaling it or finding it already gone leaves no notice; any other
// kind becomes a notice from the outcome's message. The pool and agent mappers below follow the
// same shape.
std::optional<std::string> killNoticeFor(const KillOutcome& outcome) {
    switch (outcome.kind) {
        case KillOutcome::Kind::signaled:
        case KillOutcome::Kind::signaledForce:
        case KillOutcome::Kind::alreadyExited:
            return std::nullopt;
        default:
            return outcome.message();
    }
}

std::optional<std::string> stopPoolNoticeFor(const StopPoolOutcome& outcome) {
    switch (outcome.kind) {
        case StopPoolOutcome::Kind::signaledMembers:
        case StopPoolOutcome::Kind::signaledSupervisor:
        case StopPoolOutcome::Kind::alreadyExited:
            return std::nullopt;
        default:
            return outcome.message();
    }
}

// Judged by counts rather than a kind: a visible-rows stop is noted only when at least one row was
// skipped or failed, so 5 signaled and 1 skipped gives a notice.
std::optional<std::string> stopVisibleNoticeFor(const StopVisibleOutcome& outcome) {
    if (outcome.skippedCount == 0 && outcome.failedCount == 0) return std::nullopt;
    return outcome.message();
}

std::optional<std::string> stopAgentNoticeFor(const StopAgentOutcome& outcome) {
    switch (outcome.kind) {
        case StopAgentOutcome::Kind::signaled:
        case StopAgentOutcome::Kind::alreadyExited:
            return std::nullopt;
        default:
            return outcome.message();
    }
}

}  // namespace

StopFlowState::StopFlowState(Dependencies dependencies, const AgentInventoryCoordinator& inventory, QObject* parent)
    : QObject(parent), dependencies_(std::move(dependencies)), inventory_(inventory), mailbox_(GuiMailbox::make(this)) {
    // Empty performers and an empty runInBackground are filled here, so later code calls them
    // without a check; callbacks that were given are kept unchanged.
    auto& performers = dependencies_.performers;
    const ListenerTerminator& terminator = dependencies_.terminator;
    // Each default works on its own copy of the terminator.
    if (!performers.kill)
        performers.kill = [t = terminator](const KillRequest& r) { return t.kill(r); };
    if (!performers.forceKill)
        performers.forceKill = [t = terminator](const ForceKillRequest& r) { return t.forceKill(r); };
    if (!performers.stopPool)
        performers.stopPool = [t = terminator](const StopPoolRequest& r) { return t.stopPool(r); };
    if (!performers.stopVisible)
        performers.stopVisible = [t = terminator](const StopVisibleRequest& r) { return t.stopVisible(r); };
    if (!performers.stopAgent)
        performers.stopAgent = [t = terminator](const StopAgentRequest& r) { return t.stopAgent(r); };
    if (!performers.stopAgentRequest)
        performers.stopAgentRequest = [t = terminator](const std::string& id, AgentKind provider,
                                                       const AgentProcessIdentity& identity) {
            return t.stopAgentRequest(id, provider, identity);
        };
    if (!dependencies_.runInBackground)
        dependencies_.runInBackground = [pool = sharedActionPool()](Job job) { pool->submit(std::move(job)); };
}

// Running jobs hold their own shared_ptr copy of the mailbox, so it can outlive this object; it is
// closed here, and a result that still arrives finds the QPointer null.
StopFlowState::~StopFlowState() { mailbox_->close(); }

void StopFlowState::setPending(PendingStops pending) {
    if (replace(value_.pending, std::move(pending))) emit changed();
}

void StopFlowState::setNotice(std::optional<std::string> notice) {
    if (replace(value_.notice, std::move(notice))) emit changed();
}

void StopFlowState::clearMonitoring() {
    runningAction_.reset();
    runningPreparation_.reset();
    // The running generations are reset first so results in flight are dropped; `|` rather than
    // `||` makes both replaces run even when the first already changed, and one changed() covers
    // both.
    if (replace(value_.pending, {}) | replace(value_.notice, {})) emit changed();
}

template <class Outcome>
void StopFlowState::startAction(std::function<Outcome()> perform,
                                std::function<std::optional<std::string>(const Outcome&)> notice) {
    // Starting an action supersedes the running one: its outcome will be dropped.
    const std::uint64_t generation = nextGeneration_++;
    runningAction_ = generation;
    dependencies_.runInBackground([perform = std::move(perform), notice = std::move(notice), generation,
                                   mailbox = mailbox_, self = QPointer<StopFlowState>(this)] {
        Outcome outcome = perform();
        mailbox->post([self, generation, notice, outcome = std::move(outcome)] {
            // A result whose action was superseded by a newer startAction, cleared by
            // clearMonitoring, or whose owner is gone is dropped with no notice and no scan.
            if (!self || self->runningAction_ != generation) return;
            self->runningAction_.reset();
            // The notice is replaced even with nullopt, so a fully successful action also clears
            // an older notice.
            self->setNotice(notice(outcome));
            if (self->dependencies_.requestScan) self->dependencies_.requestScan();
        });
    });
}

template <class Request>
void StopFlowState::startConfirming(std::optional<Request> PendingStops::*request) {
    // Only the named member is reset; the other pending requests stay, and as in clearMonitoring
    // both replaces always run.
    if (replace(value_.pending.*request, {}) | replace(value_.notice, {})) emit changed();
}

int StopFlowState::sessionsSharing(const std::function<bool(const AgentSessionSnapshot&)>& shares) const {
    // Counts matching sessions in the current inventory snapshot; the session being acted on
    // matches itself, which is why callers refuse at 2 rather than 1.
    const auto sessions = inventory_.snapshot().currentSessions();
    return static_cast<int>(std::count_if(sessions.begin(), sessions.end(), shares));
}

void StopFlowState::confirmKill(const KillRequest& request) {
    startConfirming(&PendingStops::kill);
    // The performer and the request are copied into the job, so the worker uses neither this
    // object's members nor the caller's request.
    startAction<KillOutcome>([perform = dependencies_.performers.kill, request] { return perform(request); },
                             killNoticeFor);
}

void StopFlowState::confirmForceKill(const ForceKillRequest& request) {
    startConfirming(&PendingStops::forceKill);
    startAction<KillOutcome>([perform = dependencies_.performers.forceKill, request] { return perform(request); },
                             killNoticeFor);
}

void StopFlowState::confirmStopPool(const StopPoolRequest& request) {
    startConfirming(&PendingStops::stopPool);
    startAction<StopPoolOutcome>([perform = dependencies_.performers.stopPool, request] { return perform(request); },
                                 stopPoolNoticeFor);
}

void StopFlowState::confirmStopVisible(const StopVisibleRequest& request) {
    startConfirming(&PendingStops::stopVisible);
    startAction<StopVisibleOutcome>(
        [perform = dependencies_.performers.stopVisible, request] { return perform(request); }, stopVisibleNoticeFor);
}

void StopFlowState::confirmStopAgent(const StopAgentRequest& request) {
    // The card's request is cleared even when the shared-PID check below refuses, so a refused
    // stop leaves only the notice.
    startConfirming(&PendingStops::stopAgent);
    // Only the PID is compared here: a PID shared by sessions of different start times is
    // ambiguous enough to refuse.
    const int sharing = sessionsSharing([&](const AgentSessionSnapshot& s) {
        return s.processIdentity && s.processIdentity->process.pid == request.pid;
    });
    // For example, two sessions whose identities carry PID 4321 count 2; the stop is refused and
    // no action starts.
    if (sharing >= 2) {
        setNotice(std::string(kSharedPIDText));
        return;
    }
    startAction<StopAgentOutcome>([perform = dependencies_.performers.stopAgent, request] { return perform(request); },
                                  stopAgentNoticeFor);
}

void StopFlowState::requestStopAgent(const AgentSessionSnapshot& session) {
    // Each refusal sets a notice, leaves the pending requests as they are and runs nothing in the
    // background.
    if (session.state == AgentSessionState::recentlyFinished) {
        setNotice(std::string(kAlreadyFinishedText));
        return;
    }
    if (!session.processIdentity) {
        setNotice(std::string(kNoProcessText));
        return;
    }
    // Here the whole process identity is compared, not just the PID as in confirmStopAgent.
    const int sharing = sessionsSharing(
        [&](const AgentSessionSnapshot& s) { return s.processIdentity && *s.processIdentity == *session.processIdentity; });
    if (sharing >= 2) {
        setNotice(std::string(kSharedProcessText));
        return;
    }
    startConfirming(&PendingStops::stopAgent);

    const std::uint64_t generation = nextGeneration_++;
    runningPreparation_ = generation;
    // The id, provider and identity are copied because the job runs after this call returns, when
    // the caller's session may be gone.
    dependencies_.runInBackground([resolve = dependencies_.performers.stopAgentRequest, id = session.id.stableID(),
                                   provider = session.provider, identity = *session.processIdentity, generation,
                                   mailbox = mailbox_, self = QPointer<StopFlowState>(this)] {
        auto request = resolve(id, provider, identity);
        mailbox->post([self, generation, request = std::move(request)] {
            if (!self || self->runningPreparation_ != generation) return;
            self->runningPreparation_.reset();
            // On success the request goes into a copy of the current pending value, so requests
            // set meanwhile by other triggers survive; no scan is asked for, since nothing was
            // signaled.
            if (request) {
                PendingStops pending = self->value_.pending;
                pending.stopAgent = request;
                self->setPending(std::move(pending));
                return;
            }
            // An unresolved request leaves the unverified notice and asks for a scan, so the list
            // catches up with the agent's current state.
            self->setNotice(std::string(kUnverifiedText));
            if (self->dependencies_.requestScan) self->dependencies_.requestScan();
        });
    });
}

}  // namespace quaylight
