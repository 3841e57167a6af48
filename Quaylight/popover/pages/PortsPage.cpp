/*
 * Builds the listener page and keeps its view state. The page stacks the search bar (which holds
 * the rail), a body and the footer; the body holds the ports list, a state holder and, once
 * adopted, the Agents slot. reconcile derives listed_ from the inputs and moves the selection;
 * refresh then chooses what the body shows and updates the bar, rail, footer and rows. The
 * selection, the expanded row and the sort-menu flag live here. refreshRows, refreshActionMenu and
 * refreshSortMenu push that state into the list and create, place or retire the two menus in
 * menuLayer_. Gestures go to PortsActions, StopActions or the optional PopoverCommands, and each
 * command is checked before it is called.
 */
#include "Quaylight/popover/pages/PortsPage.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "Quaylight/design/controls/RetireWidget.h"
#include "Quaylight/popover/frame/ListFooterView.h"
#include "Quaylight/popover/frame/ModeSearchBar.h"
#include "Quaylight/popover/frame/PortsRailView.h"
#include "Quaylight/popover/list/ListenerListView.h"
#include "Quaylight/popover/menus/ListenerActionMenu.h"
#include "Quaylight/popover/menus/SortMenu.h"
#include "Quaylight/popover/model/ListenerKeyboard.h"
#include "Quaylight/popover/model/ListenerRowTexts.h"
#include "Quaylight/popover/model/MainAreaChoice.h"
#include "Quaylight/popover/model/PortsRailTexts.h"
#include "Quaylight/popover/pages/ListStateContents.h"

namespace quaylight {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// The QObject parent is the menu layer, while page_ belongs to `parent`.
PortsPage::PortsPage(const PopoverInputs& inputs, const PopoverCommands& commands, PortsActions& ports,
                     StopActions& stops, QWidget* menuLayer, QWidget* parent)
    : QObject(menuLayer), inputs_(inputs), commands_(commands), ports_(ports), stops_(stops), menuLayer_(menuLayer) {
    page_ = new QWidget(parent);
    auto* layout = new QVBoxLayout(page_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    bar_ = new ModeSearchBar(page_);
    layout->addWidget(bar_);
    rail_ = new PortsRailView(bar_->railSlot());
    bar_->railSlot()->layout()->addWidget(rail_);
    body_ = new QStackedWidget(page_);
    layout->addWidget(body_);
    // Index 1 is the body (the bar is 0), so the body takes the spare height and the footer keeps
    // its natural height.
    layout->setStretch(1, 1);
    list_ = new ListenerListView(body_);
    stateHolder_ = std::make_unique<PageHolder>(body_);
    // The list is body index 0 and the state holder index 1; adoptAgentsSlot appends the Agents
    // slot after them.
    body_->addWidget(list_);
    body_->addWidget(stateHolder_->widget());
    footer_ = new ListFooterView(page_);
    layout->addWidget(footer_);
    // Runs last because the callbacks it installs use the widgets created above.
    wire();
}

PortsPage::~PortsPage() = default;

void PortsPage::adoptAgentsSlot(QWidget* slot) {
    // Until this runs agentsSlot_ is null, and refresh passes it to setCurrentWidget whenever the
    // choice is not the ports list.
    agentsSlot_ = slot;
    body_->addWidget(slot);
}

void PortsPage::wire() {
    bar_->onSelectMode = [this](PanelMode mode) {
        closeMenus();
        if (commands_.selectPanelMode) commands_.selectPanelMode(mode);
    };
    bar_->onSearchEdited = [this](const QString& text) {
        searchChosen_ = true;  // typing into it is choosing it
        ports_.setSearchText(text.toStdString());
    };
    bar_->onSearchSubmitted = [this] { closeMenus(); };
    bar_->onSearchFieldClicked = [this] {
        searchChosen_ = true;
        closeMenus();
    };
    // Clearing the search closes the sort menu but leaves an open row menu as it is.
    bar_->onClearSearch = [this] {
        showSortMenu_ = false;
        refreshSortMenu();
        ports_.setSearchText({});
    };
    bar_->onDownFromSearch = [this] { focusList(); };
    rail_->onChooseFilter = [this](FilterCategory category) {
        closeMenus();
        ports_.chooseFilter(category);
    };
    rail_->onRemoveScope = [this] {
        closeMenus();
        ports_.clearExactScope();
    };
    rail_->onToggleSort = [this] { toggleSortMenu(); };
    list_->onKey = [this](QKeyEvent* event) { return handleListKey(event); };
    list_->onRowSelect = [this](const std::string& id) {
        // A plain click selects and, like any click on the list, closes an open menu.
        selectedID_ = id;
        showSortMenu_ = false;
        expandedID_.reset();
        refreshRows();
        focusList();
    };
    // Toggles the row's menu without moving the selection or taking focus.
    list_->onRowToggle = [this](const std::string& id) {
        showSortMenu_ = false;
        toggleActions(id);
    };
    list_->onRowActions = [this](const std::string& id) {
        selectedID_ = id;
        showSortMenu_ = false;
        focusList();
        toggleActions(id);
    };
    list_->onBackgroundClick = [this] { closeMenus(); };
    // Every scroll repositions the open row menu or dismisses it.
    connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { followActionMenu(); });
    footer_->onQuit = [this] {
        if (commands_.quit) commands_.quit();
    };
    footer_->onStopVisible = [this] {
        // A stop card is raised only if the rendered rows give a request; otherwise the click does
        // nothing.
        if (auto request = StopVisibleRequest::request(listed_.rendered, inputs_.context))
            raiseStop([&](PendingStops& p) { p.stopVisible = *request; });
    };
    // Tab from the search field moves the keys to the list.
    QWidget::setTabOrder(bar_->searchField(), list_);
    searchField_ = bar_->searchField();
    // The filter is installed on the field itself, so it keeps seeing the field's events after the
    // bar starts being taken apart.
    searchField_->installEventFilter(this);
}

bool PortsPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == searchField_ && event->type() == QEvent::FocusIn && !settlingPages_) {
        // Clicked, tabbed or shortcut into: the user's choice, which the list then leaves alone.
        // Focus that comes with the window's activation is only Qt's first pick.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Other reasons, such as window activation or the OtherFocusReason used by chooseSearch
        // and focusList, do not set the flag; chooseSearch sets it itself.
        if (reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
            reason == Qt::ShortcutFocusReason)
            searchChosen_ = true;
    }
    // Only observes focus changes and never consumes the event.
    return QObject::eventFilter(watched, event);
}

