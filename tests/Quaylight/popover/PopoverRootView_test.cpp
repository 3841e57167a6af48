// The real popover root driven with inputs as the view model would publish them: visible
// texts, rows kept across frames, the keyboard, clicks and the confirmation card.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "Quaylight/popover/cards/ConfirmationOverlay.h"
#include "Quaylight/popover/frame/ElidedLabel.h"
#include "Quaylight/popover/frame/ListFooterView.h"
#include "Quaylight/popover/frame/LoadingIndicator.h"
#include "Quaylight/popover/frame/ModeSearchBar.h"
#include "Quaylight/popover/frame/NoticeBanner.h"
#include "Quaylight/popover/frame/WrapLabel.h"
#include "Quaylight/popover/list/ActivityPulseClock.h"
#include "tests/Quaylight/popover/AccessibleWalk.h"
#include "tests/Quaylight/popover/PopoverHarness.h"
#include "tests/QuaylightKit/Listeners.h"

namespace quaylight {
namespace {

using namespace testsupport;
using test::PopoverHarness;

// Builds a listener with one loopback IPv4 endpoint on the same port and a loopback-only bind
// scope. The row therefore has an address for O to open and shows the "localhost" badge. The tests
// rebuild a row with the same arguments to get its id again, so one pid and port always name the
// same row.
PortListener webRow(std::int32_t pid, std::int64_t port, std::string path = "/usr/bin/node") {
    auto l = makeListener(pid, port, std::move(path));
    l.endpoints = {BoundEndpoint{"127.0.0.1", AddressFamily::ipv4, port}};
    l.bindScope = BindScope::loopbackOnly;
    return l;
}

// PIDs 10 to 12 on ports 3000, 4000 and 5000. Only 4000 contains "40", which the search test below
// relies on to narrow the list to one row.
ScanResult threeRows() { return resultOf({webRow(10, 3000), webRow(11, 4000), webRow(12, 5000)}); }

// Reads the accessible name of the row's "title" label. Every test here compares this name as the
// row's title text.
QString titleOf(ListenerRowView* row) { return row->findChild<ElidedLabel*>(QStringLiteral("title"))->accessibleName(); }

TEST(PopoverRoot, RowsShowTheirTexts) {
    PopoverHarness h;
    // A high-confidence Vite classification fills both the context label and the classification
    // badge, and the Claude origin adds the agent badge.
    auto vite = webRow(10, 5173);
    vite.classification.framework = Framework::vite;
    vite.classification.runtime = Runtime::node;
    vite.classification.confidence = Confidence::high;
    vite.agentOrigin = AgentKind::claude;
    // A python listener on all interfaces with no classification. It checks the other branch of
    // each badge: the "All Interfaces" bind word and a hidden classification badge.
    auto everywhere = webRow(11, 8080, "/usr/bin/python3");
    everywhere.bindScope = BindScope::allInterfaces;
    h.inputs.ports.state = resultOf({vite, everywhere});
    h.apply();
    ASSERT_EQ(h.rowIDs().size(), 2u);
    auto* row = h.list()->row(vite.id());
    ASSERT_NE(row, nullptr);
    // The title is the executable's base name, not the framework, which appears separately as the
    // context.
    EXPECT_EQ(titleOf(row), QStringLiteral("node"));
    EXPECT_EQ(row->findChild<QLabel*>(QStringLiteral("pid"))->text(), QStringLiteral("PID 10"));
    EXPECT_EQ(row->findChild<ElidedLabel*>(QStringLiteral("context"))->accessibleName(), QStringLiteral("Vite"));
    auto* classification = row->findChild<QWidget*>(QStringLiteral("classificationBadge"));
    EXPECT_EQ(classification->accessibleName(), QStringLiteral("Vite, high confidence"));
    EXPECT_FALSE(classification->isHidden());
    EXPECT_EQ(row->findChild<QWidget*>(QStringLiteral("agentBadge"))->accessibleName(), QStringLiteral("Claude"));
    auto* bind = row->findChild<QWidget*>(QStringLiteral("bindBadge"));
    EXPECT_EQ(bind->accessibleName(), QStringLiteral("localhost"));
    EXPECT_EQ(bind->toolTip(), QStringLiteral("Reachable from this computer only."));
    EXPECT_EQ(row->findChild<QWidget*>(QStringLiteral("actions"))->accessibleName(),
              QStringLiteral("Actions for node on port 5173"));
    // No activity level is given for this row, so the light reports "Activity unknown".
    EXPECT_EQ(row->findChild<QWidget*>(QStringLiteral("activityLight"))->accessibleName(),
              QStringLiteral("Activity unknown"));
    auto* second = h.list()->row(everywhere.id());
    EXPECT_EQ(second->findChild<QWidget*>(QStringLiteral("bindBadge"))->accessibleName(),
              QStringLiteral("All Interfaces"));
    EXPECT_TRUE(second->findChild<QWidget*>(QStringLiteral("classificationBadge"))->isHidden());
    // With nothing hidden and no agent filter, the footer falls through to the keyboard hint, and
    // the stop-visible control is offered.
    EXPECT_EQ(h.root->countLabel()->text(), QStringLiteral("2 listeners"));
    EXPECT_EQ(h.root->footer()->status(), QStringLiteral("↑↓ select · O open · T focus · K stop"));
    EXPECT_TRUE(h.root->footer()->showsStopVisible());
}

TEST(PopoverRoot, NamesFromOtherProgramsStayPlainText) {
    PopoverHarness h;
    auto l = webRow(10, 3000);
    // Without an executable path, the title must come from the process name set next.
    l.process.edit().executablePath.reset();
    // The name mixes HTML-like markup, control bytes and a byte that is not valid UTF-8, as
    // another program might report it.
    l.process.edit().name = "<b>bold</b>\x1b[2J\xe2\x80\xae" "evil\xff";
    l.project = ListenerProject{"<img src=x>", std::nullopt};
    h.inputs.ports.state = resultOf({l});
    h.apply();
    auto* row = h.list()->row(l.id());
    const QString title = titleOf(row);
    // The two control characters checked here must be stripped from the title. The markup must
    // survive as literal characters, and the invalid byte must become the replacement character
    // U+FFFD.
    EXPECT_FALSE(title.contains(QChar(0x1b)));
    EXPECT_FALSE(title.contains(QChar(0x202e)));
    EXPECT_TRUE(title.contains(QStringLiteral("<b>bold</b>")));
    EXPECT_TRUE(title.contains(QChar(0xfffd)));
    // The tooltip shows the text literally, never as markup.
    EXPECT_TRUE(row->toolTip().contains(QStringLiteral("Project: &lt;img src=x&gt;")));
    EXPECT_FALSE(row->toolTip().contains(QStringLiteral("<img")));
}

TEST(PopoverRoot, HiddenRowsFieldsAndDensity) {
    PopoverHarness h;
    // A system listener on a hidden visibility class is left out of the rows while showSystem is
    // off, but it is still counted in the footer.
    auto system = makeListener(20, 631, "/usr/sbin/cupsd", VisibilityClass::hiddenSystemBackground);
    h.inputs.ports.state = resultOf({webRow(10, 3000), system});
    h.apply();
    EXPECT_EQ(h.rowIDs().size(), 1u);
    EXPECT_EQ(h.root->footer()->status(), QStringLiteral("1 system & background listener hidden"));
    // Turning showSystem on appends the system row after the web row, marks it with the system tag
    // and switches the footer wording.
    h.update([](PopoverInputs& i) { i.ports.showSystem = true; });
    ASSERT_EQ(h.rowIDs().size(), 2u);
    EXPECT_EQ(h.rowIDs()[1], system.id());
    EXPECT_FALSE(h.list()->row(system.id())->findChild<QWidget*>(QStringLiteral("systemTag"))->isHidden());
    EXPECT_EQ(h.root->footer()->status(), QStringLiteral("Showing system & background listeners"));

    auto* row = h.list()->row(webRow(10, 3000).id());
    EXPECT_FALSE(row->findChild<QWidget*>(QStringLiteral("portPill"))->isHidden());
    // Records the row's comfortable height so the compact layout can be compared against it.
    const int comfortable = row->sizeHint().height();
    h.update([](PopoverInputs& i) {
        // All nine visible-field flags are turned off together with compact density, so both the
        // port pill and the vitals line have nothing to show.
        i.ports.displayFields = {false, false, false, false, false, false, false, false, false};
        i.ports.rowDensity = DisplaySettings::RowDensity::compact;
    });
    EXPECT_EQ(h.list()->row(webRow(10, 3000).id()), row);  // the same widget, changed in place
    EXPECT_TRUE(row->findChild<QWidget*>(QStringLiteral("portPill"))->isHidden());
    EXPECT_TRUE(row->findChild<QWidget*>(QStringLiteral("vitals"))->isHidden());
    // The compact row with no fields must come out shorter than the comfortable height taken
    // above.
    EXPECT_LT(row->sizeHint().height(), comfortable);
}

// Records every paint event in the application, in screen coordinates.
class PaintRecorder : public QObject {
public:
    // Installed on the application object, the filter sees paint events for every widget, not only
    // those under the root. Removing it in the destructor limits the recording to the recorder's
    // own scope.
    PaintRecorder() { qApp->installEventFilter(this); }
    ~PaintRecorder() override { qApp->removeEventFilter(this); }
    // Each entry is the widget that painted and the painted rectangle in global coordinates.
    // Keeping global coordinates lets rectangles from different widgets be compared directly.
    std::vector<std::pair<QWidget*, QRect>> paints;

protected:
    // Returning false lets every event through unchanged, so recording never suppresses a paint.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            const QRect area = static_cast<QPaintEvent*>(event)->rect();
            // Only the top-left corner is mapped. The size stays the same between local and global
            // coordinates.
            paints.emplace_back(widget, QRect(widget->mapToGlobal(area.topLeft()), area.size()));
        }
        return false;
    }
};

