#pragma once
// The Ports list's state: owns the PortsList value the popover draws and announces every
// change of it with one `changed()`, whatever the call wrote. A scan that found what the one
// before found announces only `scanTimeChanged()`, for the few readers of its time.
//
// Lives on the GUI thread. The panel's coordinator (QuaylightViewModel) feeds it the scan
// loop's frames; the Ports page writes the user's choices through PortsActions.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QObject>

#include "Quaylight/shell/viewmodel/PortsActions.h"
#include "Quaylight/shell/viewmodel/PortsList.h"
#include "Quaylight/shell/viewmodel/RunningApplications.h"
#include "QuaylightKit/engine/PortEngine.h"
#include "QuaylightKit/platform/UserDefaults.h"
#include "QuaylightKit/session/ScanFrame.h"

namespace quaylight {

class PortsListState : public QObject, public PortsActions {
    Q_OBJECT
public:
    struct Dependencies {
        std::shared_ptr<UserDefaults> defaults;
        // Which PIDs own a top-level window, and bringing one to the front.
        std::shared_ptr<RunningApplications> runningApplications;
        // Process lookups for listener focusing; a new engine per panel opening.
        std::function<PortEngine()> makeFocusEngine;
    };

    explicit PortsListState(Dependencies dependencies, QObject* parent = nullptr);

    const PortsList& value() const { return value_; }
    // The loaded scan's agent presence; empty while loading or failed.
    AgentProcessPresenceSnapshot agentPresence() const;

    // ---- PortsActions: the user's choices.
    void setSearchText(std::string value) override;
    void chooseFilter(FilterCategory value) override;
    void setFilter(FilterCategory value) override;
    void setSortMode(ListenerSortMode value) override;
    void clearExactScope() override { setExactAgentScope(std::nullopt); }
    void focusHost(const PortListener& listener) override;
    void setShowSystem(bool value);
    void setExactAgentScope(std::optional<ExactAgentPortScope> value);
    void setDisplayFields(RowVisibleFields value);
    void setRowDensity(DisplaySettings::RowDensity value);
    // Remembers the filter shown as the last used one.
    void persistLastUsedFilter();

    // ---- The panel scan loop's events, through the coordinator.
    // Starts an opening: loading, no activity or labels, no scope, the stored settings.
    void prepareForMonitoring();
    void apply(const ScanFrame& frame);
    void clearMonitoring();

    // Host-app name per listener stable id, for listeners whose host owns a window now.
    static std::unordered_map<std::string, std::string> focusLabels(const std::vector<PortListener>& listeners,
                                                                    const std::set<std::int32_t>& runningApplicationPIDs);

signals:
    void changed();
    // A scan found the same rows and agents as the one before: `changed` is not emitted,
    // and only the time the shown scan ran (and its process count) moved.
    void scanTimeChanged();

private:
    void publishIf(bool changed);
    bool clearActivity();
    bool refreshExactAgentScope(const ScanResult& result);
    bool setLoaded(const ScanResult& result);

    Dependencies dependencies_;
    PortsList value_;
    ScanFrame::ActivityByID appliedActivity_;  // the last frame's, behind the activity and CPU maps
    std::optional<PortEngine> focusEngine_;
};

}  // namespace quaylight
