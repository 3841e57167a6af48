/*
 * Builds the factory that turns a PopoverContext into the panel's root widget. The returned lambda
 * copies the context's models and callbacks into PopoverBinding::Dependencies and creates an
 * UpdaterViewModel when the context has an updater. It hands page builders from realPages to
 * PopoverBinding::makeRoot. realPages reads the feed, support, version and install facts once per
 * root, so every settings popout built later for that root shares them. After makeRoot returns,
 * the updater model is reparented onto the root's binding, so Qt deletes it along with the
 * binding.
 */
#include "Quaylight/popover/PopoverRootFactory.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QLocale>

#include "Quaylight/agent-hooks/paths/InstalledExecutable.h"
#include "Quaylight/popover/PopoverBinding.h"
#include "Quaylight/settings/onboarding/LaunchAtLoginOfferView.h"
#include "Quaylight/settings/onboarding/WalkthroughView.h"
#include "Quaylight/settings/popout/SettingsPopoutView.h"
#include "Quaylight/settings/popout/UpdaterViewModel.h"
#include "Quaylight/shell/platform/FeedUpdater.h"
#include "Quaylight/shell/platform/LocaleTimeText.h"
#include "Quaylight/shell/platform/SupportLink.h"

namespace quaylight {

namespace {

// The settings popout's view of the application; `updater` lives as long as the root.
SettingsPopoutView::Dependencies settingsDependencies(const PopoverContext& context, UpdaterViewModel* updater) {
    SettingsPopoutView::Dependencies deps;
    deps.defaults = context.defaults;
    deps.launchAtLogin = context.launchAtLogin;
    deps.connections = context.connections;
    deps.shortcut = context.globalShortcut;
    deps.updater = updater;
    // The popout gets only whether a feed address is configured: any non-empty address counts, and
    // the address itself is not passed on.
    deps.updateFeedConfigured = !FeedUpdater::configuredFeedAddress().isEmpty();
    deps.supportAddress = std::string(SupportLink::configuredAddress());
    const QString version = QCoreApplication::applicationVersion();
    // An empty application version leaves deps.version at its default rather than storing an empty
    // string.
    if (!version.isEmpty()) deps.version = version.toStdString();
    deps.osName = SupportLink::osPrettyName();
    deps.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    // QLocale::system() is read on every call, so times follow the system locale as it is when
    // each one is formatted.
    deps.formatTime = [](WallTime time) { return localeTimeText(time, LocaleTimeStyle::shortStyle, QLocale::system()); };
    deps.installedPath = InstalledExecutable::path();
    deps.installedFolder = InstalledExecutable::folder();
    return deps;
}

PopoverPages realPages(const PopoverContext& context, UpdaterViewModel* updater) {
    // Computed once, then captured by value below: every popout this root builds shares these
    // values, including the updater pointer.
    const auto deps = settingsDependencies(context, updater);
    PopoverPages pages;
    // Each call makes a new SettingsPopoutView, moving the caller's actions one by one into its
    // Callbacks.
    pages.settings = [deps](bool showSystem, std::optional<QString> lastScanned, PopoverPages::SettingsActions actions) {
        SettingsPopoutView::Callbacks callbacks;
        callbacks.onDisplaySettingsChange = std::move(actions.displaySettingsChanged);
        callbacks.onReplayWalkthrough = std::move(actions.replayWalkthrough);
        callbacks.quit = std::move(actions.quit);
        callbacks.close = std::move(actions.close);
        callbacks.setShowSystem = std::move(actions.setShowSystem);
        return new SettingsPopoutView(deps, std::move(callbacks), showSystem, std::move(lastScanned));
    };
    pages.showLastScanned = [](QWidget* page, std::optional<QString> lastScanned) {
        // qobject_cast makes this a no-op for a null page or any page other than the settings
        // popout.
        if (auto* popout = qobject_cast<SettingsPopoutView*>(page)) popout->setLastScanned(std::move(lastScanned));
    };
    // Both values are captured when the root is built; later changes to the context do not reach
    // this builder.
    pages.launchAtLoginOffer = [launchAtLogin = context.launchAtLogin,
                                defaults = context.defaults](std::function<void(bool)> complete) {
        return new LaunchAtLoginOfferView({launchAtLogin, defaults}, std::move(complete));
    };
    pages.walkthrough = [](std::function<void()> done) { return new WalkthroughView(std::move(done)); };
    return pages;
}

}  // namespace

PopoverRootFactory makePopoverRootFactory() {
    return [](const PopoverContext& context) -> QWidget* {
        PopoverBinding::Dependencies dependencies;
        dependencies.viewModel = context.viewModel;
        dependencies.revealState = context.reveal;
        dependencies.connections = context.connections;
        dependencies.settingsFile = context.settingsFile;
        // The delegate owns the store and outlives the panel.
        if (context.defaults) dependencies.defaults = std::shared_ptr<UserDefaults>(context.defaults, [](UserDefaults*) {});
        dependencies.dismissPanel = context.dismissPanel;
        dependencies.quit = context.quit;
        dependencies.onOnboardingGateChanged = context.onOnboardingGateChanged;
        // Created before realPages so the same pointer reaches the settings dependencies; until
        // the reparenting below it has no parent.
        auto* updater = context.updater ? new UpdaterViewModel(*context.updater) : nullptr;
        dependencies.pages = realPages(context, updater);
        PopoverRootView* root = PopoverBinding::makeRoot(std::move(dependencies));
        // The updater's model belongs to the binding: it lives as long as the panel.
        if (updater) updater->setParent(root->binding());
        return root;
    };
}

}  // namespace quaylight
