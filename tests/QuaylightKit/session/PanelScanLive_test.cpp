// The open panel's scans against real processes: a listening socket that one running
// process hands to another is named with its new holder at the very next scan, and the stop
// built from that row reaches the new holder, not the one that let the socket go.
#include <gtest/gtest.h>

#include <vector>

#include "QuaylightKit/terminator/ListenerTerminator.h"
#include "QuaylightKit/terminator/StopRequests.h"
#include "tests/QuaylightKit/session/LivePanelScans.h"
#include "tests/QuaylightKit/terminator/OwnChildren.h"
#include "tests/support/HandOffPair.h"

namespace quaylight {
namespace {

using namespace testsupport;

// The rows of one scan that list `port`.
std::vector<PortListener> rowsOn(const ScanResult& scan, int port) {
    std::vector<PortListener> rows;
    for (const auto& listener : scan.listeners)
        if (listener.port == port) rows.push_back(listener);
    return rows;
}

TEST(PanelScanLive, ASocketHandedToARunningProcessIsNamedWithItsNewHolderAtTheNextScan) {
    HandOffPair pair;
    LivePanelScans panel;

    const auto before = rowsOn(panel.scanBegunAfter(WallTime{}), pair.port());
    ASSERT_EQ(before.size(), 1u);
    EXPECT_EQ(before[0].process->identity, pair.sender());

    pair.handOver();
    const auto after = rowsOn(panel.scanBegunAfter(wallNow()), pair.port());
    ASSERT_EQ(after.size(), 1u);
    ASSERT_EQ(after[0].process->identity, pair.receiver());

    // The stop card the panel builds from that row names the receiver, and the stop reaches
    // it while the sender, which no longer listens, keeps running.
    const auto context = ProcessSafetyClassifier::Context::current();
    const auto kill = KillRequest::request(after[0], context);
    ASSERT_TRUE(kill);
    EXPECT_EQ(kill->pid, pair.receiver().pid);
    ASSERT_EQ(kill->target, pair.receiver());
    const ListenerTerminator terminator(PortEngine(PortEngineDependencies::live()), context, ProcessSignaller::live());
    EXPECT_EQ(terminator.kill(*kill).kind, KillOutcome::Kind::signaled);
    EXPECT_TRUE(waitUntilEnded(pair.receiver().pid));
    EXPECT_FALSE(hasEnded(pair.sender().pid));
}

}  // namespace
}  // namespace quaylight
