// The stop flow: confirmed actions, agent-stop preparations and their notices.

#include <gtest/gtest.h>

#include "Quaylight/shell/defaults/SettingsKeys.h"
#include "Quaylight/shell/viewmodel/QuaylightViewModel.h"
#include "tests/Quaylight/shell/testing/QtWait.h"
#include "tests/Quaylight/shell/viewmodel/ViewModelTesting.h"

namespace quaylight::testsupport {
namespace {

using namespace std::chrono_literals;

// One kill outcome to hand the first held kill call, and whether its message should remain as the
// notice.
struct KillNoticeCase {
    const char* name;
    KillOutcome outcome;
    bool leavesNotice;
};

// Test names stay the case's name, not a dump of its bytes.
void PrintTo(const KillNoticeCase& c, std::ostream* os) { *os << c.name; }

class KillNotices : public ::testing::TestWithParam<KillNoticeCase> {};

// The pending kill and an older notice are set first, so confirmKill can be seen to clear both
// before any outcome arrives. Then one answer shows that every outcome requests exactly one
// rescan, and only failures leave a notice.
TEST_P(KillNotices, OnlyFailuresLeaveANoticeAndEveryOutcomeRescans) {
    ViewModelHarness h;
    h.model->stops().setPending({.kill = killRequest()});
    h.model->stops().setNotice(std::string("earlier"));
    h.model->stops().confirmKill(killRequest());
    EXPECT_FALSE(h.model->stops().value().pending.kill.has_value());
    EXPECT_EQ(h.model->stops().value().notice, std::nullopt);

    // Answering slot 0 releases the performer blocked on a pool thread. Its result reaches the
    // model only through the event loop, so the test pumps events until the rescan is counted.
    h.kills.answer(0, GetParam().outcome);
    ASSERT_TRUE(processEventsUntil([&] { return h.scanRequests == 1; }));
    if (GetParam().leavesNotice) {
        // The notice must be the outcome's own message, not text built by the model.
        EXPECT_EQ(h.model->stops().value().notice, GetParam().outcome.message());
    } else {
        EXPECT_EQ(h.model->stops().value().notice, std::nullopt);
    }
}

// signaled and alreadyExited count as success and clear the notice. identityChanged and
// signalFailed("SIGTERM", "EPERM") leave their messages.
INSTANTIATE_TEST_SUITE_P(Cases, KillNotices,
                         ::testing::Values(KillNoticeCase{"signaled", KillOutcome::signaled(), false},
                                           KillNoticeCase{"alreadyExited", KillOutcome::alreadyExited(), false},
                                           KillNoticeCase{"identityChanged", KillOutcome::identityChanged(), true},
                                           KillNoticeCase{"signalFailed", KillOutcome::signalFailed("SIGTERM", "EPERM"),
                                                          true}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(ViewModel, AReusedPIDTellsNothingWasSignaled) {
    ViewModelHarness h;
    h.model->stops().confirmKill(killRequest());
    h.kills.answer(0, KillOutcome::identityChanged());
    // The notice is set asynchronously once the answered outcome is delivered, so the test waits
    // for it before reading it.
    ASSERT_TRUE(processEventsUntil([&] { return h.model->stops().value().notice.has_value(); }));
    EXPECT_EQ(*h.model->stops().value().notice, "That PID now belongs to a different process \u2014 nothing was signaled.");
}

// The force kill is confirmed while the plain kill is still blocked in its performer. Its outcome
// is the only one that counts: the superseded identityChanged gives no notice and no rescan.
TEST(ViewModel, AForceKillSupersedesARunningKill) {
    ViewModelHarness h;
    h.model->stops().confirmKill(killRequest());
    ASSERT_TRUE(processEventsUntil([&] { return h.kills.started() == 1; }));
    ForceKillRequest force;
    force.pid = 10;
    h.model->stops().confirmForceKill(force);
    // Both performers must have reached wait() before answering, so each answer releases a call
    // that is already running.
    ASSERT_TRUE(processEventsUntil([&] { return h.forceKills.started() == 1; }));

    h.kills.answer(0, KillOutcome::identityChanged());  // the superseded outcome
    h.forceKills.answer(0, KillOutcome::signalFailed("SIGKILL", "EPERM"));
    // Waiting for the rescan and for no running action, and then draining, lets a late result from
    // the superseded kill land before the count is checked.
    ASSERT_TRUE(processEventsUntil([&] { return h.scanRequests == 1 && !h.model->stops().isStopActionRunning(); }));
    drainEvents();
    EXPECT_EQ(h.model->stops().value().notice, KillOutcome::signalFailed("SIGKILL", "EPERM").message());
    EXPECT_EQ(h.scanRequests, 1);  // the dropped outcome asked for no scan
}

// clearMonitoring while a pool stop is blocked turns its later outcome into a no-op: no notice and
// no rescan.
TEST(ViewModel, ClosingThePanelDropsTheRunningActionsOutcome) {
    ViewModelHarness h;
    StopPoolRequest pool;
    h.model->stops().confirmStopPool(pool);
    ASSERT_TRUE(processEventsUntil([&] { return h.poolStops.started() == 1; }));
    h.model->clearMonitoring();
    h.poolStops.answer(0, StopPoolOutcome::noActionableTarget());
    h.workers.reset();  // waits for the worker: its result is queued by now
    drainEvents();
    EXPECT_EQ(h.model->stops().value().notice, std::nullopt);
    EXPECT_EQ(h.scanRequests, 0);
}

// Destroying the model while its kill performer waits must leave the eventual outcome with nothing
// to touch. scanRequests staying 0 shows requestScan was never called.
TEST(ViewModel, AnOutcomeAfterTheViewModelWentIsDroppedQuietly) {
    ViewModelHarness h;
    h.model->stops().confirmKill(killRequest());
    ASSERT_TRUE(processEventsUntil([&] { return h.kills.started() == 1; }));
    h.model.reset();
    h.kills.answer(0, KillOutcome::identityChanged());
    h.workers.reset();
    drainEvents();
    EXPECT_EQ(h.scanRequests, 0);
}

// Each row is (skipped, failed, expect notice). With 3 stopped, (0, 0) leaves no notice, while (1,
// 0) and (0, 2) leave outcome.message(). A fresh harness per row restarts scanRequests at 0.
TEST(ViewModel, StopVisibleTellsOnlyWhenSomethingWasSkippedOrFailed) {
    for (const auto& [skipped, failedCount, notice] :
         std::vector<std::tuple<int, int, bool>>{{0, 0, false}, {1, 0, true}, {0, 2, true}}) {
        ViewModelHarness h;
        h.model->stops().confirmStopVisible(StopVisibleRequest{});
        StopVisibleOutcome outcome;
        outcome.stoppedCount = 3;
        outcome.skippedCount = skipped;
        outcome.failedCount = failedCount;
        h.visibleStops.answer(0, outcome);
        ASSERT_TRUE(processEventsUntil([&] { return h.scanRequests == 1; }));
        // Streaming the counts names the row that failed, since the loop runs inside a single
        // test.
        EXPECT_EQ(h.model->stops().value().notice.has_value(), notice) << skipped << "/" << failedCount;
        if (notice) {
            EXPECT_EQ(*h.model->stops().value().notice, outcome.message());
        }
    }
}

// Records a promptSubmitted hook session with the given id for the process, and drains the manual
// executor so the inventory holds it before the next request.
void addHookSession(ViewModelHarness& h, const std::string& id, const AgentProcessIdentity& process) {
    h.model->inventory().applyHookEnvelope(envelope(process.kind, EventKind::promptSubmitted, id),
                                           {process, std::nullopt, std::nullopt}, t(1s));
    h.executor->runUntilIdle();
}

// All three refusals happen inside requestStopAgent without reaching a worker: a recently finished
// session, a session with no process, and a process backing sessions "a" and "b". drainEvents then
// proves no preparation was ever started.
TEST(ViewModel, AgentStopIsRefusedBeforeAnyPreparation) {
    ViewModelHarness h;
    h.model->stops().requestStopAgent(agentSession(agent(5, AgentKind::claude), AgentSessionState::recentlyFinished));
    EXPECT_EQ(h.model->stops().value().notice, "That agent already finished.");
    h.model->stops().requestStopAgent(agentSession(std::nullopt));
    EXPECT_EQ(h.model->stops().value().notice, "Stop is unavailable because no local agent process was confirmed.");

    const auto shared = agent(5, AgentKind::claude);
    addHookSession(h, "a", shared);
    addHookSession(h, "b", shared);
    h.model->stops().requestStopAgent(agentSession(shared));
    EXPECT_EQ(h.model->stops().value().notice, "Stop is unavailable because this process backs multiple agent sessions.");
    drainEvents();
    EXPECT_EQ(h.preparations.started(), 0);
}

// Preparation starts at once (isPreparingStopAgent is true before any answer), and its answer
// becomes the pending confirmation unchanged. Confirming clears the pending request immediately
// and runs the stop performer, whose message becomes the notice next to one rescan.
TEST(ViewModel, APreparedAgentStopAwaitsConfirmation) {
    ViewModelHarness h;
    const auto process = agent(5, AgentKind::claude);
    h.model->stops().requestStopAgent(agentSession(process));
    EXPECT_TRUE(h.model->stops().isPreparingStopAgent());
    StopAgentRequest request;
    request.pid = 5;
    request.target = process;
    h.preparations.answer(0, request);
    ASSERT_TRUE(processEventsUntil([&] { return h.model->stops().value().pending.stopAgent.has_value(); }));
    EXPECT_EQ(*h.model->stops().value().pending.stopAgent, request);

    h.model->stops().confirmStopAgent(request);
    EXPECT_FALSE(h.model->stops().value().pending.stopAgent.has_value());
    h.agentStops.answer(0, StopAgentOutcome::noLongerAgent());
    ASSERT_TRUE(processEventsUntil([&] { return h.scanRequests == 1; }));
    EXPECT_EQ(h.model->stops().value().notice, StopAgentOutcome::noLongerAgent().message());
}

// A preparation answering nullopt gets a fixed notice and still requests a rescan.
TEST(ViewModel, APreparationThatFindsNoAgentSaysSoAndRescans) {
    ViewModelHarness h;
    h.model->stops().requestStopAgent(agentSession(agent(5, AgentKind::claude)));
    h.preparations.answer(0, std::nullopt);
    ASSERT_TRUE(processEventsUntil([&] { return h.scanRequests == 1; }));
    EXPECT_EQ(h.model->stops().value().notice,
              "That agent changed or stopped before Quaylight could verify it. Nothing was signaled.");
}

// The preparation answers after clearMonitoring. Resetting the pool waits for that worker, and
// draining delivers its queued result, so reopening shows that the old answer neither became a
// pending confirmation nor left the flow preparing.
TEST(ViewModel, ClosingDuringAPreparationLeavesNoStaleConfirmation) {
    ViewModelHarness h;
    h.model->stops().requestStopAgent(agentSession(agent(5, AgentKind::claude)));
    ASSERT_TRUE(processEventsUntil([&] { return h.preparations.started() == 1; }));
    h.model->clearMonitoring();
    StopAgentRequest request;
    request.pid = 5;
    h.preparations.answer(0, request);
    h.workers.reset();
    drainEvents();
    h.model->prepareForMonitoring();
    EXPECT_FALSE(h.model->stops().value().pending.stopAgent.has_value());
    EXPECT_FALSE(h.model->stops().isPreparingStopAgent());
}

// Both sessions use pid 5 but start 100 seconds apart. The check in requestStopAgent tells them
// apart and lets preparation run, while the check in confirmStopAgent refuses with the "now backs
// multiple" notice and starts no action.
TEST(ViewModel, SessionsSharingAPIDWithOtherStartTimesPassPreparationButNotConfirmation) {
    ViewModelHarness h;
    const auto first = agent(5, AgentKind::claude);
    auto restarted = first;
    // Only the start time changes, so the pid and kind stay the same as first.
    restarted.process.startTimeSeconds += 100;
    addHookSession(h, "a", first);
    addHookSession(h, "b", restarted);

    h.model->stops().requestStopAgent(agentSession(first));
    EXPECT_EQ(h.model->stops().value().notice, std::nullopt);
    StopAgentRequest request;
    request.pid = 5;
    request.target = first;
    h.preparations.answer(0, request);
    ASSERT_TRUE(processEventsUntil([&] { return h.model->stops().value().pending.stopAgent.has_value(); }));

    h.model->stops().confirmStopAgent(request);
    EXPECT_EQ(h.model->stops().value().notice,
              "Stop is unavailable because this process now backs multiple agent sessions. Nothing was signaled.");
    EXPECT_FALSE(h.model->stops().isStopActionRunning());
}

}  // namespace
}  // namespace quaylight::testsupport
