#include "Quaylight/shell/app/DescriptorShortage.h"

#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>

#include <QThreadPool>

namespace quaylight::DescriptorShortage {

void sendWindowImagesOverTheConnection() {
    // Respects a value the user set: only the default changes.
    setenv("QT_XCB_NO_MITSHM", "1", 0);
}

int keepPaintingThreadsReady(std::chrono::milliseconds patience) {
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setExpiryTimeout(-1);
    const int wanted = pool->maxThreadCount();

    // Each task waits until all have started, so each needs a thread of its own.
    struct Gate {
        std::mutex mutex;
        std::condition_variable changed;
        int started = 0;
        bool released = false;
    };
    const auto gate = std::make_shared<Gate>();
    for (int i = 0; i < wanted; ++i)
        pool->start([gate, wanted, patience] {
            std::unique_lock lock(gate->mutex);
            ++gate->started;
            gate->changed.notify_all();
            gate->changed.wait_for(lock, patience, [&] { return gate->released || gate->started == wanted; });
        });
    std::unique_lock lock(gate->mutex);
    gate->changed.wait_for(lock, patience, [&] { return gate->started == wanted; });
    // A thread that could not be made leaves its task queued: the others go on regardless.
    gate->released = true;
    gate->changed.notify_all();
    return gate->started;
}

}  // namespace quaylight::DescriptorShortage