TEST(PopoverRoot, EqualFramesKeepTheRowsAndPaintNothing) {
    PopoverHarness h;
    h.inputs.ports.state = threeRows();
    // A CPU figure for the first row gives it something to paint and something to change later.
    h.inputs.ports.cpuPercentByID[webRow(10, 3000).id()] = 3;
    h.apply();
    h.show();
    // The short wait lets the paints queued by show() run, so the counts taken below include them.
    QTest::qWait(20);
    std::vector<ListenerRowView*> before;
    std::vector<int> paints;
    for (const auto& id : h.rowIDs()) {
        before.push_back(h.list()->row(id));
        paints.push_back(before.back()->paintCount());
    }
    // Proves the row's paint counter moves at all; otherwise the equality checks further down
    // would pass trivially.
    EXPECT_GT(paints[0], 0);
    {
        // Nothing anywhere in the panel paints over equal frames, not only the rows.
        PaintRecorder recorder;
        for (int frame = 0; frame < 3; ++frame) {
            // Each apply repeats the very same inputs, so a correct diff has nothing to change and
            // nothing to repaint.
            h.apply();
            QTest::qWait(20);
        }
        // Google Test evaluates the streamed message only when the check fails. front() is
        // therefore only reached when at least one paint was recorded.
        EXPECT_TRUE(recorder.paints.empty())
            << recorder.paints.size() << " paints, the first in "
            << recorder.paints.front().first->metaObject()->className();
    }
    for (std::size_t i = 0; i < before.size(); ++i) {
        // The row widgets must be the same objects as before. A rebuilt row would pass a
        // paint-count check while still losing its state.
        EXPECT_EQ(h.list()->row(h.rowIDs()[i]), before[i]);
        EXPECT_EQ(before[i]->paintCount(), paints[i]) << i;
    }
    // A new CPU figure for one row repaints that row alone.
    h.update([](PopoverInputs& i) { i.ports.cpuPercentByID[webRow(10, 3000).id()] = 40; });
    QTest::qWait(20);
    EXPECT_GT(before[0]->paintCount(), paints[0]);
    EXPECT_EQ(before[1]->paintCount(), paints[1]);
    EXPECT_EQ(before[2]->paintCount(), paints[2]);
}

