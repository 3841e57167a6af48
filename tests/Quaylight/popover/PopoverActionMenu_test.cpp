// The row action menu inside the real popover: opened by a right click, placed inside the
// panel under the card, driven by keys, and every stop going through the card.

#include <gtest/gtest.h>

#include <QTest>

#include "Quaylight/design/controls/PremiumMenu.h"
#include "Quaylight/popover/cards/ConfirmationOverlay.h"
#include "Quaylight/popover/menus/ListenerActionMenu.h"
#include "tests/Quaylight/design/support/Rendering.h"
#include "tests/Quaylight/popover/PopoverHarness.h"
#include "tests/QuaylightKit/Listeners.h"

namespace quaylight {
namespace {

using namespace testsupport;
using test::PopoverHarness;

PortListener webRow(std::int32_t pid, std::int64_t port) {
    auto l = makeListener(pid, port);
    l.endpoints = {BoundEndpoint{"127.0.0.1", AddressFamily::ipv4, port}};
    l.bindScope = BindScope::loopbackOnly;
    return l;
}

// Row i gets pid 10+i and port 3000+i, so rows(3) gives pids 10 to 12 on ports 3000 to 3002. The
// tests expect the second id to be pid 11 on port 3001.
ScanResult rows(int count) {
    std::vector<PortListener> listeners;
    for (int i = 0; i < count; ++i) listeners.push_back(webRow(10 + i, 3000 + i));
    return resultOf(listeners);
}

TEST(PopoverActionMenu, KillThroughTheCard) {
    PopoverHarness h;
    h.inputs.ports.state = rows(3);
    h.apply();
    h.show();
    const auto ids = h.rowIDs();
    auto* menu = h.openActionMenu(ids[1]);
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_TRUE(menu->hasFocus());
    EXPECT_EQ(menu->accessibleName(), QStringLiteral("Actions for node on port 3001"));
    // The helper presses Down until the highlighted title matches. It stops after as many presses
    // as there are items, so a title that is not in the menu cannot loop forever.
    h.highlightMenuItem(menu, "Kill Process\u2026");
    h.key(Qt::Key_Return);
    QApplication::processEvents();
    // Choosing an item closes the menu and collapses the row's actions before the card is
    // presented, so the card never sits over an open menu.
    EXPECT_EQ(h.root->expandedActionsListenerID(), std::nullopt);
    EXPECT_FALSE(h.root->actionMenu());
    ASSERT_TRUE(h.inputs.stops.pending.kill);
    EXPECT_EQ(h.inputs.stops.pending.kill->pid, 11);
    EXPECT_TRUE(h.root->overlay()->isPresented());
    EXPECT_TRUE(h.confirmed.empty());  // nothing signalled before the card is confirmed
    // This second Return lands on the presented card and confirms it. The fake stop actions record
    // the confirmation as "kill " plus the row id.
    h.key(Qt::Key_Return);
    EXPECT_EQ(h.confirmed, std::vector<std::string>{"kill " + ids[1]});
}

TEST(PopoverActionMenu, ForceKillAndOpenAndEscape) {
    PopoverHarness h;
    h.inputs.ports.state = rows(3);
    h.apply();
    h.show();
    const auto ids = h.rowIDs();
    auto* menu = h.openActionMenu(ids[0]);
    ASSERT_TRUE(menu);
    h.highlightMenuItem(menu, "Force Kill\u2026");
    h.key(Qt::Key_Return);
    ASSERT_TRUE(h.inputs.stops.pending.forceKill);
    // Escape on the card withdraws the parked force kill without confirming it, so no stop of any
    // kind stays pending.
    h.key(Qt::Key_Escape);
    EXPECT_FALSE(h.inputs.stops.pending.any());

    menu = h.openActionMenu(ids[2]);
    ASSERT_TRUE(menu);
    h.key(Qt::Key_Return);  // starts on "Open in Browser"
    EXPECT_EQ(h.opened, std::vector<std::string>{"http://localhost:3002"});

    menu = h.openActionMenu(ids[2]);
    ASSERT_TRUE(menu);
    h.key(Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(h.root->actionMenu());
    EXPECT_EQ(h.dismissals, 0);  // the menu closed, the panel did not
    // Escape hands the focus back to the list the menu was opened from.
    EXPECT_TRUE(h.list()->hasFocus());
}

TEST(PopoverActionMenu, PoolOffersOnlyStopPool) {
    PopoverHarness h;
    h.inputs.ports.state = resultOf({makePoolListener(20, 8000, 3, ProcessIdentity{19, 1000})});
    h.apply();
    h.show();
    auto* menu = h.openActionMenu(h.rowIDs()[0]);
    ASSERT_TRUE(menu);
    std::vector<std::string> destructive;
    // Only destructive items are collected, so non-destructive entries the pool row may offer do
    // not affect the check.
    for (const auto& item : menu->items())
        if (item.isDestructive) destructive.push_back(item.title);
    // A pool row has exactly one destructive entry. The single-process Kill and Force Kill items
    // are absent.
    EXPECT_EQ(destructive, std::vector<std::string>{"Stop Pool\u2026"});
}

TEST(PopoverActionMenu, StaysWholeInsideThePanelUnderTheCard) {
    PopoverHarness h;
    h.inputs.ports.state = rows(12);
    h.apply();
    h.show();
    const auto ids = h.rowIDs();
    // Scrolling to the last of twelve rows puts it near the panel's bottom edge. A menu dropped
    // below it would overflow, so the containment check below shows that the menu is placed
    // inside.
    h.list()->scrollToRow(ids.back(), false);
    QApplication::processEvents();
    auto* menu = h.openActionMenu(ids.back());
    ASSERT_TRUE(menu);
    EXPECT_TRUE(h.root->rect().contains(menu->geometry())) << menu->geometry().y() << " " << menu->height();
    EXPECT_EQ(menu->parentWidget(), h.root);
    const auto children = h.root->children();
    // A lower index among the root's children stacks earlier, so the confirmation overlay paints
    // above the menu.
    EXPECT_LT(children.indexOf(menu), children.indexOf(h.root->overlay()));
    test::saveToGallery(test::render(*h.root, 2.0), QStringLiteral("ports-action-menu"));
    // A card closes the menu.
    h.update([](PopoverInputs& i) { i.stops.pending.stopVisible = StopVisibleRequest{"x", 1, {}}; });
    QApplication::processEvents();
    EXPECT_FALSE(h.root->actionMenu());
}

}  // namespace
}  // namespace quaylight
