// The rules both long lists keep through LongListRows, checked on each in the real popover:
// the Ports list and the Agents tab's host sections. Every row is one item a reader reaches
// by index (and nothing past either end); nothing outside the viewport or under a card reads
// as showing; a row without a widget is a single light node; every row item offers the same
// press, which for a row out of view also brings it into view; and under a card every item is
// disabled, offers nothing and ignores a press.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QAbstractScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Quaylight/design/platform/FakeReduceMotion.h"
#include "Quaylight/popover/agents/AgentHostSectionView.h"
#include "Quaylight/popover/agents/AgentListView.h"
#include "Quaylight/popover/frame/RowItemRules.h"
#include "Quaylight/popover/list/ListenerListView.h"
#include "tests/Quaylight/popover/AgentSessions.h"
#include "tests/Quaylight/popover/PopoverHarness.h"
#include "tests/Quaylight/popover/list/LongList.h"

namespace quaylight {
namespace {

using test::PopoverHarness;

bool showing(const QAccessibleInterface* node) { return !node->state().invisible && !node->state().offscreen; }

// One row item as the list gives it: the node listing it and its index there.
struct Item {
    QAccessibleInterface* holder;
    int index;
    QAccessibleInterface* node() const { return holder->child(index); }
};

// One of the two lists, shown in the panel with `rows` rows.
struct ListKind {
    std::string name;
    std::function<void(PopoverHarness&, int rows)> load;
    // The nodes whose children are the rows: the list, or each host section.
    std::function<std::vector<QAccessibleInterface*>(PopoverHarness&)> holders;
    std::function<QWidget*(PopoverHarness&)> viewport;
    // What a press on the row did: selected it, or opened it.
    std::function<bool(PopoverHarness&, const Item&)> pressTookEffect;
};

std::vector<Item> itemsOf(PopoverHarness& h, const ListKind& kind) {
    std::vector<Item> items;
    for (auto* holder : kind.holders(h))
        for (int i = 0; i < holder->childCount(); ++i) items.push_back({holder, i});
    return items;
}

QRect globalViewport(QWidget* viewport) { return {viewport->mapToGlobal(QPoint(0, 0)), viewport->size()}; }

std::vector<ListKind> kinds() {
    ListKind ports;
    ports.name = "Ports list";
    ports.load = [](PopoverHarness& h, int rows) {
        h.inputs.ports.state = test::longListOf(rows);
        h.inputs.ports.displayFields.path = true;
        h.apply();
        h.show();
    };
    ports.holders = [](PopoverHarness& h) {
        return std::vector<QAccessibleInterface*>{QAccessible::queryAccessibleInterface(h.list())};
    };
    ports.viewport = [](PopoverHarness& h) { return h.list()->viewport(); };
    ports.pressTookEffect = [](PopoverHarness& h, const Item& item) {
        return h.list()->stateOf(h.list()->rowOrder()[static_cast<std::size_t>(item.index)]).isSelected;
    };

    ListKind agents;
    agents.name = "Agents tab";
    agents.load = [](PopoverHarness& h, int rows) {
        h.inputs.agents.sessions = test::crowdOfSessions(rows);
        h.inputs.agents.freshness = InventoryFreshness::live();
        h.inputs.panelMode = PanelMode::agents;
        h.inputs.ports.state = test::longListOf(3);
        h.apply();
        h.show();
    };
    agents.holders = [](PopoverHarness& h) {
        std::vector<QAccessibleInterface*> sections;
        for (const auto& id : h.root->agentList()->sectionOrder())
            sections.push_back(QAccessible::queryAccessibleInterface(h.root->agentList()->section(id)));
        return sections;
    };
    agents.viewport = [](PopoverHarness& h) { return h.root->agentList()->scrollArea()->viewport(); };
    agents.pressTookEffect = [](PopoverHarness& h, const Item& item) {
        auto* section = static_cast<AgentHostSectionView*>(item.holder->object());
        return h.inputs.agentsTab.expandedRowKey == section->listedSession(static_cast<std::size_t>(item.index)).rowKey();
    };
    return {ports, agents};
}

class LongListRowsRules : public ::testing::TestWithParam<int> {
protected:
    ListKind kind = kinds()[static_cast<std::size_t>(GetParam())];
    PopoverHarness h;

