#pragma once
// What the Agents tab's row gestures change: the open detail band and the exact scope that
// "View related ports" narrows the ports list to.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "Quaylight/agent-inventory/list/AgentInventoryListModel.h"
#include "Quaylight/agent-inventory/model/AgentSessionSnapshot.h"
#include "Quaylight/shell/viewmodel/ExactAgentPortScope.h"

namespace quaylight {

// The row key stays open unless it was the open one: a second toggle collapses it, another
// row's toggle moves the band there.
std::optional<std::string> toggledExpansion(const std::optional<std::string>& expanded, const std::string& rowKey);

// The agent process with the session's provider, only when the session's ports are known
// exactly and it has a process; otherwise nothing to narrow to.
std::optional<ExactAgentPortScope> relatedPortsScope(const AgentSessionSnapshot& session);

// Where a row stood among the listed sections: which section, at which place, and its place
// in that section.
struct AgentRowPlace {
    std::string rowKey;
    std::string sectionID;
    std::size_t sectionIndex = 0;
    std::size_t rowIndex = 0;
};

// The row that holds the keyboard once the rows change: the row itself while it is listed;
// after it left, the row that now stands in its place in its section (the section's last
// when it stood further down), else the row at its place in the section now standing where
// its section stood (the last section's when that is gone too); none when nothing is listed.
std::optional<std::string> rowTakingFocus(const AgentRowPlace& focused,
                                          const std::vector<AgentInventoryListModel::Section>& sections);

}  // namespace quaylight
