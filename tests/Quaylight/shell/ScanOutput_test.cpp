// The scan command's table and report, printed from fixed scan results.
#include <gtest/gtest.h>

#include <utf8.h>

#include <cstdlib>
#include <optional>

#include "ProcessCoreKit/records/ScanError.h"
#include "Quaylight/shell/QuaylightCLI.h"
#include "Quaylight/shell/ScanTimeText.h"
#include "Quaylight/shell/SortedPrettyJSON.h"
#include "QuaylightKit/listener/PortListenerCoding.h"
#include "tests/Quaylight/shell/CompiledLocales.h"

namespace quaylight {
namespace {

PortListener row(std::int32_t pid, std::int64_t port, std::string path, std::string label = "Node",
                 VisibilityClass visibility = VisibilityClass::defaultVisible) {
    PortListener l;
    ProcessSnapshot& process = l.process.edit();
    process.identity = {pid, 1'780'000'000, 250'000};
    process.executablePath = path;
    process.name = path.substr(path.rfind('/') + 1).substr(0, 15);
    process.parentPID = 1;
    process.uid = 1000;
    process.sameUser = true;
    process.cpuReadable = true;
    process.residentMemoryBytes = 52'428'800;
    process.cpuTimeNanos = 120'000'000;
    l.port = port;
    l.endpoints = {{"127.0.0.1", AddressFamily::ipv4, port}};
    l.bindScope = BindScope::loopbackOnly;
    l.bindSignature = BindSignature::make(l.endpoints);
    l.identity = ListenerIdentity{l.process->identity, PortProtocol::tcp, port, l.bindSignature, false, std::nullopt};
    l.visibility = visibility;
    l.classification = ServiceClassification{Runtime::node, std::nullopt, std::nullopt, Confidence::medium, label};
    return l;
}

// Wraps rows in a result with a fixed scan time. The default process count of 312 is the figure
// that the expected titles and reports print.
ScanResult result(std::vector<PortListener> listeners, std::int64_t processes = 312) {
    ScanResult r;
    r.listeners = std::move(listeners);
    r.scannedAt = wallTimeFromMicroseconds(1'780'000'123'999'999);  // 2026-05-28T20:28:43.999999Z
    r.processCount = processes;
    return r;
}

// Renders with a time formatter that always answers "3:04:05 PM", so the title does not depend on
// the clock, the zone or the locale.
std::string table(const ScanResult& r, bool all = false) {
    return QuaylightCLI::tableText(r, all, [](WallTime) { return std::string("3:04:05 PM"); });
}

// The line under the column header is 78 copies of U+2500. That is 78 characters but 234 bytes in
// UTF-8.
std::string rule() {
    std::string line;
    for (int i = 0; i < 78; ++i) line += "\u2500";
    return line + "\n";
}

// Rows come out in port order (5173 before 8000), whatever order they were given in. A worker pool
// of 4 shows as "×4" after the name. An all-interfaces bind prints "all-interfaces" and a loopback
// bind prints "localhost". The single Claude agent entry yields "0 Codex · 1 Claude".
TEST(ScanTable, WholeTableWithPoolsAndHiddenRows) {
    auto pool = row(501, 8000, "/usr/bin/gunicorn", "Python \u00b7 Gunicorn");
    pool.workerPoolSize = 4;
    pool.bindScope = BindScope::allInterfaces;
    auto cups = row(77, 631, "/usr/sbin/cupsd", "Unknown", VisibilityClass::hiddenSystemBackground);
    auto r = result({pool, row(4242, 5173, "/usr/bin/node", "Node \u00b7 Vite"), cups});
    r.agentPresence.entries.emplace_back(AgentProcessIdentity{{9, 1, 0}, AgentKind::claude}, std::nullopt, std::nullopt,
                                         std::nullopt, WallTime{});

    // The title counts 2 listeners, not 3: the hidden cupsd row is counted in the parenthesis
    // instead. The title stays the same when `all` shows that row.
    const std::string header = "Quaylight \u2014 2 listeners (1 system/background hidden) \u00b7 312 processes \u00b7 "
                               "scanned 3:04:05 PM\nAgents present: 0 Codex \u00b7 1 Claude\n\n"
                               "PORT   PROTO PROCESS               PID     CLASSIFICATION        BIND\n" +
                               rule();
    EXPECT_EQ(table(r), header +
                            "5173   TCP   node                  4242    Node \u00b7 Vite           localhost\n"
                            "8000   TCP   gunicorn \u00d74           501     Python \u00b7 Gunicorn     all-interfaces\n");
    // With `all`, the hidden row is listed after the visible ones even though its port 631 is
    // lower, and its bind cell gains a "·sys" mark.
    EXPECT_EQ(table(r, true), header +
                                  "5173   TCP   node                  4242    Node \u00b7 Vite           localhost\n"
                                  "8000   TCP   gunicorn \u00d74           501     Python \u00b7 Gunicorn     all-interfaces\n"
                                  "631    TCP   cupsd                 77      Unknown               localhost \u00b7sys\n");
}

// With no visible rows, the column header and rule are replaced by "No local listeners.". No
// agents line appears when there are no agent entries.
TEST(ScanTable, TitleCountsVisibleRowsOnly) {
    EXPECT_EQ(table(result({})), "Quaylight \u2014 0 listeners (0 system/background hidden) \u00b7 312 processes \u00b7 "
                                 "scanned 3:04:05 PM\n\nNo local listeners.\n");
    // One visible row takes the singular "listener". The process count is printed as given, here
    // 1.
    EXPECT_TRUE(table(result({row(1, 80, "/a")}, 1))
                    .starts_with("Quaylight \u2014 1 listener (0 system/background hidden) \u00b7 1 processes \u00b7 "));
    auto hiddenOnly = result({row(1, 80, "/a", "Unknown", VisibilityClass::hiddenSystemBackground)});
    EXPECT_EQ(table(hiddenOnly), "Quaylight \u2014 0 listeners (1 system/background hidden) \u00b7 312 processes \u00b7 "
                                 "scanned 3:04:05 PM\n\nNo local listeners.\n");
    // Even with `all`, the title still counts 0 visible listeners and 1 hidden. The hidden row
    // itself is printed with its "·sys" mark.
    EXPECT_NE(table(hiddenOnly, true).find("Quaylight \u2014 0 listeners (1 system"), std::string::npos);
    EXPECT_NE(table(hiddenOnly, true).find("\u00b7sys\n"), std::string::npos);
}

// Each column is one character wider than its longest cell, and the extra character is a
// separating space. Widths are counted in characters, not bytes, so the two-byte "·" counts once.
TEST(ScanTable, CellsAreFittedToTheirColumns) {
    const std::string name21 = "abcdefghijklmnopqrstu";
    const std::string label22 = "Python \u00b7 Create Reacts";  // 22 characters
    auto exact = row(1, 1, "/x/" + name21, label22);
    auto longer = row(2, 2, "/x/" + name21 + "vw");
    auto text = table(result({exact, longer}));
    // The 22-character label loses its last character and becomes "Python · Create React" (21
    // characters plus the space). The 21-letter name fills its cell exactly.
    EXPECT_NE(text.find("1      TCP   " + name21 + " 1       Python \u00b7 Create React localhost\n"), std::string::npos);
    // The 23-letter name is cut back to its first 21 letters.
    EXPECT_NE(text.find("2      TCP   " + name21 + " 2       Node                  localhost\n"), std::string::npos);
    auto wide = row(12345678, 65535, "/x/p");
    // Port 65535 fills the 5 digits of the port cell and is padded to 7. The 8-digit PID is cut to
    // "1234567" to fit its 7 characters.
    EXPECT_NE(table(result({wide})).find("65535  TCP   p                     1234567 Node"), std::string::npos);
}

TEST(ScanTable, UntrustedNamesCannotDriveTheTerminal) {
    // The name mixes ESC, BEL, DEL, the two-byte C1 control U+009B, a lone 0xFF byte and a
    // newline.
    auto evil = row(7, 3000, "/tmp/\x1b[2J\x07ok\x7f\xc2\x9bname\xff\n");
    auto text = table(result({evil}));
    // Each control character, including the two-byte U+009B, becomes a single "?", and the invalid
    // byte becomes U+FFFD. That makes a 15-character cell padded with 7 spaces to the 22-character
    // column.
    EXPECT_NE(text.find("3000   TCP   ?[2J?ok??name\ufffd?       7       Node"), std::string::npos) << text;
    // Newlines are allowed only as the line ends that the table itself writes.
    for (char c : text) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << int(c);
    EXPECT_TRUE(utf8::is_valid(text.begin(), text.end()));
}

// The medium time format is derived from the locale's time format and its 12-hour format. A "%r"
// is expanded to the 12-hour format, or to "%I:%M:%S %p" when that format is empty. The hour loses
// its padding through the "-" flag, and "%Z" is dropped together with the space beside it. Literal
// text and "%%" escapes are copied unchanged, so "%%H" is not read as an hour.
TEST(ScanTimeText, MediumTimeFormatFromTheLocalesTimeFormats) {
    struct Case {
        const char* timeFormat;
        const char* twelveHourFormat;
        const char* medium;
    };
    const Case cases[] = {
        {"%H:%M:%S", "", "%H:%M:%S"},                         // C
        {"%T", "", "%T"},                                     // de_DE, en_GB
        {"%r", "%I:%M:%S %p", "%-I:%M:%S %p"},                // en_US: the hour not padded
        {"%r", "", "%-I:%M:%S %p"},                           // a 12-hour clock the locale left unwritten
        {"%I:%M:%S %p %Z", "", "%-I:%M:%S %p"},               // en_AU: the zone left out
        {"%Z %I:%M:%S %p", "", "%-I:%M:%S %p"},
        {"%l:%M:%S %p", "", "%-l:%M:%S %p"},                  // en_CA
        {"%H\u6642%M\u5206%S\u79d2", "", "%H\u6642%M\u5206%S\u79d2"},  // literal text kept
        {"%%H", "", "%%H"},
    };
    // The time format is streamed into each failure message so that the failing case can be
    // identified.
    for (const auto& c : cases) EXPECT_EQ(mediumTimeFormat(c.timeFormat, c.twelveHourFormat), c.medium) << c.timeFormat;
}

// A variable of this process's environment set for one test, and put back afterwards.
class ScopedVariable {
public:
    // Saves any existing value so the destructor can put it back. `tzset` is called because the C
    // library reads TZ only when asked to, so a new zone would not affect local-time conversion
    // without it.
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        if (const char* old = ::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
        ::tzset();
    }
    // Restores the saved value, or unsets the variable if it had none. Scoped variables are
    // destroyed in reverse order, so two of them on the same name unwind correctly: the later one
    // restores the earlier one's value.
    ~ScopedVariable() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
        ::tzset();
    }

private:
    // Holds the caller's pointer rather than a copy, so the name must outlive this object. String
    // literals do.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(ScanTimeText, MediumTimeInTheUsersLocale) {
    // Builds the two locales into a directory of their own. LOCPATH then points the C library
    // there, so the test does not depend on the locales installed on the machine.
    testsupport::CompiledLocales locales({"en_US.UTF-8", "de_DE.UTF-8"});
    ASSERT_EQ(locales.failure(), "");
    ScopedVariable locpath("LOCPATH", locales.path());
    ScopedVariable zone("TZ", "UTC");
    const auto afternoon = wallTimeFromMicroseconds(1'780'067'045'000'000);  // 15:04:05 UTC
    // Six hours (21,600 seconds) before `afternoon`. It shows whether a single-digit hour is
    // padded: "9" for en_US, "09" for the others.
    const auto morning = wallTimeFromMicroseconds(1'780'045'445'000'000);    // 09:04:05 UTC
    struct Case {
        const char* locale;
        const char* afternoon;
        const char* morning;
    };
    const Case cases[] = {
        {"en_US.UTF-8", "3:04:05 PM", "9:04:05 AM"},
        {"de_DE.UTF-8", "15:04:05", "09:04:05"},
        {"C", "15:04:05", "09:04:05"},
        {"C.UTF-8", "15:04:05", "09:04:05"},
        {"xx_XX.UTF-8", "15:04:05", "09:04:05"},  // not installed: the C locale's way
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mediumLocalTimeIn(c.locale, afternoon), c.afternoon) << c.locale;
        EXPECT_EQ(mediumLocalTimeIn(c.locale, morning), c.morning) << c.locale;
    }
    // The environment's locale: LC_ALL before LC_TIME before LANG.
    ScopedVariable all("LC_ALL", "");
    ScopedVariable time("LC_TIME", "de_DE.UTF-8");
    ScopedVariable lang("LANG", "en_US.UTF-8");
    EXPECT_EQ(mediumLocalTime(afternoon), "15:04:05");
    // Once LC_ALL is set, it overrides LC_TIME.
    ScopedVariable allSet("LC_ALL", "en_US.UTF-8");
    EXPECT_EQ(mediumLocalTime(afternoon), "3:04:05 PM");
}

// Keys are sorted at every level and separated by " : ". Slashes are escaped as "\/", and an empty
// object or array is printed with a blank line inside. `scannedAt` is cut to whole seconds:
// 20:28:43.999999 prints as 20:28:43Z, not rounded up to 44.
TEST(ScanReport, SortedPrettyPrintedReport) {
    auto listener = row(4242, 5173, "/usr/bin/node", "Node");
    listener.process.edit().argv = std::vector<std::string>{"node", "server.js"};
    auto r = result({listener});
    const char* expected = R"({
  "claudeAgentCount" : 0,
  "codexAgentCount" : 0,
  "hiddenCount" : 0,
  "listeners" : [
    {
      "bindScope" : "loopbackOnly",
      "bindSignature" : {
        "tokens" : [
          {
            "loopback" : {

            }
          }
        ]
      },
      "classification" : {
        "confidence" : "medium",
        "label" : "Node",
        "runtime" : "node"
      },
      "endpoints" : [
        {
          "address" : "127.0.0.1",
          "family" : "IPv4",
          "port" : 5173
        }
      ],
      "identity" : {
        "bindSignature" : {
          "tokens" : [
            {
              "loopback" : {

              }
            }
          ]
        },
        "isPool" : false,
        "port" : 5173,
        "process" : {
          "pid" : 4242,
          "startTimeMicroseconds" : 250000,
          "startTimeSeconds" : 1780000000
        },
        "proto" : "TCP"
      },
      "isInQuaylightSubtree" : false,
      "port" : 5173,
      "process" : {
        "argv" : [
          "node",
          "server.js"
        ],
        "cpuReadable" : true,
        "cpuTimeNanos" : 120000000,
        "executablePath" : "\/usr\/bin\/node",
        "identity" : {
          "pid" : 4242,
          "startTimeMicroseconds" : 250000,
          "startTimeSeconds" : 1780000000
        },
        "name" : "node",
        "parentPID" : 1,
        "residentMemoryBytes" : 52428800,
        "sameUser" : true,
        "uid" : 1000
      },
      "proto" : "TCP",
      "state" : "LISTEN",
      "visibility" : "defaultVisible",
      "workerPoolSize" : 1
    }
  ],
  "processCount" : 312,
  "scannedAt" : "2026-05-28T20:28:43Z",
  "visibleCount" : 1
}
)";
    EXPECT_EQ(QuaylightCLI::jsonText(r, false), std::string(expected));
    // An empty result still carries every count and an empty `listeners` array. With `all` set,
    // the empty result prints the same fields.
    EXPECT_EQ(QuaylightCLI::jsonText(result({}), true), R"({
  "claudeAgentCount" : 0,
  "codexAgentCount" : 0,
  "hiddenCount" : 0,
  "listeners" : [

  ],
  "processCount" : 312,
  "scannedAt" : "2026-05-28T20:28:43Z",
  "visibleCount" : 0
}
)");
}