    void SetUp() override {
        installReduceMotion(&h.window, std::make_shared<FakeReduceMotion>(true));
        kind.load(h, 600);
        QApplication::processEvents();
    }
};

TEST_P(LongListRowsRules, EveryRowIsOneItemByIndexAndNothingPastEitherEnd) {
    std::size_t widgets = 0, standIns = 0;
    for (auto* holder : kind.holders(h)) {
        const int count = holder->childCount();
        ASSERT_GT(count, 0);
        EXPECT_EQ(holder->child(-1), nullptr);
        EXPECT_EQ(holder->child(count), nullptr);
        EXPECT_EQ(holder->child(count + 1000), nullptr);
        EXPECT_EQ(holder->indexOfChild(nullptr), -1);
        EXPECT_EQ(holder->indexOfChild(holder), -1);
        for (int i = 0; i < count; ++i) {
            auto* item = holder->child(i);
            ASSERT_NE(item, nullptr) << kind.name << " " << i;
            EXPECT_EQ(item->role(), QAccessible::ListItem);
            EXPECT_EQ(item->parent(), holder);
            EXPECT_EQ(holder->indexOfChild(item), i);
            EXPECT_FALSE(item->text(QAccessible::Name).isEmpty());
            if (item->object()) {
                ++widgets;
            } else {
                ++standIns;
                // A light item is one node: its name and description say what its parts would.
                EXPECT_EQ(item->childCount(), 0) << kind.name << " " << i;
                EXPECT_EQ(item->child(0), nullptr);
            }
        }
    }
    EXPECT_GT(widgets, 3u) << kind.name;
    EXPECT_GT(standIns, 400u) << kind.name;
}

TEST_P(LongListRowsRules, NothingOutsideTheViewportReadsAsShowing) {
    auto* bar = static_cast<QAbstractScrollArea*>(kind.viewport(h)->parentWidget())->verticalScrollBar();
    for (const int at : {0, bar->maximum() / 2, bar->maximum()}) {
        bar->setValue(at);
        QApplication::processEvents();
        const QRect view = globalViewport(kind.viewport(h));
        int shown = 0, builtBeyond = 0;
        for (const auto& item : itemsOf(h, kind)) {
            auto* node = item.node();
            const bool inView = node->rect().intersects(view);
            EXPECT_EQ(showing(node), inView) << kind.name << " at " << at << " row " << item.index << " at y "
                                             << node->rect().y();
            if (inView) {
                ++shown;
                continue;
            }
            // A row out of view is one node, whether or not it has a widget (built near the
            // view, selected or open): nothing below it shows either.
            builtBeyond += node->object() != nullptr;
            EXPECT_EQ(node->childCount(), 0) << kind.name << " at " << at << " row " << item.index;
            EXPECT_EQ(node->child(0), nullptr);
        }
        EXPECT_GT(shown, 3) << kind.name << " at " << at;
        EXPECT_GT(builtBeyond, 0) << kind.name << " at " << at;
    }
}

TEST_P(LongListRowsRules, EveryItemOffersTheSamePressAndAnOffScreenOneComesIntoView) {
    auto items = itemsOf(h, kind);
    // A row in view (not the first, which may hold the selection already), its widget's own node.
    const auto onScreen = std::find_if(items.begin() + 1, items.end(), [](const Item& i) { return showing(i.node()); });
    ASSERT_NE(onScreen, items.end());
    auto* widgetNode = onScreen->node();
    ASSERT_NE(widgetNode->object(), nullptr);
    ASSERT_NE(widgetNode->actionInterface(), nullptr);
    EXPECT_TRUE(widgetNode->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    const int before = static_cast<QAbstractScrollArea*>(kind.viewport(h)->parentWidget())->verticalScrollBar()->value();
    widgetNode->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QApplication::processEvents();
    EXPECT_TRUE(kind.pressTookEffect(h, *onScreen)) << kind.name;

    // A row far down, a stand-in: the same press, and the row comes into view.
    items = itemsOf(h, kind);
    const Item far = items[items.size() * 3 / 4];
    auto* standIn = far.node();
    ASSERT_EQ(standIn->object(), nullptr);
    EXPECT_FALSE(showing(standIn));
    ASSERT_NE(standIn->actionInterface(), nullptr);
    EXPECT_EQ(standIn->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    standIn->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QApplication::processEvents();
    EXPECT_TRUE(kind.pressTookEffect(h, far)) << kind.name;
    EXPECT_NE(static_cast<QAbstractScrollArea*>(kind.viewport(h)->parentWidget())->verticalScrollBar()->value(), before);
    auto* now = far.node();
    EXPECT_NE(now->object(), nullptr) << kind.name;
    EXPECT_TRUE(showing(now)) << kind.name;
    EXPECT_TRUE(now->rect().intersects(globalViewport(kind.viewport(h)))) << kind.name;
    // The item the reader pressed still stands for its row.
    EXPECT_TRUE(standIn->isValid());
    EXPECT_EQ(far.holder->indexOfChild(standIn), far.index);
}

TEST_P(LongListRowsRules, UnderACardNoItemShowsOrPresses) {
    auto items = itemsOf(h, kind);
    // The stand-in a reader took before the card came.
    const Item far = items[items.size() / 2];
    auto* standIn = far.node();
    ASSERT_EQ(standIn->object(), nullptr);
    auto* bar = static_cast<QAbstractScrollArea*>(kind.viewport(h)->parentWidget())->verticalScrollBar();
    const int scrolled = bar->value();
    const auto inputsBefore = h.inputs.agentsTab.expandedRowKey;
    const auto selectedBefore = h.root->selectedListenerID();

    h.update([](PopoverInputs& i) {
        i.stops.pending.stopAgent = StopAgentRequest{"agent", "Codex", 4242, "SIGTERM", {{4242, 1000, 0}, AgentKind::codex}};
    });
    QApplication::processEvents();
    ASSERT_TRUE(h.root->overlay()->isPresented());
    for (const auto& item : items) {
        auto* node = item.node();
        EXPECT_FALSE(showing(node)) << kind.name << " row " << item.index;
        EXPECT_TRUE(node->state().disabled) << kind.name << " row " << item.index;
        EXPECT_FALSE(node->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()))
            << kind.name << " row " << item.index;
    }
    EXPECT_TRUE(standIn->state().disabled);
    standIn->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QApplication::processEvents();
    EXPECT_EQ(bar->value(), scrolled) << kind.name;
    EXPECT_EQ(h.inputs.agentsTab.expandedRowKey, inputsBefore) << kind.name;
    EXPECT_EQ(h.root->selectedListenerID(), selectedBefore) << kind.name;

    // Escape: the card goes, and the items press again.
    h.key(Qt::Key_Escape);
    QApplication::processEvents();
    ASSERT_FALSE(h.root->overlay()->isPresented());
    EXPECT_FALSE(standIn->state().disabled);
    EXPECT_EQ(standIn->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
}

INSTANTIATE_TEST_SUITE_P(BothLists, LongListRowsRules, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& list) {
                             return list.param == 0 ? std::string("PortsList") : std::string("AgentsTab");
                         });

// The pure rules, as a table.
TEST(RowItemRules, RowsWithWidgetsAreTheNearOnesAndThePinnedOnesInOrder) {
    struct Case {
        StackedExtents::Range near;
        std::vector<std::size_t> pinned;
        std::size_t count;
        std::vector<std::size_t> expected;
    };
    const std::vector<Case> cases = {
        {{0, 3}, {}, 10, {0, 1, 2}},
        {{4, 6}, {9, 0}, 10, {0, 4, 5, 9}},
        {{4, 6}, {5, 5, 4}, 10, {4, 5}},
        {{}, {}, 10, {}},
        {{}, {7}, 10, {7}},
        // Past the end: none (a pin left from a row that went, a range from an older layout).
        {{8, 14}, {12}, 10, {8, 9}},
        {{0, 3}, {3}, 0, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(rowsWithWidgets(c.near, c.pinned, c.count), c.expected);
}

TEST(RowItemRules, StatesOfARowItem) {
    struct Case {
        const char* what;
        RowItemFacts facts;
        bool showing;
        bool disabled;
        bool selected;
        bool focused;
        bool expandable;
        bool expanded;
    };
    const std::vector<Case> cases = {
        {"in view", {true, true, std::nullopt, false, std::nullopt}, true, false, false, false, false, false},
        {"out of view", {false, true, std::nullopt, false, std::nullopt}, false, false, false, false, false, false},
        {"under a card", {false, false, std::nullopt, false, std::nullopt}, false, true, false, false, false, false},
        {"selected, keys elsewhere", {true, true, true, false, std::nullopt}, true, false, true, false, false, false},
        {"selected, keys in the list", {true, true, true, true, std::nullopt}, true, false, true, true, false, false},
        {"not selected, keys in the list", {true, true, false, true, std::nullopt}, true, false, false, false, false, false},
        {"open", {true, true, std::nullopt, false, true}, true, false, false, false, true, true},
        {"closed, out of view", {false, true, std::nullopt, false, false}, false, false, false, false, true, false},
    };
    for (const auto& c : cases) {
        const auto state = rowItemState(c.facts);
        EXPECT_EQ(!state.invisible && !state.offscreen, c.showing) << c.what;
        EXPECT_EQ(bool(state.disabled), c.disabled) << c.what;
        EXPECT_EQ(bool(state.selected), c.selected) << c.what;
        EXPECT_EQ(bool(state.selectable), c.facts.selected.has_value()) << c.what;
        EXPECT_EQ(bool(state.focused), c.focused) << c.what;
        EXPECT_EQ(bool(state.expandable), c.expandable) << c.what;
        EXPECT_EQ(bool(state.expanded), c.expanded) << c.what;
        EXPECT_EQ(rowItemPressable(c.facts), c.facts.enabled) << c.what;
    }
    // Over a widget's own states: what the widget says stays, unless the row is out of view.
    QAccessible::State widget;
    widget.focusable = true;
    widget.invisible = false;
    const auto out = rowItemState({false, true, std::nullopt, false, std::nullopt}, widget);
    EXPECT_TRUE(out.focusable);
    EXPECT_TRUE(out.invisible);
    EXPECT_TRUE(out.offscreen);
}

}  // namespace
}  // namespace quaylight
