/*
 * Tests the application delegate by wiring it, through `DelegateHarness`, to fakes: the tray, key
 * grab, outside clicks, updater, notch indicator, login item, hook servers, and scan and tracking
 * sessions whose sleepers hold. Fakes append events to a shared `Log`, and the harness keeps raw
 * pointers to the fakes that the delegate owns. Each test calls `make()` and then
 * `applicationDidFinishLaunching()` before acting, because parts such as the panel controller and
 * the hook server appear only at launch. Animated openings and closings finish on Qt's event loop,
 * so the tests wait for them with `processEventsUntil` or `drainEvents`.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <QKeyEvent>

#include "ProcessCoreKit/concurrency/ManualSleeper.h"
#include "ProcessCoreKit/concurrency/WorkerPool.h"
#include "Quaylight/agent-inventory/coordinator/ManualExecutor.h"
#include "Quaylight/design/platform/FakeReduceMotion.h"
#include "Quaylight/shell/app/AppDelegate.h"
#include "Quaylight/shell/defaults/SettingsFileUserDefaults.h"
#include "Quaylight/shell/defaults/SettingsKeys.h"
#include "Quaylight/shell/panel/FakeOutsideClickMonitor.h"
#include "Quaylight/shell/panel/PopoverRevealState.h"
#include "Quaylight/shell/platform/FakeLowPowerMode.h"
#include "Quaylight/shell/shortcut/FakeKeyGrabBackend.h"
#include "Quaylight/shell/shortcut/GlobalShortcutManager.h"
#include "Quaylight/shell/tray/FakeTrayItem.h"
#include "Quaylight/shell/viewmodel/FakeRunningApplications.h"
#include "QuaylightKit/platform/FakeLoginItem.h"
#include "tests/Quaylight/agent-inventory/support/InventoryTesting.h"
#include "tests/Quaylight/shell/testing/LiveTerminator.h"
#include "tests/Quaylight/shell/testing/QtWait.h"
#include "tests/Quaylight/shell/testing/QuitOnlyContent.h"
#include "tests/support/TempDir.h"

namespace quaylight::testsupport {
namespace {

using namespace std::chrono_literals;
using Log = std::vector<std::string>;

class FakeHookServer final : public HookServer {
public:
    // `error` is copied at construction, so each server answers `start` with whatever
    // `nextStartError` held when the factory made it.
    FakeHookServer(AgentHookPaths paths, Log& log, std::optional<StartError> error)
        : paths_(std::move(paths)), log_(log), error_(error) {}
    std::optional<StartError> start() override {
        log_.push_back("server start");
        return error_;
    }
    void stop() override { log_.push_back("server stop"); }
    const AgentHookPaths& paths() const override { return paths_; }

private:
    AgentHookPaths paths_;
    Log& log_;
    std::optional<StartError> error_;
};

class FakeNotch final : public NotchIndicator {
public:
    explicit FakeNotch(Log& log) : log_(log) {}
    NotchIslandPresentation latestPresentation() const override { return latest; }
    void setLatestPresentation(const NotchIslandPresentation& p) override { latest = p; }
    bool isSynchronizingFromApp() const override { return synchronizing; }
    void setSynchronizingFromApp(bool s) override { synchronizing = s; }
    // Records the presentation it was given, or the stored one when none is given. It also records
    // whether the app was synchronizing at that moment, so a test can check that the delegate sets
    // the flag around the call.
    NotchIslandDisposition presentLatest(const std::optional<NotchIslandPresentation>& p) override {
        presented.push_back(p.value_or(latest));
        presentedWhileSynchronizing = synchronizing;
        return NotchIslandDisposition::island;
    }
    void hide() override { log_.push_back("notch hide"); }
    void shutDown() override { log_.push_back("notch shutDown"); }

    NotchIslandPresentation latest;
    bool synchronizing = false;
    bool presentedWhileSynchronizing = false;
    std::vector<NotchIslandPresentation> presented;

private:
    Log& log_;
};

// Records the check interval and the download flag that the delegate applies at launch. It cannot
// check for updates.
class FakeUpdater final : public Updater {
public:
    bool canCheckForUpdates() const override { return false; }
    void checkForUpdates() override {}
    bool automaticallyChecksForUpdates() const override { return true; }
    void setAutomaticallyChecksForUpdates(bool) override {}
    std::chrono::seconds updateCheckInterval() const override { return interval; }
    void setUpdateCheckInterval(std::chrono::seconds i) override { interval = i; }
    bool automaticallyDownloadsUpdates() const override { return downloads; }
    void setAutomaticallyDownloadsUpdates(bool on) override { downloads = on; }
    std::chrono::seconds interval{0};
    bool downloads = true;
};

struct DelegateHarness {
    TempDir home;
    Log log;
    std::shared_ptr<InMemoryUserDefaults> defaults = std::make_shared<InMemoryUserDefaults>();
    // When set, the settings live in this file instead of `defaults`.
    std::shared_ptr<SettingsFileUserDefaults> settingsFile;
    // Inventory work queued on this executor runs only when a test calls `runUntilIdle`. Its clock
    // starts at t(0s).
    std::shared_ptr<ManualExecutor> executor = std::make_shared<ManualExecutor>(t(0s));
    std::shared_ptr<WorkerPool> pool = std::make_shared<WorkerPool>(2);
    // These fakes are owned by the delegate and set in `make()`. They stay valid only while
    // `delegate` lives.
    FakeTrayItem* tray = nullptr;
    FakeKeyGrabBackend* keys = nullptr;
    FakeOutsideClickMonitor* clicks = nullptr;
    // Where the pointer is at a press outside the panel.
    QPoint pressAt{5, 500};
    FakeUpdater* updater = nullptr;
    FakeNotch* notch = nullptr;
    FakeLoginItem* login = nullptr;
    std::optional<HookServer::StartError> nextStartError;
    // Copied into the dependencies by `make()`, so it must be set before `make()` is called.
    std::chrono::milliseconds hookServerRetryInterval = 2s;
    std::function<ScanResult()> scan = [] { return ScanResult{}; };
    std::function<AgentTrackingUpdate()> refresh = [] { return AgentTrackingUpdate{}; };
    // Sessions run on the delegate's own pools rather than on `pool`.
    bool onTheDelegatesPools = false;
    int quits = 0;
    std::unique_ptr<AppDelegate> delegate;

    explicit DelegateHarness(bool onboarded = true) {
        if (onboarded) {
            defaults->setBool(SettingsKeys::launchAtLoginOfferCompleted, true);
            defaults->setBool(SettingsKeys::onboardingComplete, true);
        }
    }
    // Destroys the delegate first, so its shutdown runs while the log, pools and temporary home
    // still exist.
    ~DelegateHarness() { delegate.reset(); }

    AppDelegate& make() {
        AppDelegate::Dependencies d{.viewModel = {.terminator = testsupport::liveTerminator()}};
        // When a settings file is set, it replaces the in-memory defaults, but `configure` still
        // writes to `defaults`.
        d.defaults = settingsFile ? std::shared_ptr<UserDefaults>(settingsFile) : defaults;
        d.settingsFile = settingsFile;
        auto trayItem = std::make_unique<FakeTrayItem>();
        tray = trayItem.get();
        connect(tray);
        d.tray = std::move(trayItem);
        auto backend = std::make_unique<FakeKeyGrabBackend>();
        keys = backend.get();
        d.keyGrab = std::move(backend);
        d.lowPowerMode = std::make_shared<FakeLowPowerMode>();
        auto item = std::make_unique<FakeLoginItem>();
        login = item.get();
        // An enabled login item is what leads launch to store `launchAtLoginEnabled` as true.
        login->current = LoginItem::Status::enabled;
        d.launchAtLogin = std::make_unique<LaunchAtLoginManager>(std::move(item), [](const QUrl&) { return true; });
        auto fakeUpdater = std::make_unique<FakeUpdater>();
        updater = fakeUpdater.get();
        d.updater = std::move(fakeUpdater);
        d.reduceMotion = std::make_shared<FakeReduceMotion>(true);
        d.connections.homeDirectory = home.path().string();
        d.connections.bundlePath = "/usr/local/bin/quaylight";
        d.connections.userTemporaryDirectory = (home.path() / "tmp").string();
        d.viewModel.inventory.executor = executor;
        d.viewModel.inventory.now = executor->clock();
        d.viewModel.inventory.isProcessCurrent = [](const ProcessIdentity&) { return true; };
        d.viewModel.runningApplications = std::make_shared<FakeRunningApplications>();
        auto monitor = std::make_unique<FakeOutsideClickMonitor>();
        clicks = monitor.get();
        d.panel.outsideClicks = std::move(monitor);
        d.panel.cursorPosition = [this] { return pressAt; };
        d.panel.workAreaFor = [](const QRect&) { return std::optional<QRect>(QRect(0, 0, 1920, 1080)); };
        d.hookServerRetryInterval = hookServerRetryInterval;
        // A new fake is made on each start attempt, so retries pick up changes to
        // `nextStartError`.
        d.hookServers = [this](const AgentHookPaths& paths, HookServer::EnvelopeHandler) -> std::unique_ptr<HookServer> {
            return std::make_unique<FakeHookServer>(paths, log, nextStartError);
        };
        d.makeScanSession = [this](const PanelScanConfiguration&) {
            PortScanSession::Dependencies e;
            e.scan = [this] { return scan(); };
            e.sleeper = std::make_shared<ManualSleeper>(ManualSleeper::Mode::hold);
            // Reads `delegate` when the session is made, not when the lambda is built. With
            // `onTheDelegatesPools`, sessions must therefore be made only after the assignment at
            // the end of `make()`.
            e.pool = onTheDelegatesPools ? delegate->scanPool() : pool;
            return std::make_shared<PortScanSession>(e);
        };
        d.makeTrackingSession = [this] {
            AgentTrackingSession::Dependencies e;
            e.refresh = [this] { return refresh(); };
            e.sleeper = std::make_shared<ManualSleeper>(ManualSleeper::Mode::hold);
            e.pool = onTheDelegatesPools ? delegate->trackingPool() : pool;
            return std::make_shared<AgentTrackingSession>(e);
        };
        d.makeNotchIndicator = [this] {
            auto indicator = std::make_unique<FakeNotch>(log);
            notch = indicator.get();
            return indicator;
        };
        // The pointer position used when the tray has no icon geometry. The click fallback anchors
        // the panel there.
        d.cursorPosition = [] { return QPoint(1000, 10); };
        d.primaryWorkArea = [] { return std::optional<QRect>(QRect(0, 0, 1920, 1080)); };
        // The panel holds a single quit button bound to the context's quit action, which counts
        // calls in `quits`.
        d.makePopoverRoot = [](const PopoverContext& context) { return makeQuitOnlyContent(context.quit); };
        d.quit = [this] { ++quits; };
        delegate = std::make_unique<AppDelegate>(std::move(d));
        return *delegate;
    }

    void connect(FakeTrayItem* item) {
        QObject::connect(item, &TrayItem::pressed, [this] { log.push_back("tray press"); });
    }

    void configure(AgentKind provider, bool on) {
        defaults->setBool(AgentProviderConnectionStore::configuredKey(provider), on);
    }
    MenuBarPanelController& panel() { return *delegate->panelController(); }
};

TEST(AppDelegate, LaunchAppliesTheStoredFlagsThenStartsEveryPart) {
    // Not onboarded, but the stored flag from before the rename marks an existing user, so
    // onboarding must end up complete. The two retired keys must be removed.
    DelegateHarness h(false);
    h.defaults->setBool("tidewatchOfferCompleted", true);  // an earlier version's user
    h.defaults->setString(SettingsKeys::retiredAppearanceMode, "dark");
    h.defaults->setString(SettingsKeys::retiredMenuBarIcon, "plug");
    h.defaults->setBool(SettingsKeys::showAgentActivity, true);
    h.configure(AgentKind::claude, true);
    auto& delegate = h.make();
    delegate.applicationDidFinishLaunching();

    EXPECT_EQ(h.defaults->boolValue(SettingsKeys::onboardingComplete), true);
    EXPECT_FALSE(h.defaults->contains(SettingsKeys::retiredAppearanceMode));
    EXPECT_FALSE(h.defaults->contains(SettingsKeys::retiredMenuBarIcon));
    EXPECT_EQ(h.defaults->boolValue(SettingsKeys::launchAtLoginEnabled), true);
    EXPECT_TRUE(h.tray->shown);
    // 604,800 seconds is seven days.
    EXPECT_EQ(h.updater->interval, std::chrono::seconds(604800));
    EXPECT_FALSE(h.updater->downloads);
    ASSERT_NE(delegate.panelController(), nullptr);
    EXPECT_EQ(delegate.panelController()->contentSize(), QSize(700, 480));
    EXPECT_TRUE(h.keys->grabbed.has_value());
    // Only the hook server logs here. It starts because Claude is configured.
    EXPECT_EQ(h.log, Log{"server start"});
    EXPECT_NE(delegate.hookServer(), nullptr);
    // Closed panel, notch activity on, onboarding done: agent tracking runs, scanning not.
    EXPECT_TRUE(delegate.isTracking());
    EXPECT_FALSE(delegate.isScanning());
    ASSERT_TRUE(delegate.viewModel().requestScan);
}

struct FirstRunCase {
    const char* name;
    std::function<void(const std::filesystem::path& file)> make;
    OnboardingPresentation::Surface surface;
};

// A missing file is a genuine first run and gets the launch-at-login offer. A folder in the file's
// place, or a file one byte over the size limit, cannot be read: the delegate raises a notice and
// treats the user as onboarded rather than starting over.
TEST(AppDelegate, ASettingsFileThatCannotBeReadDoesNotBringTheFirstRunBack) {
    using S = OnboardingPresentation::Surface;
    const std::vector<FirstRunCase> cases{
        {"no file yet: a first run", [](const std::filesystem::path&) {}, S::launchAtLoginOffer},
        {"a folder in its place", [](const std::filesystem::path& file) { std::filesystem::create_directories(file); },
         S::listenerList},
        {"over the size limit",
         [](const std::filesystem::path& file) {
             std::filesystem::create_directories(file.parent_path());
             std::ofstream{file}.close();
             std::filesystem::resize_file(file, static_cast<std::uintmax_t>(SettingsFileUserDefaults::sizeLimit + 1));
         },
         S::listenerList},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DelegateHarness h(false);
        const auto file = h.home.path() / ".config" / "Quaylight" / "Quaylight.conf";
        c.make(file);
        h.settingsFile = std::make_shared<SettingsFileUserDefaults>(file.string());
        auto& delegate = h.make();
        delegate.applicationDidFinishLaunching();
        EXPECT_EQ(delegate.presentationSurface(), c.surface);
        EXPECT_EQ(h.settingsFile->notice().has_value(), c.surface == S::listenerList);
        // The replayed walkthrough still comes, for this run.
        h.settingsFile->setBool(SettingsKeys::onboardingComplete, false);
        // Clearing the flag in the file brings the walkthrough back, and only for runs that had
        // fallen back to the list.
        EXPECT_EQ(delegate.presentationSurface(), c.surface == S::listenerList ? S::walkthrough : c.surface);
    }
}

struct MonitoringCase {
    const char* name;
    bool presented;
    OnboardingPresentation::Surface surface;
    bool notchActivity;
    bool scanning;
    bool tracking;
};

// Test names stay the case's name, not a dump of its bytes.
void PrintTo(const MonitoringCase& c, std::ostream* os) { *os << c.name; }

class Monitoring : public ::testing::TestWithParam<MonitoringCase> {};

// Scanning runs only while the panel is presented on the listener list. Tracking runs only while
// the panel is closed, on the list, with notch activity on. Any other surface stops both.
TEST_P(Monitoring, RunsTheScanLoopWhileOpenAndTrackingWhileClosed) {
    const auto& c = GetParam();
    DelegateHarness h(false);
    using S = OnboardingPresentation::Surface;
    h.defaults->setBool(SettingsKeys::launchAtLoginOfferCompleted, c.surface != S::launchAtLoginOffer);
    h.defaults->setBool(SettingsKeys::onboardingComplete, c.surface == S::listenerList);
    h.defaults->setBool(SettingsKeys::showAgentActivity, c.notchActivity);
    auto& delegate = h.make();
    delegate.applicationDidFinishLaunching();
    EXPECT_EQ(delegate.presentationSurface(), c.surface);
    if (c.presented) delegate.togglePopover();
    EXPECT_EQ(h.panel().isPresented(), c.presented);
    EXPECT_EQ(delegate.isScanning(), c.scanning);
    EXPECT_EQ(delegate.isTracking(), c.tracking);
}

using S = OnboardingPresentation::Surface;
// Each test is named after its case's `name`, not its parameter index.
INSTANTIATE_TEST_SUITE_P(
    Cases, Monitoring,
    ::testing::Values(MonitoringCase{"closedListNotchOn", false, S::listenerList, true, false, true},
                      MonitoringCase{"closedListNotchOff", false, S::listenerList, false, false, false},
                      MonitoringCase{"closedWalkthroughNotchOn", false, S::walkthrough, true, false, false},
                      MonitoringCase{"closedOfferNotchOn", false, S::launchAtLoginOffer, true, false, false},
                      MonitoringCase{"openListNotchOn", true, S::listenerList, true, true, false},
                      MonitoringCase{"openListNotchOff", true, S::listenerList, false, true, false},
                      MonitoringCase{"openWalkthroughNotchOn", true, S::walkthrough, true, false, false},
                      MonitoringCase{"openOfferNotchOff", true, S::launchAtLoginOffer, false, false, false}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(AppDelegate, ClosingThePanelStopsScanningAndResumesTracking) {
    DelegateHarness h;
    h.defaults->setBool(SettingsKeys::showAgentActivity, true);
    auto& delegate = h.make();
    delegate.applicationDidFinishLaunching();
    delegate.togglePopover();
    EXPECT_TRUE(delegate.isScanning());
    EXPECT_FALSE(delegate.isTracking());
    // Scanning keeps running during the fade-out and stops only once the panel is no longer
    // visible.
    delegate.togglePopover();  // animated close: the fade must end first
    EXPECT_FALSE(h.panel().isPresented());
    ASSERT_TRUE(processEventsUntil([&] { return !h.panel().isVisible(); }));
    EXPECT_FALSE(delegate.isScanning());
    EXPECT_TRUE(delegate.isTracking());
}

// On Linux, `getpriority` given a thread ID reads that thread's nice value rather than the
// process's.
int callingThreadNice() { return ::getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid))); }

// On a busy machine the open panel's scans must not wait behind background work: they run at
// the application's own priority, the agent tracking refreshes five steps below it.
TEST(AppDelegate, ScansRunAtTheApplicationsPriorityAndTrackingRefreshesBelowIt) {
    // The sessions use the delegate's pools so that the pools' thread priorities are what get
    // measured. 100 means "not yet measured".
    DelegateHarness h;
    h.onTheDelegatesPools = true;
    h.defaults->setBool(SettingsKeys::showAgentActivity, true);
    std::atomic<int> scanNice{100}, refreshNice{100};
    h.scan = [&] {
        scanNice = callingThreadNice();
        return ScanResult{};
    };
    h.refresh = [&] {
        refreshNice = callingThreadNice();
        return AgentTrackingUpdate{};
    };
    const int own = callingThreadNice();
    auto& delegate = h.make();
    delegate.applicationDidFinishLaunching();  // closed, with the indicator's activity on: tracking
    ASSERT_TRUE(processEventsUntil([&] { return refreshNice != 100; }));
    delegate.togglePopover();
    ASSERT_TRUE(processEventsUntil([&] { return scanNice != 100; }));
    EXPECT_EQ(scanNice, own);
    // Nice values stop at 19. A test run at nice 0 expects 5, while one started at 17 expects 19,
    // not 22.
    EXPECT_EQ(refreshNice, std::min(own + 5, 19));
}

// The server starts once, for the first provider, and is not restarted when a second is added.
// Dropping one of two providers keeps it running, and dropping the last stops it.
TEST(AppDelegate, TheHookServerRunsWhileAProviderIsConfigured) {
    DelegateHarness h;
    auto& delegate = h.make();
    delegate.applicationDidFinishLaunching();
    EXPECT_EQ(delegate.hookServer(), nullptr);
    EXPECT_TRUE(h.log.empty());

    h.configure(AgentKind::codex, true);  // the first provider starts it
    delegate.reconcileHookServer();
    h.configure(AgentKind::claude, true);
    delegate.reconcileHookServer();
    EXPECT_EQ(h.log, Log{"server start"});
    h.configure(AgentKind::codex, false);
    delegate.reconcileHookServer();
    EXPECT_NE(delegate.hookServer(), nullptr);
    h.configure(AgentKind::claude, false);  // the last one stops it
    delegate.reconcileHookServer();
    EXPECT_EQ(h.log, (Log{"server start", "server stop"}));
    EXPECT_EQ(delegate.hookServer(), nullptr);
    EXPECT_EQ(delegate.connections().receiverFailure(), std::nullopt);
}

TEST(AppDelegate, EachStartErrorHasItsText) {
    using E = HookServer::StartError;
    DelegateHarness h;
    // The three runtime-folder errors share one text, which names the folder resolved under the
    // temporary home.
    const std::string folder = AgentHookPaths::standard(h.home.path().string()).runtimeDirectory;
    const std::vector<std::pair<E, std::string>> cases{
        {E::socketPathTooLong, "The event endpoint path is too long for this system."},
        {E::runtimeDirectoryIsSymlink, "Quaylight's runtime folder (" + folder + ") is unusable."},
        {E::runtimeDirectoryNotOwnedByUser, "Quaylight's runtime folder (" + folder + ") is unusable."},
        {E::runtimeDirectoryUnavailable, "Quaylight's runtime folder (" + folder + ") is unusable."},
        {E::stalePathIsNotAnOwnedSocket, "Something else occupies Quaylight's event-endpoint path."},
        {E::socketUnavailable, "The local event endpoint couldn't be created."},
    };
    h.configure(AgentKind::claude, true);
    auto& delegate = h.make();
    // A failed start leaves no server and records the error's text as the receiver failure. The
    // next reconcile tries again with the next error.
    for (const auto& [error, text] : cases) {
        h.nextStartError = error;
        delegate.reconcileHookServer();
        EXPECT_EQ(delegate.hookServer(), nullptr);
        EXPECT_EQ(delegate.connections().receiverFailure(), text);
    }
    h.nextStartError.reset();  // the next reconcile tries again
    delegate.reconcileHookServer();
    EXPECT_NE(delegate.hookServer(), nullptr);
    EXPECT_EQ(delegate.connections().receiverFailure(), std::nullopt);
}

// At a 10 ms interval the delegate retries on its own: at least three attempts fail, then one
// succeeds once the error is cleared, which also clears the failure text.
TEST(AppDelegate, AHookServerThatCouldNotStartIsTriedAgainUntilItRuns) {
    DelegateHarness h;
    h.configure(AgentKind::claude, true);
    h.nextStartError = HookServer::StartError::socketUnavailable;  // say, no descriptor left
    h.hookServerRetryInterval = 10ms;
    auto& delegate = h.make();
    delegate.applicationDidFinishLaunching();
    EXPECT_EQ(delegate.hookServer(), nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return std::count(h.log.begin(), h.log.end(), "server start") >= 3; }));
    EXPECT_EQ(delegate.hookServer(), nullptr);

    h.nextStartError.reset();  // the cause is gone
    ASSERT_TRUE(processEventsUntil([&] { return delegate.hookServer() != nullptr; }));
    EXPECT_EQ(delegate.connections().receiverFailure(), std::nullopt);
}

TEST(AppDelegate, EnvelopesOfConfiguredProvidersReachTheInventoryButConnectionTestsDoNot) {
    DelegateHarness h;
    h.configure(AgentKind::claude, true);
    auto& delegate = h.make();
    delegate.applicationDidFinishLaunching();
    // The inventory works through the manual executor, so the queue is drained before routing and
    // after each batch.
    h.executor->runUntilIdle();
    const AgentInventoryCoordinator::HookOrigin origin{agent(40, AgentKind::claude), std::nullopt, std::nullopt};

    // Codex is not configured, so its envelope is dropped. Claude's connection test reaches the
    // delegate but adds no session.
    delegate.routeHookEnvelope(envelope(AgentKind::codex, EventKind::promptSubmitted, "ignored"), origin, t(1s));
    delegate.routeHookEnvelope(envelope(AgentKind::claude, EventKind::connectionTest, "test"), origin, t(2s));
    h.executor->runUntilIdle();
    EXPECT_TRUE(delegate.viewModel().inventory().snapshot().sessions.empty());

    delegate.routeHookEnvelope(envelope(AgentKind::claude, EventKind::promptSubmitted, "s1"), origin, t(3s));
    h.executor->runUntilIdle();
    // A submitted prompt from the configured provider shows up as one working Claude session.
    EXPECT_EQ(rows(delegate.viewModel().inventory().snapshot()), Log{"hook:claude/s1 claude working"});
}

TEST(AppDelegate, CompletionsCountOnlyWhileTrackingAndShowOnceInTheNextRender) {
    DelegateHarness h;
    h.defaults->setBool(SettingsKeys::showAgentActivity, true);
    auto& delegate = h.make();
    const AgentCompletionEdge claudeDone{AgentSessionID::provider(AgentKind::claude, "s"), AgentKind::claude, t(1s)};
    // Before launch starts tracking, completion edges are not counted.
    delegate.handleCompletionEdges({claudeDone});  // not tracking yet
    EXPECT_TRUE(delegate.pendingIslandCompletions().empty());

    delegate.applicationDidFinishLaunching();
    ASSERT_TRUE(delegate.isTracking());
    ASSERT_TRUE(delegate.agentActivityActive());
    // Duplicate edges are counted, not merged: two edges give a count of 2.
    delegate.handleCompletionEdges({claudeDone, claudeDone});
    EXPECT_EQ(delegate.pendingIslandCompletions().at(AgentKind::claude), 2);

    delegate.renderIslandFromInventory();
    ASSERT_NE(h.notch, nullptr);
    // The render presents the completions once, as a count of 2. The stored latest presentation
    // keeps a count of 0, and the synchronizing flag is set only around the presentation.
    ASSERT_EQ(h.notch->presented.size(), 1u);
    EXPECT_EQ(h.notch->presented[0].claude.finishedCount, 2);
    EXPECT_EQ(h.notch->latest.claude.finishedCount, 0);  // the stored one carries no completions
    EXPECT_TRUE(h.notch->presentedWhileSynchronizing);
    EXPECT_FALSE(h.notch->synchronizing);
    EXPECT_TRUE(delegate.pendingIslandCompletions().empty());

    // After the completions are shown they are cleared, so the next render shows 0.
    delegate.renderIslandFromInventory();
    EXPECT_EQ(h.notch->presented.back().claude.finishedCount, 0);

    // Opening the panel stops tracking: counting stops, the wings hide.
    delegate.togglePopover();
    EXPECT_FALSE(delegate.agentActivityActive());
    delegate.handleCompletionEdges({claudeDone});
    EXPECT_TRUE(delegate.pendingIslandCompletions().empty());
    EXPECT_NE(std::find(h.log.begin(), h.log.end(), "notch hide"), h.log.end());
}

TEST(AppDelegate, TheShortcutTogglesLikeAClick) {
    DelegateHarness h;
    auto& delegate = h.make();
    delegate.applicationDidFinishLaunching();
    // The shortcut opens the panel at the same place a tray click would.
    h.keys->press();
    EXPECT_TRUE(h.panel().isPresented());
    EXPECT_EQ(h.panel().panel()->geometry().topLeft(), QPoint(661, 28));  // under the icon
    ASSERT_TRUE(processEventsUntil([&] { return delegate.reveal().isRevealed(); }));
    // The panel stays visible while it fades out, and only afterwards becomes invisible.
    h.keys->press();  // closes with the animated dismissal, like a click
    EXPECT_FALSE(h.panel().isPresented());
    EXPECT_TRUE(h.panel().isVisible());
    ASSERT_TRUE(processEventsUntil([&] { return !h.panel().isVisible(); }));
    h.tray->press();
    EXPECT_TRUE(h.panel().isPresented());
    h.tray->press();
    EXPECT_FALSE(h.panel().isPresented());
}

TEST(AppDelegate, WithoutATrayThePanelOpensAtTheFallbackAnchors) {
    DelegateHarness h;
    auto& delegate = h.make();
    // Clearing the geometry leaves the delegate without the tray icon's rectangle.
    h.tray->geometry.reset();
    delegate.applicationDidFinishLaunching();
    h.keys->press();  // the shortcut: top right of the work area
    // The panel is 8 px below the top of the 1920 × 1080 work area and 8 px from its right edge:
    // 1920 − 8 − 700 = 1212.
    EXPECT_EQ(h.panel().panel()->geometry(), QRect(1212, 8, 700, 480));
    delegate.togglePopover(AppDelegate::ToggleSource::shortcut);
    ASSERT_TRUE(processEventsUntil([&] { return !h.panel().isVisible(); }));
    h.tray->press();  // a click: at the pointer
    // The panel is centered on the pointer at (1000, 10): 1000 − 350 = 650, with its top 7 px
    // below the pointer.
    EXPECT_EQ(h.panel().panel()->geometry(), QRect(650, 17, 700, 480));
}

TEST(AppDelegate, WithoutIconGeometryAPressNearTheFirstClickIsOnTheIcon) {
    // A StatusNotifierItem tray says nothing of the icon's rectangle: the second click on the
    // icon lands a few pixels from the first and must not count as a click elsewhere.
    DelegateHarness h;
    auto& delegate = h.make();
    h.tray->geometry.reset();
    delegate.applicationDidFinishLaunching();
    h.tray->press();  // opened at the pointer, (1000, 10)
    ASSERT_TRUE(h.panel().isPresented());
    // Presses up to 16 px across and 6 px up or down from the opening point still count as presses
    // on the icon. A press 30 px away closes the panel.
    for (const QPoint near : {QPoint(1007, 14), QPoint(992, 4), QPoint(1016, 16)}) {
        h.pressAt = near;
        h.clicks->press();
        EXPECT_TRUE(h.panel().isPresented()) << near.x() << "," << near.y();
    }
    h.pressAt = QPoint(1030, 10);
    h.clicks->press();
    EXPECT_FALSE(h.panel().isPresented());
}

TEST(AppDelegate, ReopeningMidFadeRevealsAtOnce) {
    DelegateHarness h;
    auto& delegate = h.make();
    delegate.applicationDidFinishLaunching();
    delegate.togglePopover();
    ASSERT_TRUE(processEventsUntil([&] { return delegate.reveal().isRevealed(); }));
    delegate.togglePopover();
    // Closing hides the reveal at once, even though the panel is still fading out.
    EXPECT_FALSE(delegate.reveal().isRevealed());
    delegate.togglePopover();  // still fading out
    // Toggling during the fade reopens the panel fully revealed, without waiting for the fade to
    // finish.
    EXPECT_TRUE(delegate.reveal().isRevealed());
    EXPECT_TRUE(h.panel().isPresented());
    drainEvents();
    EXPECT_TRUE(h.panel().isVisible());
}

TEST(AppDelegate, TerminationStopsEverythingOnceInOrder) {
    DelegateHarness h;
    h.configure(AgentKind::codex, true);
    h.defaults->setBool(SettingsKeys::showAgentActivity, true);
    auto& delegate = h.make();
    delegate.applicationDidFinishLaunching();
    // Rendering once creates the notch indicator, so termination has an indicator to shut down.
    // The log is cleared so that only termination's entries remain.
    delegate.handleCompletionEdges({});
    delegate.renderIslandFromInventory();  // makes the indicator
    h.log.clear();
    delegate.applicationWillTerminate();
    EXPECT_FALSE(h.keys->grabbed.has_value());
    EXPECT_FALSE(delegate.isTracking());
    // Termination hides the notch, shuts it down, then stops the server, in that order. It also
    // releases the shortcut grab and stops tracking.
    EXPECT_EQ(h.log, (Log{"notch hide", "notch shutDown", "server stop"}));
    EXPECT_EQ(delegate.hookServer(), nullptr);
    // A second termination logs nothing.
    delegate.applicationWillTerminate();
    EXPECT_EQ(h.log.size(), 3u);
}

TEST(AppDelegate, FramesOfAStoppedScanNeverReachTheViewModel) {
    DelegateHarness h;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> scanned{false};
    // The first scan blocks until `release` is set, so the panel can close while that scan is
    // still running.
    h.scan = [&] {
        released.wait();
        ScanResult result;
        result.listeners.resize(1);
        scanned = true;
        return result;
    };
    auto& delegate = h.make();
    delegate.applicationDidFinishLaunching();
    delegate.togglePopover();
    ASSERT_TRUE(delegate.isScanning());
    ASSERT_TRUE(processEventsUntil([&] { return delegate.reveal().isRevealed(); }));
    delegate.togglePopover();  // closed while the first scan still runs
    ASSERT_TRUE(processEventsUntil([&] { return !delegate.isScanning(); }));

    release.set_value();
    ASSERT_TRUE(processEventsUntil([&] { return scanned.load(); }));
    h.pool.reset();  // the scan's job has ended: whatever it produced is queued by now
    drainEvents();
    // The scan finished after its session stopped, so its frame is discarded. The ports remain in
    // their initial loading state.
    EXPECT_TRUE(delegate.viewModel().ports().value().isLoading());
}

TEST(AppDelegate, ThePanelContentsQuitQuits) {
    DelegateHarness h;
    auto& delegate = h.make();
    delegate.applicationDidFinishLaunching();
    auto buttons = delegate.panelController()->panel()->findChildren<QAbstractButton*>();
    // The quit-only content holds exactly one button, so that button must be the quit action.
    ASSERT_EQ(buttons.size(), 1);
    buttons[0]->click();
    EXPECT_EQ(h.quits, 1);
}

}  // namespace
}  // namespace quaylight::testsupport
