#pragma once
// The menu-bar panel's fixed size, in device-independent pixels: the window the delegate
// places and the view the popover lays out are the same size.

namespace quaylight {

struct PanelSize {
    static constexpr int width = 700;
    static constexpr int height = 480;
};

}  // namespace quaylight
