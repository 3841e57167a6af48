#pragma once
// How many times longer than on a quiet machine a test may wait for a state it expects (a
// process ended, a delivery arrived, a widget shown). ctest weighs it once per run from the
// machine's load and how slow the build is (cmake/TestPatience.cmake.in) and hands it on in
// QUAYLIGHT_TEST_PATIENCE; 1 when a test binary runs by itself. A wait still ends the moment
// its state holds: this only decides how long before the state's absence is a fault.

#include <chrono>
#include <cstdint>
#include <cstdlib>

namespace quaylight::testsupport {

inline double testPatience() {
    static const double patience = [] {
        const char* given = std::getenv("QUAYLIGHT_TEST_PATIENCE");
        const double value = given ? std::strtod(given, nullptr) : 1.0;
        return value > 1.0 ? value : 1.0;
    }();
    return patience;
}

// A quiet machine's time for a wait, on this machine.
template <class Rep, class Period>
std::chrono::milliseconds patient(std::chrono::duration<Rep, Period> quiet) {
    const double millis = std::chrono::duration<double, std::milli>(quiet).count() * testPatience();
    return std::chrono::milliseconds(static_cast<std::int64_t>(millis));
}

// The same in the milliseconds Qt's waits take.
inline int patientMs(int quietMs) { return static_cast<int>(quietMs * testPatience()); }

}  // namespace quaylight::testsupport