void PortsPage::reconcile() {
    listed_ = listedPorts(inputs_);
    std::vector<std::string> ids = listed_.renderedIDs();
    // The selection follows the rows of a loaded scan: kept while listed, else the first row.
    // While a scan loads (each time the panel opens) there are no rows to follow: it stays.
    if (listed_.model && ids != renderedIDs_) {
        const auto reconciled = reconciledSelection(ids, selectedID_);
        // Scrolls only when an earlier selection was moved. For example, with "b" selected and new
        // rows ["a","c"], the selection becomes "a" and the list scrolls there once it shows. A
        // first selection does not scroll.
        if (selectedID_ && reconciled && reconciled != selectedID_) scrollToSelection_ = true;
        selectedID_ = reconciled;
        renderedIDs_ = std::move(ids);
    }
}

void PortsPage::comesOnScreenAnew() {
    // The next refresh that shows rows then treats the list as newly on screen: it focuses the
    // list and brings the selection into view.
    listShownBefore_ = false;
    searchChosen_ = false;
}

void PortsPage::dropMenus() {
    // Changes only the state; the menu widgets go on the next refreshRows or refreshSortMenu call.
    showSortMenu_ = false;
    expandedID_.reset();
}

void PortsPage::chooseSearch() {
    closeMenus();
    searchChosen_ = true;
    // OtherFocusReason is not counted by the event filter, so the flag is set here directly.
    bar_->searchField()->setFocus(Qt::OtherFocusReason);
}

QWidget* PortsPage::stateView() const {
    // Null while the list or the Agents slot is the current page.
    return body_->currentWidget() == stateHolder_->widget() ? stateHolder_->view() : nullptr;
}

