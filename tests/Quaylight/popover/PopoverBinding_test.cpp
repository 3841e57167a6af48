// The popover on the application's own view model: scan frames in, rows out, and a stop
// confirmed on the card carried out by the view model's terminator on a real child.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTest>
#include <QVariantAnimation>

#include "Quaylight/agent-hooks/connections/AgentProviderConnectionStore.h"
#include "Quaylight/agent-hooks/paths/InstalledExecutable.h"
#include "Quaylight/popover/PopoverBinding.h"
#include "Quaylight/popover/agents/AgentHostSectionView.h"
#include "Quaylight/popover/agents/AgentListView.h"
#include "Quaylight/popover/agents/AgentRowView.h"
#include "Quaylight/popover/frame/PopoverWidgets.h"
#include "Quaylight/popover/cards/ConfirmationOverlay.h"
#include "Quaylight/popover/frame/ModeSearchBar.h"
#include "Quaylight/popover/frame/NoticeBanner.h"
#include "Quaylight/popover/frame/PortsRailView.h"
#include "Quaylight/popover/frame/RevealEffect.h"
#include "Quaylight/popover/list/ListenerListView.h"
#include "Quaylight/shell/defaults/SettingsKeys.h"
#include "Quaylight/shell/panel/PopoverRevealState.h"
#include "Quaylight/shell/viewmodel/QuaylightViewModel.h"
#include "tests/Quaylight/popover/PopoverHarness.h"
#include "tests/QuaylightKit/Listeners.h"
#include "tests/QuaylightKit/terminator/OwnChildren.h"
#include "tests/support/TempDir.h"
#include "tests/support/Patience.h"

namespace quaylight {
namespace {

using namespace testsupport;

// Reports no running applications and ignores activation, so the view model has no application to
// match against any process.
class NoApplications : public RunningApplications {
public:
    std::set<std::int32_t> pids() override { return {}; }
    void activate(std::int32_t) override {}
};

// Wires a real QuaylightViewModel to a real PopoverRootView through PopoverBinding, inside a
// key-recording window sized like the panel.
struct BoundPopover {
    std::shared_ptr<InMemoryUserDefaults> defaults = std::make_shared<InMemoryUserDefaults>();
    std::unique_ptr<QuaylightViewModel> viewModel;
    test::KeyRecorder window;
    PopoverBinding* binding = nullptr;

