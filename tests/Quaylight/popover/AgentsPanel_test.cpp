// The Agents tab inside the real popover root: the list shows in Agents mode, and its row
// gestures reach the owner (related ports narrow the ports list, Stop Agent goes through
// the confirmation card).

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "Quaylight/popover/frame/FilterChip.h"
#include "Quaylight/popover/frame/ListStateView.h"
#include "Quaylight/popover/frame/WrapLabel.h"
#include "Quaylight/popover/agents/AgentHostSectionView.h"
#include "Quaylight/popover/agents/AgentListView.h"
#include "Quaylight/popover/agents/AgentRowView.h"
#include "Quaylight/popover/cards/ConfirmationOverlay.h"
#include "Quaylight/popover/frame/ModeSearchBar.h"
#include "Quaylight/popover/frame/PopoverWidgets.h"
#include "Quaylight/design/platform/FakeReduceMotion.h"
#include "tests/Quaylight/design/support/Rendering.h"
#include "tests/Quaylight/popover/AgentSessions.h"
#include "tests/Quaylight/popover/PopoverHarness.h"
#include "tests/QuaylightKit/Listeners.h"

namespace quaylight {
namespace {

using namespace testsupport;
using test::PopoverHarness;

const AgentProcessIdentity kAgent{{40, 1'699'999'000, 7}, AgentKind::codex};

PortListener agentListener() {
    auto mine = makeListener(41, 3000, "/usr/bin/node");
    mine.agentProcess = kAgent;
    return mine;
}

AgentSessionSnapshot agentSession() {
    AgentSessionSnapshot s;
    s.id = AgentSessionID::process(kAgent);
    s.provider = AgentKind::codex;
    s.state = AgentSessionState::working;
    s.processIdentity = kAgent;
    s.executionLocation = AgentExecutionLocation::local();
    s.projectName = "harbour";
    s.portRelationship = PortRelationshipConfidence::exact;
    s.relatedListenerIDs = {agentListener().identity};
    return s;
}

// The agent's own listener among two others.
void loadAgentAndPorts(PopoverHarness& h, const AgentSessionSnapshot& session) {
    h.inputs.ports.state = resultOf({agentListener(), makeListener(50, 4000, "/usr/bin/node"), makeListener(51, 5000, "/usr/bin/node")});
    h.inputs.agents.sessions = {session};
    h.inputs.agents.freshness = InventoryFreshness::live();
    h.inputs.panelMode = PanelMode::agents;
    h.apply();
}

AgentRowView* onlyRow(PopoverHarness& h) {
    auto* section = h.root->agentList()->section("host:unknown");
    return section && section->rows().size() == 1 ? section->rows().front() : nullptr;
}

// Loads the agent, shows the panel and opens the agent row's detail band.
AgentRowView* expandedRow(PopoverHarness& h) {
    loadAgentAndPorts(h, agentSession());
    h.show();
    auto* row = onlyRow(h);
    if (row) QTest::mouseClick(row->rowButton(), Qt::LeftButton);
    return row;
}

TEST(AgentsPanel, AgentsModeShowsTheList) {
    PopoverHarness h;
    loadAgentAndPorts(h, agentSession());
    h.show();
    EXPECT_TRUE(h.root->agentList()->isVisible());
    EXPECT_FALSE(h.list()->isVisible());
    EXPECT_EQ(h.root->agentList()->summaryText(), QStringLiteral("1 local agent"));
    EXPECT_NE(onlyRow(h), nullptr);
    // Ports mode hides it again.
    h.update([](PopoverInputs& i) { i.panelMode = PanelMode::ports; });
    EXPECT_FALSE(h.root->agentList()->isVisible());
    EXPECT_TRUE(h.list()->isVisible());
}

TEST(AgentsPanel, ExpansionAndFilterGoThroughTheRoot) {
    PopoverHarness h;
    auto* row = expandedRow(h);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(h.root->expandedAgentRowKey(), agentSession().rowKey());
    EXPECT_TRUE(row->isExpanded());
    QTest::mouseClick(row->rowButton(), Qt::LeftButton);
    EXPECT_EQ(h.root->expandedAgentRowKey(), std::nullopt);

    QTest::mouseClick(h.root->agentList()->chips()[2], Qt::LeftButton);
    EXPECT_EQ(h.inputs.agentsTab.filter, AgentProviderFilter::claude);
    ASSERT_NE(h.root->agentList()->stateView(), nullptr);
    EXPECT_EQ(h.root->agentList()->stateView()->objectName(), QStringLiteral("providerEmptyState"));
}

TEST(AgentsPanel, ViewRelatedPortsNarrowsThePortsList) {
    PopoverHarness h;
    auto* row = expandedRow(h);
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->portsButton(), nullptr);
    ASSERT_TRUE(row->portsButton()->isVisible());
    QTest::mouseClick(row->portsButton(), Qt::LeftButton);
    EXPECT_EQ(h.inputs.panelMode, PanelMode::ports);
    ASSERT_TRUE(h.inputs.ports.exactAgentScope);
    EXPECT_EQ(h.inputs.ports.exactAgentScope->identity, kAgent);
    EXPECT_EQ(h.rowIDs(), std::vector<std::string>{agentListener().id()});
}

TEST(AgentsPanel, StopAgentGoesThroughTheCard) {
    PopoverHarness h;
    h.stopAgentRequest = [](const AgentSessionSnapshot& s) {
        return StopAgentRequest{s.id.stableID(), "Codex", s.processIdentity->process.pid, "SIGTERM",
                                *s.processIdentity};
    };
    auto* row = expandedRow(h);
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->stopButton(), nullptr);
    QTest::mouseClick(row->stopButton(), Qt::LeftButton);
    EXPECT_EQ(h.agentCalls, std::vector<std::string>{"stop agent " + agentSession().rowKey()});
    ASSERT_TRUE(h.root->overlay()->isPresented());
    h.key(Qt::Key_Return);
    EXPECT_EQ(h.confirmed, std::vector<std::string>{"agent " + kAgent.stableID()});
    EXPECT_FALSE(h.root->overlay()->isPresented());
}

TEST(AgentsPanel, ConnectAndRetryReachTheOwner) {
    PopoverHarness h;
    h.inputs.ports.state = resultOf({});
    h.inputs.panelMode = PanelMode::agents;
    h.inputs.agents.freshness = InventoryFreshness::live();
    h.inputs.agentConnections = {{AgentKind::codex, AgentProviderConnectionStatus::of(AgentProviderConnectionStatus::Kind::notConfigured), false}};
    h.apply();
    h.show();
    auto* list = h.root->agentList();
    ASSERT_NE(list->footerConnect(), nullptr);
    QTest::mouseClick(list->footerConnect(), Qt::LeftButton);
    h.update([](PopoverInputs& i) {
        i.agentConnections = {{AgentKind::codex, AgentProviderConnectionStatus::connected(std::nullopt), true}};
        i.receiverFailure = "The agent socket could not be opened.";
    });
    ASSERT_NE(list->stateView(), nullptr);
    for (auto* button : list->stateView()->findChildren<QAbstractButton*>())
        if (button->text() == QStringLiteral("Retry")) QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(h.agentCalls, (std::vector<std::string>{"connect codex", "retry"}));
}

// A failed ports scan takes the Ports list's place only: the Agents tab stays usable.
TEST(AgentsPanel, FailedPortsScanLeavesTheAgentsTab) {
    PopoverHarness h;
    loadAgentAndPorts(h, agentSession());
    h.update([](PopoverInputs& i) { i.ports.state = PortsFailed{"netlink refused"}; });
    h.show();
    EXPECT_TRUE(h.root->agentList()->isVisible());
    EXPECT_NE(onlyRow(h), nullptr);
}

// Switching to Ports closes the open detail band, as the view model closes its expanded
// session; "View related ports" keeps it for the way back.
TEST(AgentsPanel, ModeSwitchToPortsClosesTheOpenRow) {
    PopoverHarness h;
    ASSERT_NE(expandedRow(h), nullptr);
    for (auto* segment : h.root->searchBar()->findChildren<QAbstractButton*>())
        if (segment->accessibleName() == QStringLiteral("Ports view")) QTest::mouseClick(segment, Qt::LeftButton);
    EXPECT_EQ(h.inputs.panelMode, PanelMode::ports);
    EXPECT_EQ(h.root->expandedAgentRowKey(), std::nullopt);

    h.update([](PopoverInputs& i) { i.panelMode = PanelMode::agents; });
    QTest::mouseClick(onlyRow(h)->rowButton(), Qt::LeftButton);
    QTest::mouseClick(onlyRow(h)->portsButton(), Qt::LeftButton);
    EXPECT_EQ(h.inputs.panelMode, PanelMode::ports);
    EXPECT_EQ(h.root->expandedAgentRowKey(), agentSession().rowKey());
}

QAbstractButton* modeSegment(PopoverHarness& h, const QString& name) {
    for (auto* segment : h.root->searchBar()->findChildren<QAbstractButton*>())
        if (segment->accessibleName() == name) return segment;
    return nullptr;
}

// A screen reader switches tabs with the segment's own actions, press or toggle, as a click
// does; the switch then reads the new tab as the checked one.
TEST(AgentsPanel, TheModeSegmentsAccessibleActionsSwitchTheTab) {
    struct Case {
        const char* segment;
        const QString& (*action)();
        PanelMode from;
        PanelMode to;
    };
    const Case cases[] = {
        {"Agents view", QAccessibleActionInterface::pressAction, PanelMode::ports, PanelMode::agents},
        {"Agents view", QAccessibleActionInterface::toggleAction, PanelMode::ports, PanelMode::agents},
        {"Ports view", QAccessibleActionInterface::pressAction, PanelMode::agents, PanelMode::ports},
        {"Ports view", QAccessibleActionInterface::toggleAction, PanelMode::agents, PanelMode::ports},
        {"Ports view", QAccessibleActionInterface::pressAction, PanelMode::ports, PanelMode::ports},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.segment) + " " + c.action().toStdString());
        PopoverHarness h;
        loadAgentAndPorts(h, agentSession());
        h.update([&](PopoverInputs& i) { i.panelMode = c.from; });
        h.show();
        auto* segment = modeSegment(h, QString::fromUtf8(c.segment));
        ASSERT_NE(segment, nullptr);
        auto* actions = QAccessible::queryAccessibleInterface(segment)->actionInterface();
        ASSERT_NE(actions, nullptr);
        EXPECT_TRUE(actions->actionNames().contains(c.action()));
        actions->doAction(c.action());
        QApplication::processEvents();
        EXPECT_EQ(h.inputs.panelMode, c.to);
        if (c.to == PanelMode::agents && c.action() == QAccessibleActionInterface::pressAction())
            test::saveToGallery(test::render(h.window), QStringLiteral("agents-tab-by-reader-press"));
        EXPECT_EQ(h.root->agentList()->isVisible(), c.to == PanelMode::agents);
        for (const char* name : {"Ports view", "Agents view"}) {
            const bool current = (c.to == PanelMode::ports) == (std::string(name) == "Ports view");
            EXPECT_EQ(QAccessible::queryAccessibleInterface(modeSegment(h, QString::fromUtf8(name)))->state().checked,
                      current)
                << name;
        }
    }
}

