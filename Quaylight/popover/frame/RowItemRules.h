#pragma once
// The rules every row of a long list follows, whether it has a widget now or not: which rows
// get one, and what a reader hears of a row item. The Ports list and each host section of the
// Agents tab keep their rows by these rules (through LongListRows), so the two agree.

#include <QAccessible>
#include <cstddef>
#include <optional>
#include <vector>

#include "Quaylight/popover/frame/StackedExtents.h"

namespace quaylight {

// The rows that have a widget: every row of `near` (in or near the view) and every pinned row
// wherever it stands (the selection, an open menu or band, the keyboard focus), each once, in
// list order. Rows at or past `count` have none.
std::vector<std::size_t> rowsWithWidgets(StackedExtents::Range near, const std::vector<std::size_t>& pinned,
                                         std::size_t count);

// What decides a row item's states, for a widget and a stand-in alike.
struct RowItemFacts {
    // In the viewport of a list on screen, with nothing (Settings, the tour, a card) over it.
    bool shown = false;
    // Off while a card asks: nothing under it can be pressed.
    bool enabled = true;
    // Set for a list with a selection: whether this row holds it.
    std::optional<bool> selected;
    // Holds the selection while the list has the keys.
    bool focused = false;
    // Set for rows that open: whether this one is open.
    std::optional<bool> expanded;

    friend bool operator==(const RowItemFacts&, const RowItemFacts&) = default;
};

// The row item's states: `base` (its widget's own; none for a stand-in) with the facts over it.
// A row not shown reads neither showing nor visible, wherever its widget stands.
QAccessible::State rowItemState(const RowItemFacts& facts, QAccessible::State base = {});

// Whether a reader's press on the row item acts: never while a card asks.
inline bool rowItemPressable(const RowItemFacts& facts) { return facts.enabled; }

}  // namespace quaylight
