/*
 * Tests the Unix-socket server that receives agent hook envelopes. Each test builds a server
 * through the fixture, with a fixed clock, a counting peer check and a per-connection deadline, on
 * the standard paths under a temporary home. Results are read from the collector's deliveries and
 * accepted count. Clients use either the relay's send or a raw SocketClient that can send partial,
 * oversized or invalid bytes. Delivery is asynchronous, so tests expecting nothing to arrive send
 * a sentinel last and wait for it: earlier connections have been dealt with by then. start must
 * come before any send, and the tests check what stop and destruction leave at the socket path.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>

#include "Quaylight/agent-hooks/relay/AgentHookRelay.h"
#include "Quaylight/agent-hooks/server/AgentHookSocketServer.h"
#include "tests/Quaylight/agent-hooks/support/EnvelopeCollector.h"
#include "tests/Quaylight/agent-hooks/support/Printers.h"
#include "tests/Quaylight/agent-hooks/support/HookFixtures.h"
#include "tests/Quaylight/agent-hooks/support/SocketClient.h"
#include "tests/support/DescriptorExhaustion.h"

namespace quaylight {
namespace {

using Server = AgentHookSocketServer;
using StartError = Server::StartError;
using Envelope = AgentHookProtocol::Envelope;
using EventKind = AgentHookProtocol::EventKind;
using testsupport::SocketClient;
using namespace std::chrono_literals;

// Only the session varies, so tests can compare whole envelopes with operator== against a freshly
// built one.
Envelope envelope(const std::string& session) {
    return {1, AgentKind::claude, EventKind::turnEnded, session, "site", 321};
}

// Masks off the file-type bits and keeps only permission bits, e.g. a socket with st_mode 0140600
// gives 0600. lstat makes a symlink report its own mode, and a missing path gives 0.
mode_t modeOf(const std::string& path) {
    struct stat st{};
    return lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// `paths` is a plain member, not const, so a test can replace it before calling makeServer.
class HookServer : public ::testing::Test {
protected:
    testsupport::HookHome home;
    AgentHookPaths paths = AgentHookPaths::standard(home.home(), "/tmp");
    testsupport::EnvelopeCollector collector;
    // A fixed clock lets a delivery's arrival time be compared exactly.
    WallTime fixedNow = wallTimeFromMicroseconds(1'234'567);

    // Defaults: a 10 s deadline that never cuts a well-behaved client, and admit=true. With
    // admit=false the peer check still counts each connection but refuses it.
    std::unique_ptr<Server> makeServer(std::chrono::milliseconds deadline = 10s, bool admit = true) {
        Server::Dependencies dependencies;
        dependencies.now = [this] { return fixedNow; };
        dependencies.validatePeer = collector.countingPeerCheck(admit);
        dependencies.connectionDeadline = [deadline] { return deadline; };
        return std::make_unique<Server>(paths, dependencies, collector.handler());
    }
    // Sends a valid envelope the way the relay does.
    bool sendEnvelope(const std::string& session) {
        // Returns false when nothing accepts the connection, which the tests after stop or
        // destruction rely on.
        return AgentHookRelay::send(*AgentHookProtocol::encode(envelope(session)), paths.socketPath, 0.5);
    }
    // Everything sent before a sentinel has been dealt with once the sentinel arrives.
    std::vector<std::string> sessionsAfterSentinel() {
        // Counts earlier deliveries so the wait ends on the sentinel itself. Sessions come back in
        // delivery order, so a test can assert the sentinel was the only one.
        std::size_t before = collector.deliveries().size();
        EXPECT_TRUE(sendEnvelope("sentinel"));
        EXPECT_TRUE(collector.waitForDeliveries(before + 1));
        std::vector<std::string> sessions;
        for (const auto& d : collector.deliveries()) sessions.push_back(d.envelope.sessionID);
        return sessions;
    }
};

TEST_F(HookServer, DeliversAnEnvelopeWithItsArrivalTime) {
    auto server = makeServer();
    // nullopt means the server started; any other value is a StartError.
    ASSERT_EQ(server->start(), std::nullopt);
    EXPECT_EQ(modeOf(paths.runtimeDirectory), 0700u);
    EXPECT_EQ(modeOf(paths.socketPath), 0600u);
    struct stat st{};
    ASSERT_EQ(lstat(paths.socketPath.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));

    ASSERT_TRUE(sendEnvelope("one"));
    ASSERT_TRUE(collector.waitForDeliveries(1));
    auto delivered = collector.deliveries();
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].envelope, envelope("one"));
    // The arrival time is the injected clock's value, not real time.
    EXPECT_EQ(delivered[0].at, fixedNow);

    server->stop();
    // stop unlinks the socket it created, so the relay then finds nothing to connect to.
    EXPECT_FALSE(std::filesystem::exists(paths.socketPath));
    EXPECT_FALSE(sendEnvelope("after stop"));
}

TEST_F(HookServer, StartingTwiceListensOnceAndStoppingTwiceIsHarmless) {
    auto server = makeServer();
    ASSERT_EQ(server->start(), std::nullopt);
    ASSERT_EQ(server->start(), std::nullopt);
    server->stop();
    server->stop();
    auto never = makeServer();
    // A never-started server has no socket of its own, so the regular file placed here must
    // survive stop.
    home.place(paths.socketPath, "not ours");
    never->stop();  // never started: unlinks nothing
    EXPECT_EQ(testsupport::readFile(paths.socketPath), "not ours");
}

TEST_F(HookServer, MessagesOver4096BytesAreRefusedEvenBeforeTheyEnd) {
    auto server = makeServer();
    ASSERT_EQ(server->start(), std::nullopt);
    std::string bytes = *AgentHookProtocol::encode(envelope("big"));
    // Inserts a padding field before the last character, pushing the message past 4096 bytes. It
    // is then cut to exactly 4097 bytes, so the JSON is unfinished and only its size can make the
    // server close.
    bytes.insert(bytes.size() - 1, ",\"pad\":\"" + std::string(4097, 'x') + "\"");
    bytes.resize(4097);
    SocketClient client(paths.socketPath);
    ASSERT_TRUE(client.isConnected());
    client.sendAll(bytes);  // not shut down: the server closes on the size alone
    EXPECT_TRUE(client.waitUntilClosedByServer());
    EXPECT_EQ(sessionsAfterSentinel(), std::vector<std::string>{"sentinel"});
}

TEST_F(HookServer, InvalidBytesAreDroppedAndTheServerKeepsServing) {
    auto server = makeServer();
    ASSERT_EQ(server->start(), std::nullopt);
    // Four inputs: a "v" of 2 instead of the helper's 1, an empty session ID, non-JSON text, and
    // zero bytes. Each must be closed without delivery.
    for (std::string bytes : {std::string(R"({"v":2,"provider":"claude","event":"turnEnded","sessionID":"s","parentPID":1})"),
                              std::string(R"({"v":1,"provider":"claude","event":"turnEnded","sessionID":"","parentPID":1})"),
                              std::string("garbage"), std::string()}) {
        SocketClient client(paths.socketPath);
        client.sendAll(bytes);
        // Ending the write side marks the message complete, so the server judges the bytes it
        // already has.
        client.shutdownWriting();
        EXPECT_TRUE(client.waitUntilClosedByServer());
    }
    EXPECT_EQ(sessionsAfterSentinel(), std::vector<std::string>{"sentinel"});
}

TEST_F(HookServer, ASilentClientIsCutAtItsDeadline) {
    // A 150 ms deadline makes the half-sent message time out quickly.
    auto server = makeServer(150ms);
    ASSERT_EQ(server->start(), std::nullopt);
    SocketClient silent(paths.socketPath);
    ASSERT_TRUE(silent.isConnected());
    silent.sendAll(R"({"v":1)");  // half a message, never finished
    EXPECT_TRUE(silent.waitUntilClosedByServer());
    EXPECT_EQ(sessionsAfterSentinel(), std::vector<std::string>{"sentinel"});
}

// Checks that a deadline belongs to its connection, not its descriptor number. If the first
// connection's 200 ms timer hit the reused descriptor, the second connection, paused 400 ms
// mid-message, would be closed and never delivered.
TEST_F(HookServer, TheDeadlineOfAFinishedConnectionSparesTheNextOneOnTheSameDescriptor) {
    // The first connection gets a short deadline, every later one a long one.
    Server::Dependencies dependencies;
    dependencies.validatePeer = collector.countingPeerCheck();
    auto calls = std::make_shared<int>(0);
    // The lambda is copied into Dependencies, so the counter lives behind a shared_ptr to keep its
    // count across copies.
    dependencies.connectionDeadline = [calls] { return (*calls)++ == 0 ? 200ms : 30s; };
    Server server(paths, dependencies, collector.handler());
    ASSERT_EQ(server.start(), std::nullopt);

    ASSERT_TRUE(sendEnvelope("first"));
    ASSERT_TRUE(collector.waitForDeliveries(1));  // its descriptor is closed and free again
    SocketClient second(paths.socketPath);        // most likely given the same descriptor number
    // Waiting for the second accept makes sure its deadline is armed before the pause starts.
    ASSERT_TRUE(collector.waitForAccepted(2));
    std::string bytes = *AgentHookProtocol::encode(envelope("second"));
    second.sendAll(bytes.substr(0, 10));
    std::this_thread::sleep_for(400ms);  // well past the first connection's deadline
    ASSERT_TRUE(second.sendAll(bytes.substr(10)));
    second.shutdownWriting();
    ASSERT_TRUE(collector.waitForDeliveries(2));
    EXPECT_EQ(collector.deliveries()[1].envelope, envelope("second"));
}

TEST_F(HookServer, TheSeventeenthConcurrentClientIsClosedWhileSixteenStayOpen) {
    auto server = makeServer();
    ASSERT_EQ(server->start(), std::nullopt);
    std::vector<std::unique_ptr<SocketClient>> open;
    for (int i = 0; i < 16; ++i) open.push_back(std::make_unique<SocketClient>(paths.socketPath));
    // All 16 must be accepted first, so the next client is the only one over the limit.
    ASSERT_TRUE(collector.waitForAccepted(16));
    SocketClient seventeenth(paths.socketPath);
    EXPECT_TRUE(seventeenth.waitUntilClosedByServer());
    EXPECT_EQ(collector.accepted(), 16u);  // closed before its peer was even looked at

    std::string bytes = *AgentHookProtocol::encode(envelope("held open"));
    // A connection held open across the refusal still delivers normally.
    ASSERT_TRUE(open[7]->sendAll(bytes));
    open[7]->shutdownWriting();
    ASSERT_TRUE(collector.waitForDeliveries(1));
    EXPECT_EQ(collector.deliveries()[0].envelope.sessionID, "held open");
}

using testsupport::DescriptorExhaustion;

// Sums user and system CPU time of the whole process in seconds, e.g. 1 s + 200000 µs user and 0 s
// + 50000 µs system gives 1.25.
double processCPUSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

TEST_F(HookServer, OutOfDescriptorsItPausesInsteadOfSpinningAndAcceptsOnceItCan) {
    auto server = makeServer();
    ASSERT_EQ(server->start(), std::nullopt);
    // socket() needs a descriptor of its own. connect needs no new one in this process, because
    // the pending connection waits in the server's backlog until accepted.
    int client = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);  // made before the descriptors run out
    ASSERT_GE(client, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", paths.socketPath.c_str());
    std::string bytes = *AgentHookProtocol::encode(envelope("after the shortage"));

    DescriptorExhaustion exhaustion;
    ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(write(client, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    shutdown(client, SHUT_WR);
    double cpuBefore = processCPUSeconds();
    std::this_thread::sleep_for(300ms);
    // CPU used by the whole process during 300 ms of exhaustion. A server looping on failing
    // accept calls would use most of it, hence the 0.15 s bound, half the sleep.
    double busy = processCPUSeconds() - cpuBefore;
    EXPECT_TRUE(collector.deliveries().empty());
    exhaustion.release();

    EXPECT_LT(busy, 0.15) << "the server kept retrying accept while no descriptor was free";
    // Once descriptors are free, the queued connection is accepted and delivered.
    ASSERT_TRUE(collector.waitForDeliveries(1));
    EXPECT_EQ(collector.deliveries()[0].envelope.sessionID, "after the shortage");
    close(client);
}

TEST_F(HookServer, APeerOfAnotherUserIsClosedWithoutReading) {
    auto server = makeServer(10s, /*admit=*/false);
    ASSERT_EQ(server->start(), std::nullopt);
    SocketClient client(paths.socketPath);
    client.sendAll(*AgentHookProtocol::encode(envelope("refused")));
    client.shutdownWriting();
    EXPECT_TRUE(client.waitUntilClosedByServer());
    EXPECT_TRUE(collector.deliveries().empty());
}

