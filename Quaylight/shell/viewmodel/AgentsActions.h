#pragma once
// What the Agents page asks of the Agents tab's state. AgentsTabState answers it in the
// application; tests bring a fake.

#include <optional>
#include <string>

#include "Quaylight/agent-inventory/model/AgentSessionSnapshot.h"
#include "Quaylight/agent-inventory/model/PanelMode.h"

namespace quaylight {

class AgentsActions {
public:
    virtual ~AgentsActions() = default;

    virtual void setFilter(AgentProviderFilter filter) = 0;
    virtual void setExpandedRowKey(std::optional<std::string> rowKey) = 0;
    // Brings the session's host app to the front, once it was seen to be the same process.
    virtual void focusAgentHost(const AgentSessionSnapshot& session) = 0;
};

}  // namespace quaylight