TEST(PopoverRoot, PulsesOnlyWhenRevealedWithKnownActivityAndMotionAndRepaintsOnlyTheLight) {
    PopoverHarness h;
    h.inputs.ports.state = threeRows();
    // Only row 10 gets a known, high activity. Rows 11 and 12 stay unknown and must not pulse.
    h.inputs.ports.activityByID[webRow(10, 3000).id()] = ActivityLevel::high;
    h.apply();
    h.show();
    // This second apply runs while the panel is shown. The pulse checks below are made after it.
    h.apply();
    auto* row = h.list()->row(webRow(10, 3000).id());
    EXPECT_TRUE(row->isPulsing());
    EXPECT_FALSE(h.list()->row(webRow(11, 4000).id())->isPulsing());
    // Only one row pulses, so the shared pulse clock should have exactly one subscriber.
    EXPECT_EQ(h.list()->pulseClock()->subscriberCount(), 1);
    {
        // The clock's ticks repaint the light's square and nothing beyond it: not its row,
        // not the panel around it.
        QTest::qWait(20);
        PaintRecorder recorder;
        // Waits for at least two clock ticks to be painted, so the containment loop below checks
        // real tick paints.
        QTRY_VERIFY(recorder.paints.size() >= 2);
        QWidget* light = nullptr;
        for (auto* child : row->findChildren<QWidget*>())
            if (!light && child->size() == QSize(16, 16) && !child->accessibleName().isEmpty()) light = child;
        ASSERT_NE(light, nullptr);
        const QRect lightArea(light->mapToGlobal(QPoint(0, 0)), light->size());
        // Every paint recorded during the ticks must lie inside the light's square. A paint of the
        // whole row or of the panel would fail here.
        for (const auto& [widget, area] : recorder.paints)
            EXPECT_TRUE(lightArea.contains(area)) << widget->metaObject()->className() << " painted beyond the light";
    }
    // Hiding the panel must stop the row's pulse and also stop the shared clock, not just leave it
    // idle.
    h.update([](PopoverInputs& i) { i.isRevealed = false; });
    EXPECT_FALSE(h.list()->row(webRow(10, 3000).id())->isPulsing());
    EXPECT_FALSE(h.list()->pulseClock()->isRunning());
}

