/*
 * Turns one agent session snapshot and the list's context for its row into the plain strings and
 * flags that the row draws. agentRowTexts is the entry point. It calls the smaller helpers here
 * for location, elapsed time, spoken age, the accessibility summary, the state explanation and the
 * sorted ports, and it fills every field from its two arguments alone. nextAgentRowTextChange
 * tells the caller when the elapsed text can next change. rowStopAvailability picks the
 * availability that goes into a row's context. No state is kept between calls, and "now" always
 * comes from the caller.
 */
#include "Quaylight/popover/model/AgentRowTexts.h"

#include <fmt/format.h>

#include <algorithm>

#include "ProcessCoreKit/support/Text.h"
#include "Quaylight/agent-inventory/list/AgentInventoryListModel.h"
#include "QuaylightKit/list/DisplayLabels.h"

namespace quaylight {

namespace {

std::int64_t wholeSecondsBetween(WallTime earlier, WallTime later) {
    // Toward zero, as a duration cast does: a start 1.5 s ahead is -1, not -2.
    return std::chrono::duration_cast<std::chrono::seconds>(later - earlier).count();
}

// "1 minute" and "12 minutes"; any count other than 1, including 0 or a negative one, takes the
// "s": "0 ports".
std::string counted(std::int64_t count, std::string_view unit) {
    return fmt::format("{} {}{}", count, unit, count == 1 ? "" : "s");
}

std::string evidenceText(AgentEvidence evidence) {
    switch (evidence) {
        case AgentEvidence::process: return "Process detected";
        case AgentEvidence::providerHook: return "Provider event";
        case AgentEvidence::processAndProviderHook: return "Provider event + local process";
    }
    return {};
}

// True only for an exact relationship with at least one listener. An exact relationship with no
// listeners counts as none here, so the ports button falls back to the provider's ports.
bool hasExactRelatedPorts(const AgentSessionSnapshot& session) {
    return session.portRelationship == PortRelationshipConfidence::exact && !session.relatedListenerIDs.empty();
}

}  // namespace

std::string agentStateLabel(AgentSessionState state) {
    return std::string(AgentInventoryListModel::stateLabel(state));
}

std::string agentLocationText(const AgentExecutionLocation& location) {
    switch (location.kind) {
        // A remote location shows the provider's label when the snapshot carries one, else the
        // generic word.
        case AgentExecutionLocation::Kind::remote: return location.providerLabel.value_or("Remote");
        case AgentExecutionLocation::Kind::local: return "Local";
        case AgentExecutionLocation::Kind::unknown: break;
    }
    return "Location unknown";
}

std::string agentStateExplanation(const AgentSessionSnapshot& session) {
    // A detail carried by the session overrides every built-in explanation below.
    if (session.stateDetail) return *session.stateDetail;
    // Provider-hook-only evidence means no local process was seen, so the waiting and detected
    // texts describe a reported session instead of a running process.
    bool hookOnly = session.evidence == AgentEvidence::providerHook;
    switch (session.state) {
        case AgentSessionState::needsAttention: return "The agent is blocked on your input or approval.";
        case AgentSessionState::working: return "The agent reported or showed active work.";
        case AgentSessionState::waiting:
            return hookOnly ? "The session is open — the provider reported the last turn completed."
                            : "The agent is running and recently idle.";
        case AgentSessionState::detected:
            return hookOnly ? "A provider session was reported. No local agent process has been confirmed."
                            : "A local agent process is running. Quaylight can't yet tell working from waiting for it.";
        case AgentSessionState::recentlyFinished: return "This session ended a moment ago.";
    }
    return {};
}

std::string agentElapsedText(const std::optional<WallTime>& startedAt, WallTime now) {
    if (!startedAt) return "—";
    // The difference goes to the label as is, so a start still ahead passes a negative count.
    return UptimeDisplay::label(wholeSecondsBetween(*startedAt, now));
}

std::string spokenAge(WallTime since, WallTime now) {
    // Only the largest unit, and never seconds: the row's accessible name carries this, and a
    // name that changed every second would be announced every second.
    const auto seconds = wholeSecondsBetween(since, now);
    // A negative age reads the same as any age under two minutes.
    if (seconds < 0) return counted(1, "minute");
    if (seconds >= 86'400) return counted(seconds / 86'400, "day");
    if (seconds >= 3'600) return counted(seconds / 3'600, "hour");
    // Worked through: 59 s gives "1 minute", 119 s gives 119/60 = 1 and so "1 minute", 720 s gives
    // "12 minutes", 3 599 s gives "59 minutes", 3 600 s gives "1 hour" and 90 000 s gives 90
    // 000/86 400 = 1 and so "1 day".
    return counted(seconds < 60 ? 1 : seconds / 60, "minute");
}

// The parts keep a fixed order: provider, state, host app, project, PID, location, age, ports.
// Missing optional parts are dropped, not left empty, so a bare session reads like "Codex,
// working, unknown app, local, 1 minute".
std::string agentAccessibilitySummary(const AgentSessionSnapshot& session, WallTime now) {
    std::vector<std::string> parts;
    parts.push_back(std::string(shortDisplayName(session.provider)));
    parts.push_back(asciiLowercased(agentStateLabel(session.state)));
    parts.push_back(session.controlSurface ? session.controlSurface->displayName : "unknown app");
    if (session.projectName) parts.push_back(*session.projectName);
    if (session.processIdentity) parts.push_back(fmt::format("PID {}", session.processIdentity->process.pid));
    parts.push_back(asciiLowercased(agentLocationText(session.executionLocation)));
    if (session.startedAt) parts.push_back(spokenAge(*session.startedAt, now));
    // This counts listener entries, not distinct ports, and with an exact relationship and no
    // listeners it still adds "0 related ports".
    if (session.portRelationship == PortRelationshipConfidence::exact)
        parts.push_back(counted(static_cast<std::int64_t>(session.relatedListenerIDs.size()), "related port"));
    return fmt::format("{}", fmt::join(parts, ", "));
}

// Worked through: at an age of 42.3 s the step is 1 s, and 42 + 1 gives start + 43 s. At 5 min 10
// s the step is 1 min, and 5 + 1 gives start + 6 min. At exactly 60 s the minute step applies,
// giving start + 2 min.
std::optional<WallTime> nextAgentRowTextChange(const AgentSessionSnapshot& session, WallTime now) {
    if (!session.startedAt) return std::nullopt;
    const auto start = *session.startedAt;
    const auto age = now - start;
    // A start still ahead reads "0s" until it is a second old.
    if (age < Microseconds::zero()) return start + std::chrono::seconds(1);
    const Microseconds step = age < std::chrono::minutes(1) ? Microseconds(std::chrono::seconds(1))
                                                            : Microseconds(std::chrono::minutes(1));
    // Duration division truncates to whole steps, so the result is always the first step boundary
    // strictly after the current age.
    return start + (age / step + 1) * step;
}

std::vector<std::int64_t> sortedRelatedPorts(const AgentSessionSnapshot& session) {
    std::vector<std::int64_t> ports;
    // Listeners sharing a port collapse into one entry: {8080, 3000, 8080} becomes {3000, 8080}.
    for (const auto& identity : session.relatedListenerIDs) ports.push_back(identity.port);
    std::sort(ports.begin(), ports.end());
    ports.erase(std::unique(ports.begin(), ports.end()), ports.end());
    return ports;
}

AgentStopAvailability rowStopAvailability(const AgentSessionSnapshot& session,
                                          const std::map<std::string, AgentStopAvailability>& byID) {
    // This is checked before the lookup, so a live entry under the same key is never consulted for
    // a finished row.
    if (session.state == AgentSessionState::recentlyFinished) return AgentStopAvailability::finished;
    auto found = byID.find(session.rowKey());
    // A key missing from the map reads as having no local process to stop.
    return found == byID.end() ? AgentStopAvailability::noLocalProcess : found->second;
}

AgentRowTexts agentRowTexts(const AgentSessionSnapshot& session, const AgentRowContext& context) {
    AgentRowTexts texts;
    texts.rowKey = session.rowKey();
    texts.provider = session.provider;
    texts.state = session.state;
    texts.isExpanded = context.isExpanded;

    texts.providerName = std::string(shortDisplayName(session.provider));
    texts.hasProject = session.projectName.has_value();
    texts.title = session.projectName.value_or("Project unknown");
    bool exact = session.portRelationship == PortRelationshipConfidence::exact;
    // "3 ports" counts listener entries, so it can exceed the number of cells in relatedPortCells
    // after duplicates are removed.
    if (exact)
        texts.relatedPortsText =
            counted(static_cast<std::int64_t>(session.relatedListenerIDs.size()), "port");
    texts.location = agentLocationText(session.executionLocation);
    texts.elapsed = agentElapsedText(session.startedAt, context.now);
    texts.accessibilitySummary = agentAccessibilitySummary(session, context.now);
    texts.accessibilityHint = context.isExpanded ? "Collapses details" : "Expands details";

    texts.evidenceFact = evidenceText(session.evidence);
    texts.hostFact = session.controlSurface ? session.controlSurface->displayName : "Unknown app";
    if (session.processIdentity) texts.pidFact = fmt::format("PID {}", session.processIdentity->process.pid);
    texts.stateExplanation = agentStateExplanation(session);
    // An exact relationship with no listeners sets neither a caption nor a note, so the detail
    // band shows nothing about ports.
    switch (session.portRelationship) {
        case PortRelationshipConfidence::exact:
            if (!session.relatedListenerIDs.empty()) {
                texts.relatedCaption = "Related local listeners";
                for (auto port : sortedRelatedPorts(session)) texts.relatedPortCells.push_back(std::to_string(port));
            }
            break;
        case PortRelationshipConfidence::noneObserved: texts.relatedNote = "No related local listeners detected"; break;
        case PortRelationshipConfidence::unavailable: texts.relatedNote = "Exact port relationship unavailable"; break;
    }

    // A focus label takes precedence. The host-not-running note appears only when nothing can be
    // focused but a host app is known, and a session with neither gets neither.
    if (context.focusLabel)
        texts.focusAccessibleName = "Focus App — " + *context.focusLabel;
    else if (session.controlSurface)
        texts.hostNotRunningNote = session.controlSurface->displayName + " isn’t running.";
    // The same test as hasExactRelatedPorts, so the button never offers related ports that the
    // detail band would show as empty; otherwise the title reads like "View Codex ports".
    if (hasExactRelatedPorts(session)) {
        texts.portsAction = AgentRowTexts::PortsAction::related;
        texts.portsButtonTitle = "View related ports";
    } else {
        texts.portsAction = AgentRowTexts::PortsAction::provider;
        texts.portsButtonTitle = "View " + texts.providerName + " ports";
    }
    // A finished row never offers Stop, whatever availability it was handed: its process
    // may already back a new live session under the same id.
    bool finished = session.state == AgentSessionState::recentlyFinished;
    // Stop shows only when all three hold: a known PID, an unfinished session and availability
    // reported as available.
    if (session.processIdentity && !finished && context.stopAvailability == AgentStopAvailability::available)
        texts.stopAccessibleName =
            fmt::format("Stop {} agent, PID {}", texts.providerName, session.processIdentity->process.pid);
    // Only the two blocking cases get a note. An available or finished row leaves stopNote unset.
    switch (context.stopAvailability) {
        case AgentStopAvailability::noLocalProcess:
            texts.stopNote = "Stop unavailable — no local agent process to signal.";
            break;
        case AgentStopAvailability::sharedProcess:
            texts.stopNote = "Stop unavailable — this process backs multiple agent sessions.";
            break;
        case AgentStopAvailability::available:
        case AgentStopAvailability::finished: break;
    }
    return texts;
}

}  // namespace quaylight
