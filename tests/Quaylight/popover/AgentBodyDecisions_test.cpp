// The Agents tab's expansion toggle, related-ports guard and where the keys go when their
// row leaves, as tables.

#include <gtest/gtest.h>

#include "Quaylight/popover/model/AgentBodyDecisions.h"

namespace quaylight {
namespace {

// Expanding keeps at most one row, compared as the whole id. The finished twin only adds a suffix
// to the live id, yet it still counts as another row.
TEST(AgentBodyDecisions, ToggledExpansion) {
    struct Case {
        std::optional<std::string> expanded;
        std::string toggled;
        std::optional<std::string> result;
    };
    const std::string twin = "hook:codex:00000000000000aa";
    const std::string finishedTwin = twin + ":finished:1700000000000000";
    const Case cases[] = {
        {std::nullopt, "a", "a"},
        {"a", "a", std::nullopt},  // twice collapses
        {"a", "b", "b"},           // another row moves the band
        {twin, finishedTwin, finishedTwin},  // twins are separate rows
    };
    for (const auto& c : cases) EXPECT_EQ(toggledExpansion(c.expanded, c.toggled), c.result) << c.toggled;
}

// A scope comes only from an exact relationship with a known process. When there is one, it
// carries that identity and the session's provider.
TEST(AgentBodyDecisions, RelatedPortsOnlyForAnExactProcess) {
    AgentProcessIdentity identity;
    identity.process.pid = 4242;
    identity.kind = AgentKind::claude;
    struct Case {
        PortRelationshipConfidence relationship;
        bool hasProcess;
        bool narrows;
    };
    const Case cases[] = {
        {PortRelationshipConfidence::exact, true, true},
        {PortRelationshipConfidence::exact, false, false},
        {PortRelationshipConfidence::noneObserved, true, false},
        {PortRelationshipConfidence::unavailable, true, false},
    };
    for (const auto& c : cases) {
        AgentSessionSnapshot session;
        session.provider = AgentKind::claude;
        session.portRelationship = c.relationship;
        if (c.hasProcess) session.processIdentity = identity;
        const auto scope = relatedPortsScope(session);
        EXPECT_EQ(scope.has_value(), c.narrows);
        if (scope) {
            EXPECT_EQ(*scope, (ExactAgentPortScope{identity, AgentKind::claude}));
        }
    }
}

// Sections of sessions named by their project: "a0", "a1", ... under the terminal, "b0", ...
// under VS Code.
std::vector<AgentInventoryListModel::Section> sectionsOf(std::vector<std::pair<HostAppKind, int>> hosts) {
    // Every section's host shares the same process identity. Only the host kind and the row count
    // differ.
    std::vector<AgentInventoryListModel::Section> sections;
    for (const auto& [kind, count] : hosts) {
        AgentInventoryListModel::Section section;
        section.host = AgentHostDescriptor{kind, std::string(displayName(kind)), ProcessIdentity{7, 1, 0}};
        // Any host other than the terminal gets the "b" prefix.
        const std::string prefix = kind == HostAppKind::terminal ? "a" : "b";
        for (int i = 0; i < count; ++i) {
            AgentSessionSnapshot session;
            session.id = AgentSessionID::provider(AgentKind::codex, prefix + std::to_string(i));
            session.provider = AgentKind::codex;
            section.rows.push_back(session);
        }
        sections.push_back(std::move(section));
    }
    return sections;
}

// Built the same way as the row ids in sectionsOf, so keyOf("a3") names the fourth terminal row.
std::string keyOf(const std::string& sessionID) { return AgentSessionID::provider(AgentKind::codex, sessionID).stableID(); }

TEST(AgentBodyDecisions, TheRowTakingTheFocusOfARowThatLeft) {
    // Taken from a one-row terminal section and used as the terminal's id in every later list,
    // whatever its row count.
    const auto terminal = sectionsOf({{HostAppKind::terminal, 1}}).front().id();
    struct Case {
        const char* what;
        AgentRowPlace focused;
        std::vector<std::pair<HostAppKind, int>> after;
        std::optional<std::string> takes;
    };
    // A place is the key, the section id, the section index and the row index. If the key has
    // gone, the same row index in the section found by id wins; with 5 rows, row 9 clamps to a4.
    // If the section has gone, the section index 1 falls back to the only section left, giving b1.
    const Case cases[] = {
        {"still listed", {keyOf("a3"), terminal, 0, 3}, {{HostAppKind::terminal, 5}}, keyOf("a3")},
        {"the row now in its place", {keyOf("a9"), terminal, 0, 3}, {{HostAppKind::terminal, 5}}, keyOf("a3")},
        {"was the last: the new last", {keyOf("a9"), terminal, 0, 9}, {{HostAppKind::terminal, 5}}, keyOf("a4")},
        {"its section moved down", {keyOf("a9"), terminal, 0, 1}, {{HostAppKind::vscode, 2}, {HostAppKind::terminal, 3}},
         keyOf("a1")},
        {"its section gone: the one in its place", {keyOf("a9"), terminal, 1, 1},
         {{HostAppKind::vscode, 4}}, keyOf("b1")},
        {"nothing listed", {keyOf("a0"), terminal, 0, 0}, {}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(rowTakingFocus(c.focused, sectionsOf(c.after)), c.takes) << c.what;
}

}  // namespace
}  // namespace quaylight
