#pragma once
// The rows of a long list, of which only some are widgets at a time: a row has one while it is
// in or near the view or pinned (see RowItemRules); a widget whose row scrolls away is put by
// for the next row to come, and one whose row leaves the list goes for good. A reader still
// reaches every row, in order: a row with a widget is the widget's own node, any other a light
// stand-in with the row's name, description and states, kept until its row leaves the list.
// Every row item, widget or stand-in, offers the same press, and none acts while a card asks.
//
// The Ports list keeps its rows with one of these, and each host section of the Agents tab
// with one of its own; the list tells it the rows' keys, which rows want widgets, what each
// row says and what a press does.

#include <QAccessible>
#include <QRect>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Quaylight/popover/frame/RowItemRules.h"

class QWidget;

namespace quaylight {

class LongListRows {
public:
    // What one row says, for its widget and its stand-in alike.
    struct RowReading {
        QString name;
        QString description;
        // Where the row stands on the widget the rows are placed on.
        QRect area;
        std::optional<bool> selected;
        bool focused = false;
        std::optional<bool> expanded;
    };
    struct Hooks {
        // A new row widget, a child of the widget the rows are placed on.
        std::function<QWidget*()> make;
        // The widget takes row `index`: a new one, or one put by from another row.
        std::function<void(QWidget*, std::size_t index)> bind;
        // The widget leaves its row for the spares (or, past them, for good).
        std::function<void(QWidget*)> putBy;
        std::function<RowReading(std::size_t index)> read;
        // A reader's press on row `index` (never while a card asks).
        std::function<void(std::size_t index)> press;
    };

    // `holder`: the widget whose accessible node lists the rows; `placedOn`: the widget the
    // rows stand on, whose coordinates RowReading::area uses. Both outlive this.
    LongListRows(QWidget* holder, QWidget* placedOn, std::size_t keptSpares, Hooks hooks);
    ~LongListRows();
    LongListRows(const LongListRows&) = delete;
    LongListRows& operator=(const LongListRows&) = delete;

    // The listed rows by key, in order; returns whether the order changed. The widgets and
    // stand-ins of rows that left go with them.
    bool setKeys(std::vector<std::string> keys);
    const std::vector<std::string>& keys() const { return keys_; }
    std::size_t count() const { return keys_.size(); }
    std::optional<std::size_t> indexOf(const std::string& key) const;

    // Gives a widget to each of `rows` (ascending indexes, as rowsWithWidgets gives them) and
    // takes it back from every other row; returns whether the widgets or their order changed.
    bool place(const std::vector<std::size_t>& rows);
    // Gives row `index` a widget now, keeping every other (a row measured before placing).
    QWidget* ensureWidget(std::size_t index);
    QWidget* widget(const std::string& key) const;
    std::optional<std::string> keyOf(const QWidget* rowWidget) const;
    // The rows with a widget, in list order, as last placed.
    const std::vector<std::pair<std::size_t, QWidget*>>& placed() const { return placed_; }
    std::size_t spareCount() const { return spare_.size(); }

    // The accessible side: the row item at `index` (none out of range), and the index of a
    // row item (-1 for any other node).
    QAccessibleInterface* accessibleRow(int index);
    int accessibleIndexOf(const QAccessibleInterface* node) const;
    QAccessibleInterface* holderNode() const;
    RowItemFacts facts(std::size_t index) const;
    RowReading read(std::size_t index) const { return hooks_.read(index); }
    // The row's place on screen.
    QRect globalArea(std::size_t index) const;
    // A reader's press: acts unless a card asks.
    void pressRow(const std::string& key);

    // The rows a row widget serves, if it serves one now.
    static LongListRows* servingRow(const QWidget* rowWidget);

private:
    void bindWidget(std::size_t index, QWidget* view);
    void retire(QWidget* view);
    void announceReorder();
    bool shown(const QRect& area) const;

    QWidget* holder_;
    QWidget* placedOn_;
    std::size_t keptSpares_;
    Hooks hooks_;
    std::vector<std::string> keys_;
    std::unordered_map<std::string, std::size_t> indexByKey_;
    std::unordered_map<std::string, QWidget*> bound_;
    std::unordered_map<const QWidget*, std::string> keyByWidget_;
    std::vector<QWidget*> spare_;
    std::vector<std::pair<std::size_t, QWidget*>> placed_;
    // Stand-ins handed to readers, by row key.
    std::unordered_map<std::string, QAccessible::Id> standIns_;
};

// A widget that lists its rows through a LongListRows (the list, or an agent host section).
class LongListHolder {
public:
    virtual LongListRows& longListRows() = 0;

protected:
    ~LongListHolder() = default;
};

// The accessible node of a row widget that a LongListRows serves: the widget's own node, a
// `role` item whose parent is the list holding the rows, with the row's states and press.
QAccessibleInterface* newAccessibleRowWidget(QWidget* rowWidget, QAccessible::Role role);

}  // namespace quaylight
