#pragma once
// The pointer entering or leaving a widget, as the window system reports it, and the pointer
// put somewhere for a while.

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QWidget>

namespace quaylight::test {

inline void hover(QWidget& widget, bool inside) {
    if (inside) {
        QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
        QApplication::sendEvent(&widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&widget, &leave);
    }
}

// Puts the pointer somewhere for the scope, and back where it was after: the next test must
// not find it over its rows.
struct PointerAt {
    QPoint before = QCursor::pos();
    explicit PointerAt(QPoint global) { QCursor::setPos(global); }
    ~PointerAt() { QCursor::setPos(before); }
    PointerAt(const PointerAt&) = delete;
    PointerAt& operator=(const PointerAt&) = delete;
};

}  // namespace quaylight::test