TEST(ActivityPulseClock, HaloChangesAtMostOncePerStepOfASweep) {
    // The lights repaint only when the stepped phase changes: a sweep sampled finely changes
    // it no more than phaseSteps times, from rest to the grown halo, never back on the way.
    const int samples = 1000;
    int changes = 0;
    // Checks both ends of the sweep: at time 0 the stepped phase is exactly 0, and at the last
    // sample, time 1.0, it must be exactly 1.0.
    qreal last = ActivityPulseClock::steppedPhase(0);
    EXPECT_EQ(last, 0.0);
    for (int i = 1; i <= samples; ++i) {
        const qreal phase = ActivityPulseClock::steppedPhase(qreal(i) / samples);
        // The stepped phase must never decrease as the sweep time grows. Each change is counted,
        // which bounds how often the light repaints.
        EXPECT_GE(phase, last) << i;
        if (phase != last) ++changes;
        last = phase;
    }
    EXPECT_EQ(last, 1.0);
    EXPECT_LE(changes, ActivityPulseClock::phaseSteps);
    // The lower bound, half of phaseSteps, stops the stepping from collapsing into a few jumps.
    EXPECT_GE(changes, ActivityPulseClock::phaseSteps / 2);  // still a smooth halo, not a blink
}

TEST(PopoverRoot, ArrowsWrapAndFollowVanishedRows) {
    PopoverHarness h;
    h.inputs.ports.state = threeRows();
    h.apply();
    h.show();
    const auto ids = h.rowIDs();
    // When the panel appears, the first row is selected and the list has focus, with no key
    // pressed yet.
    EXPECT_EQ(h.root->selectedListenerID(), ids[0]);  // the first row on appearance
    EXPECT_TRUE(h.list()->hasFocus());
    // Up from the first row wraps to the last (ids[2]), and Down from the last wraps back to the
    // first.
    h.key(Qt::Key_Up);
    EXPECT_EQ(h.root->selectedListenerID(), ids[2]);
    h.key(Qt::Key_Down);
    EXPECT_EQ(h.root->selectedListenerID(), ids[0]);
    h.key(Qt::Key_Down);
    EXPECT_EQ(h.root->selectedListenerID(), ids[1]);
    // The list used every arrow itself, so none of them reached the window.
    EXPECT_TRUE(h.window.keys.empty());
    // The selected row vanishes: the selection goes back to the first row.
    h.update([](PopoverInputs& i) { i.ports.state = resultOf({webRow(10, 3000), webRow(12, 5000)}); });
    EXPECT_EQ(h.root->selectedListenerID(), ids[0]);
    // No rows: the key is ignored and reaches the window, the selection is none.
    h.update([](PopoverInputs& i) {
        i.ports.state = resultOf({webRow(10, 3000)});
        // A search that matches nothing leaves the list empty while the scan itself still has a
        // row.
        i.ports.searchText = "no-such-thing";
    });
    // Focus is put back on the list explicitly, so the Down below is handled by the empty list and
    // not by some other widget.
    h.list()->setFocus();
    h.key(Qt::Key_Down);
    EXPECT_EQ(h.root->selectedListenerID(), std::nullopt);
    EXPECT_EQ(h.window.keys, std::vector<int>{Qt::Key_Down});
}

TEST(PopoverRoot, LetterKeysActOrPassOn) {
    PopoverHarness h;
    // A pool with three workers. K on its row must stop the whole pool.
    auto pool = makePoolListener(20, 8000, 3, ProcessIdentity{19, 1019, 0});
    // A listener with no endpoint, so O has nothing to open.
    auto bare = makeListener(30, 70000);  // no address to open
    h.inputs.ports.state = resultOf({webRow(10, 3000), pool, bare});
    // Only row 10 gets a focus label, which is what makes T available on that row alone.
    h.inputs.ports.focusLabelByID[webRow(10, 3000).id()] = "Code";
    h.apply();
    h.show();
    h.list()->setFocus();
    h.key(Qt::Key_O);
    EXPECT_EQ(h.opened, std::vector<std::string>{*webRow(10, 3000).openableURL()});
    h.key(Qt::Key_T);
    EXPECT_EQ(h.focused.size(), 1u);
    // Ctrl+K and Alt+K are not the list's to handle. Both reach the window, and no stop is queued.
    h.key(Qt::Key_K, Qt::ControlModifier);  // Ctrl+K belongs to someone else
    h.key(Qt::Key_K, Qt::AltModifier);
    EXPECT_FALSE(h.inputs.stops.pending.any());
    EXPECT_EQ(h.window.keys, (std::vector<int>{Qt::Key_K, Qt::Key_K}));
    // Shift+K still counts as K and queues a kill for the selected row, PID 10.
    h.key(Qt::Key_K, Qt::ShiftModifier);
    ASSERT_TRUE(h.inputs.stops.pending.kill);
    EXPECT_EQ(h.inputs.stops.pending.kill->pid, 10);
    // Escape with a card showing cancels the pending stop, and focus returns to the list that
    // opened the card.
    h.key(Qt::Key_Escape);  // cancels the card
    EXPECT_FALSE(h.inputs.stops.pending.any());
    EXPECT_TRUE(h.list()->hasFocus());  // focus came back

    // On the pool's row K stops the pool.
    h.key(Qt::Key_Down);
    EXPECT_EQ(h.root->selectedListenerID(), h.rowIDs()[1]);
    h.key(Qt::Key_K);
    EXPECT_TRUE(h.inputs.stops.pending.stopPool);
    // On a pool row, K queues a pool stop and never a kill of the pool's representative process.
    EXPECT_FALSE(h.inputs.stops.pending.kill);
    h.key(Qt::Key_Escape);

    // A row with no address and no focus label: o and t pass on.
    h.window.keys.clear();
    h.key(Qt::Key_Down);
    h.key(Qt::Key_O);
    h.key(Qt::Key_T);
    // The bare row has no address and no focus label, so O and T are not handled and both reach
    // the window.
    EXPECT_EQ(h.window.keys, (std::vector<int>{Qt::Key_O, Qt::Key_T}));
    // Escape without a card is the panel's: it passes on.
    h.key(Qt::Key_Escape);
    // Without a card there is nothing for Escape to cancel, so it goes to the window, which closes
    // the panel.
    EXPECT_EQ(h.window.keys.back(), Qt::Key_Escape);
}