    explicit BoundPopover(QuaylightViewModel::Performers performers = {},
                          AgentProviderConnectionStore* connections = nullptr, PopoverRevealState* reveal = nullptr) {
        // Both first-run steps are marked done so the root opens on the ports list rather than on
        // the first-run pages.
        defaults->set(SettingsKeys::launchAtLoginOfferCompleted, true);
        defaults->set(SettingsKeys::onboardingComplete, true);
        QuaylightViewModel::Dependencies d{defaults, terminatorWithoutSelf()};
        d.performers = std::move(performers);
        // Each background job runs inline, so work the view model hands off is finished before the
        // call that queued it returns.
        d.runInBackground = [](QuaylightViewModel::Job job) { job(); };
        d.runningApplications = std::make_shared<NoApplications>();
        viewModel = std::make_unique<QuaylightViewModel>(std::move(d));
        PopoverBinding::Dependencies e;
        e.viewModel = viewModel.get();
        e.connections = connections;
        e.revealState = reveal;
        e.defaults = defaults;
        // A fixed clock keeps any text that depends on the current time the same on every run.
        e.now = [] { return wallTimeFromMicroseconds(std::int64_t{1'780'000'000} * 1'000'000); };
        PopoverRootView* root = PopoverBinding::makeRoot(std::move(e));
        root->setParent(&window);
        // The binding is taken from the root, which owns it. Deleting the root later ends the
        // binding too, as TheRootOwnsItsBindingAndEndsItBeforeAnyPartOfTheView checks.
        binding = root->binding();
        window.resize(PopoverRootView::width, PopoverRootView::height);
    }
    ~BoundPopover() {
        // The root, and with it the binding, goes first, so the view model is reset only after the
        // binding is gone.
        delete binding->root();
        viewModel.reset();
    }
    void frame(ScanResult result) {
        ScanFrame f;
        f.payload = std::move(result);
        viewModel->apply(f);
        // The binding carries view model changes to the view on a later turn of the event loop.
        // Processing events here makes the frame visible before the caller checks the view.
        QApplication::processEvents();
    }
    ListenerListView* list() const { return binding->root()->listView(); }
};

// Unlike webRow in the action menu test, this leaves the bind scope as makeListener sets it.
PortListener row(std::int32_t pid, std::int64_t port) {
    auto l = makeListener(pid, port);
    l.endpoints = {BoundEndpoint{"127.0.0.1", AddressFamily::ipv4, port}};
    return l;
}

// The reveal's progress reaches the content frame by frame: concealed it is smaller and
// raised, half way it is half way, revealed it rests.
TEST(PopoverBinding, TheContentFollowsTheRevealsProgress) {
    PopoverRevealState reveal;
    BoundPopover p({}, nullptr, &reveal);
    auto* effect = p.binding->root()->revealEffect();
    // Preparing puts the content in its concealed pose: scale 0.985, raised by 5 points.
    reveal.prepare();
    EXPECT_DOUBLE_EQ(effect->pose().scale, 0.985);
    EXPECT_DOUBLE_EQ(effect->pose().offsetY, -5.0);
    reveal.reveal();
    auto* animation = reveal.findChild<QVariantAnimation*>();
    ASSERT_NE(animation, nullptr);
    // Jumping the animation to half its duration must give the root the same progress the reveal
    // state reports, with the pose strictly between concealed and rest.
    animation->setCurrentTime(animation->duration() / 2);
    EXPECT_DOUBLE_EQ(p.binding->root()->revealProgress(), reveal.progress());
    EXPECT_GT(effect->pose().scale, 0.985);
    EXPECT_LT(effect->pose().scale, 1.0);
    EXPECT_GT(effect->pose().offsetY, -5.0);
    EXPECT_LT(effect->pose().offsetY, 0.0);
    animation->setCurrentTime(animation->duration());
    EXPECT_TRUE(effect->pose().isIdentity());
    // At the end the pose is the identity, and the effect also switches itself off.
    EXPECT_FALSE(effect->isEnabled());
}

TEST(PopoverBinding, FramesBecomeRowsAndEqualFramesChangeNothing) {
    BoundPopover p;
    // Index 0 of the ports state variant is the loading state, shown before any frame arrives.
    EXPECT_EQ(p.binding->currentInputs().ports.state.index(), 0u);  // loading
    p.frame(resultOf({row(10, 3000), row(11, 4000)}));
    ASSERT_EQ(p.list()->rowOrder().size(), 2u);
    auto* first = p.list()->row(row(10, 3000).id());
    p.window.show();
    QTest::qWait(20);
    // The paint count is taken after showing and waiting, so it includes the first paint. An
    // identical frame must then neither replace the row widget nor repaint it.
    const int paints = first->paintCount();
    p.frame(resultOf({row(10, 3000), row(11, 4000)}));
    QTest::qWait(20);
    EXPECT_EQ(p.list()->row(row(10, 3000).id()), first);
    EXPECT_EQ(first->paintCount(), paints);
    // The search typed into the field reaches the view model and narrows the list.
    p.viewModel->ports().setSearchText("4000");
    QApplication::processEvents();
    EXPECT_EQ(p.list()->rowOrder().size(), 1u);
}

// Replaces the scan time with whole seconds given in microseconds. For example, 100 becomes
// 100,000,000 µs, which is the value the test below compares against.
ScanResult scannedAt(ScanResult result, std::int64_t seconds) {
    result.scannedAt = wallTimeFromMicroseconds(seconds * 1'000'000);
    return result;
}

WallTime shownScanTime(const BoundPopover& p) {
    return std::get<ScanResult>(p.binding->root()->inputs().ports.state).scannedAt;
}

TEST(PopoverBinding, ARescanThatFindsTheSameReachesTheViewOnlyWhereItsTimeShows) {
    BoundPopover p;
    const auto rows = resultOf({row(10, 3000), row(11, 4000)});
    p.frame(scannedAt(rows, 100));
    p.window.show();
    QTest::qWait(20);
    // On the list: not applied at all, so nothing there is compared, laid out or painted.
    p.frame(scannedAt(rows, 101));
    // The view still holds the time from second 100, proving that the second-101 frame never
    // reached it.
    EXPECT_EQ(shownScanTime(p), wallTimeFromMicroseconds(std::int64_t{100'000'000}));

    // The rows' uptimes read the scan's time.
    RowVisibleFields fields;
    // Turning uptime on makes the rows depend on the scan time, so the second-102 frame must now
    // be applied.
    fields.uptime = true;
    p.viewModel->ports().setDisplayFields(fields);
    p.frame(scannedAt(rows, 102));
    EXPECT_EQ(shownScanTime(p), wallTimeFromMicroseconds(std::int64_t{102'000'000}));

    // So does the settings page's "last scanned" line.
    p.viewModel->ports().setDisplayFields({});
    QAbstractButton* settings = nullptr;
    // The Settings button is found by accessible name among all buttons under the root. If several
    // matched, the last one would be kept.
    for (auto* button : p.binding->root()->findChildren<QAbstractButton*>())
        if (button->accessibleName() == QStringLiteral("Settings")) settings = button;
    ASSERT_NE(settings, nullptr);
    settings->click();
    ASSERT_TRUE(p.binding->root()->showSettings());
    p.frame(scannedAt(rows, 103));
    EXPECT_EQ(shownScanTime(p), wallTimeFromMicroseconds(std::int64_t{103'000'000}));
}

TEST(PopoverBinding, TheRootOwnsItsBindingAndEndsItBeforeAnyPartOfTheView) {
    bool ended = false;
    bool viewWholeWhenEnded = false;
    {
        BoundPopover p;
        p.frame(resultOf({row(10, 3000)}));
        // A QPointer turns null once its widget is destroyed. The handler can therefore tell
        // whether the list and search bar still existed when the binding ended.
        const QPointer<QWidget> list = p.list();
        const QPointer<QWidget> bar = p.binding->root()->searchBar();
        // The pointers are captured by value because the handler runs while BoundPopover is being
        // torn down.
        QObject::connect(p.binding, &QObject::destroyed, [&, list, bar] {
            ended = true;
            viewWholeWhenEnded = list && bar;
        });
        // A change the binding would carry to the view on the next turn of the event loop.
        p.viewModel->ports().setSearchText("3000");
    }
    // This runs the event loop turn that the pending search change was queued for, after the whole
    // BoundPopover is gone.
    QApplication::processEvents();
    EXPECT_TRUE(ended);
    EXPECT_TRUE(viewWholeWhenEnded);
}

TEST(PopoverBinding, KThenReturnStopsTheChildThroughTheViewModel) {
    auto child = spawnOwnChild({"--listen", "127.0.0.1"});
    QuaylightViewModel::Performers performers;
    const ListenerTerminator terminator = terminatorWithoutSelf();
    // Before anything is signalled, a pid that is still live but not descended from this test is
    // refused with an exception. A stray request therefore fails the test instead of stopping a
    // foreign process.
    performers.kill = [terminator](const KillRequest& r) {
        if (ProcessReader{}.liveResolveSnapshot(r.target.pid) && !isOwnDescendant(r.target.pid))
            throw std::logic_error("refusing to signal a process this test did not start");
        return terminator.kill(r);
    };
    BoundPopover p(std::move(performers));
    ScanResult result = engineWithoutSelf().scan(true);
    // The real scan is cut down to the spawned child's listener, leaving exactly one row to act
    // on.
    std::erase_if(result.listeners, [&](const PortListener& l) { return l.process->identity.pid != child.pid(); });
    p.frame(result);
    ASSERT_EQ(p.list()->rowOrder().size(), 1u);
    p.window.show();
    QApplication::setActiveWindow(&p.window);
    (void)QTest::qWaitForWindowActive(&p.window, patientMs(5000));
    p.list()->setFocus();
    // K on the list parks a kill request for the selected row in the view model, and the card is
    // presented.
    QTest::keyClick(p.list(), Qt::Key_K);
    QApplication::processEvents();
    ASSERT_TRUE(p.viewModel->stops().value().pending.kill);
    EXPECT_TRUE(p.binding->root()->overlay()->isPresented());
    // Return goes to whatever holds the focus, which is expected to be the presented card, and
    // confirms the kill.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(waitUntilEnded(child.pid()));
    // The stop runs as a view model action. The test waits for it to finish before checking that
    // the pending kill and the card are cleared.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !p.viewModel->stops().isStopActionRunning(); }, patientMs(5000)));
    QApplication::processEvents();
    EXPECT_FALSE(p.viewModel->stops().value().pending.kill);
    // No notice is expected after a successful kill. If one appears, its text is printed with the
    // failure.
    EXPECT_FALSE(p.viewModel->stops().value().notice) << *p.viewModel->stops().value().notice;
    EXPECT_FALSE(p.binding->root()->overlay()->isPresented());
}

TEST(PopoverBinding, TheRailSetsTheViewModelsFilterSortAndScope) {
    BoundPopover p;
    int scans = 0;
    // Counts scan requests so that "Refresh now" in the sort menu can be checked.
    p.viewModel->requestScan = [&scans] { ++scans; };
    auto python = row(11, 8000);
    python.classification.runtime = Runtime::python;
    p.frame(resultOf({row(10, 3000), python}));
    p.window.show();
    QApplication::processEvents();
    auto* rail = p.binding->root()->rail();
    const auto click = [](QWidget* widget) {
        QTest::mouseClick(widget, Qt::LeftButton);
        QApplication::processEvents();
    };

    // A chip: the filter, remembered as the last used one.
    ASSERT_TRUE(rail->chip(FilterCategory::python));
    click(rail->chip(FilterCategory::python));
    EXPECT_EQ(p.viewModel->ports().value().filter, FilterCategory::python);
    // The chosen filter is stored in the defaults under its raw value string.
    EXPECT_EQ(p.defaults->stringValue(SettingsKeys::lastUsedFilter), std::string(rawValue(FilterCategory::python)));
    EXPECT_EQ(p.list()->rowOrder(), std::vector<std::string>{python.id()});

    // The sort menu: Down from "Port" and Return sorts by activity; Up from "Port" is "Refresh now".
    click(rail->sortTrigger());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(p.viewModel->ports().value().sortMode, ListenerSortMode::activity);
    EXPECT_EQ(rail->sortTrigger()->text(), QStringLiteral("Sort: Activity"));
    click(rail->sortTrigger());
    // With Activity now current, two Ups pass Port and reach "Refresh now". Its Return asks for
    // exactly one scan.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(scans, 1);

    // The scope chip names the provider the scope was set for, and removing it keeps the filter.
    p.viewModel->ports().setExactAgentScope(ExactAgentPortScope{{{99, 9, 0}, AgentKind::codex}, AgentKind::claude});
    QApplication::processEvents();
    ASSERT_TRUE(rail->scopeChip());
    EXPECT_EQ(rail->scopeChip()->text(), QStringLiteral("Ports related to this Claude agent"));
    click(rail->scopeChip());
    EXPECT_EQ(p.viewModel->ports().value().exactAgentScope, std::nullopt);
    // Clearing the scope leaves the earlier python filter in place.
    EXPECT_EQ(p.viewModel->ports().value().filter, FilterCategory::python);
}

// The Agents tab reads the connection store: its Connect link connects the provider when
// the application runs as the installed executable, and Retry asks the owner to start the
// receiver again.
TEST(PopoverBinding, AgentsTabConnectsThroughTheStore) {
    TempDir home;
    auto settings = std::make_shared<InMemoryUserDefaults>();
    AgentProviderConnectionStore::Dependencies deps;
    // Home and temporary directories point into a fresh temporary directory, so the store's
    // configuration writes stay there.
    deps.homeDirectory = home.path().string();
    deps.bundlePath = InstalledExecutable::path();
    deps.userTemporaryDirectory = home.path().string();
    AgentProviderConnectionStore store(settings, deps);
    int reconciled = 0;
    // Counts the store's requests to its owner. Both connecting a provider and Retry raise this
    // counter.
    store.onConfiguredChange = [&] { ++reconciled; };
    BoundPopover p({}, &store);
    p.viewModel->selectPanelMode(PanelMode::agents);
    // An empty frame moves the Agents tab out of its loading state so the footer and state views
    // are built.
    p.frame(resultOf({}));
    auto* list = p.binding->root()->agentList();
    ASSERT_NE(list->footerConnect(), nullptr);
    EXPECT_EQ(list->footerConnect()->text(), QStringLiteral("Connect Codex"));
    QTest::mouseClick(list->footerConnect(), Qt::LeftButton);
    EXPECT_TRUE(store.isConfigured(AgentKind::codex));
    EXPECT_EQ(reconciled, 1);

    // A receiver failure replaces the tab's content with the "receiverFailedState" view, which
    // offers Retry.
    store.setReceiverFailure("The agent socket could not be opened.");
    QApplication::processEvents();
    ASSERT_NE(list->stateView(), nullptr);
    EXPECT_EQ(list->stateView()->objectName(), QStringLiteral("receiverFailedState"));
    for (auto* button : list->stateView()->findChildren<QAbstractButton*>())
        if (button->text() == QStringLiteral("Retry")) QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(reconciled, 2);
}

// A real agent-like process (a shell named "codex") whose child listens: after a real scan
// through the inventory it shows in the Agents tab, "View related ports" narrows the ports
// list to its child's row, and Stop Agent then Return ends the agent. Every signal is
// checked to name the test's own descendant first (CI runs as root).
TEST(PopoverBinding, RealAgentShowsNarrowsAndStops) {
    TempDir dir;
    const auto codex = dir / "codex";
    // A copy of dash named "codex" makes the shell look like an agent process, while it still runs
    // as an ordinary shell.
    std::filesystem::copy_file("/bin/dash", codex);
    // Not exec'd: the trailing command keeps the shell as the listener's parent.
    auto agent = spawnOwnChild({"-c", "'" + fixtureProcessPath() + "' --listen 127.0.0.1; exit 0"}, codex.string());
    QuaylightViewModel::Performers performers;
    const ListenerTerminator terminator = terminatorWithoutSelf();
    std::vector<std::int32_t> signalled;
    // The same own-descendant guard as the kill test applies here. Each signalled pid is also
    // recorded, to check that only the agent was stopped.
    performers.stopAgent = [terminator, &signalled](const StopAgentRequest& r) {
        if (ProcessReader{}.liveResolveSnapshot(r.pid) && !isOwnDescendant(r.pid))
            throw std::logic_error("refusing to signal a process this test did not start");
        signalled.push_back(r.pid);
        return terminator.stopAgent(r);
    };
    BoundPopover p(std::move(performers));
    ScanResult result = engineWithoutSelf().scan(true);
    // The scan is narrowed to this test's own descendants. One listener must remain, attributed to
    // the agent shell through its agentProcess.
    std::erase_if(result.listeners, [&](const PortListener& l) { return !isOwnDescendant(l.process->identity.pid); });
    // Agents that tests running beside this one start are no part of it (and could push its
    // row out of the list's view).
    std::erase_if(result.agentPresence.entries,
                  [&](const AgentProcessPresence& e) { return !isOwnDescendant(e.identity.process.pid); });
    ASSERT_EQ(result.listeners.size(), 1u);
    ASSERT_TRUE(result.listeners[0].agentProcess);
    ASSERT_EQ(result.listeners[0].agentProcess->process.pid, agent.pid());
    p.frame(result);
    // The inventory, which the Agents tab reads, gets the same scan. The wait below covers the
    // sessions appearing there.
    p.viewModel->inventory().applyScan(result);
    p.viewModel->selectPanelMode(PanelMode::agents);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !p.viewModel->inventory().snapshot().currentSessions().empty(); },
                                patientMs(5000)));
    QApplication::processEvents();
    p.window.show();
    QApplication::setActiveWindow(&p.window);
    (void)QTest::qWaitForWindowActive(&p.window, patientMs(5000));

