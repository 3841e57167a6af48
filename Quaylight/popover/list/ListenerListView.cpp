#include "Quaylight/popover/list/ListenerListView.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

#include "Quaylight/design/controls/DesignAccessibility.h"
#include "Quaylight/design/platform/ReduceMotion.h"
#include "Quaylight/popover/frame/HoverTint.h"
#include "Quaylight/popover/frame/PopoverWidgets.h"
#include "Quaylight/popover/list/ActivityPulseClock.h"
#include "Quaylight/popover/list/ListenerListAccessibility.h"

namespace quaylight {

namespace {

// Rows this far above and below the view get their widgets ahead of time, so a short scroll
// shows rows already built.
constexpr int nearViewMargin = 120;
// Widgets put by beyond this many are let go: the pool stays about a screenful.
constexpr std::size_t maxSpareRows = 6;

}  // namespace

ListenerListView::ListenerListView(QWidget* parent)
    : QScrollArea(parent), content_(new QWidget), rowItems_(this, content_, maxSpareRows, rowHooks()) {
    installListenerListAccessibility();
    setObjectName(QStringLiteral("listenerList"));
    setAccessibleName(QStringLiteral("Listeners"));
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    styleThinScrollBar(this);
    clock_ = new ActivityPulseClock(this);
    content_->setObjectName(QStringLiteral("listenerRows"));
    content_->installEventFilter(this);
    content_->setFixedHeight(layout_.height);
    setWidget(content_);
    // setWidget turns the content's background on: off again, so the panel's gradient shows.
    content_->setAutoFillBackground(false);
    scroll_ = new QPropertyAnimation(verticalScrollBar(), "value", this);
    scroll_->setDuration(120);
    scroll_->setEasingCurve(QEasingCurve::OutCubic);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeRows(); });
    hoverFollowsPointer(this);
}

ListenerListView::~ListenerListView() = default;

LongListRows::Hooks ListenerListView::rowHooks() {
    LongListRows::Hooks hooks;
    hooks.make = [this] { return makeRow(); };
    // Each placing gives every row its texts and state: nothing more to do when it takes one.
    hooks.bind = [](QWidget*, std::size_t) {};
    hooks.putBy = [](QWidget* widget) {
        auto* view = static_cast<ListenerRowView*>(widget);
        view->setPulsing(false);
        view->hide();
        // The next row it serves starts without this one's hover.
        view->forgetHover();
    };
    hooks.read = [this](std::size_t index) {
        LongListRows::RowReading reading;
        if (index >= rows_.size() || index >= layout_.tops.size()) return reading;
        const ListenerRowTexts& texts = rows_[index];
        reading.name = listenerRowAccessibleName(texts);
        reading.description = listenerRowAccessibleDescription(texts);
        reading.area = QRect(0, layout_.tops[index], content_->width(), layout_.heights[index]);
        reading.selected = selectedID_ == texts.id;
        reading.focused = keyboardFocusAbove(content_);
        return reading;
    };
    hooks.press = [this](std::size_t index) {
        // A copy: selecting lists the rows anew.
        if (index < rows_.size()) pressRow(std::string(rows_[index].id));
    };
    return hooks;
}

ListenerRowView* ListenerListView::row(const std::string& id) const {
    return static_cast<ListenerRowView*>(rowItems_.widget(id));
}

std::vector<std::string> ListenerListView::rowOrder() const {
    std::vector<std::string> order;
    order.reserve(rows_.size());
    for (const auto& texts : rows_) order.push_back(texts.id);
    return order;
}

std::optional<std::size_t> ListenerListView::indexOf(const std::string& id) const { return rowItems_.indexOf(id); }

ListenerRowState ListenerListView::stateOf(const std::string& id) const { return {selectedID_ == id, expandedID_ == id}; }

QRect ListenerListView::rowRectInViewport(std::size_t index) const {
    return {0, layout_.tops[index] - verticalScrollBar()->value(), viewport()->width(), layout_.heights[index]};
}