TEST_F(HookServer, TheDefaultPeerCheckAdmitsTheSameUser) {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    // The other end of a socketpair made by this process has the same effective user and is
    // admitted. A descriptor that is not a socket is refused.
    EXPECT_TRUE(Server::Dependencies::sameEffectiveUser(pair[0]));
    close(pair[0]);
    close(pair[1]);
    int notASocket = open("/dev/null", O_RDONLY);
    EXPECT_FALSE(Server::Dependencies::sameEffectiveUser(notASocket));
    close(notASocket);
}

TEST_F(HookServer, ASymlinkedRuntimeFolderIsRefused) {
    std::string elsewhere = home.home() + "/elsewhere";
    std::filesystem::create_directories(elsewhere);
    std::filesystem::create_directories(std::filesystem::path(paths.runtimeDirectory).parent_path());
    ASSERT_EQ(symlink(elsewhere.c_str(), paths.runtimeDirectory.c_str()), 0);
    EXPECT_EQ(makeServer()->start(), StartError::runtimeDirectoryIsSymlink);
    // Start must refuse without creating anything inside the symlink's target.
    EXPECT_TRUE(testsupport::folderEntries(elsewhere).empty());
}

TEST_F(HookServer, AnOpenRuntimeFolderIsMadePrivate) {
    std::filesystem::create_directories(paths.runtimeDirectory);
    chmod(paths.runtimeDirectory.c_str(), 0755);
    ASSERT_EQ(makeServer()->start(), std::nullopt);
    EXPECT_EQ(modeOf(paths.runtimeDirectory), 0700u);
}

