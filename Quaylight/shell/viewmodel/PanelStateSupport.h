#pragma once
// What the panel's three state parts share, so that none of them reaches into another.

#include <utility>

namespace quaylight {

// Writes `value` into `field`; true when that changed it. A part publishes once per call,
// however many of its fields the call wrote.
template <class T>
bool replace(T& field, T value) {
    if (field == value) return false;
    field = std::move(value);
    return true;
}

}  // namespace quaylight