TEST(PopoverRoot, FocusMovesBetweenSearchAndList) {
    PopoverHarness h;
    h.inputs.ports.state = threeRows();
    h.apply();
    h.show();
    QLineEdit* search = h.root->searchBar()->searchField();
    EXPECT_TRUE(h.list()->hasFocus());
    // Tab moves between the list and the search field in both directions, and Backtab reverses the
    // order.
    h.key(Qt::Key_Tab);
    EXPECT_TRUE(search->hasFocus());
    h.key(Qt::Key_Tab);
    EXPECT_TRUE(h.list()->hasFocus());
    h.key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(search->hasFocus());
    // Typing goes through the field into the inputs. "40" leaves one of the three rows, so the
    // count reads "1 of 3".
    QTest::keyClicks(search, QStringLiteral("40"));
    EXPECT_EQ(h.inputs.ports.searchText, "40");
    EXPECT_EQ(h.rowIDs().size(), 1u);
    EXPECT_EQ(h.root->countLabel()->text(), QStringLiteral("1 of 3"));
    // Return in the search field neither clears the text nor moves focus.
    h.key(Qt::Key_Return);  // neither clears nor moves focus
    EXPECT_EQ(h.inputs.ports.searchText, "40");
    EXPECT_TRUE(search->hasFocus());
    // Down from the search field moves focus to the list.
    h.key(Qt::Key_Down);
    EXPECT_TRUE(h.list()->hasFocus());
}

TEST(PopoverRoot, CardHoldsTheKeysAndClicksWhileItShows) {
    PopoverHarness h;
    h.inputs.ports.state = threeRows();
    h.apply();
    h.show();
    QLineEdit* search = h.root->searchBar()->searchField();
    h.list()->setFocus();
    // K on the selected first row queues a kill for PID 10. The confirmation card then shows with
    // that process's title.
    h.key(Qt::Key_K);
    ASSERT_TRUE(h.inputs.stops.pending.kill);
    EXPECT_TRUE(h.root->overlay()->isPresented());
    EXPECT_EQ(h.root->overlay()->title(), QStringLiteral("Kill node (PID 10)?"));
    // Nothing beneath reacts: no typing into search, no arrow moves.
    const auto selected = h.root->selectedListenerID();
    // While the card shows, an arrow and typed characters must change neither the selection, the
    // search text nor the pending request.
    h.key(Qt::Key_Down);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("zz"));
    EXPECT_EQ(h.root->selectedListenerID(), selected);
    EXPECT_EQ(h.inputs.ports.searchText, "");
    EXPECT_EQ(h.inputs.stops.pending.kill->pid, 10);
    // Return confirms the card. The harness logs "kill " followed by the listener's id, the card
    // closes and focus returns to the list.
    h.key(Qt::Key_Return);
    EXPECT_EQ(h.confirmed, std::vector<std::string>{"kill " + webRow(10, 3000).id()});
    EXPECT_FALSE(h.root->overlay()->isPresented());
    EXPECT_TRUE(h.list()->hasFocus());

    // From the search field: the card takes the keys, and gives focus back.
    search->setFocus();
    // A stop-visible request arriving from the model, not from a key, must still take the keys
    // while the search field has focus.
    h.update([](PopoverInputs& i) { i.stops.pending.stopVisible = StopVisibleRequest{"x", 1, {}}; });
    h.key(Qt::Key_Escape);
    EXPECT_FALSE(h.inputs.stops.pending.any());
    // After Escape, focus returns to the search field, the widget that held it before the card
    // appeared.
    EXPECT_TRUE(search->hasFocus());
    search->setFocus();
    h.update([](PopoverInputs& i) { i.stops.pending.stopVisible = StopVisibleRequest{"x", 1, {}}; });
    // The keypad Enter key confirms just like Return. The harness logs "visible" followed by the
    // request's name.
    h.key(Qt::Key_Enter);
    EXPECT_EQ(h.confirmed.back(), "visible x");
}