// The counts do not depend on `all`. Only the listed rows do: visible rows are sorted by port
// (3000, then 9000), and with `all` the hidden 631 follows them.
TEST(ScanReport, RowsCountsAndOrderFollowTheFlags) {
    auto hidden = row(77, 631, "/usr/sbin/cupsd", "Unknown", VisibilityClass::hiddenSystemBackground);
    auto r = result({row(2, 9000, "/b"), hidden, row(1, 3000, "/a")});
    r.agentPresence.entries.emplace_back(AgentProcessIdentity{{9, 1, 0}, AgentKind::codex}, std::nullopt, std::nullopt,
                                         std::nullopt, WallTime{});
    for (bool all : {false, true}) {
        auto report = nlohmann::json::parse(*QuaylightCLI::jsonText(r, all));
        EXPECT_EQ(report["visibleCount"], 2);
        EXPECT_EQ(report["hiddenCount"], 1);
        EXPECT_EQ(report["codexAgentCount"], 1);
        std::vector<int> ports;
        for (const auto& l : report["listeners"]) ports.push_back(l["port"]);
        EXPECT_EQ(ports, all ? (std::vector<int>{3000, 9000, 631}) : (std::vector<int>{3000, 9000}));
    }
}

TEST(ScanReport, LargeNumbersAndUntrustedTextSurviveExactly) {
    auto l = row(7, 3000, "/tmp/\x1b[2Jname\xff\"q\\");
    ProcessSnapshot& process = l.process.edit();
    process.residentMemoryBytes = 18'446'744'073'709'551'615ULL;
    process.cpuTimeNanos = 9'007'199'254'740'993ULL;  // 2^53 + 1
    process.identity.startTimeSeconds = 18'446'744'073'709'551'000ULL;
    auto text = *QuaylightCLI::jsonText(result({l}), false);
    EXPECT_NE(text.find("\"residentMemoryBytes\" : 18446744073709551615,"), std::string::npos);
    EXPECT_NE(text.find("\"cpuTimeNanos\" : 9007199254740993,"), std::string::npos);
    EXPECT_NE(text.find("\"executablePath\" : \"\\/tmp\\/\\u001b[2Jname\ufffd\\\"q\\\\\","), std::string::npos) << text;
    EXPECT_TRUE(utf8::is_valid(text.begin(), text.end()));
    // Reading the text back gives the exact 64-bit value and the decoded path, which checks that
    // the escaping round-trips.
    auto parsed = nlohmann::json::parse(text);
    EXPECT_EQ(parsed["listeners"][0]["process"]["residentMemoryBytes"].get<std::uint64_t>(), 18'446'744'073'709'551'615ULL);
    EXPECT_EQ(parsed["listeners"][0]["process"]["executablePath"], "/tmp/\x1b[2Jname\ufffd\"q\\");
}

