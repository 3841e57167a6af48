/*
 * Builds the popout's collaborators on a temporary home for each test and records every callback
 * they fire. The constructor writes the optional seed file first and then opens the settings
 * defaults on it. After that it creates the login item, connection store, shortcut manager and
 * updater model, all pointing into that home. useFeed must come before build, which assembles the
 * view from these pieces and may be called again. stored flushes queued writes and rereads the
 * file from disk. count tallies entries in the shared events log.
 */
#include "PopoutHarness.h"

#include <QDir>
#include <QFile>
#include <QTimeZone>
#include <algorithm>
#include <cstdlib>

#include "QuaylightKit/platform/XdgAutostartLoginItem.h"

namespace quaylight::test {

PopoutHarness::PopoutHarness(PopoutOptions opts) : options(std::move(opts)) {
    // The Quaylight folder must exist before the seed is opened for writing, because QFile does
    // not create parent folders. mkpath also creates the config home itself.
    QDir().mkpath(QString::fromStdString(configHome() + "/Quaylight"));
    // An empty seed writes nothing, so the defaults object starts with no file at all.
    if (!options.settingsFile.empty()) {
        QFile file(QString::fromStdString(settingsPath()));
        file.open(QIODevice::WriteOnly);
        file.write(options.settingsFile.data(), qint64(options.settingsFile.size()));
    }
    // Created after the seed is written, so the file it is given already holds the seed.
    defaults = std::make_shared<SettingsFileUserDefaults>(settingsPath());
    std::unique_ptr<LoginItem> item;
    if (options.realAutostart) {
        item = std::make_unique<XdgAutostartLoginItem>(InstalledExecutable::path(), configHome());
    } else {
        auto fake = std::make_unique<FakeLoginItem>();
        // Opening the settings makes the folder first: keep it inside the temporary home.
        fake->location = configHome() + "/autostart";
        fakeItem = fake.get();
        item = std::move(fake);
    }
    // The manager's URL opener logs "open <url>" and always reports success. The view's own opener
    // in build logs "mail" instead, and both append to openedUrls.
    launchAtLogin = std::make_unique<LaunchAtLoginManager>(std::move(item), [this](const QUrl& url) {
        openedUrls.push_back(url);
        events.push_back("open " + url.toString().toStdString());
        return true;
    });
    AgentProviderConnectionStore::Dependencies storeDependencies;
    storeDependencies.homeDirectory = homePath();
    storeDependencies.bundlePath = options.bundlePath;
    connections = std::make_unique<AgentProviderConnectionStore>(defaults, storeDependencies);
    // The raw pointer is kept before ownership moves into the shortcut manager, so tests can set
    // nextResult and read grabbed.
    auto grab = std::make_unique<FakeKeyGrabBackend>();
    keyGrab = grab.get();
    shortcut = std::make_unique<GlobalShortcutManager>(*defaults, std::move(grab));
    shortcut->start([this] { events.push_back("shortcut"); });
    // Without a feed, the fake updater reports that it cannot check, which leaves the card's check
    // button disabled.
    updater.canCheck = options.feed;
    updaterModel = std::make_unique<UpdaterViewModel>(updater);
    showSystemValue = options.showSystem;
}

// The view holds raw pointers to the stores and models, so it is destroyed first. The updater
// model and the shortcut manager follow, before the other members go in reverse declaration order.
PopoutHarness::~PopoutHarness() {
    view.reset();
    updaterModel.reset();
    shortcut.reset();
}

void PopoutHarness::useFeed(const QString& address) {
    options.feed = true;
    // The old model is built on the current updater, so it is dropped before a new feed updater
    // takes that updater's place.
    updaterModel.reset();
    // The clock is pinned so results do not depend on the real time. The running version falls
    // back to 1.4.0 when options.version is empty.
    feedUpdater = std::make_unique<FeedUpdater>(FeedUpdater::Dependencies{
        address, QString::fromStdString(options.version.value_or("1.4.0")), defaults.get(),
        [] { return QDateTime(QDate(2026, 12, 10), QTime(12, 0), QTimeZone::utc()); }});
    // It checks only when the card asks.
    feedUpdater->setAutomaticallyChecksForUpdates(false);
    updaterModel = std::make_unique<UpdaterViewModel>(*feedUpdater);
}

// Building again replaces the view with one that reads the same stores, as the next popout would.
void PopoutHarness::build() {
    SettingsPopoutView::Dependencies deps;
    deps.defaults = defaults.get();
    deps.launchAtLogin = launchAtLogin.get();
    deps.connections = connections.get();
    deps.shortcut = shortcut.get();
    deps.updater = updaterModel.get();
    deps.updateFeedConfigured = options.feed;
    deps.supportAddress = options.supportAddress;
    deps.version = options.version;
    // A fixed system name keeps the support mail's body predictable.
    deps.osName = std::string("Debian GNU/Linux 12 (bookworm)");
    deps.openUrl = [this](const QUrl& url) {
        openedUrls.push_back(url);
        events.push_back("mail");
        return true;
    };
    deps.formatTime = [](WallTime) { return QStringLiteral("3:04 PM"); };
    deps.installedPath = InstalledExecutable::path();
    deps.installedFolder = InstalledExecutable::folder();
    SettingsPopoutView::Callbacks callbacks;
    callbacks.onDisplaySettingsChange = [this] {
        events.push_back("display");
        // Rereads the visible fields from the defaults at each notice, the way the list would.
        listFields = DisplaySettings(*defaults).visibleFields();
    };
    callbacks.onReplayWalkthrough = [this] { events.push_back("replay"); };
    callbacks.quit = [this] { events.push_back("quit"); };
    callbacks.close = [this] { events.push_back("close"); };
    // The value is kept for the next build. The view itself is not rebuilt.
    callbacks.setShowSystem = [this](bool on) {
        showSystemValue = on;
        events.push_back("showSystem");
    };
    view = std::make_unique<SettingsPopoutView>(deps, callbacks, showSystemValue, QStringLiteral("Scanned 3:04:05 PM"));
    view->resize(668, 480);
}

// Reads through a new QSettings on the file rather than through the defaults object. A key that is
// not on disk gives an invalid QVariant.
QVariant PopoutHarness::stored(const char* groupAndKey) const {
    // The write the change queued for the event loop, now.
    defaults->synchronize();
    QSettings fresh(QString::fromStdString(settingsPath()), QSettings::IniFormat);
    return fresh.value(QString::fromUtf8(groupAndKey));
}

// Counts exact matches only, so "open <url>" entries never count as "mail".
int PopoutHarness::count(const std::string& event) const {
    return int(std::count(events.begin(), events.end(), event));
}

}  // namespace quaylight::test
