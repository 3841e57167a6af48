#pragma once
// A stand-in owner for the popover in tests: it holds the inputs, fakes the three parts'
// actions and the shell's commands by applying each to them as the application would, and
// hands the new inputs back to the real PopoverRootView.

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QVariantAnimation>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Quaylight/popover/PopoverRootView.h"
#include "Quaylight/popover/cards/ConfirmationOverlay.h"
#include "Quaylight/popover/list/ListenerListView.h"
#include "Quaylight/popover/menus/ListenerActionMenu.h"
#include "tests/Quaylight/popover/FirstRunTestPages.h"
#include "tests/support/Patience.h"

namespace quaylight::test {

// A window that records the keys its children let through.
class KeyRecorder : public QWidget {
public:
    std::vector<int> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        const int key = event->key();
        const bool modifier =
            key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta;
        if (!modifier) keys.push_back(key);
        event->accept();
    }
};

struct PopoverHarness;

// The fakes of the three parts' actions: each applies the change to the harness's inputs as
// the part would, or records the call.
struct FakePortsActions : PortsActions {
    PopoverHarness& h;
    explicit FakePortsActions(PopoverHarness& harness) : h(harness) {}
    void setSearchText(std::string text) override;
    void chooseFilter(FilterCategory filter) override;
    void setFilter(FilterCategory filter) override;
    void setSortMode(ListenerSortMode mode) override;
    void clearExactScope() override;
    void focusHost(const PortListener& listener) override;
};

// Confirmations run the harness's stop functions at once (the application runs them as tasks).
struct FakeStopActions : StopActions {
    PopoverHarness& h;
    explicit FakeStopActions(PopoverHarness& harness) : h(harness) {}
    void setPending(PendingStops pending) override;
    void confirmKill(const KillRequest& r) override;
    void confirmForceKill(const ForceKillRequest& r) override;
    void confirmStopPool(const StopPoolRequest& r) override;
    void confirmStopVisible(const StopVisibleRequest& r) override;
    void confirmStopAgent(const StopAgentRequest& r) override;
    void dismissNotice() override;
    void requestStopAgent(const AgentSessionSnapshot& s) override;

private:
    // Records the confirmation, drops its card, and runs the harness's stop if it has one.
    template <class Request>
    void confirm(const char* what, const Request& r, std::optional<Request> PendingStops::*pending,
                 const std::function<std::optional<std::string>(const Request&)>& stop);
};

struct FakeAgentsActions : AgentsActions {
    PopoverHarness& h;
    explicit FakeAgentsActions(PopoverHarness& harness) : h(harness) {}
    void setFilter(AgentProviderFilter filter) override;
    void setExpandedRowKey(std::optional<std::string> rowKey) override;
    void focusAgentHost(const AgentSessionSnapshot& s) override;
};

struct PopoverHarness {
    PopoverInputs inputs;
    std::vector<std::string> opened;
    std::vector<std::string> focused;
    int scans = 0;
    int quits = 0;
    int dismissals = 0;
    int filterPersists = 0;
    bool openSucceeds = true;
    bool autoClose = false;
    // What confirming a stop does; unset: records only.
    std::function<std::optional<std::string>(const KillRequest&)> kill;
    std::function<std::optional<std::string>(const ForceKillRequest&)> forceKill;
    std::function<std::optional<std::string>(const StopPoolRequest&)> stopPool;
    std::function<std::optional<std::string>(const StopVisibleRequest&)> stopVisible;
    std::vector<std::string> confirmed;
    // The Agents tab's requests, in order ("stop agent <row key>", "connect codex", ...).
    std::vector<std::string> agentCalls;
    // What asking to stop an agent parks; unset: records only.
    std::function<std::optional<StopAgentRequest>(const AgentSessionSnapshot&)> stopAgentRequest;
    std::function<void()> rescan;  // after a confirmed stop

    FakePortsActions portsActions{*this};
    FakeStopActions stopActions{*this};
    FakeAgentsActions agentsActions{*this};
    KeyRecorder window;
    PopoverRootView* root = nullptr;

    PopoverHarness() {
        inputs.launchAtLoginOfferCompleted = true;
        inputs.onboardingComplete = true;
        inputs.context = {1, 501};
        inputs.ports.displayFields = {true, true, true, false, true, true, true, true, false};
        PopoverCommands c;
        c.selectPanelMode = [this](PanelMode m) {
            update([&](PopoverInputs& i) {
                i.panelMode = m;
                if (m == PanelMode::ports) i.agentsTab.expandedRowKey.reset();
            });
        };
        c.viewRelatedPorts = [this](const ExactAgentPortScope& scope) {
            update([&](PopoverInputs& i) {
                i.ports.exactAgentScope = scope;
                i.panelMode = PanelMode::ports;
            });
        };
        c.viewProviderPorts = [this](const AgentSessionSnapshot& s) { agentCalls.push_back("provider " + s.rowKey()); };
        c.connectProvider = [this](AgentKind k) { agentCalls.push_back("connect " + std::string(rawValue(k))); };
        c.retryReceiver = [this] { agentCalls.push_back("retry"); };
        c.now = [this] { return inputs.now; };
        c.dismissActionNotice = [this] { update([](PopoverInputs& i) { i.actionNotice.reset(); }); };
        c.openURL = [this](const std::string& url) {
            opened.push_back(url);
            return openSucceeds;
        };
        c.closeAfterOpening = [this] {
            if (autoClose) ++dismissals;
        };
        c.requestScan = [this] { ++scans; };
        c.quit = [this] { ++quits; };
        c.completeLaunchAtLoginOffer = [this](bool) {
            update([](PopoverInputs& i) { i.launchAtLoginOfferCompleted = true; });
        };
        c.completeWalkthrough = [this] { update([](PopoverInputs& i) { i.onboardingComplete = true; }); };
        root = new PopoverRootView(PopoverActions{portsActions, stopActions, agentsActions}, std::move(c), &window,
                                   firstRunTestPages());
        window.resize(PopoverRootView::width, PopoverRootView::height);
    }