// A 120-row report is written through the callback in more than two pieces. Joined together, the
// pieces must equal the one-document rendering plus a trailing newline.
TEST(ScanReport, StreamedInPiecesLikeOneDocument) {
    std::vector<PortListener> many;
    for (int i = 0; i < 120; ++i) many.push_back(row(1000 + i, 2000 + i, "/usr/bin/node"));
    auto r = result(many);
    int pieces = 0;
    std::string streamed;
    EXPECT_EQ(QuaylightCLI::streamJSON(r, false,
                                       [&](std::string_view piece) {
                                           ++pieces;
                                           streamed += piece;
                                           return true;
                                       }),
              QuaylightCLI::PrintOutcome::printed);
    EXPECT_GT(pieces, 2);

    // Keys are inserted here in an order that differs from the report's. `sortedPrettyJSON` sorts
    // them, so only their content has to match.
    nlohmann::ordered_json whole = nlohmann::ordered_json::object();
    // Ports 2000 to 2119 were added in ascending order, so assigning `many` as is matches the
    // sorted listener order. The rows are converted through the listener JSON coding.
    whole["listeners"] = many;  // already in port order
    whole["scannedAt"] = "2026-05-28T20:28:43Z";
    whole["processCount"] = 312;
    whole["visibleCount"] = 120;
    whole["hiddenCount"] = 0;
    whole["codexAgentCount"] = 0;
    whole["claudeAgentCount"] = 0;
    EXPECT_EQ(streamed, sortedPrettyJSON(whole) + "\n");

    int calls = 0;
    // A callback that returns false reports a failed write. Streaming must stop at that first
    // piece and return `writeFailed`.
    EXPECT_EQ(QuaylightCLI::streamJSON(r, false,
                                       [&](std::string_view) {
                                           ++calls;
                                           return false;
                                       }),
              QuaylightCLI::PrintOutcome::writeFailed);
    EXPECT_EQ(calls, 1);  // nothing more is written after a failed write
}

