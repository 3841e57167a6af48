// The Ports list's state, driven through the coordinator as the scan loop drives it.

#include <vector>

#include <gtest/gtest.h>


#include "Quaylight/shell/defaults/SettingsKeys.h"
#include "Quaylight/shell/viewmodel/QuaylightViewModel.h"
#include "tests/Quaylight/shell/testing/QtWait.h"
#include "tests/Quaylight/shell/viewmodel/ViewModelTesting.h"
#include "tests/support/DescriptorExhaustion.h"
#include "tests/support/LogCapture.h"

namespace quaylight::testsupport {
namespace {

using namespace std::chrono_literals;

// The window list is read once per frame. Only a focus target whose process is running gets a
// label: 301 is not running and port 5000 has none. The activity map takes every entry of the
// frame, even "other", which has no listener. The CPU map takes only entries with a percent.
TEST(ViewModel, AScannedFrameFillsTheMapsAndLabelsOnlyRunningHosts) {
    ViewModelHarness h;
    h.running->running = {300};
    h.model->prepareForMonitoring();
    auto frame = scanned({portListener(3000, 10, FocusTarget{300, "Terminal"}),
                          portListener(4000, 11, FocusTarget{301, "Code"}), portListener(5000, 12)},
                         FilterCategory::codex);
    // Maps are keyed by the listener identity's stable ID.
    const auto id3000 = frame.scanned()->listeners[0].identity.stableID();
    frame.activity[id3000] = {ActivityLevel::high, 42.0};
    frame.activity["other"] = {ActivityLevel::unknown, std::nullopt};
    const int readsBefore = h.running->reads;

    h.model->apply(frame);

    ASSERT_NE(h.model->ports().value().loaded(), nullptr);
    EXPECT_EQ(h.model->ports().value().filter, FilterCategory::codex);
    EXPECT_EQ(h.model->ports().value().activityByID,
              (ListenerSorter::ActivityByID{{id3000, ActivityLevel::high}, {"other", ActivityLevel::unknown}}));
    EXPECT_EQ(h.model->ports().value().cpuPercentByID, (std::unordered_map<std::string, double>{{id3000, 42.0}}));
    // A host that owns no window (a background process) gets no label.
    EXPECT_EQ(h.model->ports().value().focusLabelByID, (std::unordered_map<std::string, std::string>{{id3000, "Terminal"}}));
    EXPECT_EQ(h.running->reads - readsBefore, 1);  // the window list is read once per frame
}

// After a good frame, a failed one sets the message and drops focus labels and agent presence. The
// activity map and the chosen filter stay.
TEST(ViewModel, AFailedFrameKeepsActivityAndDropsFocusLabels) {
    ViewModelHarness h;
    h.running->running = {300};
    h.model->prepareForMonitoring();
    auto frame = scanned({portListener(3000, 10, FocusTarget{300, "Terminal"})}, FilterCategory::all,
                         {presence(agent(9))});
    const auto id = frame.scanned()->listeners[0].identity.stableID();
    frame.activity[id] = {ActivityLevel::low, 3.0};
    h.model->apply(frame);
    h.model->ports().setFilter(FilterCategory::web);

    h.model->apply(failed());

    ASSERT_NE(h.model->ports().value().failedMessage(), nullptr);
    EXPECT_EQ(*h.model->ports().value().failedMessage(), "Couldn\u2019t read local ports.");
    EXPECT_TRUE(h.model->ports().value().focusLabelByID.empty());
    EXPECT_EQ(h.model->ports().value().activityByID.size(), 1u);
    EXPECT_EQ(h.model->ports().value().filter, FilterCategory::web);
    EXPECT_EQ(h.model->ports().agentPresence(), AgentProcessPresenceSnapshot::empty());
}

// A run of failures is logged once. The two first failures log one line; a good scan ends the run,
// so the next failure logs again; and prepareForMonitoring starts a new run. That makes three
// identical lines.
TEST(ViewModel, ARunOfFailedScansIsLoggedOnceWithItsReason) {
    ViewModelHarness h;
    LogCapture log;
    h.model->prepareForMonitoring();
    h.model->apply(failed());
    h.model->apply(failed());
    h.model->apply(scanned({portListener(3000, 10)}));
    h.model->apply(failed());
    h.model->prepareForMonitoring();  // the next opening
    h.model->apply(failed());

    const std::string line =
        "warning [panel] The panel could not read the local ports, because the processes could not be listed; it "
        "tries again at each scan.";
    EXPECT_EQ(log.lines(), (std::vector<std::string>{line, line, line}));
}

// The failure is applied while the DescriptorExhaustion object exists, and the logged reason then
// carries the descriptor clause.
TEST(ViewModel, AFailedScanWithNoDescriptorLeftSaysSo) {
    ViewModelHarness h;
    LogCapture log;
    h.model->prepareForMonitoring();
    {
        DescriptorExhaustion exhaustion;
        h.model->apply(failed());
    }
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("because the processes could not be listed (Quaylight has as many files and "
                                  "sockets open as it may: no descriptor is left)"),
              std::string::npos)
        << log.lines()[0];
}

// FilterCategory::all emits nothing because it is already the filter; go emits once, and setting
// go again emits nothing.
TEST(ViewModel, ChangeSignalsFireOnlyForRealChanges) {
    ViewModelHarness h;
    int filterSignals = 0;
    QObject::connect(&h.model->ports(), &PortsListState::changed, [&] { ++filterSignals; });
    h.model->ports().setFilter(FilterCategory::all);
    h.model->ports().setFilter(FilterCategory::go);
    h.model->ports().setFilter(FilterCategory::go);
    EXPECT_EQ(filterSignals, 1);
}

// A scan with the same listeners emits only scanTimeChanged, yet the stored value still takes its
// new scannedAt and processCount.
TEST(ViewModel, AScanThatFindsTheSameAnnouncesOnlyItsTime) {
    ViewModelHarness h;
    h.model->prepareForMonitoring();
    h.model->apply(scanned({portListener(3000, 10), portListener(4000, 11)}));
    int stateSignals = 0, timeSignals = 0;
    QObject::connect(&h.model->ports(), &PortsListState::changed, [&] { ++stateSignals; });
    QObject::connect(&h.model->ports(), &PortsListState::scanTimeChanged, [&] { ++timeSignals; });

    auto again = scanned({portListener(3000, 10), portListener(4000, 11)});
    again.scanned()->scannedAt = t(2s);
    again.scanned()->processCount = 321;
    h.model->apply(again);

    EXPECT_EQ(stateSignals, 0);
    EXPECT_EQ(timeSignals, 1);
    ASSERT_NE(h.model->ports().value().loaded(), nullptr);
    EXPECT_EQ(h.model->ports().value().loaded()->scannedAt, t(2s));
    EXPECT_EQ(h.model->ports().value().loaded()->processCount, 321);

    // A listener more is news.
    h.model->apply(scanned({portListener(3000, 10), portListener(4000, 11), portListener(5000, 12)}));
    EXPECT_EQ(stateSignals, 1);
    EXPECT_EQ(h.model->ports().value().loaded()->listeners.size(), 3u);
    // So is the first scan after a failed one.
    h.model->apply(failed());
    h.model->apply(scanned({portListener(3000, 10), portListener(4000, 11), portListener(5000, 12)}));
    EXPECT_EQ(stateSignals, 3);
    EXPECT_EQ(timeSignals, 1);
}

// Applying the same frame twice emits nothing. Closing and reopening empties the maps, and the
// same activity must then fill them again, not be skipped as unchanged.
TEST(ViewModel, TheSameActivityAfterAReopeningFillsTheMapsAgain) {
    ViewModelHarness h;
    auto frame = scanned({portListener(3000, 10)});
    const auto id = frame.scanned()->listeners[0].identity.stableID();
    frame.activity[id] = {ActivityLevel::medium, 12.0};
    h.model->prepareForMonitoring();
    h.model->apply(frame);
    int activitySignals = 0;
    QObject::connect(&h.model->ports(), &PortsListState::changed, [&] { ++activitySignals; });
    h.model->apply(frame);
    EXPECT_EQ(activitySignals, 0);

    h.model->clearMonitoring();
    h.model->prepareForMonitoring();
    EXPECT_TRUE(h.model->ports().value().activityByID.empty());
    h.model->apply(frame);
    EXPECT_EQ(h.model->ports().value().activityByID, (ListenerSorter::ActivityByID{{id, ActivityLevel::medium}}));
    EXPECT_EQ(h.model->ports().value().cpuPercentByID, (std::unordered_map<std::string, double>{{id, 12.0}}));
}

// Without prepareForMonitoring the panel counts as closed, so even a running host is not
// activated.
TEST(ViewModel, FocusingAListenersHostDoesNothingWhileThePanelIsClosed) {
    ViewModelHarness h;
    h.running->running = {1};
    h.model->ports().focusHost(portListener(3000, 10, FocusTarget{1, "Terminal"}));
    EXPECT_TRUE(h.running->activated.empty());
}

// The exact agent scope's provider comes first from the scan's agent presence, then from the
// origin of a port the process still owns. When neither names it, the last provider is kept.
TEST(ViewModel, TheScopeFollowsTheProviderTheScanGivesItsProcess) {
    ViewModelHarness h;
    const auto process = agent(4, AgentKind::codex);
    h.model->prepareForMonitoring();

    // Named by the scan's agent presence.
    h.model->ports().setExactAgentScope(ExactAgentPortScope{process, AgentKind::codex});
    // The presence names claude, which replaces the codex set before.
    h.model->apply(scanned({}, std::nullopt, {presence(process, AgentKind::claude)}));
    EXPECT_EQ(h.model->ports().value().exactAgentScope, (ExactAgentPortScope{process, AgentKind::claude}));

    // Gone from the presence, one of its ports still listed under another origin.
    auto port = portListener(3000, 4);
    port.agentProcess = process;
    port.agentOrigin = AgentKind::codex;
    h.model->apply(scanned({port}));
    EXPECT_EQ(h.model->ports().value().exactAgentScope, (ExactAgentPortScope{process, AgentKind::codex}));

    // Vanished entirely: the old provider stays.
    h.model->apply(scanned({}));
    EXPECT_EQ(h.model->ports().value().exactAgentScope, (ExactAgentPortScope{process, AgentKind::codex}));
}

// a and b share a stable ID, so the later listener's label, "Code", wins; an empty running set
// gives no labels at all.
TEST(ViewModel, FocusLabelsKeepTheLastListenerOfAKey) {
    const auto a = portListener(3000, 10, FocusTarget{1, "Terminal"});
    auto b = a;
    b.focusTarget = FocusTarget{2, "Code"};
    EXPECT_EQ(PortsListState::focusLabels({a, b}, {1, 2}),
              (std::unordered_map<std::string, std::string>{{a.identity.stableID(), "Code"}}));
    EXPECT_TRUE(PortsListState::focusLabels({a}, {}).empty());
}

}  // namespace
}  // namespace quaylight::testsupport
