/*
 * Each performer call takes the next numbered slot in its HeldCalls and blocks a pool thread until
 * the test answers that slot, so a test can check the model while an action is still running and
 * then pick which outcome lands first. A test waits for those answers with processEventsUntil or
 * drainEvents, and counts rescans through requestScan, which only increments scanRequests. The
 * destructor keeps a strict order: it destroys the model, then answers every slot still open, then
 * drops the pool. The free helpers build the frames, requests and sessions the tests feed in, with
 * fixed pids and times.
 */
#pragma once
// A view model over fakes: settings in memory, a fixed set of running applications, an
// inventory on a manual executor, and stop performers that wait on a promise each, so a
// test decides when (and in which order) each action finishes; with the frames, requests
// and sessions its tests hand it.

#include <future>
#include <map>
#include <memory>
#include <mutex>

#include "ProcessCoreKit/concurrency/WorkerPool.h"
#include "Quaylight/agent-hooks/server/SerialQueue.h"
#include "Quaylight/agent-inventory/coordinator/ManualExecutor.h"
#include "Quaylight/shell/viewmodel/FakeRunningApplications.h"
#include "Quaylight/shell/viewmodel/QuaylightViewModel.h"
#include "tests/Quaylight/agent-inventory/support/InventoryTesting.h"
#include "tests/Quaylight/shell/testing/LiveTerminator.h"

namespace quaylight::testsupport {

// One outcome a test hands to a waiting performer.
template <class Outcome>
struct HeldCalls {
    // promises and futures grow together in ensure, so index n in both belongs to the n-th
    // performer call.
    std::mutex mutex;
    std::vector<std::promise<Outcome>> promises;
    std::vector<std::shared_future<Outcome>> futures;
    // Counts the calls that reached wait(), which is also the next slot wait() takes.
    int calls = 0;

    // Called on a worker: waits for the test's answer to the n-th call.
    Outcome wait() {
        // The slot is chosen under the lock, but get() runs after the lock is released, so
        // answer() can take the mutex while this call blocks. Blocking inside the lock would
        // deadlock.
        std::shared_future<Outcome> future;
        {
            std::lock_guard lock(mutex);
            ensure(calls);
            future = futures[static_cast<std::size_t>(calls)];
            ++calls;
        }
        return future.get();
    }
    // An answer may come before its call starts, because ensure creates the slot. A second answer
    // to the same slot throws std::future_error, which tryAnswer relies on.
    void answer(int call, Outcome outcome) {
        std::lock_guard lock(mutex);
        ensure(call);
        promises[static_cast<std::size_t>(call)].set_value(std::move(outcome));
    }
    // Tests poll this to know an action has reached its performer before acting on it.
    int started() {
        std::lock_guard lock(mutex);
        return calls;
    }

private:
    // Grows both vectors up to the index. For example, answer(2) on empty vectors creates slots 0,
    // 1 and 2, and wait() later picks them up in order.
    void ensure(int index) {
        while (static_cast<int>(promises.size()) <= index) {
            promises.emplace_back();
            futures.push_back(promises.back().get_future().share());
        }
    }
};

struct ViewModelHarness {
    std::shared_ptr<InMemoryUserDefaults> defaults = std::make_shared<InMemoryUserDefaults>();
    std::shared_ptr<FakeRunningApplications> running = std::make_shared<FakeRunningApplications>();
    // The manual executor's clock starts at zero and only moves when a test advances it. The
    // inventory reads the same clock.
    std::shared_ptr<ManualExecutor> executor = std::make_shared<ManualExecutor>(t(std::chrono::seconds(0)));
    std::shared_ptr<SerialQueue> probes = std::make_shared<SerialQueue>("test.focus-probe");
    std::shared_ptr<WorkerPool> workers = std::make_shared<WorkerPool>(4);
    // Written by setLive on the test thread and read by focusHostResolver, both under liveMutex.
    std::map<std::int32_t, ProcessIdentity> liveIdentities;  // what the host resolver reads
    std::mutex liveMutex;

    HeldCalls<KillOutcome> kills;
    HeldCalls<KillOutcome> forceKills;
    HeldCalls<StopPoolOutcome> poolStops;
    HeldCalls<StopVisibleOutcome> visibleStops;
    HeldCalls<StopAgentOutcome> agentStops;
    HeldCalls<std::optional<StopAgentRequest>> preparations;
    // A plain int incremented by requestScan and compared by tests after pumping events.
    int scanRequests = 0;

    std::unique_ptr<QuaylightViewModel> model;

    ViewModelHarness() { make(); }
    // The model goes first so it can start no new calls. The first eight slots of every performer
    // are then answered, with tryAnswer skipping slots a test already answered. Only then are the
    // workers dropped.
    ~ViewModelHarness() {
        model.reset();
        // Release every performer still waiting, so the workers can finish.
        for (int i = 0; i < 8; ++i) {
            tryAnswer(kills, i, KillOutcome{});
            tryAnswer(forceKills, i, KillOutcome{});
            tryAnswer(poolStops, i, StopPoolOutcome{});
            tryAnswer(visibleStops, i, StopVisibleOutcome{});
            tryAnswer(agentStops, i, StopAgentOutcome{});
            tryAnswer(preparations, i, std::optional<StopAgentRequest>{});
        }
        workers.reset();
    }

