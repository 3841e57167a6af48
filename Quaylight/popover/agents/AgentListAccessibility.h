#pragma once
// How a screen reader reads the Agents tab's sections: a section lists every one of its
// rows in order, as the widget of a row near the view or, for a row without a widget, as a
// stand-in that reads the row's name, hint and states (see LongListRows). Every row item's
// press opens or closes its row as a click on its line does, and brings an off-screen row
// into view.

namespace quaylight {

// Installs the interfaces of sections and rows; once per process, from the section.
void ensureAgentListAccessibility();

}  // namespace quaylight
