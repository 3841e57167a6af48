#pragma once
// Everything the popover draws, as plain values: the values the Ports list, the stop flow
// and the Agents tab publish, the inventory, the shell's notices and the first-run flags.
// The owner builds a new value on every change signal and hands it to PopoverRootView::apply;
// the popover keeps no copy of the application's state beyond the last value it was given.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "ProcessCoreKit/activity/ActivityEstimator.h"
#include "ProcessCoreKit/records/AgentProcessIdentity.h"
#include "ProcessCoreKit/safety/ProcessSafetyClassifier.h"
#include "ProcessCoreKit/support/Time.h"
#include "Quaylight/agent-hooks/connections/AgentProviderConnection.h"
#include "Quaylight/agent-inventory/model/AgentInventorySnapshot.h"
#include "Quaylight/agent-inventory/model/PanelMode.h"
#include "Quaylight/shell/defaults/DisplaySettings.h"
#include "Quaylight/shell/defaults/RowVisibleFields.h"
#include "Quaylight/shell/viewmodel/AgentsActions.h"
#include "Quaylight/shell/viewmodel/AgentsTab.h"
#include "Quaylight/shell/viewmodel/ExactAgentPortScope.h"
#include "Quaylight/shell/viewmodel/PortsActions.h"
#include "Quaylight/shell/viewmodel/PortsList.h"
#include "Quaylight/shell/viewmodel/StopActions.h"
#include "Quaylight/shell/viewmodel/StopFlow.h"
#include "QuaylightKit/list/FilterCategory.h"
#include "QuaylightKit/list/ListenerSortMode.h"
#include "QuaylightKit/list/ListenerSorter.h"
#include "QuaylightKit/listener/ScanResult.h"
#include "QuaylightKit/terminator/StopRequests.h"

namespace quaylight {

struct PopoverInputs {
    // First run.
    bool launchAtLoginOfferCompleted = false;
    bool onboardingComplete = false;

    // The values the panel's three state parts publish.
    PortsList ports;
    StopFlow stops;
    AgentsTab agentsTab;
    PanelMode panelMode = PanelMode::ports;

    // The agent inventory and the hook connections.
    std::int64_t currentAgentSessions = 0;
    AgentInventorySnapshot agents;
    std::vector<AgentProviderConnection> agentConnections;
    std::optional<std::string> receiverFailure;

    // The shell's notices.
    std::optional<std::string> actionNotice;  // the connection store's
    // Why changes to the settings are not being kept; shown on every page until they are.
    std::optional<std::string> settingsFileNotice;

    // The panel.
    bool isRevealed = true;
    // Whose processes the stop requests may name: the stop flow's, never looked up here.
    ProcessSafetyClassifier::Context context;
    // "Now" for uptimes, from the owner's one clock.
    WallTime now;
};

// What the popover asks of the shell beyond the three parts' actions: the tabs and the
// rules that span them, the hook connections, opening and closing, and the first run.
// Every member may be left unset in tests that do not reach it.
struct PopoverCommands {
    std::function<void(PanelMode)> selectPanelMode;
    // Narrows the ports list to the agent process and shows it, keeping the stored mode.
    std::function<void(const ExactAgentPortScope&)> viewRelatedPorts;
    std::function<void(const AgentSessionSnapshot&)> viewProviderPorts;
    std::function<void()> dismissActionNotice;
    // Opens the address in the browser; false when that failed.
    std::function<bool(const std::string&)> openURL;
    // Something was opened or brought forward outside the panel: the panel closes when the
    // user chose so in the settings.
    std::function<void()> closeAfterOpening;
    // Connects the provider's hooks, or explains why this copy cannot.
    std::function<void(AgentKind)> connectProvider;
    std::function<void()> retryReceiver;
    // "Now" between two applies, for the Agents tab's elapsed labels.
    std::function<WallTime()> now;
    std::function<void()> requestScan;
    std::function<void()> quit;
    // First run: the offer (whether launch at login was turned on) and the tour.
    std::function<void(bool)> completeLaunchAtLoginOffer;
    std::function<void()> completeWalkthrough;
    // From the settings popout: re-read the row fields and row size, clear the tour's
    // flags so it shows again, and the system rows' switch.
    std::function<void()> onDisplaySettingsChange;
    std::function<void()> replayWalkthrough;
    std::function<void(bool)> setShowSystem;
};

// What the pages act on: each part of the panel's state through its own actions.
struct PopoverActions {
    PortsActions& ports;
    StopActions& stops;
    AgentsActions& agents;
};

}  // namespace quaylight
