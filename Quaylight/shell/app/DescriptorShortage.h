#pragma once
// A long-running application can run out of descriptors (its own limit lowered, a leak
// elsewhere in the session). Qt and GLib end the process when a new thread cannot make its
// wake-up descriptor, and libxcb waits forever for a reply whose shared-memory descriptor
// could not be received. What the panel needs of that kind is therefore made at start, while
// descriptors are there, so that opening it later needs none of them.

#include <chrono>

namespace quaylight::DescriptorShortage {

// Before the QApplication: window contents go to the X server over its connection, never as
// a shared-memory segment handed over as a descriptor.
void sendWindowImagesOverTheConnection();

// With the QApplication: the painter splits large fills and image conversions over the
// global thread pool. Its threads are made now, all of them, and kept for the whole run, so
// that painting never starts a thread. Returns how many threads the pool holds ready once
// they started (or `patience` ran out).
int keepPaintingThreadsReady(std::chrono::milliseconds patience = std::chrono::seconds(5));

}  // namespace quaylight::DescriptorShortage
