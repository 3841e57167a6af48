#pragma once
// The open panel's scans on the live machine, made as the application makes them: a
// PanelScanLifecycle over PanelScanLifecycle::liveSessions, shown on its listener list, its
// frames delivered on the test's thread.

#include <stdexcept>
#include <vector>

#include "ProcessCoreKit/concurrency/ManualQueue.h"
#include "QuaylightKit/session/PanelScanLifecycle.h"

namespace quaylight::testsupport {

class LivePanelScans {
public:
    LivePanelScans() { lifecycle_.synchronize(true, {OnboardingPresentation::Surface::listenerList}); }
    ~LivePanelScans() { lifecycle_.stop(); }

    // The first scan delivered that began after `after`, asking for it at once (a poke, as
    // the panel's own scan request does) so that the pause between scans is not waited out.
    ScanResult scanBegunAfter(WallTime after) {
        lifecycle_.poke();
        for (;;) {
            for (; seen_ < delivered_.size(); ++seen_)
                if (delivered_[seen_].scannedAt > after) return delivered_[seen_++];
            if (!owner_.waitForPosts(owner_.postedCount() + 1)) throw std::runtime_error("no scan came");
            owner_.runPending();
        }
    }

private:
    ManualQueue owner_;
    std::vector<ScanResult> delivered_;
    std::size_t seen_ = 0;
    PanelScanLifecycle lifecycle_{PanelScanLifecycle::Dependencies{
        [] { return PanelScanConfiguration{DefaultFilterSetting::all, std::nullopt, [] { return BatteryMode::balanced; }}; },
        PanelScanLifecycle::liveSessions(std::make_shared<WorkerPool>(1), [] { return false; }),
        {},
        {},
        [this](PanelScanLifecycleEvent event) {
            if (auto* frame = std::get_if<ScanFrame>(&event); frame && frame->scanned())
                delivered_.push_back(*frame->scanned());
        },
        owner_.poster(),
    }};
};

}  // namespace quaylight::testsupport
