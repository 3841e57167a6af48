/*
 * Keeps widgets for only some rows of a keyed list, while giving accessibility one node for every
 * row. setKeys sets the order of the rows, and place() says which indices get widgets. Widgets
 * that leave the placed set are put by as spares and reused, and spares beyond keptSpares_ are
 * retired. A row with no widget is answered by a registered RowStandIn. A row widget's node, made
 * through newAccessibleRowWidget, finds its LongListRows through its nearest LongListHolder
 * ancestor. Both kinds of node read name, state, area and press through hooks_ by index, and each
 * change to the list's children is announced as an ObjectReorder on the holder.
 */
#include "Quaylight/popover/frame/LongListRows.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <unordered_set>

#include "Quaylight/design/controls/AccessibilityHiddenColumn.h"
#include "Quaylight/design/controls/ReaderViewport.h"
#include "Quaylight/design/controls/RetireWidget.h"

namespace quaylight {

namespace {

// Whether a card lies over the widget: its column is hidden from readers meanwhile.
bool coveredForReaders(const QWidget* widget) {
    // The walk starts at the widget itself, so the widget or any of its ancestors can be the
    // hidden column.
    for (const QWidget* above = widget; above; above = above->parentWidget())
        if (auto* column = qobject_cast<const AccessibilityHiddenColumn*>(above); column && column->isHiddenFromAccessibility())
            return true;
    return false;
}

// A row without a widget: what its widget would say, read from the list. No parts below it:
// its name and description say what they would, and a reader that walks the whole list meets
// one node a row.
class RowStandIn final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    RowStandIn(LongListRows* rows, QWidget* holder, std::string key) : rows_(rows), holder_(holder), key_(std::move(key)) {}

    const LongListRows* rows() const { return holder_ ? rows_ : nullptr; }
    const std::string& key() const { return key_; }

