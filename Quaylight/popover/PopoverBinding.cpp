/*
 * Drives a PopoverRootView from the application's state. The constructor builds the root and
 * connects the change signals of the view model's ports, stops, agents tab and panel mode to
 * schedule(). It does the same for the reveal state, the connection store and the settings file.
 * schedule() coalesces any number of signals into one zero-delay timer, which calls applyNow();
 * applyNow() gathers currentInputs() and hands them to the root. The commands given to the root
 * carry user actions back to the view model, the defaults and the connection store.
 */
#include "Quaylight/popover/PopoverBinding.h"

#include <QDesktopServices>
#include <QTimer>
#include <QUrl>

#include "Quaylight/agent-hooks/connections/AgentProviderConnectionStore.h"
#include "Quaylight/agent-hooks/paths/InstalledExecutable.h"
#include "Quaylight/popover/model/AgentListTexts.h"
#include "Quaylight/shell/defaults/DisplaySettings.h"
#include "Quaylight/shell/defaults/SettingsFileUserDefaults.h"
#include "Quaylight/shell/defaults/SettingsKeys.h"
#include "Quaylight/shell/panel/PopoverRevealState.h"
#include "Quaylight/shell/viewmodel/QuaylightViewModel.h"
#include "QuaylightKit/login/OnboardingFlags.h"

