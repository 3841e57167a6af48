// The Agents tab's state: host focusing and labels, and the redraws of inventory publications.

#include <gtest/gtest.h>

#include "Quaylight/shell/defaults/SettingsKeys.h"
#include "Quaylight/shell/viewmodel/QuaylightViewModel.h"
#include "tests/Quaylight/shell/testing/QtWait.h"
#include "tests/Quaylight/shell/viewmodel/ViewModelTesting.h"

namespace quaylight::testsupport {
namespace {

using namespace std::chrono_literals;

// Only a real change to the sessions emits changed: a republication of the same connections at a
// later time does not, and a new hook event does.
TEST(ViewModel, AnInventoryPublishingWhatThePanelShowsRedrawsNothing) {
    ViewModelHarness h;
    int changes = 0;
    QObject::connect(&h.model->agentsTab(), &AgentsTabState::changed, [&] { ++changes; });
    h.model->inventory().applyHookEnvelope(envelope(AgentKind::claude, EventKind::sessionStart, "s1"), {}, t(1s));
    // runUntilIdle runs the harness executor's queued work, where the publication that reaches the
    // tab happens.
    h.executor->runUntilIdle();
    EXPECT_EQ(changes, 1);

    // The same connections again: a publication, captured later, of the same sessions.
    h.executor->advance(5s);
    // The connections the snapshot already holds are set again.
    h.model->inventory().setProviderConnections(h.model->inventory().snapshot().providerConnections);
    h.executor->runUntilIdle();
    EXPECT_EQ(changes, 1);

    h.model->inventory().applyHookEnvelope(envelope(AgentKind::claude, EventKind::promptSubmitted, "s1"), {}, t(7s));
    h.executor->runUntilIdle();
    EXPECT_EQ(changes, 2);
}

// The descriptor kept with the session must match the live process: here the two differ in the
// second field, so nothing is activated.
TEST(ViewModel, FocusingAnAgentsHostChecksTheHostIsStillTheSameProcess) {
    ViewModelHarness h;
    auto session = agentSession(agent(5, AgentKind::claude));
    session.controlSurface = AgentHostDescriptor{HostAppKind::terminal, "Terminal", {300, 500, 0}};

    h.setLive(300, {300, 900, 0});  // the terminal restarted under the same PID
    h.model->agentsTab().focusAgentHost(session);
    h.flushProbes();
    // drainEvents runs any queued activation, so an empty list means none was queued, not that one
    // is late.
    drainEvents();
    EXPECT_TRUE(h.running->activated.empty());

    h.setLive(300, {300, 500, 0});
    h.model->agentsTab().focusAgentHost(session);
    h.flushProbes();
    // With a matching descriptor, the activation arrives queued, so the loop waits for it.
    ASSERT_TRUE(processEventsUntil([&] { return !h.running->activated.empty(); }));
    EXPECT_EQ(h.running->activated, std::vector<std::int32_t>{300});
}

// Only host 500 is both running and set live, so only its session gets a label.
TEST(ViewModel, AgentFocusLabelsNameLiveHostsThatOwnAWindow) {
    ViewModelHarness h;
    h.running->running = {500};
    h.setLive(500, {500, 500, 0});
    // host(kind, 501) is not live: its session gets no label.
    h.model->inventory().applyHookEnvelope(envelope(AgentKind::claude, EventKind::promptSubmitted, "live"),
                                           {agent(5, AgentKind::claude), host(HostAppKind::terminal, 500), std::nullopt},
                                           t(1s));
    h.model->inventory().applyHookEnvelope(envelope(AgentKind::claude, EventKind::promptSubmitted, "gone"),
                                           {agent(6, AgentKind::claude), host(HostAppKind::vscode, 501), std::nullopt},
                                           t(1s));
    h.executor->runUntilIdle();
    h.flushProbes();
    // Labels arrive queued after the probes finish, so the test waits for them.
    ASSERT_TRUE(processEventsUntil([&] { return !h.model->agentsTab().value().focusLabelByID.empty(); }));
    ASSERT_EQ(h.model->agentsTab().value().focusLabelByID.size(), 1u);
    EXPECT_EQ(h.model->agentsTab().value().focusLabelByID.begin()->second, "Terminal");

    // clearMonitoring empties the labels at once.
    h.model->clearMonitoring();
    EXPECT_TRUE(h.model->agentsTab().value().focusLabelByID.empty());
}

// Fifty events applied together emit changed once, and by then the snapshot already holds all
// fifty sessions.
TEST(ViewModel, ABurstOfHookEventsRedrawsThePanelOnceAfterTheLast) {
    ViewModelHarness h;
    int changes = 0;
    std::size_t sessionsAtChange = 0;
    QObject::connect(&h.model->agentsTab(), &AgentsTabState::changed, [&] {
        ++changes;
        sessionsAtChange = h.model->inventory().snapshot().sessions.size();
    });
    for (int i = 0; i < 50; ++i)
        h.model->inventory().applyHookEnvelope(
            envelope(AgentKind::claude, EventKind::sessionStart, "s" + std::to_string(i)), {}, t(1s));
    h.executor->runUntilIdle();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(sessionsAtChange, 50u);

    // A later event is a burst of its own.
    h.model->inventory().applyHookEnvelope(envelope(AgentKind::claude, EventKind::promptSubmitted, "s7"), {}, t(2s));
    h.executor->runUntilIdle();
    EXPECT_EQ(changes, 2);
}

// The tab is destroyed from inside a snapshot observer during the first publication, while it
// waits for the second. The inventory must not deliver that redraw to the destroyed tab, and it
// still applies both events.
TEST(ViewModel, AnAgentsTabGoneBeforeTheInventoryMissesTheRedrawItWaitedFor) {
    ViewModelHarness h;
    auto& inventory = h.model->inventory();
    auto tab = std::make_unique<AgentsTabState>(AgentsTabState::Dependencies{h.running, {}, h.probes}, inventory);
    int changes = 0;
    QObject::connect(tab.get(), &AgentsTabState::changed, [&] { ++changes; });
    // The tab hears the first event's publication while the second waits behind it, so it
    // waits for the second; then it goes, and the inventory lives on.
    const auto closer = inventory.addSnapshotObserver([&](const AgentInventorySnapshot&) { tab.reset(); });
    inventory.applyHookEnvelope(envelope(AgentKind::claude, EventKind::sessionStart, "s1"), {}, t(1s));
    inventory.applyHookEnvelope(envelope(AgentKind::claude, EventKind::sessionStart, "s2"), {}, t(1s));
    h.executor->runUntilIdle();
    // The observer is removed before it could run again on a tab that is gone.
    inventory.removeSnapshotObserver(closer);
    EXPECT_EQ(tab, nullptr);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(inventory.snapshot().sessions.size(), 2u);
}

}  // namespace
}  // namespace quaylight::testsupport