TEST(PopoverRoot, WhileACardAsksNothingUnderItIsReachableForAScreenReader) {
    PopoverHarness h;
    h.inputs.ports.state = threeRows();
    h.apply();
    h.show();
    h.list()->setFocus();
    // A reader read the header's Settings button before the card came.
    QAbstractButton* settings = nullptr;
    for (auto* button : h.root->findChildren<QAbstractButton*>())
        if (button->accessibleName() == QStringLiteral("Settings")) settings = button;
    ASSERT_TRUE(settings);
    // The interface is taken before the card appears, the way a screen reader would already hold
    // it. It must start with at least one action, so the later empty-action check means something.
    QAccessibleInterface* held = QAccessible::queryAccessibleInterface(settings);
    ASSERT_TRUE(held && held->actionInterface());
    EXPECT_FALSE(held->actionInterface()->actionNames().isEmpty());

    h.key(Qt::Key_K);
    ASSERT_TRUE(h.root->overlay()->isPresented());
    // Walked from the top, only the card and what holds it are there, and enabled.
    std::vector<std::string> reachable;
    // Walks every accessible node under the root. Any node that is not the card, inside the card
    // or an ancestor of the card must be invisible or disabled.
    for (auto* node : test::accessibleNodes(h.root)) {
        auto* widget = qobject_cast<QWidget*>(node->object());
        const bool cardOrAbove = widget && (widget == h.root->overlay() || h.root->overlay()->isAncestorOf(widget) ||
                                            widget->isAncestorOf(h.root->overlay()));
        if (!cardOrAbove && !node->state().invisible && !node->state().disabled)
            reachable.push_back(node->text(QAccessible::Name).toStdString() + " (" +
                                widget->metaObject()->className() + ")");
    }
    EXPECT_EQ(reachable, std::vector<std::string>{});
    // Nor does a point on the screen find anything of it: hit-tested, the Settings button's
    // own spot ends on the backdrop or at the column, empty and disabled, never inside it.
    const QPoint spot = settings->mapToGlobal(settings->rect().center());
    QAccessibleInterface* hit = QAccessible::queryAccessibleInterface(h.root);
    // Hit-tests like a screen reader: from the root, childAt is followed down to the deepest node
    // at the Settings button's centre.
    for (QAccessibleInterface* next = hit; next; next = next->childAt(spot.x(), spot.y())) hit = next;
    auto* hitWidget = qobject_cast<QWidget*>(hit->object());
    ASSERT_TRUE(hitWidget);
    // The hit must stop at the column itself or outside it. It must also be the card's overlay, or
    // a disabled node.
    EXPECT_TRUE(hitWidget == h.root->column() || !h.root->column()->isAncestorOf(hitWidget))
        << hitWidget->metaObject()->className();
    EXPECT_TRUE(hitWidget == h.root->overlay() || hit->state().disabled) << hitWidget->metaObject()->className();
    QAccessibleInterface* column = QAccessible::queryAccessibleInterface(h.root->column());
    // The column no longer lists the header among its accessible children while the card shows.
    EXPECT_EQ(column->indexOfChild(QAccessible::queryAccessibleInterface(h.root->findChild<QWidget*>(
                  QStringLiteral("header")))),
              -1);
    // What the reader still holds is disabled and offers nothing to press.
    EXPECT_TRUE(held->state().disabled);
    EXPECT_TRUE(held->actionInterface()->actionNames().isEmpty());
    // Pressing through the interface that was held beforehand must do nothing: Settings stays
    // closed and the kill is still pending.
    held->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_FALSE(h.root->showSettings());
    EXPECT_TRUE(h.inputs.stops.pending.kill);

    // Once the card goes, the column is back for the reader and the keys where they were.
    h.key(Qt::Key_Escape);
    EXPECT_FALSE(h.inputs.stops.pending.any());
    EXPECT_FALSE(held->state().disabled);
    EXPECT_TRUE(h.list()->hasFocus());
    bool settingsReached = false;
    for (auto* node : test::accessibleNodes(h.root)) settingsReached = settingsReached || node->object() == settings;
    EXPECT_TRUE(settingsReached);
}

TEST(PopoverRoot, BackdropClickCancelsCardClickDoesNot) {
    PopoverHarness h;
    h.inputs.ports.state = threeRows();
    // Both a kill and a pool stop are pending, so the kill card shows first and the pool card
    // waits behind it.
    h.inputs.stops.pending.kill = KillRequest{{"id", std::string(255, 'n'), 10, 3000, "SIGTERM", {}}};
    h.inputs.stops.pending.stopPool = StopPoolRequest{};
    h.apply();
    h.show();
    auto* card = h.root->overlay()->card();
    EXPECT_EQ(card->width(), 360);  // a 255-character name wraps; the card keeps its width
    // A click inside the card leaves the kill pending.
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(h.inputs.stops.pending.kill);
    // A click on the overlay at a point away from the card cancels the kill. The pool stop then
    // takes its place and a card is still shown.
    QTest::mouseClick(h.root->overlay(), Qt::LeftButton, {}, QPoint(600, 40));
    EXPECT_FALSE(h.inputs.stops.pending.kill);
    EXPECT_TRUE(h.inputs.stops.pending.stopPool);  // the next card takes its place
    EXPECT_TRUE(h.root->overlay()->isPresented());
    EXPECT_EQ(h.root->overlay()->title(), QStringLiteral("Stop  worker pool?"));
}

