/*
 * Reads a process through Libproc and fills a ProcessSnapshot at several depths. Every variant
 * starts in openProcess, which opens the PID, reads its BSD info and fills identity, name, parent,
 * uid, sameUser and executable path. The variants then add only what they need: task readings
 * through readTask, argv, and a bundle identifier taken from the executable path. The
 * agent-presence path first asks mayBeAgent, which looks only at the executable path and the
 * command name, so most processes are dropped before they are opened. activitySnapshot reopens an
 * earlier snapshot's PID and refreshes only its task readings.
 */
#include "ProcessCoreKit/reader/ProcessReader.h"

#include <unistd.h>

#include "ProcessCoreKit/recognition/AgentProcessDetector.h"
#include "ProcessCoreKit/reader/BundleID.h"
#include "ProcessCoreKit/support/Text.h"

namespace quaylight {
namespace {

// Keeps the opened handle beside the snapshot built from it, so callers can make further reads
// (task info, argv) on the same handle.
struct OpenedProcess {
    Libproc::Process process;
    ProcessSnapshot snapshot;
};

// Every variant starts alike: the stat read (and the user gate when `onlyUID` is given),
// then identity, name, parent, uid, `sameUser` against `myUID`, and the executable path.
std::optional<OpenedProcess> openProcess(const Libproc& proc, std::int32_t pid, std::uint32_t myUID,
                                         bool onlyMyUID) {
    auto process = proc.open(pid);
    // A PID that cannot be opened, for example one whose process has exited, yields nothing.
    if (!process) return std::nullopt;
    auto info = process->bsdInfo();
    // With onlyMyUID set, another user's process is rejected before anything more is read; without
    // it, the uid is only recorded and compared into sameUser below.
    if (!info || (onlyMyUID && info->uid != myUID)) return std::nullopt;
    ProcessSnapshot snapshot;
    // The identity pairs the PID with its start time in seconds and microseconds, so a later
    // process reusing the PID gets a different identity; activitySnapshot compares these fields.
    snapshot.identity = ProcessIdentity{info->pid, info->startTimeSeconds, info->startTimeMicroseconds};
    // An empty command name leaves `name` unset rather than holding an empty string.
    if (!info->commandName.empty()) snapshot.name = decodeUtf8Lossy(info->commandName);
    snapshot.parentPID = info->parentPID;
    snapshot.uid = info->uid;
    snapshot.sameUser = info->uid == myUID;
    snapshot.executablePath = process->execPath();
    return OpenedProcess{std::move(*process), std::move(snapshot)};
}

// Sets cpuReadable and both readings together. When task info cannot be read, values copied in
// from an earlier snapshot are cleared, so a refreshed snapshot never keeps old memory or CPU
// figures.
void readTask(const Libproc::Process& process, ProcessSnapshot& snapshot) {
    if (auto task = process.taskInfo()) {
        snapshot.cpuReadable = true;
        snapshot.residentMemoryBytes = task->residentBytes;
        // Task time arrives in ticks and is scaled to nanoseconds by the timebase Libproc reports.
        snapshot.cpuTimeNanos = nanoseconds(task->totalTicks, Libproc::machTimebase());
    } else {
        snapshot.cpuReadable = false;
        snapshot.residentMemoryBytes.reset();
        snapshot.cpuTimeNanos.reset();
    }
}

}  // namespace

// The real user id of this process, not the effective one.
std::uint32_t ProcessReader::currentUID() { return ::getuid(); }

std::optional<ProcessSnapshot> ProcessReader::enrichedSnapshot(std::int32_t pid, std::uint32_t myUID,
                                                               bool includeArgv) const {
    // Passing true rejects another user's process during the stat read.
    auto opened = openProcess(proc, pid, myUID, true);
    if (!opened) return std::nullopt;
    auto& [process, snapshot] = *opened;
    readTask(process, snapshot);
    // argv is read only on request, because it is one of the costly reads.
    if (includeArgv) snapshot.argv = process.argv();
    snapshot.bundleIdentifier = BundleID::forExecutablePath(snapshot.executablePath);
    return snapshot;
}

// Answers true as soon as the path alone matches: a native installed Claude candidate, an agent
// basename, or a script interpreter. Only otherwise does it read the command name; if that read
// fails, it answers true so the full read decides. For example, a path whose basename is an agent
// kind returns true without reading the command name.
bool ProcessReader::mayBeAgent(std::int32_t pid, const std::optional<std::string>& path) const {
    // The command name has not been read yet, so this check uses the fixed name "claude".
    if (AgentProcessDetector::isNativeInstalledClaudeCandidate(std::string("claude"), path)) return true;
    if (auto base = path ? pathBasename(*path) : std::nullopt;
        base && (AgentProcessDetector::agentKindForBasename(*base) || AgentProcessDetector::isScriptInterpreter(*base)))
        return true;
    auto raw = proc.commandName(pid);
    if (!raw) return true;  // cannot tell: the full read decides
    std::optional<std::string> name;
    // An empty command name counts as no name.
    if (!raw->empty()) name = decodeUtf8Lossy(*raw);
    auto basename = basenameOrName(path, name);
    // The command name is tested only as an agent kind; the basename is tested both as an agent
    // kind and as a script interpreter.
    return (name && AgentProcessDetector::agentKindForBasename(*name)) ||
           (basename && (AgentProcessDetector::agentKindForBasename(*basename) ||
                         AgentProcessDetector::isScriptInterpreter(*basename)));
}

std::optional<ProcessSnapshot> ProcessReader::agentPresenceSnapshot(std::int32_t pid, std::uint32_t myUID) const {
    // Reads only the executable path here, then takes the same route as a caller that already has
    // it.
    return agentPresenceSnapshot(pid, myUID, proc.executablePath(pid));
}

std::optional<ProcessSnapshot> ProcessReader::agentPresenceSnapshot(
    std::int32_t pid, std::uint32_t myUID, const std::optional<std::string>& executablePath) const {
    // Most processes are plainly no agent by their executable and command name, which two
    // small reads tell; only the others are opened and read in full.
    if (!mayBeAgent(pid, executablePath)) return std::nullopt;
    // Only processes that mayBeAgent let through are opened in full, and only those of myUID.
    auto opened = openProcess(proc, pid, myUID, true);
    if (!opened) return std::nullopt;
    auto& [process, snapshot] = *opened;

    auto basename = basenameOrName(snapshot.executablePath, snapshot.name);
    // A process with neither an executable path nor a name cannot be matched against any rule.
    if (!basename) return std::nullopt;
    bool nameIsAgent = snapshot.name && AgentProcessDetector::agentKindForBasename(*snapshot.name);
    bool basenameIsAgent = AgentProcessDetector::agentKindForBasename(*basename).has_value();
    bool basenameIsInterpreter = AgentProcessDetector::isScriptInterpreter(*basename);
    bool nativeCandidate = AgentProcessDetector::isNativeInstalledClaudeCandidate(snapshot.name, snapshot.executablePath);
    // The full read repeats the tests with the real command name. A process that mayBeAgent let
    // through only because its command-name read failed ends here when none of the four tests
    // matches.
    if (!basenameIsAgent && !nameIsAgent && !nativeCandidate && !basenameIsInterpreter) return std::nullopt;

    // Codex's shared daemon runs the Codex executable itself: only its arguments tell it
    // from a session.
    bool basenameIsCodex = AgentProcessDetector::agentKindForBasename(*basename) == AgentKind::codex;
    // argv is read for an interpreter, a native candidate, a name that matches while the basename
    // does not, and any Codex basename. A process whose basename is some other agent kind keeps
    // argv empty.
    if (basenameIsInterpreter || nativeCandidate || (nameIsAgent && !basenameIsAgent) || basenameIsCodex)
        snapshot.argv = process.argv();
    snapshot.bundleIdentifier = BundleID::forExecutablePath(snapshot.executablePath);
    return snapshot;
}

std::optional<ProcessSnapshot> ProcessReader::detectionSnapshot(std::int32_t pid, std::uint32_t myUID) const {
    // myUID serves only to set sameUser and to decide whether argv is read; any user's process
    // gets a snapshot.
    return anyProcess(pid, myUID, true);
}

std::optional<ProcessSnapshot> ProcessReader::liveResolveSnapshot(std::int32_t pid) const {
    // Passing false means argv is never read, whoever owns the process.
    return anyProcess(pid, currentUID(), false);
}

std::optional<ProcessSnapshot> ProcessReader::liveResolveSnapshotWithArgv(std::int32_t pid) const {
    return anyProcess(pid, currentUID(), true);
}

// openProcess is called with false, so processes of every uid are returned.
std::optional<ProcessSnapshot> ProcessReader::anyProcess(std::int32_t pid, std::uint32_t myUID, bool withArgv) const {
    auto opened = openProcess(proc, pid, myUID, false);
    if (!opened) return std::nullopt;
    auto& [process, snapshot] = *opened;
    // Even with withArgv set, argv is read only when sameUser is true, so another user's arguments
    // are never read.
    if (withArgv && snapshot.sameUser) snapshot.argv = process.argv();
    snapshot.bundleIdentifier = BundleID::forExecutablePath(snapshot.executablePath);
    return snapshot;
}

std::optional<ProcessSnapshot> ProcessReader::activitySnapshot(const ProcessSnapshot& from, std::uint32_t myUID) const {
    // An earlier snapshot of another user is refused before anything is opened: sameUser must be
    // set and its uid must equal myUID.
    if (!from.sameUser || !from.uid || *from.uid != myUID) return std::nullopt;
    auto process = proc.open(from.identity.pid);
    if (!process) return std::nullopt;
    auto info = process->bsdInfo();
    // The start time must match the earlier identity exactly. A PID now held by a newer process,
    // or a process whose uid has changed, yields nothing.
    if (!info || info->uid != myUID || info->startTimeSeconds != from.identity.startTimeSeconds ||
        info->startTimeMicroseconds != from.identity.startTimeMicroseconds)
        return std::nullopt;
    // The copy keeps the earlier name, path, argv and bundle identifier; only the task readings
    // are replaced.
    ProcessSnapshot snapshot = from;
    snapshot.sameUser = true;
    readTask(*process, snapshot);
    return snapshot;
}

}  // namespace quaylight
