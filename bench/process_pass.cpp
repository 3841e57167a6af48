// Times one full pass of process inspection: every PID, its listening sockets, and an
// enriched snapshot (with argv) of each owner. Starts its own listeners first so the
// machine has a known load: --processes P --listeners L (default 20 and 200).
//
//   build/bench/bench-process-pass [--processes 20] [--listeners 200] [--passes 300]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ProcessCoreKit/platform/Libproc.h"
#include "ProcessCoreKit/platform/ListeningSocketTable.h"
#include "ProcessCoreKit/reader/ProcessReader.h"
#include "bench/BenchSupport.h"

using namespace quaylight;
using bench::cpuMillis;
using bench::wallMillis;

namespace {

// Counts from a single pass; main keeps only those of the last timed pass to print.
struct PassResult {
    std::size_t pids = 0, sockets = 0, owners = 0;
};

// Lists all PIDs and fetches the listening socket table once, then matches each PID's descriptors
// against that one table. Only PIDs holding at least one listening socket are snapshotted, with
// argv (third argument true). owners counts the snapshots that came back, so it can be lower than
// the number of PIDs with sockets, for example when the process belongs to another user or has
// exited.
PassResult onePass(const ProcessReader& reader, std::uint32_t uid) {
    PassResult result;
    auto pids = Libproc::live().allPIDs();
    result.pids = pids.size();
    auto table = ListeningSocketTable::fetch(Libproc::live());
    for (auto pid : pids) {
        auto sockets = Libproc::live().listeningSockets(pid, table);
        if (sockets.empty()) continue;
        result.sockets += sockets.size();
        if (reader.enrichedSnapshot(pid, uid, true)) ++result.owners;
    }
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    int processes = 20, listeners = 200, passes = 300;
    // Flags are read in flag-value pairs: an unknown flag's value is skipped, a trailing flag with
    // no value is ignored, and atoi turns non-numeric text into 0.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string flag = argv[i];
        int value = std::atoi(argv[i + 1]);
        if (flag == "--processes") processes = value;
        else if (flag == "--listeners") listeners = value;
        else if (flag == "--passes") passes = value;
    }

    // When the farm cannot be started, the bench exits with status 1 before measuring anything.
    auto children = bench::startListenerFarm(processes, listeners);
    if (!children) return 1;

    ProcessReader reader;
    auto uid = ProcessReader::currentUID();
    // This untimed first pass keeps one-time costs out of the figures.
    PassResult last = onePass(reader, uid);  // warm caches
    std::vector<double> wall, cpu;
    for (int i = 0; i < passes; ++i) {
        // The wall interval encloses the CPU interval: wall is started first and read last.
        double w0 = wallMillis(), c0 = cpuMillis();
        last = onePass(reader, uid);
        cpu.push_back(cpuMillis() - c0);
        wall.push_back(wallMillis() - w0);
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    // Nearest rank below on the sorted samples, at index q*(n-1) truncated. With 300 passes the
    // median is index 149 (from 149.5) and p90 is index 269 (from 269.1); q 0.0 is the fastest
    // pass.
    auto at = [&](const std::vector<double>& v, double q) { return v[static_cast<std::size_t>(q * (v.size() - 1))]; };
    std::printf("full pass: %zu processes, %zu listening sockets, %zu owner snapshots\n", last.pids, last.sockets,
                last.owners);
    std::printf("wall ms: median %.3f  p90 %.3f  min %.3f\n", at(wall, 0.5), at(wall, 0.9), at(wall, 0.0));
    std::printf("cpu  ms: median %.3f  p90 %.3f\n", at(cpu, 0.5), at(cpu, 0.9));

    bench::stopListenerFarm(*children);
    return 0;
}