    void update(const std::function<void(PopoverInputs&)>& change) {
        change(inputs);
        root->apply(inputs);
    }
    void apply() { root->apply(inputs); }
    // A stop that ran: its notice shows, and the list is scanned again.
    void afterStop(std::optional<std::string> notice) {
        update([&](PopoverInputs& i) { i.stops.notice = std::move(notice); });
        if (rescan) rescan();
    }

    // Shows the window as the active one, so that focus and keys behave as on screen.
    // Runs the card's fade to its end, as the screen shows it 0.16 s later.
    void finishCardFade() {
        if (auto* fade = root->overlay()->findChild<QVariantAnimation*>(QStringLiteral("cardFade")))
            fade->setCurrentTime(fade->duration());
    }

    void show() {
        window.show();
        QApplication::setActiveWindow(&window);
        window.activateWindow();
        (void)QTest::qWaitForWindowActive(&window, testsupport::patientMs(5000));
        QApplication::processEvents();
    }

    ListenerListView* list() const { return root->listView(); }
    std::vector<std::string> rowIDs() const { return list()->rowOrder(); }
    // Sends a key to whatever holds the focus (or the list).
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget();
        if (!target) target = list();
        QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
    }
    // Right-clicks a row; the menu it opened, if any.
    ListenerActionMenu* openActionMenu(const std::string& id) {
        QTest::mouseClick(list()->row(id), Qt::RightButton, {}, QPoint(200, 10));
        QApplication::processEvents();
        return root->actionMenu();
    }
    // Moves the open menu's highlight down to the item `title`.
    void highlightMenuItem(ListenerActionMenu* menu, const std::string& title) {
        const auto& items = menu->items();
        for (std::size_t i = 0;
             i < items.size() && items[static_cast<std::size_t>(menu->highlightedIndex())].title != title; ++i)
            key(Qt::Key_Down);
    }
};

inline void FakePortsActions::setSearchText(std::string text) {
    h.update([&](PopoverInputs& i) { i.ports.searchText = text; });
}
inline void FakePortsActions::chooseFilter(FilterCategory filter) {
    setFilter(filter);
    ++h.filterPersists;
}
inline void FakePortsActions::setFilter(FilterCategory filter) {
    h.update([&](PopoverInputs& i) { i.ports.filter = filter; });
}
inline void FakePortsActions::setSortMode(ListenerSortMode mode) {
    h.update([&](PopoverInputs& i) { i.ports.sortMode = mode; });
}
inline void FakePortsActions::clearExactScope() {
    h.update([](PopoverInputs& i) { i.ports.exactAgentScope.reset(); });
}
inline void FakePortsActions::focusHost(const PortListener& listener) { h.focused.push_back(listener.id()); }

inline void FakeStopActions::setPending(PendingStops pending) {
    h.update([&](PopoverInputs& i) { i.stops.pending = pending; });
}
inline void FakeStopActions::confirmKill(const KillRequest& r) {
    h.confirmed.push_back("kill " + r.id);
    h.update([](PopoverInputs& i) {
        i.stops.pending.kill.reset();
        i.stops.notice.reset();
    });
    if (h.kill) h.afterStop(h.kill(r));
}
template <class Request>
void FakeStopActions::confirm(const char* what, const Request& r, std::optional<Request> PendingStops::*pending,
                              const std::function<std::optional<std::string>(const Request&)>& stop) {
    h.confirmed.push_back(std::string(what) + " " + r.id);
    h.update([&](PopoverInputs& i) { (i.stops.pending.*pending).reset(); });
    if (stop) h.afterStop(stop(r));
}
inline void FakeStopActions::confirmForceKill(const ForceKillRequest& r) {
    confirm("force", r, &PendingStops::forceKill, h.forceKill);
}
inline void FakeStopActions::confirmStopPool(const StopPoolRequest& r) {
    confirm("pool", r, &PendingStops::stopPool, h.stopPool);
}
inline void FakeStopActions::confirmStopVisible(const StopVisibleRequest& r) {
    confirm("visible", r, &PendingStops::stopVisible, h.stopVisible);
}
inline void FakeStopActions::confirmStopAgent(const StopAgentRequest& r) {
    h.confirmed.push_back("agent " + r.id);
    h.update([](PopoverInputs& i) { i.stops.pending.stopAgent.reset(); });
}
inline void FakeStopActions::dismissNotice() {
    h.update([](PopoverInputs& i) { i.stops.notice.reset(); });
}
inline void FakeStopActions::requestStopAgent(const AgentSessionSnapshot& s) {
    h.agentCalls.push_back("stop agent " + s.rowKey());
    if (auto request = h.stopAgentRequest ? h.stopAgentRequest(s) : std::nullopt)
        h.update([&](PopoverInputs& i) { i.stops.pending.stopAgent = request; });
}

inline void FakeAgentsActions::setFilter(AgentProviderFilter filter) {
    h.update([&](PopoverInputs& i) { i.agentsTab.filter = filter; });
}
inline void FakeAgentsActions::setExpandedRowKey(std::optional<std::string> rowKey) {
    h.update([&](PopoverInputs& i) { i.agentsTab.expandedRowKey = std::move(rowKey); });
}
inline void FakeAgentsActions::focusAgentHost(const AgentSessionSnapshot& s) { h.agentCalls.push_back("focus " + s.rowKey()); }

}  // namespace quaylight::test
