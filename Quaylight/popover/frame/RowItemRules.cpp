#include "Quaylight/popover/frame/RowItemRules.h"

#include <algorithm>

#include "Quaylight/design/controls/ReaderViewport.h"

namespace quaylight {

std::vector<std::size_t> rowsWithWidgets(StackedExtents::Range near, const std::vector<std::size_t>& pinned,
                                         std::size_t count) {
    std::vector<std::size_t> rows;
    const std::size_t last = std::min(near.last, count);
    for (std::size_t i = near.first; i < last; ++i) rows.push_back(i);
    for (const std::size_t index : pinned)
        if (index < count && !(index >= near.first && index < last)) rows.push_back(index);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

QAccessible::State rowItemState(const RowItemFacts& facts, QAccessible::State base) {
    QAccessible::State state = base;
    if (!facts.shown) state = outOfView(state);
    if (!facts.enabled) state.disabled = true;
    if (facts.selected) {
        state.selectable = true;
        state.selected = *facts.selected;
        state.focusable = true;
        state.focused = *facts.selected && facts.focused;
    }
    if (facts.expanded) {
        state.expandable = true;
        state.expanded = *facts.expanded;
    }
    return state;
}

}  // namespace quaylight
