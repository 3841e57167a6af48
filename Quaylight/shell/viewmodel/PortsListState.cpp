/*
 * Keeps the Ports list's value and turns scan frames and the user's choices into it. Setters go
 * through `replace`, which reports whether a field moved, and `publishIf` emits `changed()` only
 * then. `apply` combines the results of its steps with `|=`, so several writes in one frame give
 * one signal. A failed frame is logged once per run of failures and swaps in a fixed message. A
 * successful frame rebuilds the activity maps only when activity differs, recomputes focus labels
 * from the running PIDs, rechecks the agent scope's provider, and swaps in the scan unless it
 * matches the one shown. `prepareForMonitoring` creates the focus engine that `focusHost` needs,
 * and `clearMonitoring` drops it.
 */
#include "Quaylight/shell/viewmodel/PortsListState.h"

#include <utility>

#include "ProcessCoreKit/support/Log.h"
#include "Quaylight/shell/defaults/SettingsKeys.h"
#include "Quaylight/shell/viewmodel/FailedScanLog.h"
#include "Quaylight/shell/viewmodel/PanelStateSupport.h"
#include "QuaylightKit/focus/FocusTargetResolver.h"

namespace quaylight {

namespace {

constexpr const char* kFailedScanText = "Couldn\u2019t read local ports.";

// Whether two scans found the same: the same rows and agents. The time a scan ran and the
// machine's process count are no part of the list.
bool sameFindings(const ScanResult& a, const ScanResult& b) {
    return a.listeners == b.listeners && a.agentPresence == b.agentPresence;
}

}  // namespace

PortsListState::PortsListState(Dependencies dependencies, QObject* parent)
    : QObject(parent), dependencies_(std::move(dependencies)) {
    // Reads the stored display settings at construction, so the list has them before the first
    // opening; `prepareForMonitoring` reads them again.
    const DisplaySettings settings(*dependencies_.defaults);
    value_.displayFields = settings.visibleFields();
    value_.rowDensity = settings.rowDensity();
}

// There is no ScanResult while loading or failed, so callers get an empty snapshot then.
AgentProcessPresenceSnapshot PortsListState::agentPresence() const {
    if (const auto* result = value_.loaded()) return result->agentPresence;
    return AgentProcessPresenceSnapshot::empty();
}

void PortsListState::publishIf(bool changed) {
    if (changed) emit this->changed();
}

void PortsListState::setSearchText(std::string value) { publishIf(replace(value_.searchText, std::move(value))); }
void PortsListState::setFilter(FilterCategory value) { publishIf(replace(value_.filter, value)); }
// Persists after setting, so the stored key gets the value just applied; it is written even when
// the filter was already that value.
void PortsListState::chooseFilter(FilterCategory value) {
    setFilter(value);
    persistLastUsedFilter();
}
void PortsListState::setSortMode(ListenerSortMode value) { publishIf(replace(value_.sortMode, value)); }
void PortsListState::setShowSystem(bool value) { publishIf(replace(value_.showSystem, value)); }
void PortsListState::setExactAgentScope(std::optional<ExactAgentPortScope> value) {
    publishIf(replace(value_.exactAgentScope, std::move(value)));
}
void PortsListState::setDisplayFields(RowVisibleFields value) { publishIf(replace(value_.displayFields, value)); }
void PortsListState::setRowDensity(DisplaySettings::RowDensity value) { publishIf(replace(value_.rowDensity, value)); }

void PortsListState::persistLastUsedFilter() {
    dependencies_.defaults->setString(SettingsKeys::lastUsedFilter, std::string(rawValue(value_.filter)));
}

// ---- Monitoring

bool PortsListState::clearActivity() {
    // Emptying this makes the next frame with any activity differ from it, so that frame rebuilds
    // its maps; a frame with empty activity needs no rebuild because the maps are cleared here.
    appliedActivity_.clear();
    // Bitwise `|` rather than `||`, so all three maps are cleared; `||` would stop at the first
    // one that changed.
    return replace(value_.activityByID, {}) | replace(value_.cpuPercentByID, {}) | replace(value_.focusLabelByID, {});
}

void PortsListState::prepareForMonitoring() {
    value_.state = PortsLoading{};
    clearActivity();
    // The system rows stay hidden when nothing is stored.
    value_.showSystem = dependencies_.defaults->boolValue(SettingsKeys::showSystemRows).value_or(false);
    const DisplaySettings settings(*dependencies_.defaults);
    value_.displayFields = settings.visibleFields();
    value_.rowDensity = settings.rowDensity();
    value_.exactAgentScope.reset();
    // A fresh engine for each opening; until this runs, `focusHost` does nothing.
    focusEngine_.emplace(dependencies_.makeFocusEngine());
    // An opening always starts by loading: announced even when the list was loading already.
    emit changed();
}

void PortsListState::apply(const ScanFrame& frame) {
    const ScanResult* result = frame.scanned();
    if (!result) {
        // Logs only at the start of a run of failures. Once the state holds PortsFailed, later
        // failures skip the log until a successful frame or a new opening replaces the state. A
        // frame without an error code is logged as unexpectedFailure.
        if (!value_.failedMessage())
            logging::write(LogSeverity::warning, "panel",
                           failedScanLogText(frame.failure().value_or(ScanError::unexpectedFailure),
                                             processIsOutOfDescriptors()));
        // Only the focus labels are dropped. The activity maps and the scope stay, and every
        // failed frame announces, even a repeat.
        value_.focusLabelByID.clear();
        value_.state = PortsFailed{kFailedScanText};
        emit changed();
        return;
    }
    bool changed = false;
    // A frame carrying a starting filter overrides the current filter; it is written directly,
    // without persisting.
    if (frame.startingFilter) changed |= replace(value_.filter, *frame.startingFilter);

    // Idle listeners give the same figures scan after scan: the maps are rebuilt only when
    // the frame's activity differs from the last one applied.
    if (frame.activity != appliedActivity_) {
        ListenerSorter::ActivityByID activity;
        std::unordered_map<std::string, double> cpu;
        for (const auto& [id, entry] : frame.activity) {
            activity[id] = entry.level;
            // Every id gets an activity level, but only entries with a CPU figure get a key, so a
            // missing key means no figure.
            if (entry.cpuPercent) cpu[id] = *entry.cpuPercent;
        }
        changed |= replace(value_.activityByID, std::move(activity));
        changed |= replace(value_.cpuPercentByID, std::move(cpu));
        appliedActivity_ = frame.activity;
    }
    // Recomputed on every successful frame, because a host may gain or lose a window between scans
    // that find the same rows.
    changed |= replace(value_.focusLabelByID, focusLabels(result->listeners, dependencies_.runningApplications->pids()));
    // Runs before `setLoaded`, and both read this frame's result, so the scope is judged against
    // the findings about to be shown.
    changed |= refreshExactAgentScope(*result);
    changed |= setLoaded(*result);
    publishIf(changed);
}

bool PortsListState::setLoaded(const ScanResult& result) {
    // Most scans of an open panel find what the one before found: then nothing is redrawn,
    // and only the readers of the scan's time hear of it.
    if (auto* shown = std::get_if<ScanResult>(&value_.state); shown && sameFindings(*shown, result)) {
        // The shown scan keeps its rows; only these two fields are copied in place.
        shown->scannedAt = result.scannedAt;
        shown->processCount = result.processCount;
        emit scanTimeChanged();
        return false;
    }
    value_.state = result;
    return true;
}

void PortsListState::clearMonitoring() {
    value_.state = PortsLoading{};
    clearActivity();
    value_.exactAgentScope.reset();
    focusEngine_.reset();
    emit changed();
}

// ---- Focusing and the agent scope

std::unordered_map<std::string, std::string> PortsListState::focusLabels(const std::vector<PortListener>& listeners,
                                                                         const std::set<std::int32_t>& running) {
    std::unordered_map<std::string, std::string> labels;
    for (const auto& listener : listeners) {
        // For example, a listener whose target is PID 412 gets a label only if 412 is among the
        // window-owning PIDs; a listener with no focus target gets none.
        if (!listener.focusTarget || !running.contains(listener.focusTarget->pid)) continue;
        labels[listener.identity.stableID()] = listener.focusTarget->displayName;
    }
    return labels;
}

void PortsListState::focusHost(const PortListener& listener) {
    // The panel is closed or not yet prepared.
    if (!focusEngine_) return;
    const auto running = dependencies_.runningApplications->pids();
    const PortEngine& engine = *focusEngine_;
    const auto resolution = FocusTargetResolver::resolve(
        *listener.process, [&engine](std::int32_t pid) { return engine.detectionSnapshot(pid); },
        [&running](std::int32_t pid) { return running.contains(pid); });
    // Only an Available resolution activates the app; any other outcome leaves the windows as they
    // are.
    if (const auto* available = std::get_if<FocusResolution::Available>(&resolution.value))
        dependencies_.runningApplications->activate(available->pid);
}

bool PortsListState::refreshExactAgentScope(const ScanResult& result) {
    // Keeps the scoped identity and only corrects its provider. The scan's agent presence is
    // searched first, then the listeners. If a listener matches the identity but has no origin, or
    // the identity is found nowhere, the scope stays unchanged.
    if (!value_.exactAgentScope) return false;
    const auto& scope = *value_.exactAgentScope;
    std::optional<AgentKind> provider;
    for (const auto& entry : result.agentPresence.entries) {
        if (entry.identity == scope.identity) {
            provider = entry.provider;
            break;
        }
    }
    if (!provider) {
        for (const auto& listener : result.listeners) {
            if (listener.agentProcess && *listener.agentProcess == scope.identity) {
                if (!listener.agentOrigin) return false;
                provider = listener.agentOrigin;
                break;
            }
        }
    }
    // For example, a scope recorded as claude whose identity the scan now reports as codex is
    // rebuilt as codex and counts as a change.
    if (!provider || *provider == scope.provider) return false;
    value_.exactAgentScope = ExactAgentPortScope{scope.identity, *provider};
    return true;
}

}  // namespace quaylight