    void make() {
        // Each performer ignores its request and returns the held outcome for its next call in
        // order.
        QuaylightViewModel::Dependencies d{.terminator = testsupport::liveTerminator()};
        d.defaults = defaults;
        d.performers.kill = [this](const KillRequest&) { return kills.wait(); };
        d.performers.forceKill = [this](const ForceKillRequest&) { return forceKills.wait(); };
        d.performers.stopPool = [this](const StopPoolRequest&) { return poolStops.wait(); };
        d.performers.stopVisible = [this](const StopVisibleRequest&) { return visibleStops.wait(); };
        d.performers.stopAgent = [this](const StopAgentRequest&) { return agentStops.wait(); };
        d.performers.stopAgentRequest = [this](const std::string&, AgentKind, const AgentProcessIdentity&) {
            return preparations.wait();
        };
        // The lambda holds its own reference to the pool, so it keeps the pool alive after the
        // harness field is reset.
        d.runInBackground = [pool = workers](std::function<void()> job) { pool->submit(std::move(job)); };
        d.inventory.executor = executor;
        d.inventory.now = executor->clock();
        // Every process counts as current, so the inventory keeps all recorded sessions.
        d.inventory.isProcessCurrent = [](const ProcessIdentity&) { return true; };
        d.runningApplications = running;
        d.focusHostResolver = [this](std::int32_t pid) -> std::optional<ProcessIdentity> {
            std::lock_guard lock(liveMutex);
            auto found = liveIdentities.find(pid);
            if (found == liveIdentities.end()) return std::nullopt;
            return found->second;
        };
        d.makeFocusEngine = [] { return PortEngine(PortEngineDependencies::live()); };
        d.focusProbeQueue = probes;
        model = std::make_unique<QuaylightViewModel>(std::move(d));
        // Assigned after construction, so the constructor itself can never be counted as a scan
        // request.
        model->requestScan = [this] { ++scanRequests; };
    }

    void setLive(std::int32_t pid, ProcessIdentity identity) {
        std::lock_guard lock(liveMutex);
        liveIdentities[pid] = identity;
    }

    // Waits until the focus-probe queue ran everything queued so far.
    void flushProbes() {
        // The empty block runs after everything queued before it, so returning means earlier
        // probes are done.
        probes->sync([] {});
    }

private:
    // Answers a slot if it is still open. std::future_error from an already answered promise is
    // swallowed so cleanup keeps going.
    template <class Outcome>
    static void tryAnswer(HeldCalls<Outcome>& held, int call, Outcome outcome) {
        try {
            held.answer(call, std::move(outcome));
        } catch (const std::future_error&) {
        }
    }
};

// ---- Frames, requests and sessions the tests hand the view model.

inline PortListener portListener(std::int64_t port, std::int32_t pid, std::optional<FocusTarget> focus = {}) {
    PortListener l;
    l.identity = listener(port, pid);
    // The process identity is copied from the listener's, so the listener and its process agree on
    // the pid.
    l.process.edit().identity = l.identity.process;
    l.focusTarget = std::move(focus);
    return l;
}

// Every frame is an initial-trigger scan at one second. The default nullopt starting filter gives
// frames that resolve no panel mode.
inline ScanFrame scanned(std::vector<PortListener> listeners, std::optional<FilterCategory> startingFilter = {},
                         std::vector<AgentProcessPresence> presence = {}) {
    ScanResult result;
    result.listeners = std::move(listeners);
    result.agentPresence.entries = std::move(presence);
    result.scannedAt = t(std::chrono::seconds(1));
    ScanFrame frame{result, ScanFrame::Trigger::initial, startingFilter, {}};
    return frame;
}

// A cadence-triggered frame that carries a ScanError instead of a result.
inline ScanFrame failed() { return ScanFrame{ScanError{}, ScanFrame::Trigger::cadence, std::nullopt, {}}; }

inline KillRequest killRequest(std::int32_t pid = 10) {
    KillRequest r;
    r.id = "listener";
    r.pid = pid;
    return r;
}

inline AgentSessionSnapshot agentSession(std::optional<AgentProcessIdentity> process,
                                         AgentSessionState state = AgentSessionState::working) {
    AgentSessionSnapshot s;
    // With a process, the id is derived from that process. Without one, it is a provider id for
    // claude and "s". The provider is always claude, whatever kind the process has.
    s.id = process ? AgentSessionID::process(*process) : AgentSessionID::provider(AgentKind::claude, "s");
    s.provider = AgentKind::claude;
    s.state = state;
    s.processIdentity = process;
    return s;
}

}  // namespace quaylight::testsupport
