/*
 * Builds the inventory and the three state parts, fills in live defaults for any dependency left
 * unset, and fans the scan loop's events out to the parts. The inventory is built first because
 * the stop flow and the Agents tab take it by reference. The Ports list and the Agents tab share
 * one settings store and one running-applications source. `apply` hands every frame to the Ports
 * list, then picks the tab once per opening, on the first successful frame that carries a starting
 * filter. Tab changes go through `setPanelMode`, which signals only when the mode changes.
 */
#include "Quaylight/shell/viewmodel/QuaylightViewModel.h"

#include <utility>

#include "ProcessCoreKit/reader/ProcessReader.h"
#include "Quaylight/agent-inventory/model/PanelModeResolver.h"
#include "Quaylight/shell/defaults/SettingsKeys.h"
#include "Quaylight/shell/viewmodel/QtMainExecutor.h"

namespace quaylight {

namespace {

std::optional<ProcessIdentity> liveIdentity(std::int32_t pid) {
    // A fresh reader per call, since the Agents tab may call this from its probe queue.
    auto snapshot = ProcessReader().liveResolveSnapshot(pid);
    if (!snapshot) return std::nullopt;
    return snapshot->identity;
}

}  // namespace

QuaylightViewModel::QuaylightViewModel(Dependencies dependencies, QObject* parent)
    : QObject(parent), defaults_(std::move(dependencies.defaults)) {
    if (!defaults_) defaults_ = std::make_shared<InMemoryUserDefaults>();
    // One source, shared by the Ports list and the Agents tab.
    auto running = dependencies.runningApplications ? dependencies.runningApplications : RunningApplications::live();
    // The inventory runs its work through the Qt main executor unless it was given its own.
    if (!dependencies.inventory.executor) dependencies.inventory.executor = std::make_shared<QtMainExecutor>();
    inventory_ = std::make_unique<AgentInventoryCoordinator>(std::move(dependencies.inventory));

    std::function<PortEngine()> makeFocusEngine = std::move(dependencies.makeFocusEngine);
    if (!makeFocusEngine) makeFocusEngine = [] { return PortEngine(PortEngineDependencies::live()); };
    ports_ = std::make_unique<PortsListState>(PortsListState::Dependencies{defaults_, running, std::move(makeFocusEngine)});
    stops_ = std::make_unique<StopFlowState>(
        StopFlowState::Dependencies{std::move(dependencies.terminator), std::move(dependencies.performers),
                                    std::move(dependencies.runInBackground),
                                    [this] {
                                        // `requestScan` is read each time the stop flow fires
                                        // this, so the delegate may install it after construction;
                                        // while it is unset, the call does nothing.
                                        if (requestScan) requestScan();
                                    }},
        *inventory_);
    auto resolver = std::move(dependencies.focusHostResolver);
    if (!resolver) resolver = liveIdentity;
    agentsTab_ = std::make_unique<AgentsTabState>(
        AgentsTabState::Dependencies{running, std::move(resolver), std::move(dependencies.focusProbeQueue)}, *inventory_);
}

QuaylightViewModel::~QuaylightViewModel() = default;

// ---- Monitoring

void QuaylightViewModel::prepareForMonitoring() {
    ports_->prepareForMonitoring();
    // Cleared so the new opening's first successful frame picks the tab again.
    panelModeResolvedThisOpen_ = false;
    agentsTab_->prepareForMonitoring();
}

void QuaylightViewModel::apply(const ScanFrame& frame) {
    ports_->apply(frame);
    const ScanResult* result = frame.scanned();
    // Skips failed frames, frames without a starting filter, and every frame after the first pick
    // of this opening.
    if (!result || !frame.startingFilter || panelModeResolvedThisOpen_) return;
    // The opening's first frame picks the tab: the stored choice, or Agents while agents run.
    panelModeResolvedThisOpen_ = true;
    const auto setting = DisplaySettings(*defaults_).defaultFilter();
    // Agents count as present if the scan found any agent process or the inventory still holds
    // current sessions.
    const bool hasAgents =
        result->agentPresence.totalCount() > 0 || !inventory_->snapshot().currentSessions().empty();
    setPanelMode(PanelModeResolver::resolve(setting, hasAgents, storedPanelMode()));
}

void QuaylightViewModel::clearMonitoring() {
    stops_->clearMonitoring();
    ports_->clearMonitoring();
    agentsTab_->clearMonitoring();
    // Runs after all three parts have cleared.
    inventory_->rescheduleExpiry();
}

// ---- Tabs

std::optional<PanelMode> QuaylightViewModel::storedPanelMode() const {
    const auto stored = defaults_->stringValue(SettingsKeys::lastUsedPanelMode);
    if (!stored) return std::nullopt;
    return fromRawValue<PanelMode>(*stored);
}

void QuaylightViewModel::setPanelMode(PanelMode value) {
    // Setting the same mode emits nothing.
    if (panelMode_ == value) return;
    panelMode_ = value;
    emit panelModeChanged();
}

void QuaylightViewModel::selectPanelMode(PanelMode mode) {
    setPanelMode(mode);
    // The choice is stored even when the mode did not change.
    defaults_->setString(SettingsKeys::lastUsedPanelMode, std::string(rawValue(mode)));
    // Going back to Ports closes the open agent row; choosing Agents keeps it.
    if (mode == PanelMode::ports) agentsTab_->setExpandedRowKey(std::nullopt);
}

void QuaylightViewModel::viewRelatedPorts(const ExactAgentPortScope& scope) {
    ports_->setExactAgentScope(scope);
    // Not selectPanelMode: the stored mode and the open agent row stay as they are.
    setPanelMode(PanelMode::ports);
}

void QuaylightViewModel::viewProviderPorts(const AgentSessionSnapshot& session) {
    ports_->setExactAgentScope(std::nullopt);
    // Any provider other than claude maps to the codex filter. Clearing the scope first means the
    // filter is not combined with an old exact scope.
    ports_->setFilter(session.provider == AgentKind::claude ? FilterCategory::claude : FilterCategory::codex);
    setPanelMode(PanelMode::ports);
}

}  // namespace quaylight
