// Test fixture process. Arguments, in any order:
//   --listen ADDR        a TCP socket listening on ADDR (IPv4 or IPv6 text), port 0
//   --listen-dual        a TCP socket listening on :: with IPV6_V6ONLY off
//   --udp ADDR           a bound UDP socket
//   --connect            a connected TCP socket (to a listener of its own)
//   --workers N          after opening the sockets, fork N workers that share them
//   --spin               burn CPU until told to stop
//   --chdir DIR          change to DIR before anything else
//   --name NAME          set the command name (prctl)
//   --exec PATH          after forking the workers, become PATH (no arguments); the workers
//                        stay the fixture, so the pool's supervisor is another program
//   --detach             run in a grandchild of the process started, which ends at once: the
//                        fixture is then no descendant of the test (as a user's server is not)
//   --hand-over          fork a receiver before opening the sockets; at the first byte on
//                        standard input, pass every listening socket to it over a socketpair
//                        (SCM_RIGHTS) and close them here; both keep running
// It prints, with --detach, "pid P\n" (its own PID) first; then "ports P1 P2 ...\n"
// (listening ports in argument order); with --hand-over "receiver R\n", and "handed over\n"
// once the receiver holds the sockets and this process no longer does; with workers,
// "workers W1 W2 ...\n". It waits until its standard input closes. Any other argument is
// ignored, so tests can give it an argv of their choosing.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

volatile unsigned long burn;  // keeps the CPU-burning loops from being optimised away

[[noreturn]] void fail(const char* what) {
    std::perror(what);
    std::exit(2);
}

int bindSocket(const std::string& address, int type, bool dual) {
    sockaddr_storage storage{};
    socklen_t length = 0;
    int family = AF_INET;
    if (inet_pton(AF_INET, address.c_str(), &reinterpret_cast<sockaddr_in*>(&storage)->sin_addr) == 1) {
        storage.ss_family = AF_INET;
        length = sizeof(sockaddr_in);
    } else if (inet_pton(AF_INET6, address.c_str(), &reinterpret_cast<sockaddr_in6*>(&storage)->sin6_addr) == 1) {
        storage.ss_family = AF_INET6;
        family = AF_INET6;
        length = sizeof(sockaddr_in6);
    } else {
        fail("address");
    }
    int fd = socket(family, type, 0);
    if (fd < 0) fail("socket");
    if (family == AF_INET6) {
        // An IPv4-mapped address (as Java binds) can only be bound with IPv4 let in.
        bool mapped = IN6_IS_ADDR_V4MAPPED(&reinterpret_cast<sockaddr_in6*>(&storage)->sin6_addr);
        int v6only = dual || mapped ? 0 : 1;
        setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &v6only, sizeof v6only);
    }
    if (bind(fd, reinterpret_cast<sockaddr*>(&storage), length) != 0) fail("bind");
    return fd;
}

int portOf(int fd) {
    sockaddr_storage storage{};
    socklen_t length = sizeof storage;
    getsockname(fd, reinterpret_cast<sockaddr*>(&storage), &length);
    if (storage.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port);
    return ntohs(reinterpret_cast<sockaddr_in*>(&storage)->sin_port);
}

void waitForStdinClose() {
    char buffer[64];
    while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
}

bool hasArgument(int argc, char** argv, const char* wanted) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], wanted) == 0) return true;
    return false;
}

// The receiving end of --hand-over: takes the sockets sent over `channel`, acknowledges
// them with one byte, and keeps them until the sender ends (its standard input is the
// sender's to read).
[[noreturn]] void receiveSockets(int channel) {
    std::vector<int> held;
    for (;;) {
        char byte;
        iovec data{&byte, 1};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * 64)];
        msghdr message{};
        message.msg_iov = &data;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        if (recvmsg(channel, &message, 0) <= 0) _exit(0);  // the sender is gone
        for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
            if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
            const std::size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            for (std::size_t i = 0; i < count; ++i) {
                int fd;
                std::memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof fd);
                held.push_back(fd);
            }
        }
        if (write(channel, "k", 1) != 1) _exit(2);
    }
}

// Sends `sockets` to the receiver, waits until it holds them, then closes them here.
void handOver(int channel, std::vector<int>& sockets) {
    char byte = 'h';
    iovec data{&byte, 1};
    std::vector<char> control(CMSG_SPACE(sizeof(int) * sockets.size()));
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control.data();
    message.msg_controllen = control.size();
    cmsghdr* c = CMSG_FIRSTHDR(&message);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(sizeof(int) * sockets.size());
    std::memcpy(CMSG_DATA(c), sockets.data(), sizeof(int) * sockets.size());
    if (sendmsg(channel, &message, 0) != 1) fail("sendmsg");
    if (read(channel, &byte, 1) != 1) fail("acknowledgement");
    for (int fd : sockets) close(fd);
    sockets.clear();
}

}  // namespace

