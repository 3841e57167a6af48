// The row action menu opened on a list of 200 listeners: the CPU time from the right click
// on a row to the menu built, placed and laid out (before its first paint), on one core.
// Each opening is closed again with Escape, as a person would, before the next.
//
//   ./build/bench/bench-action-menu [--openings N]

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Quaylight/design/theme/BrandFont.h"
#include "Quaylight/popover/PopoverRootView.h"
#include "Quaylight/popover/list/ListenerListView.h"
#include "Quaylight/popover/menus/ListenerActionMenu.h"
#include "bench/BenchSupport.h"
#include "bench/PopoverBench.h"

using namespace quaylight;

namespace {

PopoverInputs listOf(int n) {
    PopoverInputs inputs = bench::benchInputs();
    ScanResult result;
    result.scannedAt = inputs.now;
    for (int i = 0; i < n; ++i) result.listeners.push_back(bench::benchListener(i));
    inputs.ports.state = std::move(result);
    return inputs;
}

void rightClick(QWidget* row) {
    const QPointF at(200, 10);
    QMouseEvent press(QEvent::MouseButtonPress, at, row->mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(row, &press);
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const int openings = bench::countOption(argc, argv, "--openings", 200);
    bench::pinToOneCore();

    QApplication app(argc, argv);
    BrandFont::registerBundledFonts();
    constexpr int n = 200;

    PopoverRootView root(bench::inertActions(), {});
    root.show();
    root.apply(listOf(n));
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QApplication::processEvents();

    // The rows in view, where a pointer can reach them.
    std::vector<std::string> ids = root.listView()->rowOrder();
    ids.resize(std::min<std::size_t>(ids.size(), 6));
    std::vector<double> times;
    int missed = 0;
    for (int k = 0; k < openings; ++k) {
        auto* row = root.listView()->row(ids[static_cast<std::size_t>(k) % ids.size()]);
        const double started = bench::cpuMillis();
        rightClick(row);
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        times.push_back(bench::cpuMillis() - started);
        QApplication::processEvents();  // the first paint and the focus hand-over, not counted
        ListenerActionMenu* menu = root.actionMenu();
        if (!menu) {
            ++missed;
            continue;
        }
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(menu, &escape);
        QApplication::processEvents();
    }
    // The first opening also loads the menu's fonts: shown apart from the rest.
    const double first = times.front();
    if (times.size() > 1) times.erase(times.begin());
    std::printf("action menu opened on a list of %d rows: first opening %.3f ms; %d openings after it: median %.3f ms, "
                "p95 %.3f ms, max %.3f ms (target < 2 ms)%s\n",
                n, first, openings - 1, bench::percentile(times, 0.5), bench::percentile(times, 0.95),
                bench::percentile(times, 1.0), missed ? " — some openings showed no menu" : "");
    return missed ? 1 : 0;
}
