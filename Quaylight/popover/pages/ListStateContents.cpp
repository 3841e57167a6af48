/*
 * Builds the content that the state view shows in the ports list's place: one record for each list
 * body other than rows, plus one for a failed scan, and a key that names what a record says. Each
 * record carries a name, an icon and its colour, a title, a detail, spacing and buttons. The
 * button callbacks hold pointers to the PortsActions and PopoverCommands passed in, so these
 * objects must outlive the view that runs them.
 */
#include "Quaylight/popover/pages/ListStateContents.h"

#include "Quaylight/design/theme/PremiumTheme.h"

namespace quaylight {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

// "Clear filters" and "Show all ports": every port, no search. Not remembered as the last
// used filter: only a chip's choice is.
std::function<void()> showAllPorts(PortsActions* ports) {
    // The lambda copies the pointer, so the button acts on the caller's PortsActions object, which
    // must still exist when the button is clicked.
    return [ports] {
        ports->setFilter(FilterCategory::all);
        ports->setSearchText({});
    };
}

}  // namespace

ListStateContent portsStateContent(ListBody body, const AgentProcessPresenceSnapshot& agents, FilterCategory filter,
                                   PortsActions& ports, const PopoverCommands& commands) {
    // The buttons' lambdas hold these pointers by value; they point at the caller's objects, not
    // at copies.
    const PopoverCommands* c = &commands;
    PortsActions* p = &ports;
    ListStateContent stateContent;
    // This is the default icon colour for every case; only the agent-session case replaces it.
    stateContent.iconColor = PremiumTheme::textTertiary();
    switch (body) {
        case ListBody::emptyState:
            stateContent.name = QStringLiteral("emptyState");
            stateContent.spacing = 10;
            stateContent.icon = ListStateContent::Icon::plugMark;
            stateContent.title = QStringLiteral("No local listeners");
            stateContent.detail = q(emptyStateDetail(agents.totalCount()));
            break;
        case ListBody::exactScopeEmpty:
            stateContent.name = QStringLiteral("exactScopeEmptyState");
            stateContent.lucide = LucideIconName::hash;
            stateContent.title = QStringLiteral("No ports related to this agent right now");
            stateContent.detail = QStringLiteral("Related listeners appear here while the agent's servers are running.");
            stateContent.buttonsTopPadding = 2;
            stateContent.buttons.push_back(
                {QStringLiteral("Remove scope"), PremiumButtonKind::primary, [p] { p->clearExactScope(); }});
            break;
        case ListBody::noMatches:
            stateContent.name = QStringLiteral("noMatchesState");
            stateContent.spacing = 6;
            stateContent.lucide = LucideIconName::search;
            stateContent.title = QStringLiteral("No matching listeners");
            stateContent.buttons.push_back({QStringLiteral("Clear filters"), PremiumButtonKind::primary, showAllPorts(p)});
            break;
        case ListBody::agentSessions: {
            const auto count = agentSessionCount(filter, agents);
            stateContent.name = QStringLiteral("agentSessionState");
            stateContent.lucide = LucideIconName::terminal;
            // With one or more sessions the icon takes the info colour; with zero sessions it
            // keeps the tertiary colour used by the other states.
            stateContent.iconColor = count >= 1 ? PremiumTheme::info() : PremiumTheme::textTertiary();
            stateContent.title = q(agentSessionTitle(count, filter));
            stateContent.detail = q(agentSessionDetail(count, filter));
            stateContent.buttonsTopPadding = 2;
            stateContent.buttons.push_back({QStringLiteral("View Agents"), PremiumButtonKind::primary, [c] {
                                        // The command is optional, so it is called only if it is
                                        // set; if it is not set, the button does nothing.
                                        if (c->selectPanelMode) c->selectPanelMode(PanelMode::agents);
                                    }});
            stateContent.buttons.push_back(
                {QStringLiteral("Show all ports"), PremiumButtonKind::secondary, showAllPorts(p)});
            break;
        }
        // The header rules out `rows`; if it is passed anyway, the result has no name, text or
        // buttons and carries only the default icon colour.
        case ListBody::rows: break;
    }
    return stateContent;
}

// A scan error has no title, so its key rests on its name and its message only.
ListStateContent scanErrorContent(const QString& message, const PopoverCommands& commands) {
    const PopoverCommands* c = &commands;
    ListStateContent stateContent;
    stateContent.name = QStringLiteral("errorState");
    stateContent.lucide = LucideIconName::shield;
    stateContent.iconColor = PremiumTheme::warning();
    stateContent.detail = message;
    stateContent.detailSize = 13;
    stateContent.buttons.push_back({QStringLiteral("Try Again"), PremiumButtonKind::primary, [c] {
                                        if (c->requestScan) c->requestScan();
                                    }});
    return stateContent;
}

// Joins name, title and detail with '|'; a missing part adds nothing. For example, noMatches gives
// "noMatchesState|No matching listeners|". Icons and buttons are not part of the key, so two
// records that differ only in those get the same key.
QString stateKey(const ListStateContent& content) {
    return content.name + QLatin1Char('|') + content.title.value_or(QString()) + QLatin1Char('|') +
           content.detail.value_or(QString());
}

}  // namespace quaylight