TEST(PopoverRoot, RightAndControlClicksToggleTheMenuWithoutSelecting) {
    PopoverHarness h;
    h.inputs.ports.state = threeRows();
    h.apply();
    h.show();
    const auto ids = h.rowIDs();
    auto* second = h.list()->row(ids[1]);
    // A right-click on the second row opens its actions, but the selection stays on the first row.
    QTest::mouseClick(second, Qt::RightButton, {}, QPoint(200, 10));
    EXPECT_EQ(h.root->expandedActionsListenerID(), ids[1]);
    EXPECT_EQ(h.root->selectedListenerID(), ids[0]);
    EXPECT_TRUE(second->rowState().actionsExpanded);
    // A Ctrl+left-click on the same row toggles the open actions closed, again without selecting.
    QTest::mouseClick(second, Qt::LeftButton, Qt::ControlModifier, QPoint(200, 10));
    EXPECT_EQ(h.root->expandedActionsListenerID(), std::nullopt);
    // A plain left click selects the row and gives focus to the list.
    QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(200, 10));
    EXPECT_EQ(h.root->selectedListenerID(), ids[1]);
    EXPECT_TRUE(h.list()->hasFocus());
    // The actions button selects and toggles; a second click closes again.
    auto* actions = h.list()->row(ids[2])->findChild<QAbstractButton*>(QStringLiteral("actions"));
    // Clicking the actions button selects its row and opens the menu. A second click closes the
    // menu without changing the selection.
    actions->click();
    EXPECT_EQ(h.root->selectedListenerID(), ids[2]);
    EXPECT_EQ(h.root->expandedActionsListenerID(), ids[2]);
    actions->click();
    EXPECT_EQ(h.root->expandedActionsListenerID(), std::nullopt);
    // The button takes no focus, so clicking it leaves keyboard focus on the list.
    EXPECT_EQ(actions->focusPolicy(), Qt::NoFocus);
}

TEST(PopoverRoot, StatesTakeTheListsPlace) {
    struct Case {
        const char* what;
        std::function<void(PopoverInputs&)> set;
        QString state;
        QString title;
    };
    // One Codex agent process with no listener of its own. It feeds the agent-session state below.
    AgentProcessPresenceSnapshot oneAgent;
    oneAgent.entries.push_back({{{100, 1, 0}, AgentKind::codex}, AgentKind::codex, {}, {}, {}});
    const std::vector<Case> cases = {
        {"nothing", [](PopoverInputs& i) { i.ports.state = resultOf({}); }, QStringLiteral("emptyState"),
         QStringLiteral("No local listeners")},
        {"no match",
         [](PopoverInputs& i) {
             i.ports.state = threeRows();
             i.ports.searchText = "zzz";
         },
         QStringLiteral("noMatchesState"), QStringLiteral("No matching listeners")},
        {"codex filter",
         [oneAgent](PopoverInputs& i) {
             auto r = threeRows();
             r.agentPresence = oneAgent;
             i.ports.state = r;
             // The three rows have no Codex attribution, so the Codex filter matches none of them.
             // One Codex agent is running, which selects the agent-session state instead of "no
             // matches".
             i.ports.filter = FilterCategory::codex;
         },
         QStringLiteral("agentSessionState"), QStringLiteral("1 Codex session running")},
        {"scope",
         [](PopoverInputs& i) {
             i.ports.state = threeRows();
             // An exact scope for an agent that owns none of the three rows selects the
             // scope-specific empty state.
             i.ports.exactAgentScope = ExactAgentPortScope{AgentProcessIdentity{{5, 5, 5}, AgentKind::claude}, AgentKind::codex};
         },
         QStringLiteral("exactScopeEmptyState"), QStringLiteral("No ports related to this agent right now")},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh harness, so no state carries over from one case to the next.
        PopoverHarness h;
        c.set(h.inputs);
        h.apply();
        ASSERT_NE(h.root->stateView(), nullptr) << c.what;
        EXPECT_EQ(h.root->stateView()->objectName(), c.state) << c.what;
        auto* title = h.root->stateView()->findChild<WrapLabel*>(QStringLiteral("title"));
        ASSERT_NE(title, nullptr) << c.what;
        EXPECT_EQ(title->text(), c.title) << c.what;
    }
    // Failed scan: the message and "Try Again", no mode switch.
    PopoverHarness h;
    h.inputs.ports.state = PortsFailed{"Processes could not be listed."};
    h.apply();
    EXPECT_EQ(h.root->stateView()->objectName(), QStringLiteral("errorState"));
    // A failed scan hides the search bar and its mode switch. The only button in the state view
    // retries, and the harness counts one scan.
    EXPECT_FALSE(h.root->searchBar()->isVisibleTo(h.root));
    auto* retry = h.root->stateView()->findChild<QAbstractButton*>();
    ASSERT_NE(retry, nullptr);
    retry->click();
    EXPECT_EQ(h.scans, 1);
    // "Clear filters" resets both.
    PopoverHarness m;
    m.inputs.ports.state = threeRows();
    m.inputs.ports.filter = FilterCategory::python;
    m.inputs.ports.searchText = "x";
    m.apply();
    // A filter and a search that together match nothing show a state whose button resets the
    // filter to all and clears the search.
    auto* clear = m.root->stateView()->findChild<QAbstractButton*>();
    ASSERT_NE(clear, nullptr);
    clear->click();
    EXPECT_EQ(m.inputs.ports.filter, FilterCategory::all);
    EXPECT_EQ(m.inputs.ports.searchText, "");
}

