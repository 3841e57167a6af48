/*
 * Decides whether part of a widget counts as showing for an accessibility reader. The area must
 * overlap the viewport of every scroll area that holds the widget, and it must overlap the window.
 * asReadInView applies that test to an accessibility state, and outOfView marks a failing state
 * both invisible and offscreen.
 */
#include "Quaylight/design/controls/ReaderViewport.h"

#include <QAbstractScrollArea>
#include <QWidget>

namespace quaylight {

bool inViewForReaders(const QWidget* widget, const QRect& area) {
    // A null or hidden widget, or an empty area, never counts as showing.
    if (!widget || !widget->isVisible() || area.isEmpty()) return false;
    // Clipped by the viewport of each scroll area it scrolls in, and by the window.
    for (const QWidget* above = widget->parentWidget(); above; above = above->parentWidget()) {
        if (auto* scroll = qobject_cast<const QAbstractScrollArea*>(above)) {
            const QWidget* viewport = scroll->viewport();
            // A scroll area that holds the widget outside its viewport, as with its scroll bar
            // containers, does not clip it.
            if (!viewport || !viewport->isAncestorOf(widget)) continue;
            // Only the top-left corner is mapped; the size is kept as it is, since mapTo only
            // translates.
            const QRect inViewport(widget->mapTo(viewport, area.topLeft()), area.size());
            if (!inViewport.intersects(viewport->rect())) return false;
        }
    }
    const QWidget* window = widget->window();
    return QRect(widget->mapTo(window, area.topLeft()), area.size()).intersects(window->rect());
}

// Null is checked here as well, because widget->rect() would otherwise dereference it.
bool inViewForReaders(const QWidget* widget) { return widget && inViewForReaders(widget, widget->rect()); }

QAccessible::State outOfView(QAccessible::State state) {
    state.invisible = true;
    state.offscreen = true;
    return state;
}

QAccessible::State asReadInView(const QWidget* widget, QAccessible::State state) {
    return inViewForReaders(widget) ? state : outOfView(state);
}

}  // namespace quaylight
