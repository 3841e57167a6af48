// The popover over real processes: the test's own children, listening on 127.0.0.1, found
// by the real scan (whose "self" is nobody) and stopped through the real terminator once the
// card is confirmed, by key or through a row's action menu. Every request is checked to name
// only the test's own descendants.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>
#include <stdexcept>

#include <sys/wait.h>

#include "Quaylight/popover/cards/ConfirmationOverlay.h"
#include "Quaylight/popover/frame/ListFooterView.h"
#include "Quaylight/popover/frame/NoticeBanner.h"
#include "Quaylight/popover/frame/ModeSearchBar.h"
#include "tests/Quaylight/popover/PopoverHarness.h"
#include "tests/QuaylightKit/terminator/OwnChildren.h"

namespace quaylight {
namespace {

using namespace testsupport;
using test::PopoverHarness;

// Throws only when the pid still resolves to a live process that is not among the test's
// descendants. A pid that no longer resolves passes, so a request for a child that has already
// ended still reaches the terminator. Each wired stop calls it before signalling, and the tests
// also call it on the pending card's target before confirming.
void requireOwn(const ProcessIdentity& identity) {
    if (ProcessReader{}.liveResolveSnapshot(identity.pid) && !isOwnDescendant(identity.pid))
        throw std::logic_error("refusing to signal a process this test did not start");
}

// The machine's scan, keeping only the rows of the test's own children: the list never
// offers anything else to stop.
ScanResult ownRows(const std::vector<std::int32_t>& pids) {
    // Scans through the engine built without a self process; the rows are then cut down to `pids`,
    // keeping the scan's order.
    ScanResult result = engineWithoutSelf().scan(true);
    std::vector<PortListener> kept;
    // Each kept listener is moved out of `result`, so `result.listeners` is replaced wholesale
    // rather than read again afterwards.
    for (auto& l : result.listeners)
        if (std::find(pids.begin(), pids.end(), l.process->identity.pid) != pids.end()) kept.push_back(std::move(l));
    result.listeners = std::move(kept);
    return result;
}

// Swaps every stop callback of the harness for one that checks ownership first and then calls the
// real terminator. Each callback returns std::nullopt on success and the outcome's message
// otherwise. `pids` is taken by value because the rescan lambda keeps its own copy.
void wireRealStops(PopoverHarness& h, std::vector<std::int32_t> pids) {
    h.inputs.context = contextWithoutSelf();
    // The terminator is copied into each lambda by value, so the lambdas do not depend on this
    // local outliving the call.
    const ListenerTerminator terminator = terminatorWithoutSelf();
    h.kill = [terminator](const KillRequest& r) -> std::optional<std::string> {
        requireOwn(r.target);
        auto outcome = terminator.kill(r);
        return outcome.isSuccess() ? std::nullopt : std::optional(outcome.message());
    };
    h.forceKill = [terminator](const ForceKillRequest& r) -> std::optional<std::string> {
        requireOwn(r.target);
        auto outcome = terminator.forceKill(r);
        return outcome.isSuccess() ? std::nullopt : std::optional(outcome.message());
    };
    // The parent check comes before requireOwn, so the workers the terminator looks for are always
    // the confirmed supervisor's children.
    h.stopPool = [terminator](const StopPoolRequest& r) -> std::optional<std::string> {
        // The workers it may look for are the supervisor's children.
        if (r.poolSignals.parentIdentity != r.supervisor) throw std::logic_error("workers of another parent");
        requireOwn(r.supervisor);
        auto outcome = terminator.stopPool(r);
        return outcome.isSuccess() ? std::nullopt : std::optional(outcome.message());
    };
    // Every target of either kind is checked before any signal is sent; the call counts as clean
    // only when nothing was skipped and nothing failed.
    h.stopVisible = [terminator](const StopVisibleRequest& r) -> std::optional<std::string> {
        for (const auto& target : r.targets) {
            if (auto* kill = std::get_if<KillRequest>(&target)) requireOwn(kill->target);
            if (auto* pool = std::get_if<StopPoolRequest>(&target)) requireOwn(pool->supervisor);
        }
        auto outcome = terminator.stopVisible(r);
        return outcome.skippedCount == 0 && outcome.failedCount == 0 ? std::nullopt : std::optional(outcome.message());
    };
    // Rescans the same pids, so a child that has ended drops out of the rows. `h` is captured by
    // reference, and the harness that stores this lambda is that same object.
    h.rescan = [&h, pids] { h.update([&](PopoverInputs& i) { i.ports.state = ownRows(pids); }); };
}

TEST(PopoverLive, KThenReturnEndsTheListedChild) {
    auto child = spawnOwnChild({"--listen", "127.0.0.1"});
    PopoverHarness h;
    wireRealStops(h, {child.pid()});
    h.inputs.ports.state = ownRows({child.pid()});
    h.apply();
    h.show();
    ASSERT_EQ(h.rowIDs().size(), 1u);
    auto* row = h.list()->row(h.rowIDs()[0]);
    EXPECT_EQ(row->texts().port, std::to_string(child.ports.at(0)));
    EXPECT_EQ(row->texts().pidText, "PID " + std::to_string(child.pid()));

    // Escape and a click on the backdrop both leave it running.
    h.key(Qt::Key_K);
    // K alone only raises a pending kill card; the child keeps running until the card is
    // confirmed.
    ASSERT_TRUE(h.inputs.stops.pending.kill);
    h.key(Qt::Key_Escape);
    // The click on the list after Escape checks that the dismissed card stays gone.
    QTest::mouseClick(h.list(), Qt::LeftButton);
    h.key(Qt::Key_K);
    // The point (650, 30) on the overlay is meant to land on the backdrop, outside the card, which
    // dismisses the second card.
    QTest::mouseClick(h.root->overlay(), Qt::LeftButton, {}, QPoint(650, 30));
    EXPECT_FALSE(h.inputs.stops.pending.any());
    EXPECT_FALSE(hasEnded(child.pid()));

    h.key(Qt::Key_K);
    ASSERT_TRUE(h.inputs.stops.pending.kill);
    EXPECT_EQ(h.inputs.stops.pending.kill->pid, child.pid());
    // Throws before Return if the card names a process this test did not start.
    requireOwn(h.inputs.stops.pending.kill->target);
    h.key(Qt::Key_Return);
    EXPECT_TRUE(waitUntilEnded(child.pid()));
    // The streamed message is built only when the expectation fails, that is, only when a notice
    // exists to dereference.
    EXPECT_FALSE(h.inputs.stops.notice) << *h.inputs.stops.notice;
    EXPECT_TRUE(h.root->banner()->isHidden());
}

TEST(PopoverLive, StopVisibleEndsTheSearchedChildrenAndSparesTheOther) {
    TempDir dir;
    // Two copies of one fixture and one of another: the search "alpha" should match the first two
    // children's rows and not the third's.
    const auto alpha = fixtureCopy(dir, "alpha-srv");
    const auto beta = fixtureCopy(dir, "beta-srv");
    auto a1 = spawnOwnChild({"--listen", "127.0.0.1"}, alpha);
    auto a2 = spawnOwnChild({"--listen", "127.0.0.1"}, alpha);
    auto b = spawnOwnChild({"--listen", "127.0.0.1"}, beta);
    const std::vector<std::int32_t> pids{a1.pid(), a2.pid(), b.pid()};
    PopoverHarness h;
    wireRealStops(h, pids);
    h.inputs.ports.state = ownRows(pids);
    h.apply();
    h.show();
    ASSERT_EQ(h.rowIDs().size(), 3u);
    QTest::keyClicks(h.root->searchBar()->searchField(), QStringLiteral("alpha"));
    ASSERT_EQ(h.rowIDs().size(), 2u);
    ASSERT_TRUE(h.root->footer()->showsStopVisible());
    // The footer's first button is taken to be "Stop Visible…", as its trailing comment says.
    h.root->footer()->findChild<QAbstractButton*>()->click();  // "Stop Visible…" comes first
    ASSERT_TRUE(h.inputs.stops.pending.stopVisible);
    // Only the two rows left by the search become targets, not the three that were scanned.
    EXPECT_EQ(h.inputs.stops.pending.stopVisible->targetCount(), 2);
    h.key(Qt::Key_Return);
    EXPECT_TRUE(waitUntilEnded(a1.pid()));
    EXPECT_TRUE(waitUntilEnded(a2.pid()));
    // The child filtered out by the search must still be running after the stop.
    EXPECT_FALSE(hasEnded(b.pid()));
    EXPECT_FALSE(h.inputs.stops.notice) << *h.inputs.stops.notice;
}

// True only when the child was ended by that exact signal; a normal exit, or a different signal,
// gives false.
bool endedBy(int status, int signal) { return WIFSIGNALED(status) && WTERMSIG(status) == signal; }

// The rows of `pids` in a panel wired to the real terminator; `id` is the one row of a
// single child, or the row of a supervisor's pool of workers.
struct LivePanel {
    // Harness whose stops are wired to the real terminator for the pids given to the constructor.
    PopoverHarness h;
    std::string id;