    auto* list = p.binding->root()->agentList();
    AgentRowView* row = nullptr;
    // Walks every section and row for the agent's pid. qWaitFor retries it until the row exists.
    const auto findRow = [&] {
        for (const auto& id : list->sectionOrder())
            for (auto* r : list->section(id)->rows())
                if (r->session().processIdentity && r->session().processIdentity->process.pid == agent.pid()) row = r;
        return row != nullptr;
    };
    ASSERT_TRUE(QTest::qWaitFor(findRow, patientMs(5000)));
    // Clicking the row expands it, which is when its ports and stop buttons become visible.
    QTest::mouseClick(row->rowButton(), Qt::LeftButton);
    ASSERT_TRUE(row->portsButton() && row->portsButton()->isVisible());
    // "View related ports" switches to the ports mode, scoped so that only the child's row
    // remains.
    QTest::mouseClick(row->portsButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(p.viewModel->panelMode(), PanelMode::ports);
    EXPECT_EQ(p.list()->rowOrder(), std::vector<std::string>{result.listeners[0].id()});

    p.viewModel->setPanelMode(PanelMode::agents);
    QApplication::processEvents();
    ASSERT_TRUE(row->stopButton() && row->stopButton()->isVisible());
    // The stop button parks a stop-agent request. The test waits because the request may be
    // prepared asynchronously, and any notice is printed if it never arrives.
    QTest::mouseClick(row->stopButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.viewModel->stops().value().pending.stopAgent.has_value(); }, patientMs(5000)))
        << p.viewModel->stops().value().notice.value_or("");
    QApplication::processEvents();
    ASSERT_TRUE(p.binding->root()->overlay()->isPresented());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(waitUntilEnded(agent.pid()));
    // Exactly one process was signalled, and it was the agent shell.
    EXPECT_EQ(signalled, std::vector<std::int32_t>{agent.pid()});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !p.viewModel->stops().isStopActionRunning(); }, patientMs(5000)));
    QApplication::processEvents();
    EXPECT_FALSE(p.viewModel->stops().value().notice) << *p.viewModel->stops().value().notice;
}

}  // namespace
}  // namespace quaylight