// What a run wrote, through fake dependencies.
struct Run {
    std::int32_t status = -1;
    std::string out, err;
};

// Runs the CLI with an injected scan, an output writer that appends to `out` (or fails every write
// when `outputFails` is set), an error sink that stores each line with a newline, and the fixed
// time formatter. The lambdas capture `r` and `outputFails` by reference, which is valid only
// because `run` returns after `QuaylightCLI::run` does.
Run run(std::vector<std::string> arguments, std::function<ScanResult(bool)> scan, bool outputFails = false) {
    Run r;
    QuaylightCLI::Dependencies dependencies{
        std::move(scan),
        [&](std::string_view text) {
            if (outputFails) return false;
            r.out += text;
            return true;
        },
        [&](std::string_view line) { r.err += std::string(line) + "\n"; },
        [](WallTime) { return std::string("3:04:05 PM"); },
    };
    r.status = QuaylightCLI::run(arguments, dependencies);
    return r;
}

TEST(ScanCommand, ExitStatusesAndErrorLines) {
    // Both the table and the JSON output must ask the scan to include argv.
    auto fixed = [](bool includeArgv) {
        EXPECT_TRUE(includeArgv);
        return result({row(1, 3000, "/a")});
    };
    auto table = run({"scan"}, fixed);
    EXPECT_EQ(table.status, 0);
    EXPECT_TRUE(table.out.starts_with("Quaylight \u2014 1 listener "));
    EXPECT_EQ(table.err, "");

    // Flags may come before or after the "scan" command. The JSON output is parsed rather than
    // compared, so only its counts are checked.
    auto json = run({"--json", "scan", "--verbose"}, fixed);
    EXPECT_EQ(json.status, 0);
    EXPECT_EQ(nlohmann::json::parse(json.out)["visibleCount"], 1);

    // A `ScanFailure` gets its own message. Nothing is written to standard output and the status
    // is 1.
    auto unavailable = run({"scan", "--json"}, [](bool) -> ScanResult {
        throw ScanFailure(ScanError::enumerationUnavailable);
    });
    EXPECT_EQ(unavailable.status, 1);
    EXPECT_EQ(unavailable.out, "");
    EXPECT_EQ(unavailable.err,
              "error: process enumeration unavailable \u2014 /proc listed no processes. This build must run "
              "unsandboxed.\n");

    // For other exceptions, the message comes from `what()` when the exception derives from
    // `std::exception`, giving "std::bad_alloc" for an allocation failure. Anything else is
    // reported as "unknown exception".
    auto other = run({"scan"}, [](bool) -> ScanResult { throw std::runtime_error("procfs is not mounted"); });
    EXPECT_EQ(other.status, 1);
    EXPECT_EQ(other.err, "error: the scan failed: procfs is not mounted\n");
    auto exhausted = run({"scan", "--json"}, [](bool) -> ScanResult { throw std::bad_alloc(); });
    EXPECT_EQ(exhausted.status, 1);
    EXPECT_EQ(exhausted.out, "");
    EXPECT_EQ(exhausted.err, "error: the scan failed: std::bad_alloc\n");
    auto odd = run({"scan"}, [](bool) -> ScanResult { throw 42; });
    EXPECT_EQ(odd.status, 1);
    EXPECT_EQ(odd.err, "error: the scan failed: unknown exception\n");

    // With the writer failing, both the table and the JSON runs end with status 1 and a single
    // write-error line.
    for (const char* flag : {"--scan", "--json"}) {
        auto failedWrite = run({"scan", flag}, fixed, true);
        EXPECT_EQ(failedWrite.status, 1) << flag;
        EXPECT_EQ(failedWrite.err, "error: failed to write scan output\n");
    }
}

}  // namespace
}  // namespace quaylight
