// The real `quaylight scan` against real listeners that these tests start: a Python and a
// Node web server in a project folder, a pre-fork pool, listeners on 127.0.0.2 and on an
// interface address. Only rows of these tests' own processes are looked at: the machine
// may have listeners of its own.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <regex>
#include <set>

#include <nlohmann/json.hpp>

#include "QuaylightKit/listener/PortListener.h"
#include "QuaylightKit/listener/PortListenerCoding.h"
#include "tests/QuaylightKit/session/LivePanelScans.h"
#include "tests/Quaylight/shell/CompiledLocales.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/HandOffPair.h"
#include "tests/support/TempDir.h"

// Declared here because environmentWith walks this process's own environment and runQuaylight
// hands it unchanged to the child when no environment is given.
extern char** environ;

namespace quaylight {
namespace {

namespace fs = std::filesystem;
using testsupport::ChildProcess;

// The status stays -1 when the spawn fails or the child does not exit normally, for example when a
// signal kills it, so a check for 0 or 1 fails instead of passing.
struct CommandRun {
    int status = -1;
    std::string out, err;
};

// This process's environment with `variables` ("NAME=value") in place of those it names, and
// without the ones `removed` names.
std::vector<std::string> environmentWith(const std::vector<std::string>& variables,
                                         const std::vector<std::string>& removed = {}) {
    // The inherited entries come first, in environ's order, and the new values follow them.
    std::vector<std::string> out;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        // The name is the text before the first '='. An entry without one is named by all of its
        // text, because find returns npos and substr then runs to the end.
        const std::string name = text.substr(0, text.find('='));
        // An entry is dropped when `removed` names it or when one of `variables` sets the same
        // name. For example, LANG=C in environ and {"LANG=en_US.UTF-8"} in `variables` leave only
        // the new LANG.
        bool replaced = std::find(removed.begin(), removed.end(), name) != removed.end();
        for (const auto& v : variables) replaced = replaced || v.substr(0, v.find('=')) == name;
        if (!replaced) out.push_back(text);
    }
    // Appended after the removal, so a name that is in both lists is still set to the new value.
    // The locale test relies on this: it removes LC_ALL and sets it again in the same call.
    out.insert(out.end(), variables.begin(), variables.end());
    return out;
}

// Runs the executable with its standard output going to `outputPath` (a file of its own
// when empty) and returns its exit status and both outputs.
CommandRun runQuaylight(const std::vector<std::string>& arguments, std::string outputPath = {},
                        std::optional<std::vector<std::string>> environment = std::nullopt) {
    // Holds the error file, and the output file when the caller gives none. It lives until the
    // return, so both files are read back before it goes away.
    testsupport::TempDir temp;
    const bool ownOutput = outputPath.empty();
    // With a caller's path such as /dev/full, nothing is read back from it and run.out stays
    // empty.
    if (ownOutput) outputPath = (temp / "out").string();
    const std::string errorPath = (temp / "err").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both outputs go to files rather than pipes, so the test can wait for the exit first and read
    // afterwards, with no pipe that could fill while nobody reads it.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // argv[0] is the executable's path exactly as the build defines it.
    std::vector<std::string> argv{QUAYLIGHT_EXECUTABLE};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    // Built only for an explicit environment. The pointers refer to strings in the by-value
    // `environment` parameter, which outlives the spawn call.
    std::vector<char*> envp;
    if (environment) {
        for (auto& e : *environment) envp.push_back(e.data());
        envp.push_back(nullptr);
    }
    pid_t pid = -1;
    CommandRun run;
    // posix_spawn, unlike posix_spawnp, takes the path literally and does not search PATH.
    if (posix_spawn(&pid, QUAYLIGHT_EXECUTABLE, &actions, nullptr, args.data(), environment ? envp.data() : environ) == 0) {
        int status = 0;
        // Waiting again after EINTR keeps a signal delivered to the test from ending the wait
        // early and leaving the exit status unread.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        // A child killed by a signal gets -1 here, the same as a failed spawn.
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    if (ownOutput) run.out = temp.read("out");
    run.err = temp.read("err");
    return run;
}

// Any nonzero status or any text on standard error is recorded as a test failure, but the parse is
// still attempted. nlohmann's parse throws when the output is not JSON, and that throw fails the
// test.
nlohmann::json scanReport(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> arguments{"scan", "--json"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    auto run = runQuaylight(arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    return nlohmann::json::parse(run.out);
}

// The rows whose owning process is `pid` (or, for a pool, whose identity is keyed on it).
std::vector<PortListener> rowsOf(const nlohmann::json& report, pid_t pid) {
    // Every row of the report is decoded first and only then filtered, so a row that does not
    // decode fails the test even when it belongs to another process.
    std::vector<PortListener> rows;
    for (const auto& j : report.at("listeners")) {
        auto listener = j.get<PortListener>();  // the report's rows decode as listeners
        // For a pool, the row's process is a worker, while identity.process is the supervisor (the
        // pool test checks this). Matching either field lets a supervisor's pid find both its own
        // row and its pool's row.
        if (listener.process->identity.pid == pid || listener.identity.process.pid == pid) rows.push_back(listener);
    }
    return rows;
}

// Returns the first row on `port`, or nullptr when there is none. The pointer points into `rows`
// and stays valid only while that vector lives unchanged.
const PortListener* onPort(const std::vector<PortListener>& rows, int port) {
    for (const auto& row : rows)
        if (row.port == port) return &row;
    return nullptr;
}

// Takes the first candidate that this process may execute. access checks with the real user and
// group IDs.
std::optional<std::string> program(std::initializer_list<const char*> candidates) {
    for (const char* path : candidates)
        if (::access(path, X_OK) == 0) return std::string(path);
    return std::nullopt;
}

// A project folder (marked by package.json) whose real path is known.
struct Project {
    // Owns the folder, so the project is deleted when the test ends.
    testsupport::TempDir temp;
    fs::path root;
    Project() {
        temp.write("site/package.json", "{\"name\":\"site\"}\n");
        // Made canonical so that it compares equal to the real path the scanner reports, even when
        // a component of the temporary path is a symbolic link.
        root = fs::canonical(temp.path() / "site");
    }
};

TEST(ScanCommand, PythonWebServerInAProject) {
    // -u turns off Python's output buffering, so the "Serving HTTP" line arrives at once. Port 0
    // lets the kernel choose a free port.
    auto python = program({"/usr/bin/python3"});
    if (!python) GTEST_SKIP() << "python3 from Debian is not installed";
    Project project;
    auto server = ChildProcess::spawn({*python, "-u", "-m", "http.server", "--bind", "127.0.0.1", "0"}, std::nullopt,
                                      project.root.string());
    auto line = server.readLine();  // Serving HTTP on 127.0.0.1 port N (...)
    auto at = line.find(" port ");
    ASSERT_NE(at, std::string::npos) << line;
    // at + 6 skips " port ", and stoi stops at the next space. For example, "... port 43567
    // (http..." gives 43567.
    int port = std::stoi(line.substr(at + 6));

    // The scan runs only after the server has printed its line, by which time its socket is
    // already listening.
    auto rows = rowsOf(scanReport(), server.pid());
    const auto* row = onPort(rows, port);
    ASSERT_TRUE(row) << "no row for the Python server on port " << port;
    EXPECT_EQ(row->bindScope, BindScope::loopbackOnly);
    EXPECT_EQ(row->bindSignature.tokens, std::vector{BindSignature::Token::loopback()});
    EXPECT_EQ(row->endpoints, (std::vector<BoundEndpoint>{{"127.0.0.1", AddressFamily::ipv4, port}}));
    EXPECT_EQ(row->classification.runtime, Runtime::python);
    EXPECT_EQ(row->classification.framework, std::nullopt);
    EXPECT_EQ(row->classification.label, "Python");
    EXPECT_EQ(row->project, (ListenerProject{"site", project.root.string()}));
    EXPECT_EQ(row->visibility, VisibilityClass::defaultVisible);
    EXPECT_EQ(row->workerPoolSize, 1);
    EXPECT_FALSE(row->identity.isPool);
    // The id contains both the pid and the start time in seconds and microseconds. So a later
    // process that reuses the pid would get a different id.
    EXPECT_EQ(row->id(), fmt::format("proc:{}:{}.{}:TCP:{}:0", server.pid(), row->process->identity.startTimeSeconds,
                                     row->process->identity.startTimeMicroseconds, port));
    EXPECT_EQ(row->openableURL(), fmt::format("http://localhost:{}", port));
    ASSERT_TRUE(row->process->argv);
    // Index 3 because the argv is python3, -u, -m, http.server.
    EXPECT_EQ(row->process->argv->at(3), "http.server");
    EXPECT_FALSE(row->isInQuaylightSubtree);
}

TEST(ScanCommand, NodeServerOnAllInterfacesAndLoopback) {
    auto node = program({"/usr/bin/node", "/usr/local/bin/node"});
    if (!node) GTEST_SKIP() << "node is not installed";
    Project project;
    // Installed where a Vite project keeps its command, so its argv reads like one.
    auto script = project.temp.write("site/node_modules/.bin/vite", R"JS(
const http = require('http');
const hosts = ['::', '127.0.0.1'];
const ports = [];
let waiting = hosts.length;
hosts.forEach((host, i) => {
  const server = http.createServer((request, response) => response.end('ok'));
  server.listen(0, host, () => {
    ports[i] = server.address().port;
    if (--waiting === 0) console.log('ports ' + ports.join(' '));
  });
});
process.stdin.on('end', () => process.exit(0));
process.stdin.resume();
)JS");
    // The canonical path puts the script's real path, under node_modules/.bin, into the argv that
    // the scanner reads. The script itself exits when its standard input reaches end of file.
    auto server = ChildProcess::spawn({*node, fs::canonical(script).string()}, std::nullopt, project.root.string());
    auto ports = testsupport::numbersAfter(server.readLine(), "ports");
    ASSERT_EQ(ports.size(), 2u);

    auto rows = rowsOf(scanReport(), server.pid());
    const auto* wildcard = onPort(rows, ports[0]);
    const auto* loopback = onPort(rows, ports[1]);
    ASSERT_TRUE(wildcard && loopback) << rows.size() << " rows";
    EXPECT_EQ(wildcard->bindScope, BindScope::allInterfaces);
    EXPECT_EQ(wildcard->endpoints, (std::vector<BoundEndpoint>{{"::", AddressFamily::ipv6, ports[0]}}));
    EXPECT_EQ(wildcard->bindSignature.tokens, std::vector{BindSignature::Token::allInterfaces()});
    EXPECT_EQ(wildcard->openableURL(), fmt::format("http://localhost:{}", ports[0]));
    EXPECT_EQ(loopback->bindScope, BindScope::loopbackOnly);
    for (const auto* row : {wildcard, loopback}) {
        EXPECT_EQ(row->classification.runtime, Runtime::node);
        EXPECT_EQ(row->classification.framework, Framework::vite);
        EXPECT_EQ(row->classification.confidence, Confidence::high);
        EXPECT_EQ(row->classification.label, "Node \u00b7 Vite");
        EXPECT_EQ(row->project, (ListenerProject{"site", project.root.string()}));
        EXPECT_EQ(row->visibility, VisibilityClass::defaultVisible);
    }
}

TEST(ScanCommand, PreForkWorkersSharingOneSocketAreOnePool) {
    Project project;
    fs::create_directories(project.root / "server");
    const auto executable = project.temp.path() / "pool-srv";  // short, so the table shows the pool size
    // A copy of the fixture under its own name, so the table shows "pool-srv" as the program name.
    // The owner_all permission makes the copy executable.
    fs::copy_file(testsupport::fixtureProcessPath(), executable);
    fs::permissions(executable, fs::perms::owner_all);
    auto supervisor = ChildProcess::spawn({executable.string(), "--listen", "127.0.0.1", "--workers", "3"}, std::nullopt,
                                          (project.root / "server").string());
    // The supervisor prints its ports line first and its workers line second, and they are read in
    // that order.
    int port = testsupport::numbersAfter(supervisor.readLine(), "ports").at(0);
    auto workers = testsupport::numbersAfter(supervisor.readLine(), "workers");
    ASSERT_EQ(workers.size(), 3u);

    auto rows = rowsOf(scanReport(), supervisor.pid());
    // Exactly two rows: the pool that the three workers form, and the supervisor's own listening
    // row.
    ASSERT_EQ(rows.size(), 2u);
    // The report's row order is not relied on: the row that isWorkerPool picks is taken as the
    // pool.
    const PortListener* pool = rows[0].isWorkerPool() ? &rows[0] : &rows[1];
    const PortListener* parent = rows[0].isWorkerPool() ? &rows[1] : &rows[0];
    EXPECT_EQ(pool->port, port);
    EXPECT_EQ(pool->workerPoolSize, 3);
    EXPECT_TRUE(pool->identity.isPool);
    EXPECT_EQ(pool->identity.process.pid, supervisor.pid());
    EXPECT_EQ(pool->parentIdentity, pool->identity.process);
    EXPECT_EQ(pool->identity.executablePath, fs::canonical(executable).string());
    // The process that stands for the pool is the worker with the lowest pid.
    EXPECT_EQ(pool->process->identity.pid, *std::min_element(workers.begin(), workers.end()));
    EXPECT_EQ(pool->project, (ListenerProject{"site", project.root.string()}));
    EXPECT_TRUE(pool->id().starts_with(fmt::format("pool:{}:", supervisor.pid())));
    EXPECT_EQ(parent->process->identity.pid, supervisor.pid());
    EXPECT_EQ(parent->workerPoolSize, 1);
    EXPECT_EQ(parent->port, port);

    auto table = runQuaylight({"scan"});
    EXPECT_EQ(table.status, 0);
    // The port fills 7 columns and the PID fills 8. The pool's row shows the program name with its
    // worker count, and the supervisor's row shows it without.
    EXPECT_NE(table.out.find(fmt::format("{:<7}TCP   pool-srv \u00d73           {:<8}Unknown", port,
                                         pool->process->identity.pid)),
              std::string::npos)
        << table.out;
    EXPECT_NE(table.out.find(fmt::format("{:<7}TCP   pool-srv              {:<8}Unknown               localhost\n",
                                         port, supervisor.pid())),
              std::string::npos);
}

// Who holds each of `ports`, as one scan's rows name it: the row's identity (the pool's
// supervisor for a pool) and the process that stands for it.
std::map<std::int64_t, std::set<std::string>> holdersOn(const std::vector<PortListener>& rows,
                                                       const std::set<std::int64_t>& ports) {
    // Each holder is written as "id by pid". Rows that differ in id or in the process standing for
    // them count separately, and the set merges exact duplicates.
    std::map<std::int64_t, std::set<std::string>> holders;
    for (const auto& row : rows)
        if (ports.contains(row.port)) holders[row.port].insert(fmt::format("{} by {}", row.id(), row.process->identity.pid));
    return holders;
}

// Unlike rowsOf, keeps every row, since the ports, not the pids, decide which rows are compared
// here.
std::vector<PortListener> reportRows(const nlohmann::json& report) {
    std::vector<PortListener> rows;
    for (const auto& j : report.at("listeners")) rows.push_back(j.get<PortListener>());
    return rows;
}

TEST(ScanCommand, TheOpenPanelsScansNameTheSameHoldersForTheSameSockets) {
    // A pool whose supervisor listens too, and a socket that changes hands; no process is the
    // test's descendant, so the test's own scans see them as the command's do.
    auto pool = ChildProcess::spawn({testsupport::fixtureProcessPath(), "--detach", "--listen", "127.0.0.1", "--listen",
                                     "::1", "--workers", "2"});
    // The pid line and the workers line are read only to move the child's output past them; their
    // numbers are not used.
    testsupport::numbersAfter(pool.readLine(), "pid");
    const auto poolPorts = testsupport::numbersAfter(pool.readLine(), "ports");
    testsupport::numbersAfter(pool.readLine(), "workers");
    testsupport::HandOffPair pair;
    // The pool's two ports and the port of the socket that changes hands.
    const std::set<std::int64_t> ports{poolPorts.at(0), poolPorts.at(1), pair.port()};
    testsupport::LivePanelScans panel;

    for (const bool handedOver : {false, true}) {
        SCOPED_TRACE(handedOver ? "after the hand-over" : "before the hand-over");
        if (handedOver) pair.handOver();
        // Taken before the command runs, so the panel's scan, begun after this time, sees the same
        // sockets and the same holders as the command's scan.
        const auto began = wallNow();
        const auto command = holdersOn(reportRows(scanReport()), ports);
        const auto panelHolders = holdersOn(panel.scanBegunAfter(began).listeners, ports);
        // Compared as whole maps, so a missing port or an extra holder on either side fails.
        EXPECT_EQ(panelHolders, command);
        ASSERT_EQ(command.size(), 3u);
        // Two holders on the pool's first port: the pool and its supervisor, which listens too.
        EXPECT_EQ(command.at(poolPorts.at(0)).size(), 2u);  // the pool and its supervisor
        const auto holder = handedOver ? pair.receiver() : pair.sender();
        ASSERT_EQ(command.at(pair.port()).size(), 1u);
        // The holder string ends in the pid of the process that stands for the row. Before the
        // hand-over that is the sender; after it, the receiver.
        EXPECT_TRUE(command.at(pair.port()).begin()->ends_with(fmt::format(" by {}", holder.pid)));
    }
}

// The first IPv4 address of an interface that is up and not the loopback, if any.
std::optional<std::string> interfaceAddress() {
    // The list is freed once, after the loop, whether or not an address was found.
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return std::nullopt;
    std::optional<std::string> found;
    // The loop stops at the first address that passes both checks.
    for (auto* entry = list; entry && !found; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
        if (!(entry->ifa_flags & IFF_UP) || (entry->ifa_flags & IFF_LOOPBACK)) continue;
        char text[INET_ADDRSTRLEN];
        // The cast is valid because the family was checked to be AF_INET above.
        auto* address = &reinterpret_cast<sockaddr_in*>(entry->ifa_addr)->sin_addr;
        if (inet_ntop(AF_INET, address, text, sizeof text)) found = text;
    }
    freeifaddrs(list);
    return found;
}

TEST(ScanCommand, SpecificAddresses) {
    std::vector<std::string> argv{testsupport::fixtureProcessPath(), "--listen", "127.0.0.2"};
    auto specific = interfaceAddress();
    if (specific) argv.insert(argv.end(), {"--listen", *specific});
    // Run in "/" so that no project folder is found for it.
    auto child = ChildProcess::spawn(argv, std::nullopt, "/");
    auto ports = testsupport::numbersAfter(child.readLine(), "ports");

    auto rows = rowsOf(scanReport(), child.pid());
    const auto* second = onPort(rows, ports.at(0));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->bindScope, BindScope::loopbackOnly);  // all of 127.0.0.0/8 is the loopback
    EXPECT_EQ(second->endpoints, (std::vector<BoundEndpoint>{{"127.0.0.2", AddressFamily::ipv4, ports[0]}}));
    EXPECT_EQ(second->openableURL(), fmt::format("http://localhost:{}", ports[0]));
    EXPECT_EQ(second->project, std::nullopt);  // working in "/"
    EXPECT_EQ(second->classification, ServiceClassification::unknown());
    // Skipped only after the loopback checks, so those checks still count on a machine that has no
    // other interface.
    if (!specific) GTEST_SKIP() << "no interface address besides the loopback";
    const auto* interface = onPort(rows, ports.at(1));
    ASSERT_TRUE(interface);
    EXPECT_EQ(interface->bindScope, BindScope::specificInterface);
    EXPECT_EQ(interface->bindSignature.tokens, std::vector{BindSignature::Token::specific(*specific)});
    EXPECT_EQ(interface->openableURL(), fmt::format("http://{}:{}", *specific, ports[1]));
    EXPECT_EQ(interface->id(),
              fmt::format("proc:{}:{}.{}:TCP:{}:2:{}", child.pid(), interface->process->identity.startTimeSeconds,
                          interface->process->identity.startTimeMicroseconds, ports[1], *specific));
}

// Java on Linux binds IPv4 addresses through IPv6 sockets: the kernel lists them mapped.
TEST(ScanCommand, IPv4MappedAddressesTakeTheScopeOfTheirIPv4Address) {
    auto child = ChildProcess::spawn(
        {testsupport::fixtureProcessPath(), "--listen", "::ffff:127.0.0.1", "--listen", "::ffff:0.0.0.0"}, std::nullopt,
        "/");
    // Again in --listen order: ports[0] is the mapped loopback and ports[1] is the mapped
    // wildcard.
    auto ports = testsupport::numbersAfter(child.readLine(), "ports");
    ASSERT_EQ(ports.size(), 2u);

    auto rows = rowsOf(scanReport(), child.pid());
    const auto* loopback = onPort(rows, ports[0]);
    ASSERT_TRUE(loopback);
    // The endpoint keeps the mapped text and the IPv6 family, while the scope and the URL follow
    // the IPv4 address inside it.
    EXPECT_EQ(loopback->endpoints, (std::vector<BoundEndpoint>{{"::ffff:127.0.0.1", AddressFamily::ipv6, ports[0]}}));
    EXPECT_EQ(loopback->bindScope, BindScope::loopbackOnly);
    EXPECT_EQ(loopback->bindSignature.tokens, std::vector{BindSignature::Token::loopback()});
    EXPECT_EQ(loopback->openableURL(), fmt::format("http://localhost:{}", ports[0]));
    const auto* wildcard = onPort(rows, ports[1]);
    ASSERT_TRUE(wildcard);
    EXPECT_EQ(wildcard->bindScope, BindScope::allInterfaces);
    EXPECT_EQ(wildcard->bindSignature.tokens, std::vector{BindSignature::Token::allInterfaces()});

    auto table = runQuaylight({"scan"});
    // The PID column is 8 wide and is followed by the classification and the scope cell that ends
    // the line.
    EXPECT_NE(table.out.find(fmt::format("{:<8}Unknown               localhost\n", child.pid())), std::string::npos)
        << table.out;
    EXPECT_NE(table.out.find(fmt::format("{:<8}Unknown               all-interfaces\n", child.pid())),
              std::string::npos)
        << table.out;
}

// Two servers one parent started on one port, on two addresses: two servers, not a pool.
TEST(ScanCommand, ServersOfOneParentOnOtherAddressesOfOnePortAreTwoRows) {
    auto python = program({"/usr/bin/python3"});
    if (!python) GTEST_SKIP() << "python3 from Debian is not installed";
    for (const char* second : {"::1", "127.0.0.4"}) {
        // Port 0 for the first server; the second server then binds the same port number on the
        // other address.
        auto first = ChildProcess::spawn({*python, "-u", "-m", "http.server", "--bind", "127.0.0.1", "0"}, std::nullopt,
                                         "/");
        auto line = first.readLine();  // Serving HTTP on 127.0.0.1 port N (...)
        auto at = line.find(" port ");
        ASSERT_NE(at, std::string::npos) << line;
        int port = std::stoi(line.substr(at + 6));
        auto other = ChildProcess::spawn({*python, "-u", "-m", "http.server", "--bind", second, std::to_string(port)},
                                         std::nullopt, "/");
        // A server that could not bind prints no "port" line, and the whole test is then skipped
        // for that address.
        if (other.readLine().find(" port ") == std::string::npos) {
            GTEST_SKIP() << "cannot listen on " << second;
        }

        auto report = scanReport();
        auto firstRows = rowsOf(report, first.pid());
        auto otherRows = rowsOf(report, other.pid());
        ASSERT_EQ(firstRows.size(), 1u) << second;
        ASSERT_EQ(otherRows.size(), 1u) << second;
        EXPECT_EQ(firstRows[0].workerPoolSize, 1);
        EXPECT_FALSE(firstRows[0].identity.isPool);
        EXPECT_EQ(firstRows[0].endpoints, (std::vector<BoundEndpoint>{{"127.0.0.1", AddressFamily::ipv4, port}}));
        EXPECT_EQ(otherRows[0].workerPoolSize, 1);
        EXPECT_FALSE(otherRows[0].identity.isPool);
        EXPECT_EQ(otherRows[0].endpoints.at(0).address, second);
        // Two separate rows with different ids, and neither one a pool, even though one parent
        // started both servers on one port.
        EXPECT_NE(firstRows[0].id(), otherRows[0].id());
    }
}

// The fixture process run under an executable name of the test's choosing, listening on
// 127.0.0.1, and its port.
std::pair<ChildProcess, int> listenerNamed(const testsupport::TempDir& temp, const std::string& name) {
    // The copy's file name is the executable name the scanner reads, so tests can choose any name,
    // including bytes that are not valid UTF-8.
    const auto executable = temp.path() / name;
    fs::copy_file(testsupport::fixtureProcessPath(), executable);
    fs::permissions(executable, fs::perms::owner_all);
    auto child = ChildProcess::spawn({executable.string(), "--listen", "127.0.0.1"});
    int port = testsupport::numbersAfter(child.readLine(), "ports").at(0);
    return {std::move(child), port};
}

// A control character could drive the terminal, and a right-to-left override would make
// it draw the rest of the line backwards ("evil\u202egpj.exe" reads as "evilexe.jpg"):
// the table shows each as "?", as the panel does; the report keeps the name, escaped.
TEST(ScanCommand, UntrustedProgramNamesAreShownSafely) {
    struct Case {
        // name is the file name to run. raw must appear in neither output. cell is the table cell
        // with its padding. kept is how the decoded report's path ends. escaped is how the JSON
        // text writes the name.
        std::string name, raw, cell, kept, escaped;
    };
    const Case cases[] = {
        {"evil\x1b[31mname\xff", "\x1b", "evil?[31mname\ufffd", "evil\x1b[31mname\ufffd", "evil\\u001b[31mname\ufffd"},
        {"evil\u202egpj.exe", "\u202e", "evil?gpj.exe          ", "evil\u202egpj.exe", "evil\\u202egpj.exe"},
        {"\u2067a\u200fb\u2069", "\u2067", "?a?b?                 ", "\u2067a\u200fb\u2069", "\\u2067a\\u200fb\\u2069"},
    };
    for (const auto& c : cases) {
        testsupport::TempDir temp;
        auto [child, port] = listenerNamed(temp, c.name);

        auto table = runQuaylight({"scan"});
        EXPECT_EQ(table.status, 0);
        // Searches the whole table, not just this row, for the raw character.
        EXPECT_EQ(table.out.find(c.raw), std::string::npos) << c.cell;
        EXPECT_NE(table.out.find(fmt::format("{:<7}TCP   {}", port, c.cell)), std::string::npos) << table.out;

        auto json = runQuaylight({"scan", "--json"});
        EXPECT_EQ(json.status, 0);
        EXPECT_EQ(json.out.find(c.raw), std::string::npos) << c.cell;
        // escaped is searched in the raw JSON text, while kept is compared after decoding. So the
        // report escapes the character but keeps it in the name.
        EXPECT_NE(json.out.find(c.escaped), std::string::npos) << c.cell;
        const auto rows = rowsOf(nlohmann::json::parse(json.out), child.pid());
        const auto* row = onPort(rows, port);
        ASSERT_TRUE(row);
        EXPECT_TRUE(row->process->executablePath->ends_with("/" + c.kept)) << *row->process->executablePath;
    }
}

// A CJK or emoji name takes two columns per character on screen: the PID column stays
// where the header puts it.
TEST(ScanCommand, WideNamesKeepTheColumnsInPlace) {
    // Each pair is a program name and the table cell expected for it, padding included.
    const std::pair<const char*, const char*> names[] = {
        {"\u670d\u52a1\u5668\U0001F680", "\u670d\u52a1\u5668\U0001F680              "},  // 8 of 22 columns
        {"\u30b5\u30fc\u30d0\u30fc\u30d7\u30ed\u30bb\u30b9\u540d\u524d\u304c\u9577\u3044",
         "\u30b5\u30fc\u30d0\u30fc\u30d7\u30ed\u30bb\u30b9\u540d\u524d  "},  // cut at 20 of 21 columns
    };
    for (const auto& [name, cell] : names) {
        testsupport::TempDir temp;
        auto [child, port] = listenerNamed(temp, name);
        auto table = runQuaylight({"scan"});
        EXPECT_EQ(table.status, 0);
        // The PID follows the cell directly. A cell of the wrong display width would shift the
        // PID, and the search would fail.
        EXPECT_NE(table.out.find(fmt::format("{:<7}TCP   {}{:<8}Unknown", port, cell, child.pid())), std::string::npos)
            << table.out;
    }
}

TEST(ScanCommand, HiddenRowsOnlyWithAllAndCountsUnchanged) {
    auto plain = scanReport();
    auto all = scanReport({"--all"});
    for (const auto* report : {&plain, &all}) {
        std::int64_t visible = 0;
        // The visible count is recomputed from each report's own rows, so it must also hold with
        // --all, when hidden rows are listed too.
        for (const auto& row : report->at("listeners")) visible += row["visibility"] == "defaultVisible" ? 1 : 0;
        EXPECT_EQ(report->at("visibleCount").get<std::int64_t>(), visible);
        EXPECT_GT(report->at("processCount").get<std::int64_t>(), 1);
        EXPECT_TRUE(report->at("scannedAt").get<std::string>().ends_with("Z"));
    }
    // Without --all, only default-visible rows appear.
    for (const auto& row : plain.at("listeners")) EXPECT_EQ(row["visibility"], "defaultVisible");
}

TEST(ScanCommand, AFailedWriteIsAnError) {
    // Writing to /dev/full fails with ENOSPC.
    if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    for (std::vector<std::string> arguments : {std::vector<std::string>{"scan"}, {"--scan", "--json"}}) {
        // Standard output goes to /dev/full, so only the exit status and the error text are
        // checked.
        auto run = runQuaylight(arguments, "/dev/full");
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "error: failed to write scan output\n");
    }
}

// The seconds since midnight of a title line's "scanned 3:04:05 PM" or "scanned 15:04:05",
// or -1 when the line does not end in one of `pattern`'s times.
int scannedSecondOfDay(const std::string& titleLine, const std::regex& pattern) {
    std::smatch m;
    // The patterns end in $, so only a time at the end of the title line matches.
    if (!std::regex_search(titleLine, m, pattern)) return -1;
    int hour = std::stoi(m[1]);
    // Group 4 is empty in the 24-hour pattern, whose empty "()" keeps the group numbers the same.
    // For example, "3:04:05 PM" gives 3 % 12 + 12 = 15, so 15 * 3600 + 4 * 60 + 5 = 54245, and
    // "12:00:00 AM" gives 0.
    if (m[4].length() > 0) hour = hour % 12 + (m[4] == "PM" ? 12 : 0);
    return hour * 3600 + std::stoi(m[2]) * 60 + std::stoi(m[3]);
}

// The title line's time is written the way the user's locale writes a time, also by the
// statically linked executable, and a locale that is not installed changes nothing else.
TEST(ScanCommand, TheTitleLineTellsTheTimeTheUsersLocaleWay) {
    testsupport::CompiledLocales locales({"en_US.UTF-8", "de_DE.UTF-8"});
    // Fails here when localedef is missing or a locale fails to compile, rather than letting the
    // time checks fail later.
    ASSERT_EQ(locales.failure(), "");
    const std::regex twelveHour(R"(· scanned ([1-9]|1[0-2]):([0-5]\d):([0-5]\d) (AM|PM)$)");
    const std::regex twentyFourHour(R"(· scanned ([01]\d|2[0-3]):([0-5]\d):([0-5]\d)()$)");
    struct Case {
        std::vector<std::string> variables;
        const std::regex* time;
    };
    const Case cases[] = {
        {{"LC_ALL=en_US.UTF-8"}, &twelveHour},
        {{"LC_ALL=de_DE.UTF-8"}, &twentyFourHour},
        {{"LC_ALL=C"}, &twentyFourHour},
        {{"LANG=en_US.UTF-8"}, &twelveHour},
        {{"LANG=en_US.UTF-8", "LC_TIME=de_DE.UTF-8"}, &twentyFourHour},
        {{"LC_ALL=de_DE.UTF-8", "LC_TIME=en_US.UTF-8"}, &twentyFourHour},
        {{"LC_ALL=xx_XX.UTF-8"}, &twentyFourHour},  // not installed
        {{"LANG=en_US.ISO-8859-1"}, &twentyFourHour},  // not compiled here
    };
    // Removed from the inherited environment so that the machine's own locale settings cannot
    // reach a case. Each case then sets only its own variables.
    const std::vector<std::string> localeVariables{"LC_ALL", "LC_TIME", "LANG", "LANGUAGE", "LC_CTYPE", "LC_MESSAGES"};
    for (const auto& c : cases) {
        auto variables = c.variables;
        // LOCPATH makes the executable find the locales compiled for this test.
        variables.push_back("LOCPATH=" + locales.path());
        // TZ=UTC makes the printed time comparable with the UTC second of the day computed here.
        variables.push_back("TZ=UTC");
        const auto secondOfDay = [] {
            const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
            // system_clock counts Unix time, which has no leap seconds, so the remainder by 86400
            // is the UTC second of the day.
            return static_cast<int>(now.time_since_epoch().count() % 86400);
        };
        const int before = secondOfDay();
        // The seconds read before and after the run bracket the time the title can show.
        auto run = runQuaylight({"scan"}, {}, environmentWith(variables, localeVariables));
        const int after = secondOfDay();
        const auto label = ::testing::PrintToString(c.variables);
        EXPECT_EQ(run.status, 0) << label << run.err;
        EXPECT_EQ(run.err, "") << label;
        const std::string title = run.out.substr(0, run.out.find('\n'));
        EXPECT_TRUE(title.starts_with("Quaylight — ")) << label << title;
        const int scanned = scannedSecondOfDay(title, *c.time);
        ASSERT_GE(scanned, 0) << label << ": " << title;
        // After midnight, `after` is smaller than `before` (for example 86399 and 0), and the
        // range check is skipped for that case.
        if (before <= after) {  // not across midnight
            EXPECT_GE(scanned, before) << label << ": " << title;
            EXPECT_LE(scanned, after) << label << ": " << title;
        }
    }
}

}  // namespace
}  // namespace quaylight
