#pragma once
// The Agents tab's own state as one value: the provider filter, the row whose detail band
// is open, and the host apps the rows may bring forward.

#include <map>
#include <optional>
#include <string>

#include "Quaylight/agent-inventory/model/PanelMode.h"

namespace quaylight {

struct AgentsTab {
    AgentProviderFilter filter = AgentProviderFilter::all;
    // By row key.
    std::optional<std::string> expandedRowKey;
    // Per session stable id, for hosts that are alive and own a window now.
    std::map<std::string, std::string> focusLabelByID;
};

}  // namespace quaylight