void PortsPage::refresh() {
    const bool ports = inputs_.panelMode == PanelMode::ports;
    const auto& model = listed_.model;
    bar_->set(inputs_.panelMode, q(inputs_.ports.searchText), ports && model);
    refreshRail();
    // The footer shows only in Ports mode once a scan has produced a model.
    footer_->setVisible(ports && model.has_value());
    const bool scope = inputs_.ports.exactAgentScope.has_value();
    if (model) {
        // Kept current in both modes, so the footer never stands with an empty line.
        footer_->set(q(listFooterText(scope, inputs_.ports.filter, listed_.scoped->agentPresence, model->hiddenCount(),
                                      inputs_.ports.showSystem)),
                     StopVisibleRequest::request(listed_.rendered, inputs_.context).has_value());
    }
    // With no scoped result, the state texts are built from an empty presence snapshot.
    const AgentProcessPresenceSnapshot agents = listed_.scoped ? listed_.scoped->agentPresence : AgentProcessPresenceSnapshot{};
    const ListenerBodyChoice choice = listenerBodyChoice(inputs_.panelMode, model ? &*model : nullptr, agents,
                                                         scope, inputs_.ports.filter, inputs_.ports.searchText);
    if (choice.shows != ListenerBodyChoice::Shows::ports) {
        // Only the Agents choice resets the flag, so coming back to the list counts as coming on
        // screen again.
        if (choice.shows == ListenerBodyChoice::Shows::agents) listShownBefore_ = false;
        body_->setCurrentWidget(agentsSlot_);
        return;
    }
    if (choice.ports == ListBody::rows) {
        body_->setCurrentWidget(list_);
        refreshRows();
        // Runs on the first pass that shows rows: the list takes the keys unless the user chose
        // the search field.
        if (!listShownBefore_ && !listed_.rendered.empty()) {
            if (!searchChosen_) focusList();
            // Back on screen: the scroll position is kept, and so is the selection; it must be
            // where the user can see it.
            if (selectedID_) list_->keepRowInView(*selectedID_);
        }
        // Scrolls once for a moved selection; the flag is cleared whether or not a selection
        // exists.
        if (scrollToSelection_ && selectedID_) list_->scrollToRow(*selectedID_, true);
        scrollToSelection_ = false;
        listShownBefore_ = true;
        return;
    }
    listShownBefore_ = false;
    ListStateContent stateContent = portsStateContent(choice.ports, agents, inputs_.ports.filter, ports_, commands_);
    const QString key = stateKey(stateContent);
    // The factory moves stateContent into a new view only if showState calls it.
    QWidget* state = stateHolder_->showState(key, [&] { return new ListStateView(std::move(stateContent)); });
    // The keys on the list go to what takes its place, which says why the list is empty, and
    // before it shows, so that they never rest on the slot it stands in.
    if (list_->hasFocus() && state) state->setFocus(Qt::OtherFocusReason);
    body_->setCurrentWidget(stateHolder_->widget());
    // Empties the hidden list and clears its selection and expanded row.
    list_->setRows({}, std::nullopt, std::nullopt);
}

void PortsPage::refreshRows() {
    std::vector<ListenerRowTexts> rows;
    rows.reserve(listed_.rendered.size());
    // A listener with no activity entry shows as unknown, and one with no CPU entry shows with no
    // CPU value.
    for (const auto& listener : listed_.rendered) {
        const std::string id = listener.id();
        auto activity = inputs_.ports.activityByID.find(id);
        auto cpu = inputs_.ports.cpuPercentByID.find(id);
        rows.push_back(listenerRowTexts(
            listener, activity == inputs_.ports.activityByID.end() ? ActivityLevel::unknown : activity->second,
            cpu == inputs_.ports.cpuPercentByID.end() ? std::nullopt : std::optional(cpu->second), inputs_.ports.displayFields,
            inputs_.ports.rowDensity, inputs_.now));
    }
    list_->setRows(std::move(rows), selectedID_, expandedID_);
    // The menus depend on the row widgets just rebuilt, so they are reconsidered afterwards.
    refreshActionMenu();
    refreshSortMenu();
}

