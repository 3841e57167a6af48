#pragma once
// The Agents tab's state: owns the AgentsTab value (provider filter, open row, host labels)
// and announces with one `changed()` every change of it and every inventory publication
// the panel would draw differently. A burst of hook events is announced once.
//
// Lives on the GUI thread. Host probes run on one serial queue, shared by all instances
// unless one is given; their answers come back queued under a QPointer and a generation.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <QObject>

#include "Quaylight/agent-inventory/coordinator/AgentInventoryCoordinator.h"
#include "Quaylight/shell/viewmodel/AgentsActions.h"
#include "Quaylight/shell/viewmodel/AgentsTab.h"
#include "Quaylight/shell/viewmodel/RunningApplications.h"

namespace quaylight {

class GuiMailbox;
class SerialQueue;

class AgentsTabState : public QObject, public AgentsActions {
    Q_OBJECT
public:
    struct Dependencies {
        // Which PIDs own a top-level window, and bringing one to the front.
        std::shared_ptr<RunningApplications> runningApplications;
        // The live identity of a PID; callable from any thread.
        std::function<std::optional<ProcessIdentity>(std::int32_t pid)> focusHostResolver;
        // Where host probes run; one queue shared by all instances when unset.
        std::shared_ptr<SerialQueue> focusProbeQueue;
    };

    // Watches `inventory`, which outlives this state.
    AgentsTabState(Dependencies dependencies, AgentInventoryCoordinator& inventory, QObject* parent = nullptr);
    ~AgentsTabState() override;

    const AgentsTab& value() const { return value_; }

    // ---- AgentsActions.
    void setFilter(AgentProviderFilter filter) override;
    void setExpandedRowKey(std::optional<std::string> rowKey) override;
    void focusAgentHost(const AgentSessionSnapshot& session) override;

    // An opening starts with all providers and no open row.
    void prepareForMonitoring();
    // The panel closed: no open row, and no host labels until the next publication.
    void clearMonitoring();

signals:
    void changed();

private:
    void inventoryPublished();
    void observeInventory(const AgentInventorySnapshot& snapshot);
    void applyAgentHosts(std::uint64_t generation, std::map<std::string, AgentHostDescriptor> hosts);

    Dependencies dependencies_;
    AgentInventoryCoordinator& inventory_;
    std::shared_ptr<GuiMailbox> mailbox_;
    AgentsTab value_;
    AgentInventoryCoordinator::ObserverID inventoryObserver_ = 0;
    std::optional<AgentInventorySnapshot> redrawnInventory_;  // what `changed` last announced of it
    bool inventoryRedrawPending_ = false;  // a redraw waits for the inputs queued behind a publication
    // Agent host labels computed from an older snapshot than the last one are dropped.
    std::uint64_t agentHostGeneration_ = 0;
};

}  // namespace quaylight