int ListenerListView::rowHeight(const ListenerRowTexts& texts) {
    const ListenerRowShape shape = listenerRowShape(texts);
    if (auto found = heightByShape_.find(shape); found != heightByShape_.end()) return found->second;
    // A fresh row each time: a hidden row's layout keeps the height it had before its parts
    // were shown or hidden.
    ListenerRowView measure(nullptr, this);
    measure.hide();
    measure.setRow(texts, {});
    const int height = measure.sizeHint().height();
    heightByShape_.emplace(shape, height);
    return height;
}

void ListenerListView::setRows(std::vector<ListenerRowTexts> rows, const std::optional<std::string>& selectedID,
                               const std::optional<std::string>& expandedID) {
    std::vector<int> heights;
    heights.reserve(rows.size());
    for (const auto& texts : rows) heights.push_back(rowHeight(texts));
    const bool sameOrder = std::equal(rows.begin(), rows.end(), rows_.begin(), rows_.end(),
                                      [](const auto& a, const auto& b) { return a.id == b.id; });
    const std::optional<int> selectedOffset = selectedID ? offsetInView(*selectedID) : std::nullopt;
    std::vector<std::string> keys;
    keys.reserve(rows.size());
    for (const auto& texts : rows) keys.push_back(texts.id);
    rows_ = std::move(rows);
    selectedID_ = selectedID;
    expandedID_ = expandedID;
    ListenerRowLayout layout = ListenerRowLayout::stack(std::move(heights));
    const bool sameLayout = sameOrder && layout == layout_;
    layout_ = std::move(layout);
    rowItems_.setKeys(std::move(keys));
    // The content is as high as every row: the scroll bar spans the whole list.
    content_->setFixedHeight(layout_.height);
    placeRows();
    // Rows that came, went, moved or changed height around the selection leave it where it
    // stood; one that was out of view is brought to the middle when the rows or their order
    // change. An unchanged list never moves: the wheel's scroll stays the user's.
    if (!sameLayout && selectedID_ && (selectedOffset || !sameOrder)) keepSelectionAt(selectedOffset);
}

void ListenerListView::setSelection(const std::optional<std::string>& selectedID,
                                    const std::optional<std::string>& expandedID) {
    selectedID_ = selectedID;
    expandedID_ = expandedID;
    placeRows();
}

void ListenerListView::placeRows() {
    if (placing_) return;
    placing_ = true;
    const int scroll = verticalScrollBar()->value();
    const auto near = layout_.within(scroll - nearViewMargin, scroll + viewport()->height() + nearViewMargin);
    std::vector<std::size_t> pinned;
    for (const auto& id : {selectedID_, expandedID_})
        if (const auto index = id ? indexOf(*id) : std::nullopt) pinned.push_back(*index);
    rowItems_.place(rowsWithWidgets(near, pinned, rows_.size()));
    std::vector<ListenerRowView*> stacked;
    stacked.reserve(rowItems_.placed().size());
    for (const auto& [index, widget] : rowItems_.placed()) {
        auto* view = static_cast<ListenerRowView*>(widget);
        const ListenerRowTexts& texts = rows_[index];
        view->setRow(texts, stateOf(texts.id));
        view->setGeometry(0, layout_.tops[index], content_->width(), layout_.heights[index]);
        if (view->isHidden()) view->show();
        stacked.push_back(view);
    }
    if (stacked != stacked_) {
        // Widgets are listed in the order they were made, not as placed: raising each in turn
        // puts them in the order they stand on screen.
        for (auto* view : stacked) view->raise();
        stacked_ = std::move(stacked);
    }
    placing_ = false;
    syncPulses();
}

ListenerRowView* ListenerListView::makeRow() {
    auto* view = new ListenerRowView(clock_, content_);
    // A widget serves one row after another: each click names the row it serves now.
    view->onSelect = [this, view] {
        if (onRowSelect) onRowSelect(view->texts().id);
    };
    view->onToggleActions = [this, view] {
        if (onRowToggle) onRowToggle(view->texts().id);
    };
    view->onActionsButton = [this, view] {
        if (onRowActions) onRowActions(view->texts().id);
    };
    return view;
}

void ListenerListView::setPulseAllowed(bool allowed) {
    if (allowed == pulseAllowed_) return;
    pulseAllowed_ = allowed;
    syncPulses();
}

