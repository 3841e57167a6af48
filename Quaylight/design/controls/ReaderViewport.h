#pragma once
// What a reader may be told is showing: only what stands, at least in part, in the visible
// part of every scroll area it scrolls in and of its window. The lists' rows, the Agents
// tab's sections, the parts of a scrolled column and the design system's controls all read
// their "showing" by this one rule.

#include <QAccessible>
#include <QRect>

class QWidget;

namespace quaylight {

// Whether `area` (in `widget`'s coordinates) lies at least in part inside the viewport of
// every scroll area `widget` scrolls in and inside its window, with `widget` visible.
bool inViewForReaders(const QWidget* widget, const QRect& area);
// The same for the widget's whole rectangle.
bool inViewForReaders(const QWidget* widget);

// `state` as read out of view: neither showing nor visible.
QAccessible::State outOfView(QAccessible::State state);
// `state` of `widget` as a reader reads it: as it is in view, out of view otherwise.
QAccessible::State asReadInView(const QWidget* widget, QAccessible::State state);

}  // namespace quaylight
