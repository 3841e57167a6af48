#pragma once
// The panel's coordinator: owns the agent inventory and the three parts of the panel's
// state (the Ports list, the stop flow, the Agents tab), and keeps the rules that span tabs:
// preparing and clearing monitoring, applying a scan frame and choosing the first frame's
// tab, switching tabs, "View related ports", and the provider chips' ports.
//
// Lives on the GUI thread; every member is called there and every signal is emitted there.
// Each part publishes its own value and announces it with its own `changed()`; no part calls
// another, only this coordinator calls them.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QObject>

#include "Quaylight/agent-inventory/coordinator/AgentInventoryCoordinator.h"
#include "Quaylight/agent-inventory/model/PanelMode.h"
#include "Quaylight/shell/viewmodel/AgentsTabState.h"
#include "Quaylight/shell/viewmodel/ExactAgentPortScope.h"
#include "Quaylight/shell/viewmodel/PortsListState.h"
#include "Quaylight/shell/viewmodel/RunningApplications.h"
#include "Quaylight/shell/viewmodel/StopFlowState.h"
#include "QuaylightKit/engine/PortEngine.h"
#include "QuaylightKit/platform/UserDefaults.h"
#include "QuaylightKit/session/ScanFrame.h"
#include "QuaylightKit/terminator/ListenerTerminator.h"

namespace quaylight {

class SerialQueue;

class QuaylightViewModel : public QObject {
    Q_OBJECT

public:
    using Job = StopFlowState::Job;
    using Performers = StopFlowState::Performers;

    struct Dependencies {
        // The settings store shared by the whole application; read on the GUI thread.
        std::shared_ptr<UserDefaults> defaults;
        // Stops processes for the performers left unset. It has no default: the application
        // passes the one on the live machine.
        ListenerTerminator terminator;
        Performers performers;
        // Runs a job off the GUI thread (a WorkerPool in the application). Tests may hold
        // jobs and run them by hand.
        std::function<void(Job)> runInBackground;
        // The inventory coordinator's own dependencies (executor, clock, probes).
        AgentInventoryCoordinator::Dependencies inventory;
        // Which PIDs own a top-level window, and bringing one to the front.
        std::shared_ptr<RunningApplications> runningApplications;
        // The live identity of a PID; callable from any thread.
        std::function<std::optional<ProcessIdentity>(std::int32_t pid)> focusHostResolver;
        // Process lookups for listener focusing; a new engine per panel opening.
        std::function<PortEngine()> makeFocusEngine;
        // Where agent-host probes run; one queue shared by all view models when unset.
        std::shared_ptr<SerialQueue> focusProbeQueue;
    };

    explicit QuaylightViewModel(Dependencies dependencies, QObject* parent = nullptr);
    ~QuaylightViewModel() override;

    // ---- The parts, read by the popover and written through their actions.
    PortsListState& ports() { return *ports_; }
    const PortsListState& ports() const { return *ports_; }
    StopFlowState& stops() { return *stops_; }
    const StopFlowState& stops() const { return *stops_; }
    AgentsTabState& agentsTab() { return *agentsTab_; }
    const AgentsTabState& agentsTab() const { return *agentsTab_; }
    AgentInventoryCoordinator& inventory() { return *inventory_; }
    const AgentInventoryCoordinator& inventory() const { return *inventory_; }

    // Asks the panel scan loop for a scan now; installed by the application delegate.
    std::function<void()> requestScan;

    // ---- The panel scan loop's events (the application delegate calls these).
    void prepareForMonitoring();
    void apply(const ScanFrame& frame);
    void clearMonitoring();

    // ---- Tabs.
    PanelMode panelMode() const { return panelMode_; }
    void setPanelMode(PanelMode value);
    // The user's choice of tab, remembered; back on Ports, the open agent row closes.
    void selectPanelMode(PanelMode mode);
    // The Ports list narrowed to one agent process, keeping the stored tab and the open row.
    void viewRelatedPorts(const ExactAgentPortScope& scope);
    // The Ports list filtered to the session's provider.
    void viewProviderPorts(const AgentSessionSnapshot& session);

signals:
    void panelModeChanged();

private:
    std::optional<PanelMode> storedPanelMode() const;

    std::shared_ptr<UserDefaults> defaults_;
    std::unique_ptr<AgentInventoryCoordinator> inventory_;
    // After the inventory, which they watch: they go first.
    std::unique_ptr<PortsListState> ports_;
    std::unique_ptr<StopFlowState> stops_;
    std::unique_ptr<AgentsTabState> agentsTab_;
    PanelMode panelMode_ = PanelMode::ports;
    bool panelModeResolvedThisOpen_ = false;
};

}  // namespace quaylight