int main(int argc, char** argv) {
    if (hasArgument(argc, argv, "--detach")) {
        // The grandchild goes to the reaper above the test; it ends when its input closes.
        pid_t child = fork();
        if (child < 0) fail("fork");
        if (child > 0) _exit(0);
        std::printf("pid %d\n", static_cast<int>(getpid()));
    } else {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
    }
    int channel = -1;
    pid_t receiver = 0;
    if (hasArgument(argc, argv, "--hand-over")) {
        int pair[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) fail("socketpair");
        const pid_t sender = getpid();
        std::fflush(stdout);
        receiver = fork();
        if (receiver < 0) fail("fork");
        if (receiver == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != sender) _exit(0);
            close(pair[0]);
            receiveSockets(pair[1]);
        }
        close(pair[1]);
        channel = pair[0];
    }
    std::vector<int> ports;
    std::vector<int> listening;
    int workers = 0;
    bool spin = false;
    std::string execPath;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) fail("missing value");
            return argv[++i];
        };
        if (arg == "--chdir") {
            if (chdir(next().c_str()) != 0) fail("chdir");
        } else if (arg == "--name") {
            prctl(PR_SET_NAME, next().c_str());
        } else if (arg == "--listen" || arg == "--listen-dual") {
            int fd = bindSocket(arg == "--listen" ? next() : "::", SOCK_STREAM, arg == "--listen-dual");
            if (listen(fd, 16) != 0) fail("listen");
            ports.push_back(portOf(fd));
            listening.push_back(fd);
        } else if (arg == "--udp") {
            bindSocket(next(), SOCK_DGRAM, false);
        } else if (arg == "--connect") {
            int server = bindSocket("127.0.0.1", SOCK_STREAM, false);
            listen(server, 1);
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(static_cast<uint16_t>(portOf(server)));
            inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
            int client = socket(AF_INET, SOCK_STREAM, 0);
            if (connect(client, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) fail("connect");
            accept(server, nullptr, nullptr);
            close(server);  // only the connected pair remains
        } else if (arg == "--workers") {
            workers = std::atoi(next().c_str());
        } else if (arg == "--spin") {
            spin = true;
        } else if (arg == "--exec") {
            execPath = next();
        }
    }

    std::string line = "ports";
    for (int port : ports) line += " " + std::to_string(port);
    std::printf("%s\n", line.c_str());
    if (receiver > 0) std::printf("receiver %d\n", static_cast<int>(receiver));

    std::vector<pid_t> children;
    const pid_t supervisor = getpid();
    for (int w = 0; w < workers; ++w) {
        pid_t child = fork();
        if (child == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            // A supervisor that died before the line above leaves no signal to come: the
            // worker would outlive the test (and hold its output open).
            if (getppid() != supervisor) _exit(0);
            if (spin)
                for (unsigned long n = 0;; ++n) burn = n;
            pause();
            _exit(0);
        }
        children.push_back(child);
    }
    if (workers > 0) {
        std::string list = "workers";
        for (pid_t child : children) list += " " + std::to_string(child);
        std::printf("%s\n", list.c_str());
    }
    std::fflush(stdout);
    if (!execPath.empty()) {
        execl(execPath.c_str(), execPath.c_str(), static_cast<char*>(nullptr));
        fail("exec");
    }

    if (spin && workers == 0) {
        for (;;) {
            for (unsigned long n = 0; n < 20'000'000UL; ++n) burn = n;
            pollfd input{STDIN_FILENO, POLLIN, 0};
            char c;
            if (poll(&input, 1, 0) > 0 && read(STDIN_FILENO, &c, 1) <= 0) break;
        }
    } else if (channel >= 0) {
        char c;
        if (read(STDIN_FILENO, &c, 1) == 1) {
            handOver(channel, listening);
            std::printf("handed over\n");
            std::fflush(stdout);
            waitForStdinClose();
        }
        kill(receiver, SIGTERM);
        waitpid(receiver, nullptr, 0);
    } else {
        waitForStdinClose();
    }
    for (pid_t child : children) kill(child, SIGTERM);
    for (pid_t child : children) waitpid(child, nullptr, 0);
    return 0;
}
