#include "Quaylight/shell/viewmodel/AgentsTabState.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <QPointer>

#include "Quaylight/agent-hooks/server/SerialQueue.h"
#include "Quaylight/shell/viewmodel/GuiMailbox.h"
#include "Quaylight/shell/viewmodel/PanelStateSupport.h"

namespace quaylight {

namespace {

std::shared_ptr<SerialQueue> sharedFocusProbeQueue() {
    static const auto queue = std::make_shared<SerialQueue>("com.quaylight.app.focus-probe");
    return queue;
}

// Whether a publication shows the panel anything new; the time it was captured is shown nowhere.
bool sameForThePanel(AgentInventorySnapshot a, const AgentInventorySnapshot& b) {
    a.capturedAt = b.capturedAt;
    return a == b;
}

}  // namespace

AgentsTabState::AgentsTabState(Dependencies dependencies, AgentInventoryCoordinator& inventory, QObject* parent)
    : QObject(parent), dependencies_(std::move(dependencies)), inventory_(inventory), mailbox_(GuiMailbox::make(this)) {
    if (!dependencies_.focusProbeQueue) dependencies_.focusProbeQueue = sharedFocusProbeQueue();
    inventoryObserver_ = inventory_.addSnapshotObserver([this](const AgentInventorySnapshot&) { inventoryPublished(); });
}

AgentsTabState::~AgentsTabState() {
    mailbox_->close();
    inventory_.removeSnapshotObserver(inventoryObserver_);
}

void AgentsTabState::setFilter(AgentProviderFilter filter) {
    if (replace(value_.filter, filter)) emit changed();
}

void AgentsTabState::setExpandedRowKey(std::optional<std::string> rowKey) {
    if (replace(value_.expandedRowKey, std::move(rowKey))) emit changed();
}

void AgentsTabState::prepareForMonitoring() {
    if (replace(value_.filter, AgentProviderFilter::all) | replace(value_.expandedRowKey, {})) emit changed();
}

void AgentsTabState::clearMonitoring() {
    if (replace(value_.expandedRowKey, {}) | replace(value_.focusLabelByID, {})) emit changed();
}

void AgentsTabState::focusAgentHost(const AgentSessionSnapshot& session) {
    if (!session.controlSurface) return;
    const ProcessIdentity expected = session.controlSurface->identity;
    dependencies_.focusProbeQueue->async([resolve = dependencies_.focusHostResolver, expected, mailbox = mailbox_,
                                          self = QPointer<AgentsTabState>(this)] {
        const auto live = resolve(expected.pid);
        // A host that exited, or whose PID now names another process, is left alone.
        if (!live || *live != expected) return;
        mailbox->post([self, pid = expected.pid] {
            if (self) self->dependencies_.runningApplications->activate(pid);
        });
    });
}

void AgentsTabState::inventoryPublished() {
    // A burst of hook events redraws the panel once: a publication with more inputs queued
    // behind it waits for them, so the panel and the host probes see the last snapshot only.
    if (inventoryRedrawPending_) return;
    const auto redraw = [this] {
        // Every scan and tracking tick publishes; most publish what the panel already shows.
        const auto& snapshot = inventory_.snapshot();
        const bool unchanged = redrawnInventory_ && sameForThePanel(*redrawnInventory_, snapshot);
        if (!unchanged) {
            redrawnInventory_ = snapshot;
            emit changed();
        }
        // A host may quit while its sessions stay as they were: hosts are looked at again on
        // every publication that has any.
        const bool hosted = std::any_of(snapshot.sessions.begin(), snapshot.sessions.end(),
                                        [](const AgentSessionSnapshot& s) { return s.controlSurface.has_value(); });
        if (!unchanged || hosted) observeInventory(snapshot);
    };
    if (!inventory_.hasQueuedInputs()) return redraw();
    inventoryRedrawPending_ = true;
    // The inventory may outlive this tab: the wait holds no bare pointer to it.
    inventory_.afterQueuedUpdates([self = QPointer<AgentsTabState>(this), redraw] {
        if (!self) return;
        self->inventoryRedrawPending_ = false;
        redraw();
    });
}

void AgentsTabState::observeInventory(const AgentInventorySnapshot& snapshot) {
    const std::uint64_t generation = ++agentHostGeneration_;
    std::vector<std::pair<std::string, AgentHostDescriptor>> hosted;
    for (const auto& session : snapshot.sessions)
        if (session.controlSurface) hosted.emplace_back(session.id.stableID(), *session.controlSurface);
    dependencies_.focusProbeQueue->async([hosted = std::move(hosted), resolve = dependencies_.focusHostResolver,
                                          generation, mailbox = mailbox_, self = QPointer<AgentsTabState>(this)] {
        // Each host is read at most once per snapshot, however many sessions it hosts.
        std::map<ProcessIdentity, bool> liveness;
        std::map<std::string, AgentHostDescriptor> hosts;
        for (const auto& [id, host] : hosted) {
            auto known = liveness.find(host.identity);
            if (known == liveness.end()) {
                const auto live = resolve(host.identity.pid);
                known = liveness.emplace(host.identity, live && *live == host.identity).first;
            }
            if (known->second) hosts[id] = host;
        }
        mailbox->post([self, generation, hosts = std::move(hosts)]() mutable {
            if (self) self->applyAgentHosts(generation, std::move(hosts));
        });
    });
}

void AgentsTabState::applyAgentHosts(std::uint64_t generation, std::map<std::string, AgentHostDescriptor> hosts) {
    // Probes run in order, so an older snapshot's answer never lands after a newer one's;
    // the check only guards against that order ever changing.
    if (generation < agentHostGeneration_) return;
    const auto running = dependencies_.runningApplications->pids();
    std::map<std::string, std::string> labels;
    for (const auto& [id, host] : hosts)
        if (running.contains(host.identity.pid)) labels[id] = host.displayName;
    if (replace(value_.focusLabelByID, std::move(labels))) emit changed();
}

}  // namespace quaylight