void ListenerListView::syncPulses() {
    const QRect visible = viewport()->rect();
    for (const auto& [index, widget] : rowItems_.placed()) {
        auto* view = static_cast<ListenerRowView*>(widget);
        const QRect area(view->mapTo(viewport(), QPoint(0, 0)), view->size());
        view->setPulsing(pulseAllowed_ && isVisible() && view->isVisible() && area.intersects(visible));
    }
}

void ListenerListView::scrollToRow(const std::string& id, bool animated) {
    const auto index = indexOf(id);
    if (!index) return;
    QScrollBar* bar = verticalScrollBar();
    const int target = std::clamp(layout_.centringScroll(*index, viewport()->height()), bar->minimum(), bar->maximum());
    scroll_->stop();
    if (!animated || reduceMotionFor(this)) {
        bar->setValue(target);
        return;
    }
    scroll_->setStartValue(bar->value());
    scroll_->setEndValue(target);
    scroll_->start();
}

std::optional<int> ListenerListView::offsetInView(const std::string& id) const {
    const auto index = indexOf(id);
    if (!index || !isVisible()) return std::nullopt;
    const int scroll = verticalScrollBar()->value();
    if (layout_.bottom(*index) <= scroll || layout_.tops[*index] >= scroll + viewport()->height()) return std::nullopt;
    return layout_.tops[*index] - scroll;
}

void ListenerListView::keepSelectionAt(std::optional<int> offset) {
    const auto index = indexOf(*selectedID_);
    // A hidden list's scroll range is stale: the page brings the selection into view once
    // the list shows again.
    if (!index || !isVisible()) return;
    // Out of sight, it is brought to the middle as the keys bring it; a scroll under way aims
    // at where the row stood before, and is aimed at it again.
    if (!offset || scroll_->state() == QAbstractAnimation::Running) {
        scrollToRow(*selectedID_, true);
        return;
    }
    QScrollBar* bar = verticalScrollBar();
    // In its old place, then nudged wholly into view.
    int target = layout_.tops[*index] - *offset;
    target = std::max(std::min(target, layout_.tops[*index]), layout_.bottom(*index) - viewport()->height());
    bar->setValue(std::clamp(target, bar->minimum(), bar->maximum()));
}

void ListenerListView::keepRowInView(const std::string& id) {
    QTimer::singleShot(0, this, [this, id] {
        const auto index = indexOf(id);
        if (!index || !isVisible()) return;
        if (!layout_.whollyInView(*index, verticalScrollBar()->value(), viewport()->height())) scrollToRow(id, false);
    });
}

void ListenerListView::pressRow(const std::string& id) {
    if (!indexOf(id)) return;
    // A copy: selecting lists the rows anew, and `id` may be one of them.
    const std::string key = id;
    if (onRowSelect) onRowSelect(key);
    const auto index = indexOf(key);
    if (index && !layout_.whollyInView(*index, verticalScrollBar()->value(), viewport()->height()))
        scrollToRow(key, false);
}

void ListenerListView::focusInEvent(QFocusEvent* event) {
    QScrollArea::focusInEvent(event);
    // Qt announces the list itself once this returns; the selected row follows it.
    QTimer::singleShot(0, this, [this] {
        if (!hasFocus() || !selectedID_) return;
        if (auto* view = row(*selectedID_)) view->announceSelection();
    });
}

void ListenerListView::keyPressEvent(QKeyEvent* event) {
    if (onKey && onKey(event)) event->accept();
    else event->ignore();
}

void ListenerListView::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    if (onBackgroundClick) onBackgroundClick();
    event->accept();
}

void ListenerListView::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    placeRows();
}

void ListenerListView::showEvent(QShowEvent* event) {
    QScrollArea::showEvent(event);
    syncPulses();
}

bool ListenerListView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == content_ && event->type() == QEvent::MouseButtonPress) {
        setFocus(Qt::MouseFocusReason);
        if (onBackgroundClick) onBackgroundClick();
        return true;
    }
    if (watched == content_ && event->type() == QEvent::Resize) placeRows();
    return QScrollArea::eventFilter(watched, event);
}

}  // namespace quaylight
