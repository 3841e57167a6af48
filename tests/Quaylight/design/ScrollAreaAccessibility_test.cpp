// Scroll areas read by a screen reader on the offscreen platform, with the application's
// scroll-area interfaces installed as the application installs them at start: asked for a
// child by an index read before the content shrank and a scroll bar hid, an area answers
// none (Qt 6.4's own read past the end of its list there and crashed); in every other
// respect it reads as Qt's own.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <functional>
#include <memory>

#include "Quaylight/design/controls/ScrollAreaAccessibility.h"
#include "tests/Quaylight/design/support/AccessibleIndexes.h"

namespace quaylight {
namespace {

using test::expectNoChildOutOfRange;

// A shown scroll area whose content can grow and shrink: a QScrollArea around a widget of
// a given size, or a bare QAbstractScrollArea whose bars follow the ranges it is given.
struct Area {
    std::unique_ptr<QAbstractScrollArea> area;
    std::function<void(QSize)> setContent;
};

Area plainScrollArea() {
    auto area = std::make_unique<QScrollArea>();
    auto* content = new QWidget;
    area->setWidget(content);
    auto* raw = area.get();
    return {std::move(area), [raw, content](QSize size) {
                content->setFixedSize(size);
                raw->widget()->adjustSize();
            }};
}

Area bareScrollArea() {
    auto area = std::make_unique<QAbstractScrollArea>();
    auto* raw = area.get();
    return {std::move(area), [raw](QSize size) {
                const QSize view = raw->viewport()->size();
                raw->horizontalScrollBar()->setRange(0, std::max(0, size.width() - view.width()));
                raw->verticalScrollBar()->setRange(0, std::max(0, size.height() - view.height()));
            }};
}

Area shown(Area made, QSize content) {
    made.area->resize(200, 100);
    made.setContent(content);
    made.area->show();
    QApplication::processEvents();
    return made;
}

void resize(Area& made, QSize content) {
    made.setContent(content);
    QApplication::processEvents();
}

struct Kind {
    const char* name;
    std::function<Area()> make;
};
const Kind kKinds[] = {{"QScrollArea", plainScrollArea}, {"QAbstractScrollArea", bareScrollArea}};

// Contents of the 200 x 100 area: what shows of its bars.
const QSize kTall(150, 1000), kWide(1000, 60), kBoth(1000, 1000), kSmall(150, 10);

TEST(ScrollAreaAccessibility, AnIndexPastTheBarsThatHidIsNoChild) {
    installScrollAreaAccessibility();
    struct Case {
        QSize from;
        int before;  // children: the viewport and each shown bar's container
    };
    for (const auto& kind : kKinds) {
        for (const Case& c : {Case{kTall, 2}, Case{kWide, 2}, Case{kBoth, 3}}) {
            Area made = shown(kind.make(), c.from);
            const std::string where = std::string(kind.name) + " from " + std::to_string(c.from.width()) + "x" +
                                      std::to_string(c.from.height());
            QAccessibleInterface* node = QAccessible::queryAccessibleInterface(made.area.get());
            ASSERT_EQ(node->childCount(), c.before) << where;
            // The bar a reader read last, as it holds it.
            QAccessibleInterface* heldBar = node->child(c.before - 1);
            ASSERT_NE(heldBar, nullptr) << where;
            const QRect barPlace = heldBar->rect();

            resize(made, kSmall);
            ASSERT_FALSE(made.area->verticalScrollBar()->isVisible()) << where;
            ASSERT_FALSE(made.area->horizontalScrollBar()->isVisible()) << where;
            ASSERT_EQ(node->childCount(), 1) << where;
            EXPECT_EQ(node->child(0)->object(), made.area->viewport()) << where;
            // Every index it had a moment ago, and any other past the end or below zero.
            for (int index = 1; index < c.before; ++index)
                EXPECT_EQ(node->child(index), nullptr) << where << ": child(" << index << ")";
            expectNoChildOutOfRange(node, where);
            EXPECT_EQ(node->indexOfChild(heldBar), -1) << where;
            EXPECT_NE(node->childAt(barPlace.center().x(), barPlace.center().y()), heldBar) << where;

            // The content grows again: the bars come back at their indexes.
            resize(made, c.from);
            EXPECT_EQ(node->childCount(), c.before) << where;
            EXPECT_EQ(node->child(c.before - 1), heldBar) << where;
            EXPECT_EQ(node->indexOfChild(heldBar), c.before - 1) << where;
        }
    }
}

// Qt's own interfaces, for the areas made while the application's factory steps aside.
class QtsOwnInterfaces {
public:
    QtsOwnInterfaces() {
        installScrollAreaAccessibility();
        QAccessible::removeFactory(scrollAreaAccessibleFactory);
    }
    ~QtsOwnInterfaces() { QAccessible::installFactory(scrollAreaAccessibleFactory); }
};

// A child of a scroll area by the part it is, so that two areas can be compared.
QString partName(const QAccessibleInterface* area, const QAccessibleInterface* child) {
    auto* widget = qobject_cast<QWidget*>(child->object());
    auto* scroll = qobject_cast<QAbstractScrollArea*>(area->object());
    if (widget == scroll->viewport()) return QStringLiteral("viewport");
    if (widget == scroll->cornerWidget()) return QStringLiteral("corner");
    return widget ? widget->objectName() : QStringLiteral("no widget");
}

// The two areas are windows of their own: which of them is the active window, and so holds
// the keyboard focus, is no part of what either reads.
QAccessible::State apartFromActivation(const QAccessibleInterface* node) {
    QAccessible::State state = node->state();
    state.active = false;
    state.focused = false;
    return state;
}

void expectReadsAlike(QAccessibleInterface* ours, QAccessibleInterface* qts, const std::string& where) {
    EXPECT_EQ(ours->isValid(), qts->isValid()) << where;
    EXPECT_EQ(ours->role(), qts->role()) << where;
    EXPECT_EQ(ours->text(QAccessible::Name), qts->text(QAccessible::Name)) << where;
    EXPECT_EQ(ours->text(QAccessible::Description), qts->text(QAccessible::Description)) << where;
    EXPECT_TRUE(apartFromActivation(ours) == apartFromActivation(qts)) << where;
    EXPECT_EQ(ours->rect().size(), qts->rect().size()) << where;
    EXPECT_EQ(ours->parent(), qts->parent()) << where;
    auto* ourActions = ours->actionInterface();
    auto* qtActions = qts->actionInterface();
    ASSERT_EQ(ourActions == nullptr, qtActions == nullptr) << where;
    if (ourActions) {
        EXPECT_EQ(ourActions->actionNames(), qtActions->actionNames()) << where;
    }
    ASSERT_EQ(ours->childCount(), qts->childCount()) << where;
    for (int i = 0; i < ours->childCount(); ++i) {
        QAccessibleInterface* ourChild = ours->child(i);
        QAccessibleInterface* qtChild = qts->child(i);
        EXPECT_EQ(partName(ours, ourChild), partName(qts, qtChild)) << where << " child " << i;
        EXPECT_EQ(ourChild->role(), qtChild->role()) << where << " child " << i;
        EXPECT_TRUE(apartFromActivation(ourChild) == apartFromActivation(qtChild)) << where << " child " << i;
        EXPECT_EQ(ourChild->rect().size(), qtChild->rect().size()) << where << " child " << i;
        EXPECT_EQ(ours->indexOfChild(ourChild), qts->indexOfChild(qtChild)) << where << " child " << i;
        // Its parent is the area, which finds it (or not) at its centre as Qt's does.
        EXPECT_EQ(ourChild->parent(), ours) << where << " child " << i;
        const QPoint centre = ourChild->rect().center();
        const QPoint qtCentre = qtChild->rect().center();
        EXPECT_EQ(ours->childAt(centre.x(), centre.y()) == ourChild, qts->childAt(qtCentre.x(), qtCentre.y()) == qtChild)
            << where << " child " << i;
    }
}

TEST(ScrollAreaAccessibility, WithinRangeAnAreaReadsAsQtsOwn) {
    for (const auto& kind : kKinds) {
        for (const QSize content : {kTall, kWide, kBoth, kSmall}) {
            const std::string where = std::string(kind.name) + " with " + std::to_string(content.width()) + "x" +
                                      std::to_string(content.height());
            Area reference;
            QAccessibleInterface* qts = nullptr;
            {
                QtsOwnInterfaces stepAside;
                reference = shown(kind.make(), content);
                reference.area->setAccessibleName(QStringLiteral("Sessions"));
                qts = QAccessible::queryAccessibleInterface(reference.area.get());
            }
            Area made = shown(kind.make(), content);
            made.area->setAccessibleName(QStringLiteral("Sessions"));
            QAccessibleInterface* ours = QAccessible::queryAccessibleInterface(made.area.get());
            ASSERT_NE(ours, qts);
            expectReadsAlike(ours, qts, where);
            // With a corner widget between the two bars.
            for (Area* area : {&reference, &made}) {
                area->area->setCornerWidget(new QLabel(QStringLiteral("+")));
                QApplication::processEvents();
            }
            expectReadsAlike(ours, qts, where + " and a corner");
            // Taken off screen.
            reference.area->hide();
            made.area->hide();
            expectReadsAlike(ours, qts, where + ", hidden");
        }
    }
}

// Scroll areas that Qt reads as something else (text, a list) keep Qt's reading.
TEST(ScrollAreaAccessibility, AreasQtReadsOtherwiseKeepQtsInterfaces) {
    installScrollAreaAccessibility();
    QTextEdit text;
    QPlainTextEdit plain;
    QListWidget list;
    list.addItems({QStringLiteral("5173"), QStringLiteral("8080")});
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&text)->role(), QAccessible::EditableText);
    EXPECT_NE(QAccessible::queryAccessibleInterface(&text)->textInterface(), nullptr);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&plain)->role(), QAccessible::EditableText);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&list)->role(), QAccessible::List);
    EXPECT_NE(QAccessible::queryAccessibleInterface(&list)->tableInterface(), nullptr);
}

}  // namespace
}  // namespace quaylight
