/*
 * Small pure decisions for the Agents tab: which row's detail band is open after a toggle, the
 * exact scope for related ports, and which row keeps the keyboard after the rows change.
 */
#include "Quaylight/popover/model/AgentBodyDecisions.h"

#include <algorithm>

namespace quaylight {

std::optional<std::string> toggledExpansion(const std::optional<std::string>& expanded, const std::string& rowKey) {
    if (expanded == rowKey) return std::nullopt;
    return rowKey;
}

std::optional<ExactAgentPortScope> relatedPortsScope(const AgentSessionSnapshot& session) {
    if (session.portRelationship != PortRelationshipConfidence::exact || !session.processIdentity) return std::nullopt;
    return ExactAgentPortScope{*session.processIdentity, session.provider};
}

std::optional<std::string> rowTakingFocus(const AgentRowPlace& focused,
                                          const std::vector<AgentInventoryListModel::Section>& sections) {
    for (const auto& section : sections)
        for (const auto& row : section.rows)
            if (row.rowKey() == focused.rowKey) return focused.rowKey;
    // The empty check must come before the clamp, because sections.size() - 1 would wrap around on
    // zero.
    if (sections.empty()) return std::nullopt;
    const auto same = std::find_if(sections.begin(), sections.end(),
                                   [&](const auto& section) { return section.id() == focused.sectionID; });
    // Another section with the same id comes first; else the old index is clamped, so index 5
    // among 3 sections picks the third, and the row index clamps the same way.
    const auto& section = same != sections.end() ? *same : sections[std::min(focused.sectionIndex, sections.size() - 1)];
    if (section.rows.empty()) return std::nullopt;
    return section.rows[std::min(focused.rowIndex, section.rows.size() - 1)].rowKey();
}

}  // namespace quaylight