TEST(PopoverRoot, LoadingAndAgentsMode) {
    // No scan result is supplied, so in either mode the spinner shows and turns and the search bar
    // stays hidden.
    for (auto mode : {PanelMode::ports, PanelMode::agents}) {
        PopoverHarness h;
        h.inputs.panelMode = mode;
        h.apply();
        h.show();
        EXPECT_FALSE(h.root->searchBar()->isVisible());
        auto* spinner = h.root->findChild<LoadingIndicator*>();
        ASSERT_NE(spinner, nullptr);
        EXPECT_TRUE(spinner->isVisible());
        EXPECT_TRUE(spinner->isTurning());
    }
    PopoverHarness h;
    h.inputs.ports.state = threeRows();
    h.inputs.panelMode = PanelMode::agents;
    h.inputs.currentAgentSessions = 1;
    h.apply();
    h.show();
    // With scan rows present and one agent session, the spinner is hidden. The count and
    // placeholder switch to agent wording, and the footer is hidden.
    EXPECT_TRUE(h.root->findChild<LoadingIndicator*>()->isHidden() || !h.root->findChild<LoadingIndicator*>()->isVisible());
    EXPECT_EQ(h.root->countLabel()->text(), QStringLiteral("1 agent"));
    EXPECT_EQ(h.root->searchBar()->searchField()->placeholderText(), QStringLiteral("Search agents"));
    EXPECT_FALSE(h.root->footer()->isVisible());
    // The Ports segment switches back.
    h.root->searchBar()->findChild<QAbstractButton*>()->click();
    EXPECT_EQ(h.inputs.panelMode, PanelMode::ports);
    EXPECT_EQ(h.root->countLabel()->text(), QStringLiteral("3 listeners"));
}

TEST(PopoverRoot, BannerAndFirstRun) {
    PopoverHarness h;
    h.inputs.ports.state = threeRows();
    // Two notices compete. Ports mode shows the stop notice, and agents mode prefers the
    // connection notice.
    h.inputs.stops.notice = "Kill failed.";
    h.inputs.actionNotice = "Connect failed.";
    h.apply();
    EXPECT_FALSE(h.root->banner()->isHidden());
    EXPECT_EQ(h.root->banner()->text(), QStringLiteral("Kill failed."));
    h.update([](PopoverInputs& i) { i.panelMode = PanelMode::agents; });
    EXPECT_EQ(h.root->banner()->text(), QStringLiteral("Connect failed."));
    // Dismissing the banner clears only the connection notice, so the stop notice takes its place.
    h.root->banner()->findChild<QAbstractButton*>()->click();
    EXPECT_FALSE(h.inputs.actionNotice);
    EXPECT_EQ(h.root->banner()->text(), QStringLiteral("Kill failed."));

    PopoverHarness fresh;
    // Neither first-run step is done. The popover starts on the launch-at-login offer with the
    // count label hidden.
    fresh.inputs.launchAtLoginOfferCompleted = false;
    fresh.inputs.onboardingComplete = false;
    fresh.inputs.ports.state = threeRows();
    fresh.apply();
    EXPECT_EQ(fresh.root->presentation(), PopoverSurface::launchAtLoginOffer);
    EXPECT_TRUE(fresh.root->countLabel()->isHidden());
    // The first button on each first-run surface advances: from the offer to the walkthrough, then
    // to the listener list with all three rows.
    fresh.root->findChild<QWidget*>(QStringLiteral("launchAtLoginOffer"))->findChild<QAbstractButton*>()->click();
    EXPECT_EQ(fresh.root->presentation(), PopoverSurface::walkthrough);
    fresh.root->findChild<QWidget*>(QStringLiteral("walkthrough"))->findChild<QAbstractButton*>()->click();
    EXPECT_EQ(fresh.root->presentation(), PopoverSurface::listenerList);
    EXPECT_EQ(fresh.rowIDs().size(), 3u);
}

}  // namespace
}  // namespace quaylight
