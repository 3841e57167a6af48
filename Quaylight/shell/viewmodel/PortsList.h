#pragma once
// What the Ports list shows, as one value: the scan state, the user's filter, sort and
// search, the system rows' switch, the listeners' activity and focus labels, the exact agent
// scope, and the row fields and size.

#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>

#include "Quaylight/shell/defaults/DisplaySettings.h"
#include "Quaylight/shell/defaults/RowVisibleFields.h"
#include "Quaylight/shell/viewmodel/ExactAgentPortScope.h"
#include "QuaylightKit/list/FilterCategory.h"
#include "QuaylightKit/list/ListenerSortMode.h"
#include "QuaylightKit/list/ListenerSorter.h"
#include "QuaylightKit/listener/ScanResult.h"

namespace quaylight {

// The scan state of the Ports list.
struct PortsLoading {
    friend bool operator==(PortsLoading, PortsLoading) { return true; }
};
struct PortsFailed {
    std::string message;
    friend bool operator==(const PortsFailed&, const PortsFailed&) = default;
};
using PortsState = std::variant<PortsLoading, ScanResult, PortsFailed>;

struct PortsList {
    PortsState state = PortsLoading{};
    bool showSystem = false;
    ListenerSortMode sortMode = ListenerSortMode::port;
    FilterCategory filter = FilterCategory::all;
    std::string searchText;
    // By listener stable id; the rows read them as they are drawn.
    ListenerSorter::ActivityByID activityByID;
    std::unordered_map<std::string, double> cpuPercentByID;
    // The host app a row may bring forward, for hosts that own a window now.
    std::unordered_map<std::string, std::string> focusLabelByID;
    std::optional<ExactAgentPortScope> exactAgentScope;
    RowVisibleFields displayFields;
    DisplaySettings::RowDensity rowDensity = DisplaySettings::RowDensity::comfortable;

    bool isLoading() const { return std::holds_alternative<PortsLoading>(state); }
    const ScanResult* loaded() const { return std::get_if<ScanResult>(&state); }
    const std::string* failedMessage() const {
        const auto* failed = std::get_if<PortsFailed>(&state);
        return failed ? &failed->message : nullptr;
    }
};

}  // namespace quaylight