TEST_F(HookServer, AFileWhereTheFolderShouldBeIsUnusable) {
    home.place(paths.runtimeDirectory, "file");
    EXPECT_EQ(makeServer()->start(), StartError::runtimeDirectoryUnavailable);
}

TEST_F(HookServer, AnotherUsersRuntimeFolderIsRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "giving a folder away needs root";
    std::filesystem::create_directories(paths.runtimeDirectory);
    ASSERT_EQ(chown(paths.runtimeDirectory.c_str(), 12345, 12345), 0);
    EXPECT_EQ(makeServer()->start(), StartError::runtimeDirectoryNotOwnedByUser);
}

TEST_F(HookServer, ARegularFileAtTheSocketPathIsLeftUntouched) {
    // A regular file is not a socket, so start refuses instead of unlinking it, and its contents
    // stay as they were.
    home.place(paths.socketPath, "precious", 0600);
    chmod(paths.runtimeDirectory.c_str(), 0700);
    EXPECT_EQ(makeServer()->start(), StartError::stalePathIsNotAnOwnedSocket);
    EXPECT_EQ(testsupport::readFile(paths.socketPath), "precious");
}

TEST_F(HookServer, AStaleSocketIsReplaced) {
    std::filesystem::create_directories(paths.runtimeDirectory);
    // Bound but never listening, the socket file stays behind after close and refuses connections.
    // start treats it as stale and replaces it.
    int stale = testsupport::bindWithoutListening(paths.socketPath);
    ASSERT_GE(stale, 0);
    close(stale);
    auto server = makeServer();
    ASSERT_EQ(server->start(), std::nullopt);
    EXPECT_TRUE(sendEnvelope("fresh"));
    ASSERT_TRUE(collector.waitForDeliveries(1));
}

