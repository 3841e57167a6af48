// The coordinator: the opening, the first frame's tab, switching tabs and the provider chips' ports.

#include <gtest/gtest.h>

#include "Quaylight/shell/defaults/SettingsKeys.h"
#include "Quaylight/shell/viewmodel/QuaylightViewModel.h"
#include "tests/Quaylight/shell/testing/QtWait.h"
#include "tests/Quaylight/shell/viewmodel/ViewModelTesting.h"

namespace quaylight::testsupport {
namespace {

using namespace std::chrono_literals;

// The harness never calls prepareForMonitoring here, so every value checked is what the
// constructor sets before any opening or stored setting applies.
TEST(ViewModel, StartsLoadingWithItsDefaults) {
    ViewModelHarness h;
    const auto& m = *h.model;
    EXPECT_TRUE(m.ports().value().isLoading());
    EXPECT_FALSE(m.ports().value().showSystem);
    EXPECT_EQ(m.ports().value().sortMode, ListenerSortMode::port);
    EXPECT_EQ(m.ports().value().filter, FilterCategory::all);
    EXPECT_EQ(m.panelMode(), PanelMode::ports);
    EXPECT_EQ(m.agentsTab().value().filter, AgentProviderFilter::all);
    EXPECT_EQ(m.ports().value().displayFields, RowVisibleFields{});
    EXPECT_EQ(m.ports().value().rowDensity, DisplaySettings::RowDensity::comfortable);
    EXPECT_FALSE(m.stops().value().pending.any());
    EXPECT_EQ(m.ports().agentPresence(), AgentProcessPresenceSnapshot::empty());
}

TEST(ViewModel, PreparingReadsTheStoredSettingsAndClearsTheOpening) {
    ViewModelHarness h;
    // Stored values are written before preparing and differ from the constructor defaults, so each
    // one that is read shows up as a changed field.
    h.defaults->setBool(SettingsKeys::showSystemRows, true);
    h.defaults->setString(SettingsKeys::rowDensity, "compact");
    h.defaults->setBool(SettingsKeys::showCPU, true);
    // The exact scope, provider filter and search text are set beforehand to show which transient
    // state an opening drops (scope, provider filter) and which it keeps (search text).
    h.model->ports().setExactAgentScope(ExactAgentPortScope{agent(5), AgentKind::codex});
    h.model->agentsTab().setFilter(AgentProviderFilter::claude);
    h.model->ports().setSearchText("vite");
    int stateSignals = 0;
    // The counter is connected only after setup, so it counts only what prepareForMonitoring
    // emits, and the expected 1 means all the reloaded settings arrive as a single change.
    QObject::connect(&h.model->ports(), &PortsListState::changed, [&] { ++stateSignals; });

    h.model->prepareForMonitoring();

    EXPECT_TRUE(h.model->ports().value().showSystem);
    EXPECT_EQ(h.model->ports().value().rowDensity, DisplaySettings::RowDensity::compact);
    EXPECT_TRUE(h.model->ports().value().displayFields.cpu);
    EXPECT_EQ(h.model->ports().value().exactAgentScope, std::nullopt);
    EXPECT_EQ(h.model->agentsTab().value().filter, AgentProviderFilter::all);
    EXPECT_EQ(h.model->ports().value().searchText, "vite");  // kept across openings
    EXPECT_EQ(stateSignals, 1);
}

// One row of the table: the stored default filter and last panel mode (nullopt leaves that key
// unset), whether the scan reports a running agent or the inventory holds a hook session, and the
// mode the first frame with a starting filter must pick.
struct PanelModeCase {
    const char* name;
    std::optional<std::string> defaultFilter;
    bool agentInScan;
    bool agentInInventory;
    std::optional<std::string> lastMode;
    PanelMode expected;
};

// Test names stay the case's name, not a dump of its bytes.
void PrintTo(const PanelModeCase& c, std::ostream* os) { *os << c.name; }

class PanelModeAtOpening : public ::testing::TestWithParam<PanelModeCase> {};

// With no stored default filter the mode follows agent presence, counting either a scanned agent
// or an inventory session. A stored "all" keeps ports, and "lastUsed" defers to the stored mode.
TEST_P(PanelModeAtOpening, IsResolvedOnceFromTheFirstFrameWithAStartingFilter) {
    const auto& c = GetParam();
    ViewModelHarness h;
    if (c.defaultFilter) h.defaults->setString(SettingsKeys::defaultFilter, *c.defaultFilter);
    if (c.lastMode) h.defaults->setString(SettingsKeys::lastUsedPanelMode, *c.lastMode);
    // The hook session is recorded before prepareForMonitoring so it already exists at the
    // opening, which is the only agent evidence in the inventory-only case.
    if (c.agentInInventory) {
        h.model->inventory().applyHookEnvelope(envelope(AgentKind::claude, EventKind::promptSubmitted, "s1"),
                                               {agent(70, AgentKind::claude), std::nullopt, std::nullopt}, t(1s));
        // The manual executor runs nothing on its own, so without this the envelope would not yet
        // be in the inventory when the mode is resolved.
        h.executor->runUntilIdle();
    }
    h.model->prepareForMonitoring();
    std::vector<AgentProcessPresence> presenceEntries;
    if (c.agentInScan) presenceEntries.push_back(presence(agent(9)));

    // A frame without a starting filter resolves nothing.
    h.model->apply(scanned({}, std::nullopt, presenceEntries));
    EXPECT_EQ(h.model->panelMode(), PanelMode::ports);
    h.model->apply(scanned({}, FilterCategory::all, presenceEntries));
    EXPECT_EQ(h.model->panelMode(), c.expected);
    // Later frames of the same opening leave the user's choice alone.
    h.model->setPanelMode(c.expected == PanelMode::ports ? PanelMode::agents : PanelMode::ports);
    const auto chosen = h.model->panelMode();
    h.model->apply(scanned({}, FilterCategory::all, presenceEntries));
    EXPECT_EQ(h.model->panelMode(), chosen);
}

// Worked rows: "allDefault" has a scanned agent yet stays on ports, and "lastUsedOtherCase" stores
// "Agents" with a capital A and falls back to ports, so the stored mode must match "agents"
// exactly.
INSTANTIATE_TEST_SUITE_P(
    Cases, PanelModeAtOpening,
    ::testing::Values(PanelModeCase{"agentsDefaultWithScanAgents", std::nullopt, true, false, std::nullopt, PanelMode::agents},
                      PanelModeCase{"agentsDefaultInventoryOnly", std::nullopt, false, true, std::nullopt, PanelMode::agents},
                      PanelModeCase{"agentsDefaultNoAgents", std::nullopt, false, false, std::nullopt, PanelMode::ports},
                      PanelModeCase{"allDefault", std::string("all"), true, false, std::nullopt, PanelMode::ports},
                      PanelModeCase{"lastUsedAgents", std::string("lastUsed"), false, false, std::string("agents"),
                                    PanelMode::agents},
                      PanelModeCase{"lastUsedOtherCase", std::string("lastUsed"), false, false, std::string("Agents"),
                                    PanelMode::ports}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// The filter, sort mode, search text and panel mode are user choices and survive clearMonitoring.
// The pending kill, the notice and the expanded agent row belong to the opening and are dropped,
// and the list goes back to loading.
TEST(ViewModel, ClearingEndsTheOpeningButKeepsTheUsersChoices) {
    ViewModelHarness h;
    h.model->prepareForMonitoring();
    // A frame with a listener and a starting filter is applied first, so clearing starts from a
    // monitored opening rather than from the constructor state.
    h.model->apply(scanned({portListener(3000, 10)}, FilterCategory::all));
    h.model->ports().setFilter(FilterCategory::node);
    h.model->ports().setSortMode(ListenerSortMode::memory);
    h.model->ports().setSearchText("api");
    h.model->setPanelMode(PanelMode::agents);
    h.model->stops().setPending({.kill = killRequest()});
    h.model->stops().setNotice(std::string("notice"));
    h.model->agentsTab().setExpandedRowKey(std::string("agent-row-4"));

    h.model->clearMonitoring();

    EXPECT_TRUE(h.model->ports().value().isLoading());
    EXPECT_FALSE(h.model->stops().value().pending.any());
    EXPECT_EQ(h.model->stops().value().notice, std::nullopt);
    EXPECT_EQ(h.model->agentsTab().value().expandedRowKey, std::nullopt);
    EXPECT_EQ(h.model->ports().value().filter, FilterCategory::node);
    EXPECT_EQ(h.model->ports().value().sortMode, ListenerSortMode::memory);
    EXPECT_EQ(h.model->ports().value().searchText, "api");
    EXPECT_EQ(h.model->panelMode(), PanelMode::agents);
}

// selectPanelMode writes lowercase names ("agents", "ports") under lastUsedPanelMode. Only the
// switch to ports collapses the expanded agent row.
TEST(ViewModel, ChoosingThePanelModeIsRememberedAndPortsCollapsesTheAgentRow) {
    ViewModelHarness h;
    h.model->agentsTab().setExpandedRowKey(std::string("agent-row-4"));
    h.model->selectPanelMode(PanelMode::agents);
    EXPECT_EQ(h.defaults->stringValue(SettingsKeys::lastUsedPanelMode), "agents");
    EXPECT_TRUE(h.model->agentsTab().value().expandedRowKey.has_value());
    h.model->selectPanelMode(PanelMode::ports);
    EXPECT_EQ(h.defaults->stringValue(SettingsKeys::lastUsedPanelMode), "ports");
    EXPECT_EQ(h.model->agentsTab().value().expandedRowKey, std::nullopt);

    // Setting a filter does not store it. Only persistLastUsedFilter writes it, spelled like the
    // enumerator ("rubyRails").
    h.model->ports().setFilter(FilterCategory::rubyRails);
    h.model->ports().persistLastUsedFilter();
    EXPECT_EQ(h.defaults->stringValue(SettingsKeys::lastUsedFilter), "rubyRails");
}

// viewProviderPorts maps the session's provider to a filter (claude gives FilterCategory::claude),
// drops any exact scope and switches to ports. Unlike selectPanelMode, it neither collapses the
// expanded row nor writes lastUsedPanelMode.
TEST(ViewModel, ViewingAProvidersPortsClearsTheScope) {
    ViewModelHarness h;
    h.model->ports().setExactAgentScope(ExactAgentPortScope{agent(4), AgentKind::codex});
    h.model->setPanelMode(PanelMode::agents);
    // The expanded row is agent 4's, while the viewed session is agent 5's, and the row still
    // stays expanded.
    h.model->agentsTab().setExpandedRowKey(agentSession(agent(4)).rowKey());
    h.model->viewProviderPorts(agentSession(agent(5, AgentKind::claude)));
    EXPECT_EQ(h.model->ports().value().exactAgentScope, std::nullopt);
    EXPECT_EQ(h.model->ports().value().filter, FilterCategory::claude);
    EXPECT_EQ(h.model->panelMode(), PanelMode::ports);
    EXPECT_TRUE(h.model->agentsTab().value().expandedRowKey.has_value());
    EXPECT_EQ(h.defaults->stringValue(SettingsKeys::lastUsedPanelMode), std::nullopt);
}

}  // namespace
}  // namespace quaylight::testsupport
