#pragma once
// Which surface the panel shows, from the two stored first-run flags: the launch-at-login
// offer until it was answered, then the walkthrough until it was finished, then the list.
// The delegate decides from it whether scanning runs; the popover, which page shows.

#include "QuaylightKit/session/PanelScanLifecycle.h"

namespace quaylight {

inline OnboardingPresentation::Surface firstRunSurface(bool launchAtLoginOfferCompleted, bool onboardingComplete) {
    using S = OnboardingPresentation::Surface;
    if (!launchAtLoginOfferCompleted) return S::launchAtLoginOffer;
    return onboardingComplete ? S::listenerList : S::walkthrough;
}

}  // namespace quaylight
