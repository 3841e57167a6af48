/*
 * Reads process facts from a procfs tree through descriptors opened relative to one root
 * descriptor. Free helpers read files and links with openat and readlinkat, list numeric directory
 * entries with raw getdents64, and parse stat, cmdline and /proc/stat text. Libproc combines them
 * into one-shot reads by PID. Libproc::Process holds an O_PATH descriptor on one PID directory and
 * caches its parsed stat line, so its bsdInfo and taskInfo share one read. Start times come from
 * ticks since boot plus a boot time read once per Libproc under call_once, and listening sockets
 * are found by matching each fd link's socket inode against a prebuilt ListeningSocketTable.
 */
#include "ProcessCoreKit/platform/Libproc.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>
#include <mutex>

#include "ProcessCoreKit/platform/ListeningSocketTable.h"
#include "ProcessCoreKit/support/Text.h"

namespace quaylight {
namespace {

// Unsigned 128-bit type, so the product of two 64-bit values is exact before it is clamped.
__extension__ typedef unsigned __int128 UInt128;

constexpr std::uint64_t kMax64 = std::numeric_limits<std::uint64_t>::max();

// Clamps at 2^64 - 1 instead of wrapping; testing a > max - b avoids computing the overflowing
// sum, e.g. (max - 1) + 5 gives max.
std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b) { return a > kMax64 - b ? kMax64 : a + b; }

std::uint64_t saturatingMul(std::uint64_t a, std::uint64_t b) {
    // A 64 by 64 product always fits in 128 bits, so the comparison with kMax64 sees the true
    // value.
    UInt128 product = static_cast<UInt128>(a) * b;
    return product > kMax64 ? kMax64 : static_cast<std::uint64_t>(product);
}

template <class Int>
std::optional<Int> parseInt(std::string_view text) {
    Int value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole view must be consumed: "12 " or "12\n" fail because end stops before the last
    // byte, as do empty text, out-of-range values and a '-' for an unsigned Int.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Reads a whole file relative to `dirfd`, retrying on EINTR; no value when it cannot be
// opened or read.
std::optional<std::string> readFileAt(int dirfd, const char* name) {
    // A negative directory descriptor means the root never opened; no system call is made.
    if (dirfd < 0) return std::nullopt;
    const OwnedDescriptor fd(::openat(dirfd, name, O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (!fd) return std::nullopt;
    std::string data;
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        // EINTR repeats the same read; any other error discards what was appended, so a partial
        // file is never returned.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        data.append(buffer, static_cast<std::size_t>(n));
    }
    return data;
}

// Reads a process's stat line. The kernel produces it whole on the first read, so a read
// that comes back short and ends the line is all of it; anything else takes the general path.
std::optional<std::string> readStatAt(int dirfd, const char* name) {
    if (dirfd < 0) return std::nullopt;
    OwnedDescriptor fd(::openat(dirfd, name, O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (!fd) return std::nullopt;
    char buffer[2048];
    ssize_t n;
    do {
        n = ::read(fd.get(), buffer, sizeof buffer);
    } while (n < 0 && errno == EINTR);
    // Released before the fallback, which opens the file again by name and reads it from the
    // start, so at most one descriptor is held at a time.
    fd.reset();
    // Fast path, e.g. a 300-byte read ending in '\n' is the whole line; a read that fills all 2048
    // bytes or lacks the newline may be cut short, so the file is read again in full.
    if (n > 0 && static_cast<std::size_t>(n) < sizeof buffer && buffer[n - 1] == '\n')
        return std::string(buffer, static_cast<std::size_t>(n));
    return readFileAt(dirfd, name);
}

std::optional<std::string> readLinkAt(int dirfd, const char* name) {
    if (dirfd < 0) return std::nullopt;
    char buffer[4096];
    // readlinkat writes no terminating NUL, so the returned count is the length.
    ssize_t n = ::readlinkat(dirfd, name, buffer, sizeof buffer);
    if (n <= 0) return std::nullopt;
    return std::string(buffer, static_cast<std::size_t>(n));
}

// The "exe" link's target without the kernel's " (deleted)" mark, decoded.
std::optional<std::string> executablePathFromLink(std::optional<std::string> path) {
    if (!path) return std::nullopt;
    constexpr std::string_view deleted = " (deleted)";
    // Strips the suffix added for an unlinked executable, e.g. "/usr/bin/app (deleted)" becomes
    // "/usr/bin/app".
    if (path->ends_with(deleted)) path->resize(path->size() - deleted.size());
    // A target that was only the mark leaves nothing and gives no value.
    if (path->empty()) return std::nullopt;
    return decodeUtf8Lossy(*path);
}

// The "cwd" link's target, decoded.
std::optional<std::string> directoryFromLink(const std::optional<std::string>& path) {
    if (!path || path->empty()) return std::nullopt;
    return decodeUtf8Lossy(*path);
}

// "PID/name" below the procfs root.
struct PidPath {
    // Room for the sign and ten digits of an int32 PID, the slash, a short entry name such as
    // "stat" or "cwd", and the NUL.
    char text[48];
    PidPath(std::int32_t pid, std::string_view name) {
        // Produces a path relative to the root descriptor, e.g. 1234 and "exe" give "1234/exe".
        auto [end, ec] = std::to_chars(text, text + 16, pid);
        *end++ = '/';
        std::memcpy(end, name.data(), name.size());
        end[name.size()] = '\0';
    }
};

bool isAllDigits(const char* name) {
    // An empty name is not numeric.
    if (*name == '\0') return false;
    for (const char* c = name; *c; ++c)
        if (*c < '0' || *c > '9') return false;
    return true;
}

// Calls `visit(name)` for every all-digit entry of an open directory (borrowed: the caller
// keeps and closes it).
// Raw getdents64 rather than opendir: a scan lists hundreds of small directories, and the
// stream's extra fcntl calls and allocation cost more than the listing itself.
template <class Visit>
void forEachNumericEntry(int dirfd, Visit&& visit) {
    // On the stack: a thread_local array would be zeroed in full for every thread the
    // process starts (and at start-up), which costs more than the listings themselves.
    alignas(8) char buffer[32768];
    for (;;) {
        // Fills the buffer with as many variable-length records as fit; 0 ends the directory, and
        // an error other than EINTR ends the listing silently.
        long n = ::syscall(SYS_getdents64, dirfd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        // Records lie back to back, each d_reclen bytes including padding; "." and ".." fail
        // isAllDigits and are skipped.
        for (long offset = 0; offset < n;) {
            auto* entry = reinterpret_cast<const dirent64*>(buffer + offset);
            if (isAllDigits(entry->d_name)) visit(entry->d_name);
            offset += entry->d_reclen;
        }
    }
}

}  // namespace

// Splits at the first '(' and the last ')', so a name such as "a) b" stays whole, e.g. "42 (a) b)
// S 1 ..." gives pid 42, name "a) b", state 'S', parent 1.
std::optional<StatFields> parseStatLine(std::string_view line) {
    auto open = line.find('(');
    auto close = line.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) return std::nullopt;

    StatFields fields;
    std::string_view pidText = line.substr(0, open);
    while (!pidText.empty() && pidText.back() == ' ') pidText.remove_suffix(1);
    // The text before '(' with trailing spaces trimmed must parse in full as the PID.
    auto pid = parseInt<std::int32_t>(pidText);
    if (!pid) return std::nullopt;
    fields.pid = *pid;
    fields.commandName = std::string(line.substr(open + 1, close - open - 1));

    // Fields after the name, numbered as in proc(5): state is field 3.
    std::vector<std::string_view> rest;
    rest.reserve(24);
    std::string_view tail = line.substr(close + 1);
    std::size_t pos = 0;
    // Stops at 22 tokens, which reach field 24 (rss); the rest of the line is not split.
    while (pos < tail.size() && rest.size() < 22) {
        while (pos < tail.size() && (tail[pos] == ' ' || tail[pos] == '\n')) ++pos;
        std::size_t end = pos;
        while (end < tail.size() && tail[end] != ' ' && tail[end] != '\n') ++end;
        if (end > pos) rest.push_back(tail.substr(pos, end - pos));
        pos = end;
    }
    // Maps a proc(5) field number to its token: field 3 is rest[0], field 24 is rest[21].
    auto field = [&](int number) { return rest[static_cast<std::size_t>(number - 3)]; };
    // Too few tokens or a state wider than one character rejects the line before any index is
    // used.
    if (rest.size() < 22 || field(3).size() != 1) return std::nullopt;
    fields.state = field(3)[0];
    auto ppid = parseInt<std::int32_t>(field(4));
    auto utime = parseInt<std::uint64_t>(field(14));
    auto stime = parseInt<std::uint64_t>(field(15));
    auto start = parseInt<std::uint64_t>(field(22));
    auto rss = parseInt<std::int64_t>(field(24));
    if (!ppid || !utime || !stime || !start || !rss) return std::nullopt;
    fields.parentPID = *ppid;
    fields.userTicks = *utime;
    fields.systemTicks = *stime;
    fields.startTicks = *start;
    // RSS is printed signed; zero or negative counts as no resident pages.
    fields.residentPages = *rss > 0 ? static_cast<std::uint64_t>(*rss) : 0;
    return fields;
}

std::optional<std::vector<std::string>> parseCmdline(std::string_view bytes) {
    std::vector<std::string> args;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        auto end = bytes.find('\0', pos);
        // A final string without a NUL is still taken, since end falls back to the size.
        if (end == std::string_view::npos) end = bytes.size();
        args.push_back(decodeUtf8Lossy(bytes.substr(pos, end - pos)));
        pos = end + 1;
    }
    // A process that rewrote its title pads the rest of its old argument area with zero
    // bytes, which read as a run of empty arguments. Two or more at the end are that
    // padding; a single one may be a real empty argument and stays, as do those between.
    std::size_t trailingEmpty = 0;
    while (trailingEmpty < args.size() && args[args.size() - 1 - trailingEmpty].empty()) ++trailingEmpty;
    // Traced: "a\0\0\0" splits into "a", "", "" and trims to "a"; "a\0\0" gives "a", "" and keeps
    // the empty one; a list that is empty throughout is left as it is by the second test.
    if (trailingEmpty >= 2 && trailingEmpty < args.size()) args.resize(args.size() - trailingEmpty);
    // Only empty input leaves no arguments, and that yields no value rather than an empty list.
    if (args.empty()) return std::nullopt;
    return args;
}

std::optional<std::uint64_t> parseBootTime(std::string_view procStat) {
    std::size_t pos = 0;
    while (pos < procStat.size()) {
        auto end = procStat.find('\n', pos);
        if (end == std::string_view::npos) end = procStat.size();
        std::string_view line = procStat.substr(pos, end - pos);
        // Scans line by line for the btime entry, e.g. "btime 1000" gives 1000.
        if (line.starts_with("btime ")) {
            line.remove_prefix(6);
            while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
            return parseInt<std::uint64_t>(line);
        }
        pos = end + 1;
    }
    // No btime line gives no value; bootTimeSeconds turns that into 0.
    return std::nullopt;
}

std::uint64_t nanoseconds(std::uint64_t ticks, Timebase timebase) {
    // Zero terms would divide by zero; equal terms are a ratio of one, so the 128-bit work is
    // skipped.
    if (timebase.numerator == 0 || timebase.denominator == 0 || timebase.numerator == timebase.denominator)
        return ticks;
    // Multiplying before dividing keeps precision, e.g. at 100 ticks per second the timebase is
    // 1e9/100 and 250 ticks give 250 * 1e9 / 100 = 2.5e9 ns; 128 bits hold the product.
    UInt128 scaled = static_cast<UInt128>(ticks) * timebase.numerator / timebase.denominator;
    return scaled > kMax64 ? kMax64 : static_cast<std::uint64_t>(scaled);
}

// ---- Libproc

struct Libproc::BootTime {
    // Lets only the first caller read /proc/stat, even when threads call bootTimeSeconds together.
    std::once_flag once;
    // Stays 0 when /proc/stat cannot be read or has no btime line.
    std::uint64_t seconds = 0;
};

// The root descriptor is opened once here; the reads below are relative to it, and a failed open
// makes them return empty or no value.
Libproc::Libproc(std::string procRoot)
    : root_(std::move(procRoot)),
      rootfd_(::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)),
      bootTime_(std::make_unique<BootTime>()) {}

Libproc::~Libproc() = default;

const Libproc& Libproc::live() {
    // Function-local static: built on first use with thread-safe initialisation and kept for the
    // whole program.
    static const Libproc instance("/proc");
    return instance;
}

std::vector<std::int32_t> Libproc::allPIDs() const {
    std::vector<std::int32_t> pids;
    if (!rootfd_) return pids;
    // A fresh descriptor lists from offset 0; listing rootfd_ itself would advance its shared
    // offset and leave later listings empty.
    const OwnedDescriptor fd(::openat(rootfd_.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd) return pids;
    pids.reserve(512);
    forEachNumericEntry(fd.get(), [&](const char* name) {
        // Names that overflow int32 or parse as 0 are dropped.
        if (auto pid = parseInt<std::int32_t>(name); pid && *pid >= 1) pids.push_back(*pid);
    });
    return pids;
}

std::optional<Libproc::Process> Libproc::open(std::int32_t pid) const {
    if (pid < 1 || !rootfd_) return std::nullopt;
    char name[16];
    // The limit leaves one byte for the NUL written after the digits.
    auto [end, ec] = std::to_chars(name, name + sizeof name - 1, pid);
    *end = '\0';
    // O_PATH needs no read access to the directory and still serves as the base for openat,
    // readlinkat and fstat in Process.
    OwnedDescriptor fd(::openat(rootfd_.get(), name, O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!fd) return std::nullopt;
    return Process(this, pid, std::move(fd));
}

std::optional<BsdInfo> Libproc::bsdInfo(std::int32_t pid) const {
    auto process = open(pid);
    return process ? process->bsdInfo() : std::nullopt;
}

ProcessIdentity Libproc::startTime(std::uint64_t startTicks) const {
    const auto hz = static_cast<std::uint64_t>(clockTicksPerSecond());
    // Whole seconds are added to the boot time and the remainder becomes microseconds, e.g. at 100
    // ticks per second 12345 ticks give boot + 123 s and 45 * 1000000 / 100 = 450000 µs.
    return ProcessIdentity{0, saturatingAdd(bootTimeSeconds(), startTicks / hz),
                           static_cast<std::uint32_t>((startTicks % hz) * 1'000'000ULL / hz)};
}

std::optional<std::string> Libproc::executablePath(std::int32_t pid) const {
    if (pid < 1) return std::nullopt;
    // The path goes straight from the root, so no PID directory is opened; any readlinkat failure,
    // including a vanished process, gives no value.
    return executablePathFromLink(readLinkAt(rootfd_.get(), PidPath(pid, "exe").text));
}

std::optional<std::string> Libproc::commandName(std::int32_t pid) const {
    if (pid < 1) return std::nullopt;
    auto text = readStatAt(rootfd_.get(), PidPath(pid, "comm").text);  // one line, like stat
    if (!text) return std::nullopt;
    // Drops the trailing newline so only the name remains.
    if (!text->empty() && text->back() == '\n') text->pop_back();
    return text;
}

std::optional<ProcessIdentity> Libproc::identity(std::int32_t pid) const {
    if (pid < 1 || !rootfd_) return std::nullopt;
    auto text = readStatAt(rootfd_.get(), PidPath(pid, "stat").text);
    auto fields = text ? parseStatLine(*text) : std::nullopt;
    // The line's own PID must equal the one asked for, otherwise no identity.
    if (!fields || fields->pid != pid) return std::nullopt;
    auto identity = startTime(fields->startTicks);
    identity.pid = pid;
    return identity;
}

std::optional<std::string> Libproc::currentWorkingDirectory(std::int32_t pid) const {
    // One readlink below the root rather than opening the process directory first.
    if (pid < 1) return std::nullopt;
    return directoryFromLink(readLinkAt(rootfd_.get(), PidPath(pid, "cwd").text));
}

std::uint64_t Libproc::bootTimeSeconds() const {
    std::call_once(bootTime_->once, [this] {
        // Runs once even if it fails: a failed read leaves 0 for this Libproc's life, so start
        // times stay the same from call to call.
        if (auto text = readFileAt(rootfd_.get(), "stat")) bootTime_->seconds = parseBootTime(*text).value_or(0);
    });
    return bootTime_->seconds;
}

long Libproc::clockTicksPerSecond() {
    static const long ticks = [] {
        long t = ::sysconf(_SC_CLK_TCK);
        // A failed or nonpositive sysconf falls back to 100, keeping the divisor in startTime
        // nonzero.
        return t > 0 ? t : 100;
    }();
    return ticks;
}

long Libproc::pageSize() {
    static const long size = [] {
        long s = ::sysconf(_SC_PAGESIZE);
        // A failed or nonpositive sysconf falls back to 4096 bytes.
        return s > 0 ? s : 4096;
    }();
    return size;
}

Timebase Libproc::machTimebase() {
    // E.g. at 100 ticks per second this is 1000000000/100, 10000000 ns per tick through
    // nanoseconds().
    return Timebase{1'000'000'000ULL, static_cast<std::uint64_t>(clockTicksPerSecond())};
}

// ---- Libproc::Process

Libproc::Process::Process(const Libproc* owner, std::int32_t pid, OwnedDescriptor dirfd)
    : owner_(owner), pid_(pid), dirfd_(std::move(dirfd)) {}

Libproc::Process::Process(Process&& other) noexcept = default;
Libproc::Process& Libproc::Process::operator=(Process&& other) noexcept = default;
Libproc::Process::~Process() = default;

std::optional<StatFields> Libproc::Process::stat() const {
    // The outer optional is set after the first read, so a failed parse is cached too and not
    // retried on this handle.
    if (!stat_) {
        // Read relative to this handle's directory descriptor, not by PID path.
        auto text = readStatAt(dirfd_.get(), "stat");
        stat_ = text ? parseStatLine(*text) : std::nullopt;
    }
    return *stat_;
}

std::optional<std::string> Libproc::Process::readLink(const char* name) const { return readLinkAt(dirfd_.get(), name); }

std::optional<BsdInfo> Libproc::Process::bsdInfo() const {
    auto fields = stat();
    if (!fields) return std::nullopt;
    // The directory's owner is the process's user; one fstat instead of parsing status.
    // A process that made itself non-dumpable shows root here and so counts as another
    // user's: it is never signalled, which is the safe side.
    struct stat st {};
    // A failed fstat gives no info at all rather than a uid of 0.
    if (::fstat(dirfd_.get(), &st) != 0) return std::nullopt;

    BsdInfo info;
    info.pid = pid_;
    info.parentPID = fields->parentPID;
    info.uid = st.st_uid;
    info.commandName = fields->commandName;
    // Converted with the owner's boot time, so it matches identity() for the same stat line.
    auto start = owner_->startTime(fields->startTicks);
    info.startTimeSeconds = start.startTimeSeconds;
    info.startTimeMicroseconds = start.startTimeMicroseconds;
    return info;
}

std::optional<TaskInfo> Libproc::Process::taskInfo() const {
    auto fields = stat();
    if (!fields) return std::nullopt;
    // Pages times page size, clamped rather than wrapped, e.g. 2500 pages at 4096 bytes give
    // 10240000 bytes.
    return TaskInfo{saturatingMul(fields->residentPages, static_cast<std::uint64_t>(pageSize())),
                    saturatingAdd(fields->userTicks, fields->systemTicks)};
}

std::optional<std::string> Libproc::Process::execPath() const { return executablePathFromLink(readLink("exe")); }

std::optional<std::string> Libproc::Process::currentWorkingDirectory() const {
    return directoryFromLink(readLink("cwd"));
}

std::optional<std::vector<std::string>> Libproc::Process::argv() const {
    // cmdline can exceed the stat fast path's buffer, so the general read loop is used.
    auto bytes = readFileAt(dirfd_.get(), "cmdline");
    if (!bytes) return std::nullopt;
    return parseCmdline(*bytes);
}

bool Libproc::isInspectableProgram(std::int32_t pid) const {
    if (pid < 1 || !rootfd_) return false;
    char target[1];
    // Only success matters, so a one-byte buffer suffices and the cut-off target is thrown away.
    return ::readlinkat(rootfd_.get(), PidPath(pid, "exe").text, target, sizeof target) >= 0;
}

std::optional<std::optional<std::string>> Libproc::inspectableExecutablePath(std::int32_t pid) const {
    if (pid < 1 || !rootfd_) return std::nullopt;
    char target[4096];
    ssize_t n = ::readlinkat(rootfd_.get(), PidPath(pid, "exe").text, target, sizeof target);
    // A failure means not inspectable; a zero-length target, or one that was only the " (deleted)"
    // mark, yields an inspectable process with an inner empty value.
    if (n < 0) return std::nullopt;
    return executablePathFromLink(n > 0 ? std::optional<std::string>(std::string(target, static_cast<std::size_t>(n)))
                                        : std::nullopt);
}

std::vector<RawListeningSocket> Libproc::listeningSockets(std::int32_t pid, const ListeningSocketTable& table) const {
    // An empty table cannot match any socket, so the fd directory is not even opened.
    if (table.empty() || pid < 1 || !rootfd_) return {};
    return socketsInFdDirectory(
        OwnedDescriptor(::openat(rootfd_.get(), PidPath(pid, "fd").text, O_RDONLY | O_DIRECTORY | O_CLOEXEC)), table);
}

std::vector<RawListeningSocket> Libproc::socketsInFdDirectory(OwnedDescriptor fdDirectory,
                                                              const ListeningSocketTable& table) {
    std::vector<RawListeningSocket> sockets;
    if (!fdDirectory) return sockets;
    constexpr std::string_view prefix = "socket:[";
    std::vector<std::pair<int, const RawListeningSocket*>> found;
    // Each entry names a descriptor; a socket's link reads like "socket:[81234]", whose inode
    // 81234 is looked up in the table.
    forEachNumericEntry(fdDirectory.get(), [&](const char* name) {
        char target[64];
        ssize_t n = ::readlinkat(fdDirectory.get(), name, target, sizeof target);
        // A target of 9 bytes or fewer cannot hold "socket:[" with a digit and "]"; errors (n < 0)
        // return here too.
        if (n <= static_cast<ssize_t>(prefix.size()) + 1) return;
        std::string_view link(target, static_cast<std::size_t>(n));
        if (!link.starts_with(prefix) || link.back() != ']') return;
        auto inode = parseInt<std::uint64_t>(link.substr(prefix.size(), link.size() - prefix.size() - 1));
        if (!inode) return;
        // Pairs the match with its descriptor number for sorting; the pointer refers into the
        // table, which outlives this call.
        if (const RawListeningSocket* socket = table.find(*inode))
            found.emplace_back(parseInt<int>(name).value_or(0), socket);
    });
    // The kernel lists descriptors in ascending order already; sorting keeps that promise
    // independent of it.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    sockets.reserve(found.size());
    // Copies each match out in descriptor order; a socket open under two descriptors appears
    // twice.
    for (const auto& [descriptor, socket] : found) sockets.push_back(*socket);
    return sockets;
}

}  // namespace quaylight