void PortsPage::refreshActionMenu() {
    const PortListener* listener = nullptr;
    // A row menu exists only while the row's id is set, no stop is pending, the list is visible
    // and the row has a widget; the listener must also be among the rendered rows.
    if (expandedID_ && !inputs_.stops.pending.any() && list_->isVisible() && list_->row(*expandedID_)) {
        for (const auto& l : listed_.rendered)
            if (l.id() == *expandedID_) listener = &l;
    }
    if (!listener) {
        if (actionMenu_) {
            retireWidget(actionMenu_);
            actionMenu_ = nullptr;
            actionMenuListener_.reset();
        }
        return;
    }
    // A new menu is built when the listener value changed; otherwise the existing menu is only
    // moved.
    if (!actionMenu_ || actionMenuListener_ != *listener) {
        retireWidget(actionMenu_);
        actionMenu_ = makeActionMenu(*listener);
        actionMenuListener_ = *listener;
        actionMenu_->stackUnder(card_);
        actionMenu_->show();
    }
    // Placed against the row inside the list, then kept whole inside the panel.
    auto* row = list_->row(*expandedID_);
    const QRectF rowRect(row->mapTo(list_, QPoint(0, 0)), QSizeF(row->size()));
    const qreal menuHeight = actionMenu_->heightEstimate();
    // The model returns the menu's centre in list coordinates.
    const QPointF centre = ListenerActionMenuModel::position(rowRect, menuHeight, QSizeF(list_->size()));
    // Maps that centre to the menu layer and subtracts half the menu's size to get its top-left
    // corner.
    QPointF topLeft = QPointF(list_->mapTo(menuLayer_, QPoint(0, 0))) + centre -
                      QPointF(ListenerActionMenuModel::width / 2, menuHeight / 2);
    const QRect bounds = menuLayer_->rect();
    // For example, in a 300-wide layer a 240-wide menu keeps x within [0, 60]. If the layer is
    // narrower than the menu, std::max keeps the upper bound at 0, so clamp still gets lo <= hi.
    topLeft.setX(std::clamp(topLeft.x(), 0.0, std::max(0.0, static_cast<qreal>(bounds.width()) - ListenerActionMenuModel::width)));
    topLeft.setY(std::clamp(topLeft.y(), 0.0, std::max(0.0, static_cast<qreal>(bounds.height()) - menuHeight)));
    actionMenu_->setGeometry(QRect(topLeft.toPoint(), QSize(static_cast<int>(ListenerActionMenuModel::width),
                                                            static_cast<int>(menuHeight))));
}

ListenerActionMenu* PortsPage::makeActionMenu(const PortListener& target) {
    // Each request is computed once when the menu is built; an empty one turns its entry off, and
    // its callback then does nothing.
    const auto kill = KillRequest::request(target, inputs_.context);
    const auto force = ForceKillRequest::request(target, inputs_.context);
    const auto pool = StopPoolRequest::request(target, inputs_.context);
    ListenerActionMenuModel::Capabilities can;
    can.canKill = kill.has_value();
    can.canForceKill = force.has_value();
    can.canStopPool = pool.has_value();
    can.canFocus = inputs_.ports.focusLabelByID.count(target.id()) > 0;
    ListenerActionMenu::Callbacks cb;
    // The lambda copies the listener, so it does not depend on listed_ keeping that element.
    cb.onOpen = [this, target] {
        if (const auto url = target.openableURL()) open(*url);
    };
    cb.onKill = [this, kill] {
        if (kill) raiseStop([&](PendingStops& p) { p.kill = *kill; });
    };
    cb.onForceKill = [this, force] {
        if (force) raiseStop([&](PendingStops& p) { p.forceKill = *force; });
    };
    cb.onStopPool = [this, pool] {
        if (pool) raiseStop([&](PendingStops& p) { p.stopPool = *pool; });
    };
    cb.onFocus = [this, target] { focusHost(target); };
    cb.onDismiss = [this] { dismissActionMenu(); };
    // Reads the inputs' time at call time, not when the menu is built.
    cb.now = [this] { return inputs_.now; };
    return new ListenerActionMenu(target, can, std::move(cb), menuLayer_);
}

