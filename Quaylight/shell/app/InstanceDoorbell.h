#pragma once
// A second launch asks the running application to open its panel, as a click on the tray
// icon would: the only way in on a desktop without a tray. The running one listens on a
// socket beside its instance lock (a folder only the user can enter); a second launch
// connects, says "open-panel", and counts as heard only when the running one answers "ok".
//
// The running end stays reachable whatever callers do: a request is one short line, so a
// caller that sends more, or takes longer than `lineTime`, is cut off; only a few callers
// are held at once (the oldest goes first); and the socket is made again whenever it stops
// working (descriptors ran out, the file was removed).

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <QObject>

#include "ProcessCoreKit/support/OwnedDescriptor.h"
#include "Quaylight/agent-hooks/paths/AgentHookPaths.h"

class QSocketNotifier;
class QTimer;

namespace quaylight {

namespace InstanceDoorbell {

inline constexpr std::string_view request = "open-panel\n";
inline constexpr std::string_view acknowledgement = "ok\n";
inline constexpr const char* socketName = "instance.sock";
// How long a second launch waits for the running one to take its request.
inline constexpr std::chrono::milliseconds answerPatience{3000};

// "instance.sock" in the folder of the lock while that path fits a socket address, else in
// the per-user temporary folder, by the same rule as the hook socket.
AgentHookPaths location(const std::string& lockPath,
                        const std::optional<std::string>& userTemporaryDirectory = std::nullopt);

// Rings once and waits for the answer. Nothing when the running one took the request;
// otherwise what went wrong, completing "because …". Plain sockets, so a second launch
// needs no Qt application.
std::optional<std::string> ring(const std::string& socketPath,
                                std::chrono::milliseconds patience = answerPatience);

// The one line a second launch prints when its ring went unheard, from ring()'s reason. It
// offers a command that ends the running instance: "kill <its PID>" when the lock names it.
std::string unheardText(std::string_view reason, std::optional<pid_t> runningInstance = std::nullopt);

}  // namespace InstanceDoorbell

// The running application's end. Only the holder of the instance lock listens, so a socket
// file of its own already at the path is a crashed run's and is replaced; anything else
// there (a folder, a file, someone else's socket) is left alone and tried again later.
class InstanceDoorbellServer final : public QObject {
public:
    struct Limits {
        std::size_t maxCallers = 8;
        std::size_t maxLineBytes = 64;
        std::chrono::milliseconds lineTime{1000};
        // How often the socket is checked, and made again when it stopped working.
        std::chrono::milliseconds checkInterval{2000};
    };

    InstanceDoorbellServer(AgentHookPaths location, std::function<void()> onRing, QObject* parent = nullptr);
    InstanceDoorbellServer(AgentHookPaths location, std::function<void()> onRing, Limits limits,
                           QObject* parent = nullptr);
    ~InstanceDoorbellServer() override;

    // Listens now; false, with the reason logged, when it cannot yet. Either way it keeps
    // the socket working from here on.
    bool listen();

    bool isListening() const { return static_cast<bool>(listening_); }
    const std::string& socketPath() const { return location_.socketPath; }
    std::size_t callerCount() const { return callers_.size(); }
    // Bytes held for requests not yet complete, over all callers.
    std::size_t bufferedBytes() const;

private:
    struct Caller;

    std::optional<std::string> makeSocket();  // the reason when it could not
    void stopListening();
    void check();
    void acceptPending();
    void readFrom(Caller* caller);
    void hangUp(Caller* caller);
    bool socketFileIsOurs() const;
    void report(std::optional<std::string> failure);

    AgentHookPaths location_;
    std::function<void()> onRing_;
    Limits limits_;
    OwnedDescriptor listening_;
    std::uint64_t boundDevice_ = 0;
    std::uint64_t boundInode_ = 0;
    QSocketNotifier* acceptNotifier_ = nullptr;
    bool acceptPaused_ = false;
    QTimer* checkTimer_;
    std::deque<std::unique_ptr<Caller>> callers_;  // oldest first
    std::optional<std::string> lastFailure_;      // logged once until it changes
};

}  // namespace quaylight
