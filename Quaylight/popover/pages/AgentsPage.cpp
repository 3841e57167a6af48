/*
 * Hosts the agent list view in a margin-free slot and connects it to the rest of the popover.
 * callbacks() routes each row or list request to the agents or stop actions, the popover commands
 * or the page's hooks. refresh() rebuilds the list's inputs from the current popover inputs and
 * applies them to the view.
 */
#include "Quaylight/popover/pages/AgentsPage.h"

#include <QVBoxLayout>

#include "Quaylight/popover/model/AgentBodyDecisions.h"

namespace quaylight {

AgentsPage::AgentsPage(const PopoverInputs& inputs, const PopoverCommands& commands, AgentsActions& agents,
                       StopActions& stops, Hooks hooks, QWidget* parent)
    : inputs_(inputs),
      commands_(commands),
      agents_(agents),
      stops_(stops),
      hooks_(std::move(hooks)),
      slot_(new QWidget(parent)) {
    slot_->setObjectName(QStringLiteral("agentsSlot"));
    auto* layout = new QVBoxLayout(slot_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The callbacks capture this page, and the list reads the same now command that refresh() uses
    // for its own elapsed-label timer.
    list_ = new AgentListView(callbacks(), commands_.now, nullptr, slot_);
    layout->addWidget(list_);
}

AgentListCallbacks AgentsPage::callbacks() {
    AgentListCallbacks c;
    // Every user-driven request closes open menus first; retry and quit do not.
    c.onFilterChange = [this](AgentProviderFilter filter) {
        hooks_.closeMenus();
        agents_.setFilter(filter);
    };
    c.onToggleExpanded = [this](const AgentSessionSnapshot& session) {
        hooks_.closeMenus();
        hooks_.toggleRow(session.rowKey());
    };
    c.onFocusApp = [this](const AgentSessionSnapshot& session) {
        hooks_.closeMenus();
        agents_.focusAgentHost(session);
        // Called after focusing, so the panel only closes once the host has been asked to come
        // forward.
        if (commands_.closeAfterOpening) commands_.closeAfterOpening();
    };
    c.onStopAgent = [this](const AgentSessionSnapshot& session) {
        hooks_.closeMenus();
        stops_.requestStopAgent(session);
    };
    c.onViewRelatedPorts = [this](const AgentSessionSnapshot& session) {
        hooks_.closeMenus();
        // A session with no exact scope makes this a no-op.
        if (auto scope = relatedPortsScope(session); scope && commands_.viewRelatedPorts)
            commands_.viewRelatedPorts(*scope);
    };
    c.onViewProviderPorts = [this](const AgentSessionSnapshot& session) {
        hooks_.closeMenus();
        if (commands_.viewProviderPorts) commands_.viewProviderPorts(session);
    };
    c.onConnectProvider = [this](AgentKind provider) {
        hooks_.closeMenus();
        if (commands_.connectProvider) commands_.connectProvider(provider);
    };
    c.onRetryReceiver = [this] {
        if (commands_.retryReceiver) commands_.retryReceiver();
    };
    c.quit = [this] {
        if (commands_.quit) commands_.quit();
    };
    return c;
}

void AgentsPage::refresh() {
    AgentListInputs agents;
    // The inventory model is filtered with the Ports tab's search text as well as the Agents tab's
    // provider filter.
    agents.model = AgentInventoryListModel::build(inputs_.agents, inputs_.agentsTab.filter, inputs_.ports.searchText);
    agents.freshness = inputs_.agents.freshness;
    agents.filter = inputs_.agentsTab.filter;
    agents.expandedRowKey = inputs_.agentsTab.expandedRowKey;
    // Read at build time from the same clock as the list's elapsed-label timer, so a refresh
    // for another reason never shows an age older than the timer already showed.
    agents.now = commands_.now ? commands_.now() : inputs_.now;
    agents.focusLabelByID = inputs_.agentsTab.focusLabelByID;
    // The stop availability comes from the inventory, keyed by row, and is not looked up in the
    // stop flow here.
    agents.stopAvailabilityByID = inputs_.agents.stopAvailabilityByID();
    agents.connections = inputs_.agentConnections;
    agents.receiverFailure = inputs_.receiverFailure;
    list_->apply(agents);
}

}  // namespace quaylight