    // `id` becomes the last row whose pool flag equals `pool`. Without `pool`, the scan must yield
    // exactly one row. For a supervisor and its three workers, any number of rows is accepted as
    // long as one of them is a pool row. Otherwise the constructor throws before anything is
    // shown.
    explicit LivePanel(const std::vector<std::int32_t>& pids, bool pool = false) {
        wireRealStops(h, pids);
        const ScanResult rows = ownRows(pids);
        for (const auto& l : rows.listeners)
            if (l.isWorkerPool() == pool) id = l.id();
        if (id.empty() || (!pool && rows.listeners.size() != 1))
            throw std::runtime_error("the scan did not find the child's row");
        h.inputs.ports.state = rows;
        h.apply();
        h.show();
    }
    // Right-clicks the row and runs the destructive item `title`; the card waits.
    void choose(const std::string& title) {
        // The menu may be null, for example when no row has `id`; in that case this throws instead
        // of dereferencing it.
        auto* menu = h.openActionMenu(id);
        if (!menu) throw std::runtime_error("no action menu");
        h.highlightMenuItem(menu, title);
        h.key(Qt::Key_Return);
        // Lets the chosen item raise its card before the caller inspects the pending stop.
        QApplication::processEvents();
    }
};

TEST(PopoverLive, KillProcessFromTheRowMenuEndsTheChild) {
    auto child = spawnOwnChild({"--listen", "127.0.0.1"});
    LivePanel panel({child.pid()});
    panel.choose("Kill Process\u2026");
    ASSERT_TRUE(panel.h.inputs.stops.pending.kill);
    EXPECT_EQ(panel.h.inputs.stops.pending.kill->target, child.identity);
    EXPECT_FALSE(hasEnded(child.pid()));  // nothing before the card is confirmed
    requireOwn(panel.h.inputs.stops.pending.kill->target);
    panel.h.key(Qt::Key_Return);
    // finish() yields the child's wait status; a plain kill must end it by SIGTERM.
    EXPECT_TRUE(endedBy(child.process.finish(), SIGTERM));
    EXPECT_FALSE(panel.h.inputs.stops.notice) << *panel.h.inputs.stops.notice;
}

TEST(PopoverLive, ForceKillFromTheRowMenuSendsSIGKILL) {
    auto child = spawnOwnChild({"--listen", "127.0.0.1"});
    LivePanel panel({child.pid()});
    panel.choose("Force Kill\u2026");
    ASSERT_TRUE(panel.h.inputs.stops.pending.forceKill);
    EXPECT_EQ(panel.h.inputs.stops.pending.forceKill->signalName, "SIGKILL");
    requireOwn(panel.h.inputs.stops.pending.forceKill->target);
    panel.h.key(Qt::Key_Return);
    // The force kill, unlike the plain kill, must end the child by SIGKILL.
    EXPECT_TRUE(endedBy(child.process.finish(), SIGKILL));
    EXPECT_FALSE(panel.h.inputs.stops.notice) << *panel.h.inputs.stops.notice;
}

TEST(PopoverLive, APoolRowOffersOnlyStopPoolAndConfirmingEndsThePool) {
    auto supervisor = spawnOwnChild({"--listen", "127.0.0.1", "--workers", "3"}, std::nullopt, true);
    ASSERT_EQ(supervisor.workers.size(), 3u);
    std::vector<std::int32_t> pids{supervisor.pid()};
    // The workers' pids are kept too, so ownRows keeps the pool's rows as well as the
    // supervisor's.
    pids.insert(pids.end(), supervisor.workers.begin(), supervisor.workers.end());
    LivePanel panel(pids, true);

    auto* menu = panel.h.openActionMenu(panel.id);
    ASSERT_TRUE(menu);
    std::vector<std::string> destructive;
    // Only destructive items are collected, so harmless entries in the menu do not affect the
    // comparison.
    for (const auto& item : menu->items())
        if (item.isDestructive) destructive.push_back(item.title);
    EXPECT_EQ(destructive, std::vector<std::string>{"Stop Pool\u2026"});
    // Closes the menu, so that choose() opens a fresh one for the row.
    panel.h.key(Qt::Key_Escape);
    QApplication::processEvents();

    panel.choose("Stop Pool\u2026");
    ASSERT_TRUE(panel.h.inputs.stops.pending.stopPool);
    EXPECT_EQ(panel.h.inputs.stops.pending.stopPool->supervisor, supervisor.identity);
    // The card counts the three spawned workers.
    EXPECT_EQ(panel.h.inputs.stops.pending.stopPool->poolSize, 3);
    requireOwn(panel.h.inputs.stops.pending.stopPool->supervisor);
    panel.h.key(Qt::Key_Return);
    // The supervisor must end by SIGTERM, and then each worker must end as well.
    EXPECT_TRUE(endedBy(supervisor.process.finish(), SIGTERM));
    for (int worker : supervisor.workers) EXPECT_TRUE(waitUntilEnded(worker)) << worker;
    EXPECT_FALSE(panel.h.inputs.stops.notice) << *panel.h.inputs.stops.notice;
}

}  // namespace
}  // namespace quaylight