// `count` working local agents under one host, each stoppable.
std::vector<AgentSessionSnapshot> workingAgents(int count) {
    auto sessions = test::crowdOfSessions(count, 1);
    for (auto& s : sessions) s.state = AgentSessionState::working;
    return sessions;
}

// The panel open on the Agents tab, listing `sessions`.
void showAgents(PopoverHarness& h, const std::vector<AgentSessionSnapshot>& sessions) {
    h.inputs.ports.state = resultOf({});
    h.inputs.agents.sessions = sessions;
    h.inputs.agents.freshness = InventoryFreshness::live();
    h.inputs.currentAgentSessions = static_cast<std::int64_t>(h.inputs.agents.currentSessions().size());
    h.inputs.panelMode = PanelMode::agents;
    h.apply();
    h.show();
}

// Tab from the search field reaches the first row, as in the Ports list, and goes on down the
// rows in the order they stand; Shift+Tab goes back up to the field. Also while the list
// stands scrolled down, when the first rows have no widgets (a row far down opened, or the
// wheel): the first row then comes into view with the keys.
TEST(AgentsPanel, TabFromTheSearchFieldReachesTheFirstRowAndGoesDownInOrder) {
    enum class Before { nothing, scrolledToTheEndAndBack, scrolledToTheEnd, farRowOpened };
    for (const auto before : {Before::nothing, Before::scrolledToTheEndAndBack, Before::scrolledToTheEnd,
                              Before::farRowOpened}) {
        SCOPED_TRACE(static_cast<int>(before));
        PopoverHarness h;
        showAgents(h, workingAgents(19));
        auto* list = h.root->agentList();
        ASSERT_EQ(list->sectionOrder().size(), 1u);
        auto* section = list->section(list->sectionOrder().front());
        auto* bar = list->scrollArea()->verticalScrollBar();
        if (before == Before::scrolledToTheEndAndBack || before == Before::scrolledToTheEnd) {
            bar->setValue(bar->maximum());
            QApplication::processEvents();
        }
        if (before == Before::scrolledToTheEndAndBack) {
            bar->setValue(0);
            QApplication::processEvents();
        }
        if (before == Before::farRowOpened) {
            h.update([&](PopoverInputs& i) { i.agentsTab.expandedRowKey = section->listedSession(15).rowKey(); });
            QApplication::processEvents();
        }
        const auto rowButton = [&](std::size_t index) -> QWidget* {
            auto* row = section->row(section->listedSession(index).rowKey());
            return row ? row->rowButton() : nullptr;
        };
        // Which row has the keys, counted from 1.
        const auto focusedRow = [&]() -> std::string {
            for (std::size_t i = 0; i < section->rowCount(); ++i)
                if (rowButton(i) && rowButton(i) == QApplication::focusWidget()) return "row " + std::to_string(i + 1);
            return "no row";
        };
        auto* field = h.root->searchBar()->searchField();
        QTest::mouseClick(field, Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), field);
        for (std::size_t i = 0; i < 3; ++i) {
            h.key(Qt::Key_Tab);
            ASSERT_NE(rowButton(i), nullptr) << "Tab #" << i + 1 << " reached " << focusedRow();
            EXPECT_EQ(QApplication::focusWidget(), rowButton(i)) << "Tab #" << i + 1;
        }
        const QRect first(rowButton(0)->mapTo(list->scrollArea()->viewport(), QPoint(0, 0)), rowButton(0)->size());
        EXPECT_TRUE(list->scrollArea()->viewport()->rect().contains(first)) << first.y();
        for (std::size_t i = 2; i > 0; --i) {
            h.key(Qt::Key_Backtab, Qt::ShiftModifier);
            EXPECT_EQ(QApplication::focusWidget(), rowButton(i - 1)) << "Shift+Tab to row " << i;
        }
        h.key(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), field);
        if (before == Before::scrolledToTheEnd) {
            h.key(Qt::Key_Tab);
            test::saveToGallery(test::render(h.window), QStringLiteral("agents-first-row-by-tab-from-scrolled-list"));
        }
    }
}

