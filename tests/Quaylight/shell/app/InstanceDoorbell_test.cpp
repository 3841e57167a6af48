// The doorbell a second launch rings: real Unix sockets in temporary folders, the server on
// this thread's event loop and each ring on a thread of its own (it waits for the answer).

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <future>
#include <thread>
#include <vector>

#include <QTemporaryDir>

#include "ProcessCoreKit/support/OwnedDescriptor.h"
#include "Quaylight/agent-hooks/paths/AgentHookPaths.h"
#include "Quaylight/agent-hooks/support/UnixSocketAddress.h"
#include "Quaylight/shell/app/InstanceDoorbell.h"
#include "tests/Quaylight/shell/testing/QtWait.h"
#include "tests/support/DescriptorExhaustion.h"
#include "tests/support/LogCapture.h"

namespace quaylight {
namespace {

using testsupport::processEventsUntil;
namespace fs = std::filesystem;

// Quick to cut off and to check, so the tests wait little; the rules are the same.
InstanceDoorbellServer::Limits quickLimits() {
    // The server drops a caller when more than 8 are held (maxCallers), when its line grows past
    // 64 bytes (maxLineBytes), or when it has not finished a line within 200 ms (lineTime). These
    // are the bounds the tests below compare against through callerCount() and bufferedBytes().
    // checkInterval is only passed through here.
    return {.maxCallers = 8, .maxLineBytes = 64, .lineTime = std::chrono::milliseconds(200),
            .checkInterval = std::chrono::milliseconds(50)};
}

// Members are initialised in declaration order, so dir exists before path reads it. The temporary
// folder and everything left inside it are removed when the Folder goes out of scope.
struct Folder {
    QTemporaryDir dir;
    std::string path = dir.path().toStdString();
    // Each test's server and socket live in their own temporary folder, so runs cannot meet each
    // other's sockets.
    AgentHookPaths location() const { return {path, path + "/instance.sock"}; }
};

// A ring as a second launch does it, answered by the server on this thread meanwhile.
std::optional<std::string> ringServed(const std::string& path,
                                      std::chrono::milliseconds patience = InstanceDoorbell::answerPatience) {
    // ring blocks until it gets an answer or gives up, so it runs on its own thread; the server
    // can only answer while this thread turns the event loop. A nullopt result means the ring was
    // heard; a string means it was not, and says why. The by-reference capture is sound because
    // get() is called before path and patience go out of scope.
    auto ringing = std::async(std::launch::async, [&] { return InstanceDoorbell::ring(path, patience); });
    // A zero wait_for only polls the future, so the event loop keeps turning until the ring is
    // done or 20 seconds have passed.
    processEventsUntil([&] { return ringing.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                       std::chrono::seconds(20));
    return ringing.get();
}

// A connection as any local program could make it, non-blocking.
OwnedDescriptor connectTo(const std::string& path) {
    // Non-blocking, so a connect that meets a full backlog fails at once instead of waiting; the
    // busy-server test loops on that failure.
    OwnedDescriptor fd(socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    const auto address = unixSocketAddress(path);
    // On failure an empty descriptor is returned, which tests as false, and the socket is closed
    // with the discarded fd.
    if (connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return {};
    return fd;
}

// True once the other end closed the connection (what it sent before is read past).
bool closedByPeer(int fd) {
    // Reads until the socket has nothing left. A 0 return is an orderly close and ECONNRESET an
    // abrupt one; EAGAIN means the peer is still connected, so the answer is false.
    char buffer[64];
    for (;;) {
        const ssize_t got = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got == 0) return true;
        if (got < 0) return errno == ECONNRESET;
    }
}

// Everything logged so far, one record a line.
std::string logged(const testsupport::LogCapture& log) {
    std::string text;
    for (const auto& line : log.lines()) text += line + "\n";
    return text;
}

TEST(InstanceDoorbell, TheSocketLiesBesideTheLockUnlessTooLongThenWhereTheHookSocketFallsBack) {
    const auto beside = InstanceDoorbell::location("/home/u/.local/share/Quaylight/instance.lock", "/run/user/1000");
    EXPECT_EQ(beside.socketPath, "/home/u/.local/share/Quaylight/instance.sock");
    EXPECT_EQ(beside.runtimeDirectory, "/home/u/.local/share/Quaylight");

    // 107 bytes and more cannot be a socket address; 103 is the longest kept.
    for (const std::size_t homeLength : {50u, 70u, 90u}) {
        // preferred is homeLength + 37 bytes, so the three lengths give 87, 107 and 127 bytes and
        // fall on both sides of preferredSocketPathLimit.
        const std::string home = "/h" + std::string(homeLength - 2, 'x');
        const std::string preferred = home + "/.local/share/Quaylight/instance.sock";
        for (const std::string temporary : {"/run/user/1000", "/tmp"}) {
            const auto chosen = InstanceDoorbell::location(home + "/.local/share/Quaylight/instance.lock", temporary);
            if (preferred.size() < AgentHookPaths::preferredSocketPathLimit) {
                EXPECT_EQ(chosen.socketPath, preferred);
                continue;
            }
            // A path too long to use falls back to the second of the hook socket's candidate
            // folders, with the same file name.
            EXPECT_EQ(chosen.runtimeDirectory, AgentHookPaths::candidates(home, temporary).second.runtimeDirectory);
            EXPECT_EQ(chosen.socketPath, chosen.runtimeDirectory + "/instance.sock");
        }
    }
}

TEST(InstanceDoorbell, ARingIsHeardAndAnsweredEachTime) {
    Folder folder;
    int rings = 0;
    InstanceDoorbellServer server(folder.location(), [&] { ++rings; }, quickLimits());
    ASSERT_TRUE(server.listen());
    // Masking with perms::all drops the file-type bits, so the socket must be exactly owner read
    // and write (0600).
    EXPECT_EQ(fs::status(server.socketPath()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    // Two rounds, so that answering one ring does not stop the server from hearing the next.
    for (int expected = 1; expected <= 2; ++expected) {
        EXPECT_EQ(ringServed(server.socketPath()), std::nullopt);
        EXPECT_EQ(rings, expected);
    }
}

TEST(InstanceDoorbell, AnyOtherLineIsNeitherActedOnNorAnswered) {
    Folder folder;
    int rings = 0;
    InstanceDoorbellServer server(folder.location(), [&] { ++rings; }, quickLimits());
    ASSERT_TRUE(server.listen());
    // A different command, the right word with more after it, and an empty line: none of them is
    // the request. Each caller must see the server close the connection without sending an
    // acknowledgement.
    for (const std::string line : {"quit\n", "open-panel now\n", "\n"}) {
        const auto fd = connectTo(server.socketPath());
        ASSERT_TRUE(fd);
        // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error instead of a
        // SIGPIPE that would end the test process.
        ASSERT_EQ(send(fd.get(), line.data(), line.size(), MSG_NOSIGNAL), static_cast<ssize_t>(line.size()));
        EXPECT_TRUE(processEventsUntil([&] { return closedByPeer(fd.get()); })) << line;
    }
    EXPECT_EQ(rings, 0);
}

// Each way a second launch finds nobody to take its request, with the reason it gives.
TEST(InstanceDoorbell, AnUnheardRingSaysWhy) {
    Folder folder;
    const std::string path = folder.path + "/instance.sock";
    const auto address = unixSocketAddress(path);
    // Each case arranges one thing at the socket path and names a part of the reason that ring
    // must give for it.
    struct Case {
        const char* name;
        std::function<OwnedDescriptor()> arrange;  // what stands at the path meanwhile
        const char* reason;
    };
    const std::vector<Case> cases{
        {"no socket", [] { return OwnedDescriptor(); }, "there is no socket at "},
        {"bound but nobody listens",
         [&] {
             // Bound but not listening: a connect to a Unix socket in this state is refused.
             OwnedDescriptor fd(socket(AF_UNIX, SOCK_STREAM, 0));
             bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
             return fd;
         },
         "nothing accepts connections at "},
        {"listens but never answers",
         [&] {
             // Listening but never accepting: the connection waits in the backlog, so connect
             // succeeds but no answer ever comes.
             OwnedDescriptor fd(socket(AF_UNIX, SOCK_STREAM, 0));
             bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
             listen(fd.get(), 4);
             return fd;
         },
         "it did not answer at "},
        {"a folder", [&] { fs::create_directory(path); return OwnedDescriptor(); }, "is a folder, not a socket"},
    };
    for (const auto& c : cases) {
        // held keeps the arranged socket open during the ring. It closes at the end of the
        // iteration, and fs::remove then clears the socket file or empty folder for the next case.
        const auto held = c.arrange();
        // 300 ms of patience keeps the case that never answers short.
        const auto reason = InstanceDoorbell::ring(path, std::chrono::milliseconds(300));
        ASSERT_TRUE(reason) << c.name;
        EXPECT_NE(reason->find(c.reason), std::string::npos) << c.name << ": " << *reason;
        // The text shown to the user must stay on a single line and tell them to start the program
        // again.
        const std::string line = InstanceDoorbell::unheardText(*reason);
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        EXPECT_NE(line.find("start it again"), std::string::npos) << line;
        fs::remove(path);
    }
    // A 120-character file name already overflows a Unix socket address, so ring must refuse the
    // path itself.
    const auto tooLong = InstanceDoorbell::ring(folder.path + "/" + std::string(120, 'x'));
    ASSERT_TRUE(tooLong);
    EXPECT_NE(tooLong->find("too long"), std::string::npos) << *tooLong;
}

TEST(InstanceDoorbell, ACrashedRunsSocketIsReplacedAndGoesWithTheServer) {
    Folder folder;
    const std::string path = folder.path + "/instance.sock";
    {
        // A socket file whose owner is gone.
        const auto address = unixSocketAddress(path);
        // Closing a bound socket leaves its file behind, which is what a crashed run leaves.
        OwnedDescriptor fd(socket(AF_UNIX, SOCK_STREAM, 0));
        ASSERT_EQ(bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    }
    int rings = 0;
    {
        InstanceDoorbellServer server(folder.location(), [&] { ++rings; }, quickLimits());
        // listen must replace the stale file, or bind would fail with the address already in use.
        ASSERT_TRUE(server.listen());
        EXPECT_EQ(ringServed(path), std::nullopt);
        EXPECT_EQ(rings, 1);
    }
    // Once the server is destroyed, its socket file is removed too.
    EXPECT_NE(access(path.c_str(), F_OK), 0);
}

TEST(InstanceDoorbell, AFolderInItsPlaceIsLeftAloneNamedInTheLogAndTheSocketComesOnceItIsGone) {
    Folder folder;
    const std::string path = folder.path + "/instance.sock";
    fs::create_directory(path);
    fs::path inside = fs::path(path) / "kept";
    std::ofstream(inside) << "mine";
    testsupport::LogCapture log;
    int rings = 0;
    InstanceDoorbellServer server(folder.location(), [&] { ++rings; }, quickLimits());
    // The folder (and the file inside it) must survive a listen that fails; the log names it with
    // a message of its own, never a bare system error string.
    EXPECT_FALSE(server.listen());
    EXPECT_TRUE(fs::exists(inside));
    const std::string said = logged(log);
    EXPECT_NE(said.find(path + " is a folder, not a socket, and Quaylight leaves it alone"), std::string::npos) << said;
    EXPECT_EQ(said.find("Unknown error"), std::string::npos) << said;

    fs::remove_all(path);
    // The server keeps trying as the event loop turns, and listens once the folder is gone,
    // without another call to listen.
    ASSERT_TRUE(processEventsUntil([&] { return server.isListening(); }));
    EXPECT_EQ(ringServed(path), std::nullopt);
    EXPECT_EQ(rings, 1);
}

TEST(InstanceDoorbell, ARemovedSocketFileIsMadeAgain) {
    Folder folder;
    int rings = 0;
    InstanceDoorbellServer server(folder.location(), [&] { ++rings; }, quickLimits());
    ASSERT_TRUE(server.listen());
    ASSERT_EQ(unlink(server.socketPath().c_str()), 0);
    struct stat st{};
    // The server must notice the removal and bind a new socket file while the event loop turns,
    // and rings must still reach it.
    ASSERT_TRUE(processEventsUntil([&] { return lstat(server.socketPath().c_str(), &st) == 0 && S_ISSOCK(st.st_mode); }));
    EXPECT_EQ(ringServed(server.socketPath()), std::nullopt);
    EXPECT_EQ(rings, 1);
}

TEST(InstanceDoorbell, AnEndlessLineIsCutOffWithLittleEverHeld) {
    Folder folder;
    const auto limits = quickLimits();
    InstanceDoorbellServer server(folder.location(), [] {}, limits);
    ASSERT_TRUE(server.listen());
    const auto fd = connectTo(server.socketPath());
    ASSERT_TRUE(fd);
    // Chunks of 64 KiB, never a newline, each sent without blocking. EAGAIN only means the buffers
    // are full, so the loop keeps going.
    const std::string chunk(64 * 1024, 'x');
    std::size_t sent = 0, mostHeld = 0;
    bool cutOff = false;
    processEventsUntil([&] {
        // Sampled on each turn, so mostHeld is the largest amount the server ever buffered for the
        // line, which must stay within maxLineBytes (64).
        mostHeld = std::max(mostHeld, server.bufferedBytes());
        const ssize_t n = send(fd.get(), chunk.data(), chunk.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) sent += static_cast<std::size_t>(n);
        // Only EPIPE or ECONNRESET shows that the server hung up.
        cutOff = n < 0 && (errno == EPIPE || errno == ECONNRESET);
        return cutOff;
    });
    EXPECT_TRUE(cutOff) << sent << " bytes taken";
    EXPECT_LE(mostHeld, limits.maxLineBytes);
    EXPECT_EQ(server.callerCount(), 0u);
}

TEST(InstanceDoorbell, ACallerThatSaysNothingIsHungUpOn) {
    Folder folder;
    InstanceDoorbellServer server(folder.location(), [] {}, quickLimits());
    ASSERT_TRUE(server.listen());
    const auto fd = connectTo(server.socketPath());
    ASSERT_TRUE(fd);
    // The caller connects and sends nothing; lineTime (200 ms) later the server must close it and
    // hold no caller.
    EXPECT_TRUE(processEventsUntil([&] { return closedByPeer(fd.get()); }));
    EXPECT_EQ(server.callerCount(), 0u);
}

TEST(InstanceDoorbell, OnlyAFewCallersAreHeldTheOldestGoFirstAndARingStillGetsThrough) {
    Folder folder;
    InstanceDoorbellServer::Limits limits = quickLimits();
    // Raising lineTime to 30 seconds means that any caller dropped in this test was dropped for
    // the count limit, not for being slow.
    limits.lineTime = std::chrono::seconds(30);  // none goes for being slow here
    int rings = 0;
    InstanceDoorbellServer server(folder.location(), [&] { ++rings; }, limits);
    ASSERT_TRUE(server.listen());
    std::vector<OwnedDescriptor> idle;
    std::size_t mostHeld = 0;
    for (int i = 0; i < 20; ++i) {
        OwnedDescriptor fd;
        // Past a full backlog, once the server took some.
        ASSERT_TRUE(processEventsUntil([&] { return static_cast<bool>(fd = connectTo(server.socketPath())); }));
        idle.push_back(std::move(fd));
    }
    // Taking the 20th hangs up on the 12th: then the last eight are the ones held.
    ASSERT_TRUE(processEventsUntil([&] {
        mostHeld = std::max(mostHeld, server.callerCount());
        return closedByPeer(idle[11].get());
    }));
    EXPECT_LE(mostHeld, limits.maxCallers);
    // With maxCallers at 8, callers 0 to 11 must be closed and callers 12 to 19 must still be
    // open: the oldest go first.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(closedByPeer(idle[i].get()), i < 12) << i;
    // A ring must get an answer even with eight idle callers already held.
    EXPECT_EQ(ringServed(server.socketPath()), std::nullopt);
    EXPECT_EQ(rings, 1);
}

// The session's usual limit for the server's process, restored afterwards.
struct DescriptorLimit {
    // Only the soft limit is lowered; the hard limit stays, and the destructor restores the saved
    // values. The return codes of getrlimit and setrlimit are not checked.
    rlimit saved{};
    explicit DescriptorLimit(rlim_t soft) {
        getrlimit(RLIMIT_NOFILE, &saved);
        rlimit lowered = saved;
        lowered.rlim_cur = soft;
        setrlimit(RLIMIT_NOFILE, &lowered);
    }
    ~DescriptorLimit() { setrlimit(RLIMIT_NOFILE, &saved); }
};

TEST(InstanceDoorbell, ElevenHundredIdleCallersUnderAThousandDescriptorsAndTheNextLaunchIsHeard) {
    Folder folder;
    // 1024 descriptors is fewer than the 1,100 callers, so the server can only keep up by dropping
    // callers.
    DescriptorLimit limit(1024);
    int rings = 0;
    InstanceDoorbellServer server(folder.location(), [&] { ++rings; }, quickLimits());
    ASSERT_TRUE(server.listen());
    const std::string path = server.socketPath();

    // Another process holds 1,100 connections that never say a word, until told to go.
    int ready[2], release[2];
    // ready carries the child's count of connections back to the parent. When the parent closes
    // release's write end, the child's read returns and the child exits.
    ASSERT_EQ(pipe2(ready, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(release, O_CLOEXEC), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        close(ready[0]);
        close(release[1]);  // so that the parent's close is the end of the pipe
        // The child inherits the parent's soft limit of 1024 through fork, so it raises its own
        // limit to hold 1,100 sockets.
        rlimit more{2048, 2048};
        setrlimit(RLIMIT_NOFILE, &more);
        const auto address = unixSocketAddress(path);
        int connected = 0;
        for (int i = 0; i < 1100; ++i) {
            const int fd = socket(AF_UNIX, SOCK_STREAM, 0);  // blocking: waits while the backlog is full
            if (fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) ++connected;
        }
        (void)!write(ready[1], &connected, sizeof connected);
        char byte;
        (void)!read(release[0], &byte, 1);
        // _exit skips destructors and exit handlers, so the child's copies of the server, the
        // Folder and the limit do not remove the socket or the temporary folder under the parent.
        _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    int connected = 0;
    // Non-blocking, so reading in the predicate never stalls the event loop that the server needs
    // in order to accept.
    fcntl(ready[0], F_SETFL, O_NONBLOCK);
    std::size_t mostHeld = 0;
    ASSERT_TRUE(processEventsUntil(
        [&] {
            mostHeld = std::max(mostHeld, server.callerCount());
            return read(ready[0], &connected, sizeof connected) == sizeof connected;
        },
        std::chrono::seconds(60)));
    // Every one of the 1,100 connections must have been accepted while this process stayed under
    // 1024 descriptors, and never more than 8 held at once.
    EXPECT_EQ(connected, 1100);
    EXPECT_LE(mostHeld, quickLimits().maxCallers);
    EXPECT_TRUE(server.isListening());

    // Heard while they still hold their connections, and after they are gone.
    EXPECT_EQ(ringServed(path), std::nullopt);
    close(release[1]);
    int status = 0;
    // Reaps the child after it sees the end of the release pipe and exits.
    waitpid(holder, &status, 0);
    close(ready[0]);
    EXPECT_EQ(ringServed(path), std::nullopt);
    EXPECT_EQ(rings, 2);
}

TEST(InstanceDoorbell, WithNoDescriptorLeftToCheckTheSocketOfAnotherThatAnswersIsLeftAlone) {
    Folder folder;
    int firstRings = 0, secondRings = 0;
    InstanceDoorbellServer first(folder.location(), [&] { ++firstRings; }, quickLimits());
    ASSERT_TRUE(first.listen());
    struct stat before{};
    ASSERT_EQ(lstat(first.socketPath().c_str(), &before), 0);
    {
        testsupport::LogCapture log;
        InstanceDoorbellServer second(folder.location(), [&] { ++secondRings; }, quickLimits());
        // With every descriptor taken, the second server cannot open a socket to ask whether the
        // first answers. It must then fail without unlinking that socket.
        testsupport::DescriptorExhaustion exhaustion;
        EXPECT_FALSE(second.listen());
        exhaustion.release();
        struct stat after{};
        EXPECT_EQ(lstat(first.socketPath().c_str(), &after), 0);
        // The same inode shows the first server's socket file was neither removed nor replaced.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_NE(logged(log).find("no descriptor was left to check whether another program answers at"),
                  std::string::npos)
            << logged(log);
    }
    // The first server still answers after the second is destroyed, and the second never heard
    // anything.
    EXPECT_EQ(ringServed(first.socketPath()), std::nullopt);
    EXPECT_EQ(firstRings, 1);
    EXPECT_EQ(secondRings, 0);
}

TEST(InstanceDoorbell, OutOfDescriptorsTheCallerWaitsAndIsHeardOnceSomeAreFree) {
    Folder folder;
    // A limit of 256 keeps the dup loop that fills the table short.
    DescriptorLimit limit(256);
    testsupport::LogCapture log;
    int rings = 0;
    InstanceDoorbellServer server(folder.location(), [&] { ++rings; }, quickLimits());
    ASSERT_TRUE(server.listen());
    const auto caller = connectTo(server.socketPath());
    ASSERT_TRUE(caller);
    // Every descriptor this process may have, taken.
    std::vector<OwnedDescriptor> filler;
    // dup until it fails: an OwnedDescriptor holding -1 tests false and ends the loop, leaving no
    // free descriptor in this process.
    for (OwnedDescriptor fd(dup(caller.get())); fd; fd = OwnedDescriptor(dup(caller.get()))) filler.push_back(std::move(fd));
    // EMFILE shows the loop stopped at the process limit and not for another reason.
    ASSERT_EQ(errno, EMFILE);
    ASSERT_EQ(send(caller.get(), InstanceDoorbell::request.data(), InstanceDoorbell::request.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(InstanceDoorbell::request.size()));
    // The server must log its shortage, keep listening and not act on the request while it has no
    // descriptor to spare.
    ASSERT_TRUE(processEventsUntil([&] { return logged(log).find("ran out of resources") != std::string::npos; }))
        << logged(log);
    EXPECT_TRUE(server.isListening());
    EXPECT_EQ(rings, 0);

    // Freeing the descriptors lets the waiting request go through: it is acknowledged, counted
    // once, and the recovery is logged.
    filler.clear();
    char answer[8] = {};
    ASSERT_TRUE(processEventsUntil([&] { return recv(caller.get(), answer, sizeof answer, MSG_DONTWAIT) > 0; }));
    EXPECT_EQ(std::string(answer), InstanceDoorbell::acknowledgement);
    EXPECT_EQ(rings, 1);
    EXPECT_NE(logged(log).find("A second launch can open the panel again"), std::string::npos) << logged(log);
}

}  // namespace
}  // namespace quaylight
