// The Ports rail in the real popover: which chips it shows and how they are announced, the
// exact-scope chip, the sideways wheel, the active chip kept in view, and the sort trigger
// sharing the popup layer with the row menu.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "Quaylight/popover/cards/ConfirmationOverlay.h"
#include "Quaylight/popover/frame/PortsRailView.h"
#include "Quaylight/popover/menus/ListenerActionMenu.h"
#include "Quaylight/popover/menus/SortMenu.h"
#include "tests/Quaylight/design/support/Rendering.h"
#include "tests/Quaylight/popover/PopoverHarness.h"
#include "tests/QuaylightKit/Listeners.h"

namespace quaylight {
namespace {

using namespace testsupport;
using test::PopoverHarness;

PortListener runtimeRow(std::int32_t pid, std::int64_t port, Runtime runtime,
                        std::optional<AgentKind> origin = std::nullopt) {
    auto l = makeListener(pid, port);
    l.classification.runtime = runtime;
    l.agentOrigin = origin;
    return l;
}

const AgentProcessIdentity kAgent{{77, 7, 0}, AgentKind::codex};

// Node and Python rows, the Node one started by the Codex agent kAgent.
ScanResult mixedRows() {
    auto byAgent = runtimeRow(10, 3000, Runtime::node, AgentKind::codex);
    byAgent.agentProcess = kAgent;
    return resultOf({byAgent, runtimeRow(11, 8000, Runtime::python)});
}

// The panel open on mixedRows(), after `setUp` has adjusted its inputs.
struct MixedPanel : PopoverHarness {
    explicit MixedPanel(const std::function<void(PopoverInputs&)>& setUp = {}) {
        inputs.ports.state = mixedRows();
        if (setUp) setUp(inputs);
        apply();
        show();
    }
};

std::vector<QString> names(const std::vector<QAbstractButton*>& buttons) {
    std::vector<QString> result;
    for (auto* b : buttons) result.push_back(b->accessibleName());
    return result;
}

QAbstractButton* chipOf(PopoverHarness& h, FilterCategory category) { return h.root->rail()->chip(category); }

void clickChip(PopoverHarness& h, FilterCategory category) {
    QTest::mouseClick(chipOf(h, category), Qt::LeftButton);
    QApplication::processEvents();
}

TEST(PortsRailView, ChipsInFixedOrderWithTheActiveOneKept) {
    // `setUp` runs before `apply()`, so the very first build already uses the chosen filter or
    // sort mode. Calling `show()` last lets the visibility and focus checks see a laid-out,
    // focused panel.
    struct Case {
        FilterCategory active;
        std::vector<QString> names;
    };
    const QString all = QStringLiteral("All ports filter");
    const QString agents = QStringLiteral("Agent ports filter \u2014 ports attributed to agents");
    const QString codex = QStringLiteral("Codex ports filter \u2014 ports attributed to Codex");
    const QString node = QStringLiteral("Node filter");
    // It collects accessible names rather than texts, so the order check also covers the announced
    // wording with its dash description.
    const QString python = QStringLiteral("Python filter");
    const std::vector<Case> cases{
        {FilterCategory::all, {all, agents, codex, node, python}},
        {FilterCategory::node, {all, agents, codex, node, python}},
        // Not offered by the scan, yet shown at its fixed place while active.
        {FilterCategory::claude,
         {all, agents, codex, QStringLiteral("Claude ports filter \u2014 ports attributed to Claude"), node, python}},
        {FilterCategory::go, {all, agents, codex, node, python, QStringLiteral("Go filter")}},
    };
    for (const auto& c : cases) {
        MixedPanel h([&](PopoverInputs& i) { i.ports.filter = c.active; });
        const auto chips = h.root->rail()->chips();
        EXPECT_EQ(names(chips), c.names) << static_cast<int>(c.active);
        for (auto* chip : chips) {
            const bool active = chip == chipOf(h, c.active);
            EXPECT_EQ(chip->isChecked(), active);
            EXPECT_EQ(chip->accessibleDescription(), active ? QStringLiteral("Selected") : QStringLiteral("Not selected"));
            EXPECT_EQ(chip->focusPolicy(), Qt::NoFocus);
        }
        EXPECT_EQ(chipOf(h, FilterCategory::all)->text(), QStringLiteral("All ports"));
    }
}

// All and Node give the same five chips because the scan offers Node, Python and a Codex
// attribution. Claude is absent from the scan but active, so it is inserted between Codex and
// Node. Go goes after Python, which shows that placement follows a fixed order, not the order in
// which chips were added.
TEST(PortsRailView, ChipClickSetsAndRemembersTheFilterAndKeepsTheKeysOnTheList) {
    MixedPanel h;
    ASSERT_TRUE(h.list()->hasFocus());
    clickChip(h, FilterCategory::python);
    EXPECT_EQ(h.inputs.ports.filter, FilterCategory::python);
    EXPECT_EQ(h.filterPersists, 1);
    EXPECT_EQ(chipOf(h, FilterCategory::python)->accessibleDescription(), QStringLiteral("Selected"));
    EXPECT_EQ(chipOf(h, FilterCategory::all)->accessibleDescription(), QStringLiteral("Not selected"));
    EXPECT_TRUE(h.list()->hasFocus());
    // The active chip again: the same filter, remembered again.
    clickChip(h, FilterCategory::python);
    EXPECT_EQ(h.inputs.ports.filter, FilterCategory::python);
    EXPECT_EQ(h.filterPersists, 2);
}

// A screen reader works a chip with its own actions, press or toggle: either chooses that
// chip as a click does, and exactly the active chip reads checked, the active one's toggle
// included.
TEST(PortsRailView, AChipsAccessibleActionsChooseItAsAClickDoes) {
    struct Case {
        FilterCategory from;
        FilterCategory chip;
        const QString& (*action)();
        std::size_t rows;
    };
    // `filterPersists` counts the panel's requests to remember the filter, so this single click
    // must produce exactly one.
    const Case cases[] = {
        {FilterCategory::agents, FilterCategory::all, QAccessibleActionInterface::toggleAction, 2},
        {FilterCategory::agents, FilterCategory::all, QAccessibleActionInterface::pressAction, 2},
        {FilterCategory::all, FilterCategory::agents, QAccessibleActionInterface::toggleAction, 1},
        {FilterCategory::all, FilterCategory::python, QAccessibleActionInterface::pressAction, 1},
        {FilterCategory::all, FilterCategory::all, QAccessibleActionInterface::toggleAction, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(PortsChipRail::chipTitle(c.chip) + " " + c.action().toStdString() + " from " +
                     PortsChipRail::chipTitle(c.from));
        MixedPanel h([&](PopoverInputs& i) { i.ports.filter = c.from; });
        auto* actions = QAccessible::queryAccessibleInterface(chipOf(h, c.chip))->actionInterface();
        ASSERT_NE(actions, nullptr);
        ASSERT_TRUE(actions->actionNames().contains(c.action()));
        actions->doAction(c.action());
        QApplication::processEvents();
        // `action` points to a function because Qt hands out the action names from static
        // functions. `rows` is the expected row count: 2 under All, 1 under Agents or Python.
        EXPECT_EQ(h.inputs.ports.filter, c.chip);
        EXPECT_EQ(h.filterPersists, 1);
        EXPECT_EQ(h.rowIDs().size(), c.rows);
        if (c.from == FilterCategory::agents && c.action() == QAccessibleActionInterface::toggleAction())
            test::saveToGallery(test::render(h.window), QStringLiteral("ports-chip-by-reader-toggle"));
        for (auto* chip : h.root->rail()->chips()) {
            // The last case toggles the already-active All chip. It must stay chosen and checked,
            // not switch off, and still be persisted once.
            const auto state = QAccessible::queryAccessibleInterface(chip)->state();
            EXPECT_TRUE(state.checkable);
            EXPECT_EQ(state.checked, chip == chipOf(h, c.chip)) << chip->accessibleName().toStdString();
        }
    }
}

TEST(PortsRailView, ExactScopeChipStandsFirstAndClickingRemovesOnlyTheScope) {
    struct Case {
        AgentKind provider;
        QString title;
        QString name;
    };
    const std::vector<Case> cases{
        {AgentKind::codex, QStringLiteral("Ports related to this Codex agent"),
         QStringLiteral("Remove exact agent scope: ports related to this Codex agent")},
        {AgentKind::claude, QStringLiteral("Ports related to this Claude agent"),
         QStringLiteral("Remove exact agent scope: ports related to this Claude agent")},
    };
    for (const auto& c : cases) {
        // Only the first case that toggles from Agents renders a gallery image, so one screenshot
        // covers the reader path.
        MixedPanel h([&](PopoverInputs& i) { i.ports.filter = FilterCategory::node; });
        EXPECT_FALSE(h.root->rail()->scopeChip());
        h.update([&](PopoverInputs& i) {
            // Every chip reports as checkable, and only the chosen chip reads checked, including
            // after a toggle on a chip that was already checked.
            i.ports.exactAgentScope = ExactAgentPortScope{kAgent, c.provider};
        });
        auto* scope = h.root->rail()->scopeChip();
        ASSERT_TRUE(scope);
        EXPECT_EQ(scope->text(), c.title);
        EXPECT_EQ(scope->accessibleName(), c.name);
        EXPECT_TRUE(scope->isVisible());
        EXPECT_EQ(scope->focusPolicy(), Qt::NoFocus);
        EXPECT_LT(scope->mapTo(h.root, QPoint()).x(), h.root->rail()->chipScroller()->mapTo(h.root, QPoint()).x());
        EXPECT_EQ(h.rowIDs().size(), 1u);  // the agent's own row
        // The filter chips stay usable beside it.
        EXPECT_EQ(names(h.root->rail()->chips()).size(), 4u);
        if (c.provider == kAgent.kind)
            test::saveToGallery(test::render(*h.root, 2.0), QStringLiteral("ports-rail-exact-scope"));
        QTest::mouseClick(scope, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_FALSE(h.inputs.ports.exactAgentScope);
        EXPECT_FALSE(h.root->rail()->scopeChip());
        EXPECT_EQ(h.inputs.ports.filter, FilterCategory::node);  // the filter stays
        // The filter is Node before the scope arrives. That lets the end of the loop check that
        // removing the scope leaves the filter alone.
        EXPECT_EQ(h.root->rail()->chips().size(), 5u);
    }
}

// A rail narrower than its twelve chips, as on a panel with a long scope chip.
struct NarrowRail {
    QWidget window;
    PortsRailView* rail = new PortsRailView(&window);

    NarrowRail() {
        window.resize(320, 40);
        // The scope chip sits left of the chip scroller, outside the scrolled area, so scrolling
        // the chips never moves it.
        rail->setGeometry(0, 0, 320, 40);
        // Whichever provider the scope names, only the `kAgent` row remains.
        PortsRailView::State state;
        for (int i = 0; i <= static_cast<int>(FilterCategory::other); ++i)
            state.chips.push_back(static_cast<FilterCategory>(i));
        rail->set(state);
        window.show();
        QApplication::processEvents();
    }
    QScrollBar* bar() const { return rail->chipScroller()->horizontalScrollBar(); }
    // Whether the whole chip lies inside the scroller's visible part.
    bool inView(FilterCategory category) const {
        auto* viewport = rail->chipScroller()->viewport();
        auto* chip = rail->chip(category);
        return viewport->rect().contains(QRect(chip->mapTo(viewport, QPoint()), chip->size()));
    }
    void wheel(QPoint angle) {
        auto* viewport = rail->chipScroller()->viewport();
        const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
        QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // The rail is 320 px wide, narrower than one chip per category, so the scroller has room
        // to scroll.
        QApplication::sendEvent(viewport, &event);
    }
};

TEST(PortsRailView, TheVerticalWheelScrollsTheChipsSideways) {
    NarrowRail r;
    ASSERT_GT(r.bar()->maximum(), 0);
    // Processing events lets the layout run, so the scrollbar maximum is known before the tests
    // read it.
    EXPECT_EQ(r.bar()->value(), 0);
    EXPECT_FALSE(r.inView(FilterCategory::other));
    // Turning the wheel towards the user moves on to later chips, until the last one shows.
    for (int i = 0; i < 40 && !r.inView(FilterCategory::other); ++i) r.wheel(QPoint(0, -120));
    EXPECT_TRUE(r.inView(FilterCategory::other));
    EXPECT_EQ(r.bar()->value(), r.bar()->maximum());
    r.wheel(QPoint(0, 120));
    // Both rectangles are in viewport coordinates, so a chip only partly visible counts as out of
    // view.
    EXPECT_LT(r.bar()->value(), r.bar()->maximum());
    // A horizontal wheel works too.
    for (int i = 0; i < 40 && r.bar()->value() > 0; ++i) r.wheel(QPoint(120, 0));
    EXPECT_EQ(r.bar()->value(), 0);
    // The event has no pixel delta, only the angle delta. Qt counts 120 as one standard notch, in
    // eighths of a degree. It is aimed at the viewport's centre.
    EXPECT_TRUE(r.inView(FilterCategory::all));
}

// `sendEvent` delivers the event synchronously, so the scroll position is final when `wheel`
// returns.
TEST(PortsRailView, ANewlyActiveChipScrollsIntoView) {
    NarrowRail r;
    for (auto category : {FilterCategory::other, FilterCategory::all, FilterCategory::deno, FilterCategory::agents}) {
        auto state = r.rail->state();
        state.active = category;
        r.rail->set(state);
        EXPECT_TRUE(r.inView(category)) << static_cast<int>(category);
        // The rail starts at the far left with `other` hidden, so the scrolling below has
        // somewhere to go.
        EXPECT_TRUE(r.rail->chip(category)->isChecked());
    }
}

// The last chip coming into view must coincide with the scrollbar sitting at its maximum.
TEST(PortsRailView, SortTriggerOpensTheMenuInThePopupLayer) {
    MixedPanel h([&](PopoverInputs& i) { i.ports.sortMode = ListenerSortMode::memory; });
    auto* trigger = h.root->rail()->sortTrigger();
    // A positive x delta scrolls back towards the first chip.
    EXPECT_EQ(trigger->text(), QStringLiteral("Sort: Memory"));
    EXPECT_EQ(trigger->accessibleName(), QStringLiteral("Sort listeners"));
    EXPECT_EQ(trigger->accessibleDescription(), QStringLiteral("Memory"));
    EXPECT_EQ(trigger->toolTip(), QStringLiteral("Sort listeners or refresh"));
    EXPECT_EQ(trigger->focusPolicy(), Qt::NoFocus);

    QTest::mouseClick(trigger, Qt::LeftButton);
    QApplication::processEvents();
    auto* menu = h.root->sortMenu();
    // The order jumps from the last chip to the first, then to one in the middle, then to an early
    // one. Each step starts from wherever the previous one left the scroll.
    ASSERT_TRUE(menu);
    // `state()` round-trips the current chips, so each step changes only the active category.
    EXPECT_TRUE(h.root->showSortMenu());
    EXPECT_EQ(menu->parentWidget(), h.root);
    EXPECT_TRUE(h.root->rect().contains(menu->geometry()));
    const auto children = h.root->children();
    EXPECT_LT(children.indexOf(menu), children.indexOf(h.root->overlay()));
    // It hangs below the trigger, their trailing edges together.
    const QRect triggerRect(trigger->mapTo(h.root, QPoint()), trigger->size());
    EXPECT_EQ(menu->geometry().right(), triggerRect.right());
    EXPECT_EQ(menu->geometry().top(), triggerRect.top() + 28);
    EXPECT_TRUE(menu->hasFocus());
    EXPECT_EQ(menu->highlightedIndex(), 2);
    test::saveToGallery(test::render(*h.root, 2.0), QStringLiteral("ports-rail-sort-menu"));

    // Down to "Uptime", Return: chosen and closed; the trigger shows it.
    h.key(Qt::Key_Down);
    h.key(Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(h.inputs.ports.sortMode, ListenerSortMode::uptime);
    EXPECT_FALSE(h.root->sortMenu());
    EXPECT_EQ(trigger->text(), QStringLiteral("Sort: Uptime"));
    EXPECT_TRUE(h.list()->hasFocus());

    // The trigger closes what it opened.
    QTest::mouseClick(trigger, Qt::LeftButton);
    ASSERT_TRUE(h.root->sortMenu());
    // Qt paints later siblings on top, so coming before the overlay keeps a raised card above the
    // menu.
    QTest::mouseClick(trigger, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(h.root->sortMenu());
}

TEST(PortsRailView, OneMenuAtATimeAndACardClosesThem) {
    MixedPanel h;
    // The current mode, Memory, starts highlighted; one step down reaches Uptime.
    const auto ids = h.rowIDs();
    auto* trigger = h.root->rail()->sortTrigger();

    // The row menu closes when the sort menu opens, and the other way round.
    QTest::mouseClick(h.list()->row(ids[0]), Qt::RightButton, {}, QPoint(200, 10));
    QApplication::processEvents();
    ASSERT_TRUE(h.root->actionMenu());
    QTest::mouseClick(trigger, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(h.root->actionMenu());
    // After a choice, focus returns to the list, so arrow keys drive the rows again.
    EXPECT_FALSE(h.root->expandedActionsListenerID());
    ASSERT_TRUE(h.root->sortMenu());
    QTest::mouseClick(h.list()->row(ids[1]), Qt::RightButton, {}, QPoint(200, 10));
    QApplication::processEvents();
    // A second click on the trigger closes the menu it opened instead of reopening it.
    EXPECT_FALSE(h.root->sortMenu());
    EXPECT_TRUE(h.root->actionMenu());

    // A chip click closes both.
    QTest::mouseClick(trigger, Qt::LeftButton);
    clickChip(h, FilterCategory::node);
    EXPECT_FALSE(h.root->sortMenu());
    EXPECT_FALSE(h.root->actionMenu());

    // A raised card closes the sort menu, which does not come back with the card gone.
    QTest::mouseClick(trigger, Qt::LeftButton);
    ASSERT_TRUE(h.root->sortMenu());
    // The right-click lands 200 px into the first row, opening the row menu for that listener.
    h.update([](PopoverInputs& i) { i.stops.pending.stopVisible = StopVisibleRequest{"x", 1, {}}; });
    QApplication::processEvents();
    EXPECT_FALSE(h.root->sortMenu());
    h.update([](PopoverInputs& i) { i.stops.pending = {}; });
    EXPECT_FALSE(h.root->sortMenu());
    EXPECT_FALSE(h.root->showSortMenu());
}

TEST(PortsRailView, RefreshNowAsksForAScanAndEscapeClosesOnlyTheMenu) {
    MixedPanel h;
    QTest::mouseClick(h.root->rail()->sortTrigger(), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(h.root->sortMenu());
    h.key(Qt::Key_Up);  // from "Port" round to "Refresh now"
    h.key(Qt::Key_Return);
    // The trigger opens the sort menu first, so the chip click below has to close it as well.
    QApplication::processEvents();
    EXPECT_EQ(h.scans, 1);
    EXPECT_FALSE(h.root->sortMenu());

    QTest::mouseClick(h.root->rail()->sortTrigger(), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(h.root->sortMenu());
    // A pending stop request raises a confirmation card. Its field values do not matter to this
    // test.
    h.key(Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(h.root->sortMenu());
    EXPECT_EQ(h.dismissals, 0);
    // With the card gone, the menu stays closed because the show flag was cleared along with the
    // widget.
    EXPECT_TRUE(h.window.keys.empty());  // no key of the menu's reached the panel's window
    EXPECT_EQ(h.inputs.ports.sortMode, ListenerSortMode::port);
}

TEST(PortsRailView, NoRailInAgentsMode) {
    // The sort mode is Port by default, so Port starts highlighted, and one step up wraps round to
    // the last entry, "Refresh now".
    MixedPanel h;
    EXPECT_TRUE(h.root->rail()->isVisible());
    h.update([](PopoverInputs& i) { i.panelMode = PanelMode::agents; });
    EXPECT_FALSE(h.root->rail()->isVisible());
}

}  // namespace
}  // namespace quaylight