TEST_F(HookServer, ASecondInstanceLeavesTheLiveServersSocketAlone) {
    auto first = makeServer();
    ASSERT_EQ(first->start(), std::nullopt);
    {
        auto second = makeServer();
        // The first server's socket still accepts connections, so it is not stale and the second
        // start refuses to take the path.
        EXPECT_EQ(second->start(), StartError::stalePathIsNotAnOwnedSocket);
        // Stopping an instance whose start failed must not unlink the live server's socket.
        second->stop();
    }
    EXPECT_TRUE(std::filesystem::exists(paths.socketPath));
    EXPECT_TRUE(sendEnvelope("still first"));
    ASSERT_TRUE(collector.waitForDeliveries(1));
    EXPECT_EQ(collector.deliveries().back().envelope.sessionID, "still first");
}

TEST_F(HookServer, ASecondInstanceWithNoDescriptorLeftToCheckAlsoLeavesTheSocketAlone) {
    auto first = makeServer();
    ASSERT_EQ(first->start(), std::nullopt);
    {
        auto second = makeServer();
        DescriptorExhaustion exhaustion;
        // With no descriptor left to probe whether the socket is live, start fails rather than
        // treat the socket as stale and delete it.
        EXPECT_NE(second->start(), std::nullopt);
        exhaustion.release();
        second->stop();
    }
    EXPECT_TRUE(std::filesystem::exists(paths.socketPath));
    EXPECT_TRUE(sendEnvelope("still first"));
    ASSERT_TRUE(collector.waitForDeliveries(1));
}

