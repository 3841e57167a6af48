/*
 * Tests SerialQueue, which runs submitted tasks, timers and read-readiness handlers on a thread
 * other than the caller's. sync runs a callable there and waits for it, including when called from
 * the queue itself. async enqueues work in submission order, and after schedules a timer.
 * watchReadable registers a descriptor handler until unwatch. A throwing task is logged with the
 * queue's name and does not stop later work.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <thread>

#include "Quaylight/agent-hooks/server/SerialQueue.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Patience.h"

namespace quaylight {
namespace {

using namespace std::chrono_literals;

// A nested sync from inside the queue must not wait on the queue's own thread, or it would block
// forever.
TEST(SerialQueue, SyncRunsOnTheQueueAndNestsWithoutDeadlock) {
    SerialQueue queue("test");
    std::thread::id ranOn;
    bool nestedRan = false;
    queue.sync([&] {
        ranOn = std::this_thread::get_id();
        EXPECT_TRUE(queue.isCurrent());
        queue.sync([&] { nestedRan = true; });
    });
    EXPECT_NE(ranOn, std::this_thread::get_id());
    EXPECT_TRUE(nestedRan);
    EXPECT_FALSE(queue.isCurrent());
}

TEST(SerialQueue, TasksRunInOrder) {
    SerialQueue queue("test");
    std::vector<int> order;
    for (int i = 0; i < 100; ++i) queue.async([&order, i] { order.push_back(i); });
    // An empty sync acts as a barrier: since tasks run in order, it returns only after the 100
    // async tasks ran.
    queue.sync([] {});
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
}

TEST(SerialQueue, AThrowingTaskLosesOnlyItsOwnWork) {
    SerialQueue queue("test");
    queue.async([] { throw std::runtime_error("broken task"); });
    queue.async([&queue] { queue.after(0ms, [] { throw std::runtime_error("broken timer"); }); });
    // sync hands a throwing callable's exception back to its caller. The async and timer failures
    // only surface as log warnings.
    EXPECT_THROW(queue.sync([] { throw std::runtime_error("broken sync"); }), std::runtime_error);
    bool ranAfter = false;
    queue.sync([&] { ranAfter = true; });
    EXPECT_TRUE(ranAfter);
}

TEST(SerialQueue, AThrowingTaskOrTimerLeavesAWarningNamingTheQueue) {
    testsupport::LogCapture log;
    {
        SerialQueue queue("hooks");
        queue.async([] { throw std::runtime_error("broken task"); });
        queue.sync([&queue] { queue.after(0ms, [] { throw std::runtime_error("broken timer"); }); });
        while (log.records().size() < 2) queue.sync([] {});
    }
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"warning [serial-queue] hooks: a task or handler threw: broken task",
                                                     "warning [serial-queue] hooks: a task or handler threw: broken timer"}));
}

TEST(SerialQueue, TimersFireInDeadlineOrder) {
    SerialQueue queue("test");
    std::vector<int> fired;
    std::promise<void> done;
    queue.sync([&] {
        // The 60 ms timer is added before the 10 ms one, so the expected order {1, 2} follows
        // deadlines, not insertion order.
        queue.after(60ms, [&] {
            fired.push_back(2);
            done.set_value();
        });
        queue.after(10ms, [&] { fired.push_back(1); });
    });
    ASSERT_EQ(done.get_future().wait_for(testsupport::patient(10s)), std::future_status::ready);
    // Reads `fired` on the queue, where the timers wrote it.
    queue.sync([&] { EXPECT_EQ(fired, (std::vector<int>{1, 2})); });
}

TEST(SerialQueue, ReadHandlersRunUntilUnwatched) {
    SerialQueue queue("test");
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, pair), 0);
    std::atomic<int> reads{0};
    std::promise<void> first;
    SerialQueue::WatchID id = 0;
    queue.sync([&] {
        id = queue.watchReadable(pair[0], [&] {
            char buffer[16];
            // The socketpair is non-blocking, so the drain loop ends when no data is left instead
            // of blocking the queue.
            while (read(pair[0], buffer, sizeof buffer) > 0) {
            }
            if (reads++ == 0) first.set_value();
        });
    });
    // A registered watch gets a non-zero ID.
    ASSERT_NE(id, 0u);
    ASSERT_EQ(write(pair[1], "x", 1), 1);
    ASSERT_EQ(first.get_future().wait_for(testsupport::patient(10s)), std::future_status::ready);
    queue.sync([&] { queue.unwatch(id); });
    ASSERT_EQ(write(pair[1], "y", 1), 1);
    // Two empty syncs give the queue a chance to dispatch a handler for "y" if the watch were
    // still active.
    queue.sync([] {});
    queue.sync([] {});
    EXPECT_EQ(reads.load(), 1);
    close(pair[0]);
    close(pair[1]);
}

}  // namespace
}  // namespace quaylight
