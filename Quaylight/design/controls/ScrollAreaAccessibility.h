#pragma once
// Every scroll area of the application reads to assistive technologies as Qt's own does (a
// client whose children are its viewport and its visible scroll bars and corner), except
// that a child asked for by an index it no longer has is none. Qt 6.4's reads past the end
// of its list there: a screen reader that counted the vertical scroll bar a moment before
// the content shrank and the bar hid asks for it by that index, and the application crashed.
// Scroll areas with an interface of their own (the listener list) keep theirs.

#include <QString>

class QAccessibleInterface;
class QObject;

namespace quaylight {

// Installs scrollAreaAccessibleFactory once per process. Called at start, once the
// QApplication exists: a factory installed later is asked first, so this one comes before
// Qt's own.
void installScrollAreaAccessibility();

// Answers for the classes QAbstractScrollArea and QScrollArea alone, as Qt's own factory
// does: Qt asks the factories for an object's class first and its base classes after, so
// a scroll area that Qt or this application reads otherwise (a text field, an item view,
// the listener list) is answered before this one is asked.
QAccessibleInterface* scrollAreaAccessibleFactory(const QString& className, QObject* object);

}  // namespace quaylight