// Shift+Tab into the list from after it, the way round from the search field, reaches its
// last row, brought into view, though the list stands at its top.
TEST(AgentsPanel, ShiftTabIntoTheListReachesTheLastRow) {
    PopoverHarness h;
    showAgents(h, workingAgents(19));
    auto* list = h.root->agentList();
    auto* section = list->section(list->sectionOrder().front());
    QTest::mouseClick(h.root->searchBar()->searchField(), Qt::LeftButton);
    // Back past whatever stands after the list, up to a bound.
    for (int i = 0; i < 20 && !list->isAncestorOf(QApplication::focusWidget()); ++i)
        h.key(Qt::Key_Backtab, Qt::ShiftModifier);
    auto* last = section->row(section->listedSession(18).rowKey());
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), last->rowButton());
    const QRect area(last->mapTo(list->scrollArea()->viewport(), QPoint(0, 0)), last->size());
    EXPECT_TRUE(list->scrollArea()->viewport()->rect().contains(area)) << area.y();
}

// Stop Agent and Return on one row of a long list, then the next scan without that agent: the
// keys go to the row that now stands in its place, in view, or to the list when none is left.
TEST(AgentsPanel, AfterAStoppedAgentLeavesTheKeysGoToTheRowInItsPlace) {
    struct Case {
        int agents;
        std::size_t stopped;
        std::optional<std::size_t> takesFocus;  // none: the list
    };
    const Case cases[] = {{40, 20, 20}, {40, 39, 38}, {40, 0, 0}, {1, 0, std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.agents) + " agents, stopping #" + std::to_string(c.stopped));
        PopoverHarness h;
        installReduceMotion(&h.window, std::make_shared<FakeReduceMotion>(true));
        h.stopAgentRequest = [](const AgentSessionSnapshot& s) {
            return StopAgentRequest{s.id.stableID(), "Codex", s.processIdentity->process.pid, "SIGTERM",
                                    *s.processIdentity};
        };
        auto sessions = workingAgents(c.agents);
        showAgents(h, sessions);
        auto* list = h.root->agentList();
        ASSERT_EQ(list->sectionOrder().size(), 1u);
        auto* section = list->section(list->sectionOrder().front());
        const std::string stoppedKey = section->listedSession(c.stopped).rowKey();
        // Opened (and so scrolled to), Stop Agent clicked, Return on the card.
        h.update([&](PopoverInputs& i) { i.agentsTab.expandedRowKey = stoppedKey; });
        QApplication::processEvents();
        auto* row = section->row(stoppedKey);
        ASSERT_NE(row, nullptr);
        ASSERT_NE(row->stopButton(), nullptr);
        QTest::mouseClick(row->stopButton(), Qt::LeftButton);
        ASSERT_TRUE(h.root->overlay()->isPresented());
        h.key(Qt::Key_Return);
        h.finishCardFade();
        ASSERT_FALSE(h.root->overlay()->isPresented());

        std::vector<AgentSessionSnapshot> left;
        for (const auto& s : sessions)
            if (s.rowKey() != stoppedKey) left.push_back(s);
        h.update([&](PopoverInputs& i) {
            i.agents.sessions = left;
            i.currentAgentSessions = static_cast<std::int64_t>(i.agents.currentSessions().size());
        });
        QApplication::processEvents();

        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        // Wherever the keys land, a reader has a name to say.
        EXPECT_FALSE(QAccessible::queryAccessibleInterface(focused)->text(QAccessible::Name).isEmpty())
            << focused->metaObject()->className() << " " << focused->objectName().toStdString();
        if (!c.takesFocus) {
            EXPECT_EQ(focused, list);
            // The emptied tab is named by what it shows in the rows' place.
            auto* state = list->findChild<ListStateView*>();
            ASSERT_NE(state, nullptr);
            auto* title = state->findChild<WrapLabel*>(QStringLiteral("title"));
            ASSERT_NE(title, nullptr);
            EXPECT_EQ(QAccessible::queryAccessibleInterface(focused)->text(QAccessible::Name), title->text());
            continue;
        }
        const std::string inItsPlace = section->listedSession(*c.takesFocus).rowKey();
        auto* successor = section->row(inItsPlace);
        ASSERT_NE(successor, nullptr);
        EXPECT_EQ(focused, successor->rowButton()) << focused->metaObject()->className();
        const QRect area(successor->mapTo(list->scrollArea()->viewport(), QPoint(0, 0)), successor->size());
        EXPECT_TRUE(list->scrollArea()->viewport()->rect().contains(area)) << area.y();
        if (c.stopped == 20)
            test::saveToGallery(test::render(h.window), QStringLiteral("agents-focus-after-stopped-agent"));
    }
}

}  // namespace
}  // namespace quaylight