TEST_F(HookServer, StopLeavesAPathThatIsNoLongerItsSocket) {
    auto server = makeServer();
    ASSERT_EQ(server->start(), std::nullopt);
    std::filesystem::remove(paths.socketPath);
    home.place(paths.socketPath, "someone else's now");
    // The path no longer holds the socket this server made, so stop leaves it alone.
    server->stop();
    EXPECT_EQ(testsupport::readFile(paths.socketPath), "someone else's now");
}

TEST_F(HookServer, DroppingTheServerClosesButKeepsTheSocketFile) {
    auto server = makeServer();
    ASSERT_EQ(server->start(), std::nullopt);
    // Destruction closes the listener but leaves the file, unlike stop.
    server.reset();
    EXPECT_TRUE(std::filesystem::exists(paths.socketPath));
    EXPECT_FALSE(sendEnvelope("nobody"));
    // The next server recognises the leftover as stale.
    ASSERT_EQ(makeServer()->start(), std::nullopt);
}

TEST_F(HookServer, ATooLongSocketPathFailsAfterPreparingTheFolder) {
    // 60-character folder and file names on top of the home path exceed the 108-byte sun_path of
    // sockaddr_un on Linux.
    std::string folder = home.home() + "/" + std::string(60, 'f');
    paths = {folder, folder + "/" + std::string(60, 's')};
    EXPECT_EQ(makeServer()->start(), StartError::socketPathTooLong);
    // The folder was still created and made private before the length check failed.
    EXPECT_EQ(modeOf(folder), 0700u);
}

}  // namespace
}  // namespace quaylight
