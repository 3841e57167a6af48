#pragma once
// What assistive technologies reach of the listener list: a list named "Listeners" whose items
// are every row in order. A row with a widget is that widget's own node (its labels below it);
// a row far from the view is a light item with the same name, description and states (see
// LongListRows). Every item's press selects its row and, when the row is not wholly in view,
// brings it there.

namespace quaylight {

// Installs the list's and the rows' accessible nodes; once, from either.
void installListenerListAccessibility();

}  // namespace quaylight
