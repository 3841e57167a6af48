#include "Quaylight/popover/list/ListenerListAccessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QScrollBar>
#include <mutex>

#include "Quaylight/popover/frame/LongListRows.h"
#include "Quaylight/popover/list/ListenerListView.h"
#include "Quaylight/popover/list/ListenerRowView.h"

namespace quaylight {

namespace {

// The list: one child a row, in order, however few of them have a widget now.
class AccessibleListenerList final : public QAccessibleWidget {
public:
    explicit AccessibleListenerList(ListenerListView* list) : QAccessibleWidget(list, QAccessible::List) {}

    int childCount() const override { return list()->accessibleRowCount(); }
    QAccessibleInterface* child(int index) const override { return list()->accessibleRow(index); }
    int indexOfChild(const QAccessibleInterface* child) const override { return list()->accessibleIndexOf(child); }
    QAccessibleInterface* childAt(int x, int y) const override {
        auto* list = this->list();
        const QPoint at = list->viewport()->mapFromGlobal(QPoint(x, y));
        if (!list->viewport()->rect().contains(at)) return nullptr;
        const int contentY = at.y() + list->verticalScrollBar()->value();
        const auto [first, last] = list->rowLayout().within(contentY, contentY + 1);
        return first == last ? nullptr : list->accessibleRow(static_cast<int>(first));
    }

private:
    ListenerListView* list() const { return static_cast<ListenerListView*>(widget()); }
};

QAccessibleInterface* listAccessibleFactory(const QString&, QObject* object) {
    // A row is a list item; the keyboard selection is its selected state and, while the keys
    // reach the list, its focused state, so a screen reader names the row o, t and k act on.
    if (auto* row = qobject_cast<ListenerRowView*>(object)) return newAccessibleRowWidget(row, QAccessible::ListItem);
    if (auto* list = qobject_cast<ListenerListView*>(object)) return new AccessibleListenerList(list);
    return nullptr;
}

}  // namespace

void installListenerListAccessibility() {
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(listAccessibleFactory); });
}

}  // namespace quaylight
