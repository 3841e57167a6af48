#pragma once
// Two running processes of the fixture program, neither of them a descendant of the test
// (as a user's servers are not): a sender that listens on 127.0.0.1 and a receiver it
// forked before it opened the socket. On request the sender passes the listening socket to
// the receiver (SCM_RIGHTS over a socketpair) and closes its own copy; both keep running.

#include <stdexcept>
#include <string>
#include <unistd.h>

#include "ProcessCoreKit/reader/ProcessReader.h"
#include "tests/support/ChildProcess.h"

namespace quaylight::testsupport {

class HandOffPair {
public:
    HandOffPair() : launcher_(ChildProcess::spawn({fixtureProcessPath(), "--detach", "--hand-over", "--listen", "127.0.0.1"})) {
        sender_ = identityOf(numbersAfter(launcher_.readLine(), "pid").at(0));
        port_ = numbersAfter(launcher_.readLine(), "ports").at(0);
        receiver_ = identityOf(numbersAfter(launcher_.readLine(), "receiver").at(0));
    }

    // Returns once the receiver holds the socket and the sender no longer does.
    void handOver() {
        if (launcher_.write("h") && launcher_.readLine() == "handed over") return;
        throw std::runtime_error("the sender did not hand its socket over");
    }

    const ProcessIdentity& sender() const { return sender_; }
    const ProcessIdentity& receiver() const { return receiver_; }
    int port() const { return port_; }

private:
    static ProcessIdentity identityOf(int pid) {
        auto live = ProcessReader{}.liveResolveSnapshot(pid);
        if (!live) throw std::runtime_error("a fixture process vanished");
        return live->identity;
    }

    // Ends at once; the two it leaves behind end when its input, which they share, closes.
    ChildProcess launcher_;
    ProcessIdentity sender_, receiver_;
    int port_ = 0;
};

}  // namespace quaylight::testsupport