void PortsPage::followActionMenu() {
    if (!actionMenu_ || !expandedID_) return;
    const auto index = list_->indexOf(*expandedID_);
    // A row that is only partly in the viewport still counts as showing.
    const bool rowShows = index && list_->rowRectInViewport(*index).intersects(list_->viewport()->rect());
    // A menu stays beside its row: it moves with it, and closes once the row leaves the view
    // rather than stand over the header or the footer.
    if (rowShows) refreshActionMenu();
    else dismissActionMenu();
}

void PortsPage::dismissActionMenu() {
    // The menu may be running one of its entries: it is deleted on the next turn.
    expandedID_.reset();
    // With expandedID_ cleared, refreshRows retires the menu.
    refreshRows();
    focusList();
}

void PortsPage::refreshRail() {
    PortsRailView::State state;
    // Chips appear only once a scan has produced a model; the active filter and sort state are set
    // regardless.
    if (listed_.model) state.chips = PortsChipRail::categories(listed_.model->chips, inputs_.ports.filter);
    state.active = inputs_.ports.filter;
    if (inputs_.ports.exactAgentScope) state.scopeProvider = inputs_.ports.exactAgentScope->provider;
    state.sortMode = inputs_.ports.sortMode;
    state.sortMenuOpen = showSortMenu_;
    rail_->set(state);
}

void PortsPage::refreshSortMenu() {
    refreshRail();
    // The sort menu shows only while the flag is set, no stop is pending and the rail is visible
    // within the menu layer.
    const bool shows = showSortMenu_ && !inputs_.stops.pending.any() && rail_->isVisibleTo(menuLayer_);
    if (!shows) {
        if (sortMenu_) {
            // The menu may be running its Return or a click right now: deleted on the next turn.
            retireWidget(sortMenu_);
            sortMenu_ = nullptr;
        }
        return;
    }
    if (!sortMenu_) {
        SortMenu::Callbacks cb;
        cb.onChoose = [this](ListenerSortMode mode) { ports_.setSortMode(mode); };
        cb.requestScan = commands_.requestScan;
        cb.onDismiss = [this] { dismissSortMenu(); };
        // Created once and reused while it stays open; it gets the sort mode current at creation.
        sortMenu_ = new SortMenu(inputs_.ports.sortMode, std::move(cb), menuLayer_);
        sortMenu_->stackUnder(card_);
    }
    // Hangs from the trigger's trailing edge, kept whole inside the panel; placed before it
    // shows, so that only what is under the pointer there takes the highlight.
    const QWidget* trigger = rail_->sortTrigger();
    const QPoint corner = trigger->mapTo(menuLayer_, QPoint(trigger->width(), 0));
    const QSize size(SortMenu::menuWidth, sortMenu_->sizeHint().height());
    const QRect bounds = menuLayer_->rect();
    const int x = std::clamp(corner.x() - size.width(), 0, std::max(0, bounds.width() - size.width()));
    // Hangs 28 below the trigger's top edge. For example, a trigger at (200, 10) that is 20 wide
    // gives corner (220, 10). A 160×120 menu in a 300×400 layer then gets x = clamp(60, 0, 140) =
    // 60 and y = clamp(38, 0, 280) = 38.
    const int y = std::clamp(corner.y() + 28, 0, std::max(0, bounds.height() - size.height()));
    sortMenu_->setGeometry(QRect(QPoint(x, y), size));
    sortMenu_->show();
}

void PortsPage::toggleSortMenu() {
    const bool rowMenuOpen = expandedID_.has_value();
    expandedID_.reset();
    showSortMenu_ = !showSortMenu_;
    // refreshRows also refreshes the sort menu, so whichever branch runs, the sort menu is updated
    // once.
    if (rowMenuOpen) refreshRows();
    else refreshSortMenu();
}

void PortsPage::dismissSortMenu() {
    showSortMenu_ = false;
    refreshSortMenu();
    focusList();
}

void PortsPage::focusList() { list_->setFocus(Qt::OtherFocusReason); }

void PortsPage::closeMenus() {
    showSortMenu_ = false;
    // An open row menu needs refreshRows, which also covers the sort menu; otherwise only the sort
    // menu is refreshed.
    if (expandedID_) {
        expandedID_.reset();
        refreshRows();
    } else {
        refreshSortMenu();
    }
}