namespace quaylight {

PopoverRootView* PopoverBinding::makeRoot(Dependencies dependencies) {
    // The constructor is private, so make_unique cannot reach it. Once the root adopts the
    // binding, the binding lives exactly as long as the root.
    std::unique_ptr<PopoverBinding> binding(new PopoverBinding(std::move(dependencies)));
    PopoverRootView* root = binding->root_;
    root->adoptBinding(std::move(binding));
    return root;
}

PopoverBinding::PopoverBinding(Dependencies dependencies) : dependencies_(std::move(dependencies)) {
    // currentInputs and several commands dereference defaults without checking it. Without an
    // injected store the flags live only in memory and are lost at exit.
    if (!dependencies_.defaults) dependencies_.defaults = std::make_shared<InMemoryUserDefaults>();
    if (!dependencies_.now) dependencies_.now = wallNow;
    auto* vm = dependencies_.viewModel;
    // root_ must exist before any connection below and before applyNow, both of which dereference
    // it.
    root_ = new PopoverRootView(PopoverActions{vm->ports(), vm->stops(), vm->agentsTab()}, commands(), nullptr,
                                dependencies_.pages);

    const auto refresh = [this] { schedule(); };
    connect(&vm->ports(), &PortsListState::changed, this, refresh);
    // A scan that found nothing new redraws only what reads its time: the settings page's
    // "last scanned" line and the rows' uptimes.
    connect(&vm->ports(), &PortsListState::scanTimeChanged, this, [this, vm] {
        // This is narrower than refresh. A new scan time alone reschedules only while the settings
        // page shows or the uptime field is displayed.
        if (root_ && (root_->showSettings() || vm->ports().value().displayFields.uptime)) schedule();
    });
    connect(&vm->stops(), &StopFlowState::changed, this, refresh);
    connect(&vm->agentsTab(), &AgentsTabState::changed, this, refresh);
    connect(vm, &QuaylightViewModel::panelModeChanged, this, refresh);
    if (auto* reveal = dependencies_.revealState) {
        connect(reveal, &PopoverRevealState::revealedChanged, this, refresh);
        // Every frame of the reveal, straight to the content's pose.
        connect(reveal, &PopoverRevealState::progressChanged, this, [this, reveal] {
            if (root_) root_->setRevealProgress(reveal->progress());
        });
        // This sets the starting pose at once, without waiting for the first progressChanged.
        root_->setRevealProgress(reveal->progress());
    }
    if (dependencies_.connections)
        connectionObserver_ = dependencies_.connections->addObserver([self = QPointer(this)] {
            if (self) self->schedule();
        });
    if (dependencies_.settingsFile)
        settingsFileObserver_ = dependencies_.settingsFile->addObserver([self = QPointer(this)] {
            if (self) self->schedule();
        });
    // The first apply is synchronous, so the root holds real state before the event loop first
    // turns.
    applyNow();
}

PopoverBinding::~PopoverBinding() {
    // An id of 0 means no observer was registered.
    if (dependencies_.connections && connectionObserver_) dependencies_.connections->removeObserver(connectionObserver_);
    if (dependencies_.settingsFile && settingsFileObserver_) dependencies_.settingsFile->removeObserver(settingsFileObserver_);
}

void PopoverBinding::schedule() {
    // Any later signal in the same turn adds no second timer. For example, three changed signals
    // in one scan frame lead to one apply.
    if (scheduled_) return;
    scheduled_ = true;
    // The timer takes this as its context, so it cannot fire after the binding is destroyed. If
    // applyNow already ran in between (for example through gateChanged), scheduled_ is false and
    // the queued call does nothing.
    QTimer::singleShot(0, this, [this] {
        if (scheduled_) applyNow();
    });
}

void PopoverBinding::applyNow() {
    // The flag is cleared before apply, so a change raised while applying schedules a fresh pass.
    scheduled_ = false;
    root_->apply(currentInputs());
}

PopoverInputs PopoverBinding::currentInputs() const {
    const auto& vm = *dependencies_.viewModel;
    PopoverInputs i;
    const auto flags = OnboardingFlags::read(*dependencies_.defaults);
    i.launchAtLoginOfferCompleted = flags.launchAtLoginOfferCompleted;
    i.onboardingComplete = flags.quaylightOnboardingComplete;
    i.ports = vm.ports().value();
    i.stops = vm.stops().value();
    i.agentsTab = vm.agentsTab().value();
    i.panelMode = vm.panelMode();
    i.agents = vm.inventory().snapshot();
    i.currentAgentSessions = static_cast<std::int64_t>(i.agents.currentSessions().size());
    if (dependencies_.connections) {
        i.agentConnections = dependencies_.connections->connections();
        i.receiverFailure = dependencies_.connections->receiverFailure();
        i.actionNotice = dependencies_.connections->actionNotice();
    }
    if (dependencies_.settingsFile) i.settingsFileNotice = dependencies_.settingsFile->notice();
    // Without a reveal state the popover is always treated as revealed.
    i.isRevealed = dependencies_.revealState ? dependencies_.revealState->isRevealed() : true;
    i.context = vm.stops().context();
    i.now = dependencies_.now();
    return i;
}

PopoverCommands PopoverBinding::commands() {
    auto* vm = dependencies_.viewModel;
    PopoverCommands c;
    c.selectPanelMode = [vm](PanelMode mode) { vm->selectPanelMode(mode); };
    c.viewRelatedPorts = [vm](const ExactAgentPortScope& scope) { vm->viewRelatedPorts(scope); };
    c.viewProviderPorts = [vm](const AgentSessionSnapshot& session) { vm->viewProviderPorts(session); };
    c.dismissActionNotice = [this] {
        if (dependencies_.connections) dependencies_.connections->setActionNotice(std::nullopt);
    };
    c.openURL = [this](const std::string& url) {
        // An injected opener takes precedence; otherwise the desktop's URL handler opens it.
        if (dependencies_.openURL) return dependencies_.openURL(url);
        return QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
    };
    c.closeAfterOpening = [this] {
        // The panel closes only when the user's auto-close setting is on and a dismissPanel hook
        // was given.
        if (DisplaySettings(*dependencies_.defaults).autoCloseAfterOpening() && dependencies_.dismissPanel)
            dependencies_.dismissPanel();
    };
    c.connectProvider = [this](AgentKind provider) {
        auto* store = dependencies_.connections;
        if (!store) return;
        // A refusal is shown as the store's action notice, and the connection is not attempted.
        if (auto refusal = AgentListTexts::connectRefusal(store->dependencies().bundlePath, InstalledExecutable::path(),
                                                          InstalledExecutable::folder())) {
            store->setActionNotice(std::move(refusal));
            return;
        }
        store->connect(provider);
    };
    c.now = dependencies_.now;
    c.retryReceiver = [this] {
        if (dependencies_.connections && dependencies_.connections->onConfiguredChange)
            dependencies_.connections->onConfiguredChange();
    };
    c.requestScan = [vm] {
        if (vm->requestScan) vm->requestScan();
    };
    c.quit = [this] {
        if (dependencies_.quit) dependencies_.quit();
    };
    c.completeLaunchAtLoginOffer = [this](bool enabled) {
        // Both keys are written before gateChanged, so the delegate and the re-applied inputs
        // already see the offer as completed.
        dependencies_.defaults->set(SettingsKeys::launchAtLoginEnabled, enabled);
        dependencies_.defaults->set(SettingsKeys::launchAtLoginOfferCompleted, true);
        gateChanged();
    };
    c.onDisplaySettingsChange = [this, vm] {
        const DisplaySettings display(*dependencies_.defaults);
        // The display settings are re-read from defaults and pushed into the ports state each time
        // they change.
        vm->ports().setDisplayFields(display.visibleFields());
        vm->ports().setRowDensity(display.rowDensity());
    };
    c.setShowSystem = [vm](bool on) { vm->ports().setShowSystem(on); };
    c.replayWalkthrough = [this] { setWalkthroughDone(false); };
    c.completeWalkthrough = [this] { setWalkthroughDone(true); };
    return c;
}

void PopoverBinding::setWalkthroughDone(bool done) {
    dependencies_.defaults->set(SettingsKeys::walkthroughCompleted, done);
    // The walkthrough flag and the onboarding flag always move together. Replaying the walkthrough
    // sets both false; completing it sets both true.
    dependencies_.defaults->set(SettingsKeys::onboardingComplete, done);
    gateChanged();
}

void PopoverBinding::gateChanged() {
    // The delegate hears of the change first, then the panel is re-applied synchronously rather
    // than on the next turn.
    if (dependencies_.onOnboardingGateChanged) dependencies_.onOnboardingGateChanged();
    applyNow();
}

}  // namespace quaylight
