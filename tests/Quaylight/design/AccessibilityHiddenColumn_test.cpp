// A column hidden from assistive technologies on the offscreen platform: no children, no
// index for a child a reader still holds, no presence; and all of it back when shown.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "Quaylight/design/controls/AccessibilityHiddenColumn.h"
#include "Quaylight/design/controls/PremiumSwitch.h"

namespace quaylight {
namespace {

TEST(AccessibilityHiddenColumn, HiddenItHasNoChildrenAndNoPresence) {
    AccessibilityHiddenColumn column;
    auto* layout = new QVBoxLayout(&column);
    auto* label = new QLabel(QStringLiteral("Ports"), &column);
    auto* button = new QPushButton(QStringLiteral("Settings"), &column);
    layout->addWidget(label);
    layout->addWidget(button);
    column.show();
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(&column);
    QAccessibleInterface* held = QAccessible::queryAccessibleInterface(button);
    ASSERT_EQ(node->childCount(), 2);
    ASSERT_EQ(node->indexOfChild(held), 1);
    EXPECT_FALSE(node->state().invisible);

    column.setHiddenFromAccessibility(true);
    EXPECT_EQ(node->childCount(), 0);
    EXPECT_EQ(node->child(0), nullptr);
    EXPECT_EQ(node->indexOfChild(held), -1);
    EXPECT_TRUE(node->state().invisible);
    column.setHiddenFromAccessibility(false);
    EXPECT_EQ(node->childCount(), 2);
    EXPECT_EQ(node->indexOfChild(held), 1);
    EXPECT_FALSE(node->state().invisible);
}

// A column in a scroll area, as Settings is: a card scrolled wholly out of the view is one node
// that is not showing, its controls out of reach; in the view it reads as Qt's own does; a
// switch reads showing only while it stands in the view.
TEST(AccessibilityHiddenColumn, InAScrollAreaOnlyWhatIsInViewReadsShowing) {
    QScrollArea scroll;
    scroll.resize(300, 200);
    scroll.setWidgetResizable(true);
    auto* column = new AccessibilityHiddenColumn;
    auto* layout = new QVBoxLayout(column);
    std::vector<QWidget*> cards;
    std::vector<PremiumSwitch*> switches;
    for (int i = 0; i < 6; ++i) {
        auto* card = new QWidget(column);
        card->setFixedHeight(120);
        auto* row = new QVBoxLayout(card);
        auto* toggle = new PremiumSwitch(QStringLiteral("Switch %1").arg(i), false, card);
        row->addWidget(toggle);
        layout->addWidget(card);
        cards.push_back(card);
        switches.push_back(toggle);
    }
    scroll.setWidget(column);
    scroll.show();
    QApplication::processEvents();

    struct Case {
        int scrolledTo;
        std::vector<bool> shown;  // per card
    };
    // Cards stand 120 high plus spacing and margins; the view is under 200 high.
    const Case cases[] = {{0, {true, true, false, false, false, false}},
                          {1000, {false, false, false, false, true, true}}};
    for (const auto& c : cases) {
        scroll.verticalScrollBar()->setValue(c.scrolledTo);
        QApplication::processEvents();
        for (std::size_t i = 0; i < cards.size(); ++i) {
            SCOPED_TRACE("scrolled to " + std::to_string(c.scrolledTo) + ", card " + std::to_string(i));
            QAccessibleInterface* card = QAccessible::queryAccessibleInterface(cards[i]);
            const QAccessible::State state = card->state();
            EXPECT_EQ(!state.invisible && !state.offscreen, c.shown[i]);
            EXPECT_EQ(card->childCount(), c.shown[i] ? 1 : 0);
            const QAccessible::State toggle = QAccessible::queryAccessibleInterface(switches[i])->state();
            EXPECT_EQ(!toggle.invisible && !toggle.offscreen, c.shown[i]);
        }
    }
}

}  // namespace
}  // namespace quaylight