    bool isValid() const override { return index().has_value(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return holder_ && holder_->window() ? holder_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return holder_ ? rows_->holderNode() : nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text kind) const override {
        const auto at = index();
        if (!at) return {};
        if (kind == QAccessible::Name) return rows_->read(*at).name;
        if (kind == QAccessible::Description) return rows_->read(*at).description;
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        const auto at = index();
        return at ? rows_->globalArea(*at) : QRect();
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        const auto at = index();
        if (!at) {
            QAccessible::State gone;
            gone.invalid = true;
            gone.invisible = true;
            return gone;
        }
        return rowItemState(rows_->facts(*at));
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    // Like a disabled control, nothing to press while a card asks.
    QStringList actionNames() const override {
        const auto at = index();
        return at && rowItemPressable(rows_->facts(*at)) ? QStringList{pressAction()} : QStringList{};
    }
    void doAction(const QString& name) override {
        // pressRow checks again that the row can be pressed before calling the press hook.
        if (name == pressAction() && holder_) rows_->pressRow(key_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    std::optional<std::size_t> index() const { return holder_ ? rows_->indexOf(key_) : std::nullopt; }

    LongListRows* rows_;
    QPointer<QWidget> holder_;
    std::string key_;
};

// A row widget's own node: what QAccessibleWidget says, with the row's states over it, the
// list as its parent (not the widgets it is placed on) and the row item's press. Out of view
// (built near it, or pinned) it is one node like a stand-in: its parts would read as showing
// wherever the row stands.
class AccessibleRowWidget final : public QAccessibleWidget {
public:
    AccessibleRowWidget(QWidget* row, QAccessible::Role role) : QAccessibleWidget(row, role) {}

    // The row's parts are reachable only while the row is shown. A widget this list does not serve
    // (no index) keeps all its parts, like a plain widget.
    int childCount() const override { return partsReachable() ? QAccessibleWidget::childCount() : 0; }
    QAccessibleInterface* child(int index) const override {
        // Bounds come from the overridden childCount, so a collapsed row yields no child at any
        // index.
        return index >= 0 && index < childCount() ? QAccessibleWidget::child(index) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return partsReachable() ? QAccessibleWidget::indexOfChild(child) : -1;
    }

    QAccessible::State state() const override {
        const auto at = index();
        return at ? rowItemState(rows()->facts(*at), QAccessibleWidget::state()) : QAccessibleWidget::state();
    }
    QAccessibleInterface* parent() const override {
        auto* rows = this->rows();
        // The list's node is the parent; a widget outside any served list falls back to its widget
        // parent.
        return rows ? rows->holderNode() : QAccessibleWidget::parent();
    }
    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        const auto at = index();
        // The row's press is listed first, ahead of the widget's own actions.
        if (at && rowItemPressable(rows()->facts(*at))) names.prepend(pressAction());
        return names;
    }
    void doAction(const QString& name) override {
        // Actions other than the row press go to the widget as usual.
        if (name != pressAction()) return QAccessibleWidget::doAction(name);
        auto* rows = this->rows();
        if (const auto key = rows ? rows->keyOf(widget()) : std::nullopt) rows->pressRow(*key);
    }

private:
    // Spares are rebound to other keys, so the list and the key are looked up on every call
    // instead of being stored.
    LongListRows* rows() const { return LongListRows::servingRow(widget()); }
    bool partsReachable() const {
        const auto at = index();
        return !at || rows()->facts(*at).shown;
    }
    std::optional<std::size_t> index() const {
        auto* rows = this->rows();
        const auto key = rows ? rows->keyOf(widget()) : std::nullopt;
        return key ? rows->indexOf(*key) : std::nullopt;
    }
};

}  // namespace

LongListRows::LongListRows(QWidget* holder, QWidget* placedOn, std::size_t keptSpares, Hooks hooks)
    : holder_(holder), placedOn_(placedOn), keptSpares_(keptSpares), hooks_(std::move(hooks)) {}

LongListRows::~LongListRows() {
    for (const auto& [key, id] : standIns_) QAccessible::deleteAccessibleInterface(id);
}

std::optional<std::size_t> LongListRows::indexOf(const std::string& key) const {
    auto found = indexByKey_.find(key);
    if (found == indexByKey_.end()) return std::nullopt;
    return found->second;
}

bool LongListRows::setKeys(std::vector<std::string> keys) {
    // An identical key list changes nothing and returns false.
    if (keys == keys_) return false;
    keys_ = std::move(keys);
    indexByKey_.clear();
    // For a repeated key, emplace keeps the first index, so indexOf answers the key's first
    // position.
    for (std::size_t i = 0; i < keys_.size(); ++i) indexByKey_.emplace(keys_[i], i);
    // A widget whose row left goes for good: a reader holding it must not find it speaking
    // for another row.
    for (auto it = bound_.begin(); it != bound_.end();) {
        if (indexByKey_.contains(it->first)) {
            ++it;
            continue;
        }
        keyByWidget_.erase(it->second);
        retire(it->second);
        it = bound_.erase(it);
    }
    std::vector<std::pair<std::size_t, QWidget*>> placed;
    // Placed widgets are put under their new indices. Keys [a, b, c] with b and c placed at 1 and
    // 2, changed to [c, b], give c at 0 and b at 1.
    for (const auto& [before, view] : placed_)
        if (const auto key = keyOf(view)) placed.emplace_back(*indexOf(*key), view);
    std::sort(placed.begin(), placed.end());
    placed_ = std::move(placed);
    for (auto it = standIns_.begin(); it != standIns_.end();) {
        if (indexByKey_.contains(it->first)) {
            ++it;
            continue;
        }
        QAccessible::deleteAccessibleInterface(it->second);
        it = standIns_.erase(it);
    }
    // Any change to the keys is announced, even one that only reorders them.
    announceReorder();
    return true;
}

QWidget* LongListRows::widget(const std::string& key) const {
    auto found = bound_.find(key);
    return found == bound_.end() ? nullptr : found->second;
}

std::optional<std::string> LongListRows::keyOf(const QWidget* rowWidget) const {
    auto found = keyByWidget_.find(rowWidget);
    if (found == keyByWidget_.end()) return std::nullopt;
    return found->second;
}

// Both maps are set before the bind hook gives the widget its row.
void LongListRows::bindWidget(std::size_t index, QWidget* view) {
    bound_[keys_[index]] = view;
    keyByWidget_[view] = keys_[index];
    hooks_.bind(view, index);
}

QWidget* LongListRows::ensureWidget(std::size_t index) {
    if (index >= keys_.size()) return nullptr;
    if (auto* view = widget(keys_[index])) return view;
    QWidget* view = nullptr;
    // The most recently put-by spare is reused before a new widget is made.
    if (!spare_.empty()) {
        view = spare_.back();
        spare_.pop_back();
    } else {
        view = hooks_.make();
    }
    bindWidget(index, view);
    return view;
}

// The steps run in order: rows that are no longer wanted are put by first, so their widgets become
// spares that the new rows reuse in the same call; spares are trimmed only afterwards. With
// keptSpares 2 and a window that shifts by three rows, three widgets are put by, all three are
// reused, and none is retired.
bool LongListRows::place(const std::vector<std::size_t>& rows) {
    std::unordered_set<std::string> wanted;
    for (const std::size_t index : rows)
        if (index < keys_.size()) wanted.insert(keys_[index]);
    for (auto it = bound_.begin(); it != bound_.end();) {
        if (wanted.contains(it->first)) {
            ++it;
            continue;
        }
        keyByWidget_.erase(it->second);
        hooks_.putBy(it->second);
        spare_.push_back(it->second);
        it = bound_.erase(it);
    }
    std::vector<std::pair<std::size_t, QWidget*>> placed;
    placed.reserve(rows.size());
    for (const std::size_t index : rows)
        if (index < keys_.size()) placed.emplace_back(index, ensureWidget(index));
    // Spares beyond keptSpares_ are retired, newest first.
    while (spare_.size() > keptSpares_) {
        retire(spare_.back());
        spare_.pop_back();
    }
    // The same widgets at the same indices return false, and no reorder is announced.
    if (placed == placed_) return false;
    placed_ = std::move(placed);
    // Some of the rows are widgets now, or no longer: the list's children changed.
    announceReorder();
    return true;
}

void LongListRows::retire(QWidget* view) { retireWidget(view); }

void LongListRows::announceReorder() {
    QAccessibleEvent reordered(holder_, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&reordered);
}

QAccessibleInterface* LongListRows::holderNode() const { return QAccessible::queryAccessibleInterface(holder_); }

QAccessibleInterface* LongListRows::accessibleRow(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= keys_.size()) return nullptr;
    const std::string& key = keys_[static_cast<std::size_t>(index)];
    if (auto* view = widget(key)) return QAccessible::queryAccessibleInterface(view);
    if (auto found = standIns_.find(key); found != standIns_.end())
        if (auto* standIn = QAccessible::accessibleInterface(found->second)) return standIn;
    auto* standIn = new RowStandIn(this, holder_, key);
    standIns_[key] = QAccessible::registerAccessibleInterface(standIn);
    return standIn;
}

int LongListRows::accessibleIndexOf(const QAccessibleInterface* node) const {
    if (!node) return -1;
    std::optional<std::string> key;
    if (auto* view = qobject_cast<const QWidget*>(node->object())) {
        key = keyOf(view);
    } else if (const auto* standIn = dynamic_cast<const RowStandIn*>(node); standIn && standIn->rows() == this) {
        key = standIn->key();
    }
    const auto index = key ? indexOf(*key) : std::nullopt;
    return index ? static_cast<int>(*index) : -1;
}

bool LongListRows::shown(const QRect& area) const {
    // A row counts as shown only when no card covers the list and the row's area is in view for
    // readers.
    return !coveredForReaders(placedOn_) && inViewForReaders(placedOn_, area);
}

RowItemFacts LongListRows::facts(std::size_t index) const {
    const RowReading reading = hooks_.read(index);
    RowItemFacts facts;
    facts.shown = shown(reading.area);
    // Whether a row is enabled follows the widget the rows are placed on, not the row itself.
    facts.enabled = placedOn_->isEnabled();
    facts.selected = reading.selected;
    facts.focused = reading.focused;
    facts.expanded = reading.expanded;
    return facts;
}

QRect LongListRows::globalArea(std::size_t index) const {
    const QRect area = hooks_.read(index).area;
    // Only the top-left corner is mapped to global coordinates; the size stays the same.
    return {placedOn_->mapToGlobal(area.topLeft()), area.size()};
}

void LongListRows::pressRow(const std::string& key) {
    const auto index = indexOf(key);
    // An unknown key, or a row that cannot be pressed, does nothing.
    if (!index || !rowItemPressable(facts(*index))) return;
    hooks_.press(*index);
}

LongListRows* LongListRows::servingRow(const QWidget* rowWidget) {
    if (!rowWidget) return nullptr;
    for (QWidget* above = rowWidget->parentWidget(); above; above = above->parentWidget()) {
        // The nearest LongListHolder decides. If it does not hold this widget, the answer is null,
        // even if a holder farther up would.
        if (auto* holder = dynamic_cast<LongListHolder*>(above)) {
            LongListRows& rows = holder->longListRows();
            return rows.keyOf(rowWidget) ? &rows : nullptr;
        }
    }
    return nullptr;
}

QAccessibleInterface* newAccessibleRowWidget(QWidget* rowWidget, QAccessible::Role role) {
    return new AccessibleRowWidget(rowWidget, role);
}

}  // namespace quaylight