void PortsPage::toggleActions(const std::string& id) {
    // Toggling the open row closes its menu; toggling another row moves the menu there.
    if (expandedID_ == id) expandedID_.reset();
    else expandedID_ = id;
    refreshRows();
}

bool PortsPage::handleListKey(QKeyEvent* event) {
    // The arrow keys are handled whatever modifiers are held.
    if (event->key() == Qt::Key_Down) return moveSelection(+1);
    if (event->key() == Qt::Key_Up) return moveSelection(-1);
    // Letters act bare or with Shift; with Ctrl, Alt or Super they belong to someone else.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    switch (event->key()) {
        // Each action returns false when it does not apply, which leaves the key unhandled.
        case Qt::Key_O: return performOpenSelected();
        case Qt::Key_T: return performFocusSelected();
        case Qt::Key_K: return performKillSelected();
        default: return false;
    }
}

bool PortsPage::moveSelection(int delta) {
    std::vector<std::string> ids = listed_.renderedIDs();
    selectedID_ = ListenerKeyboardNavigation::nextID(ids, selectedID_, delta);
    expandedID_.reset();
    showSortMenu_ = false;
    // If the list already shows these rows in this order, only the selection and menus are
    // updated, and the rows are not rebuilt.
    if (list_->rowOrder() == ids) {
        // Only the selection moved: the rows' texts stand as they are.
        list_->setSelection(selectedID_, expandedID_);
        refreshActionMenu();
        refreshSortMenu();
    } else {
        refreshRows();
    }
    // With no rows, the state is still cleared, but the key is reported as unhandled.
    if (ids.empty()) return false;
    if (selectedID_) list_->scrollToRow(*selectedID_, true);
    return true;
}

bool PortsPage::performOpenSelected() {
    const auto* listener = selectedListener(listed_.rendered, selectedID_);
    if (!listener) return false;
    auto action = ListenerKeyboardAction::forKey('o', *listener, false, inputs_.context);
    const auto* opening = std::get_if<ListenerKeyboardAction::Open>(&action.value);
    if (!opening) return false;
    open(opening->url);
    return true;
}

bool PortsPage::performFocusSelected() {
    const auto* listener = selectedListener(listed_.rendered, selectedID_);
    if (!listener) return false;
    const bool labelled = inputs_.ports.focusLabelByID.count(listener->id()) > 0;
    auto action = ListenerKeyboardAction::forKey('t', *listener, labelled, inputs_.context);
    if (!std::holds_alternative<ListenerKeyboardAction::Focus>(action.value)) return false;
    // The copy keeps focusHost from depending on an element of listed_.rendered.
    const PortListener target = *listener;
    focusHost(target);
    return true;
}

bool PortsPage::performKillSelected() {
    const auto* listener = selectedListener(listed_.rendered, selectedID_);
    if (!listener) return false;
    auto action = ListenerKeyboardAction::forKey('k', *listener, false, inputs_.context);
    // A pool request is raised when the key's action is one; otherwise a plain kill request, if
    // that is what the action holds.
    if (auto* pool = std::get_if<StopPoolRequest>(&action.value))
        raiseStop([&](PendingStops& p) { p.stopPool = *pool; });
    else if (auto* kill = std::get_if<KillRequest>(&action.value))
        raiseStop([&](PendingStops& p) { p.kill = *kill; });
    else
        return false;
    return true;
}

void PortsPage::open(const std::string& url) {
    // A browser that failed to open leaves the panel open.
    if (commands_.openURL && commands_.openURL(url) && commands_.closeAfterOpening) commands_.closeAfterOpening();
}

void PortsPage::focusHost(const PortListener& listener) {
    ports_.focusHost(listener);
    // Unlike open, this closes the panel without checking any result.
    if (commands_.closeAfterOpening) commands_.closeAfterOpening();
}

void PortsPage::raiseStop(const std::function<void(PendingStops&)>& add) {
    // Works on a copy of the pending requests, so those already waiting are kept and `add` only
    // fills in its own field.
    PendingStops pending = inputs_.stops.pending;
    add(pending);
    stops_.setPending(std::move(pending));
}

}  // namespace quaylight
