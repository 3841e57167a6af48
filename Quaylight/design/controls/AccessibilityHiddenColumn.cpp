#include "Quaylight/design/controls/AccessibilityHiddenColumn.h"

#include <QAccessible>
#include <QAbstractScrollArea>
#include <QAccessibleWidget>
#include <mutex>

#include "Quaylight/design/controls/ReaderViewport.h"

namespace quaylight {
namespace {

class AccessibleColumn final : public QAccessibleWidget {
public:
    explicit AccessibleColumn(AccessibilityHiddenColumn* column) : QAccessibleWidget(column, QAccessible::Grouping) {}

    int childCount() const override { return column()->isHiddenFromAccessibility() ? 0 : QAccessibleWidget::childCount(); }
    QAccessibleInterface* child(int index) const override {
        return column()->isHiddenFromAccessibility() ? nullptr : QAccessibleWidget::child(index);
    }
    // A reader that held one of the children does not find it here by its index either.
    int indexOfChild(const QAccessibleInterface* child) const override {
        return column()->isHiddenFromAccessibility() ? -1 : QAccessibleWidget::indexOfChild(child);
    }
    QAccessible::State state() const override {
        auto state = QAccessibleWidget::state();
        if (column()->isHiddenFromAccessibility()) state.invisible = true;
        return state;
    }

private:
    AccessibilityHiddenColumn* column() const { return static_cast<AccessibilityHiddenColumn*>(widget()); }
};

// Whether `widget` is a part of a column that scrolls (the column is a scroll area's widget).
bool inScrolledColumn(const QWidget* widget) {
    for (const QWidget* above = widget->parentWidget(); above; above = above->parentWidget()) {
        if (!qobject_cast<const AccessibilityHiddenColumn*>(above)) continue;
        const QWidget* viewport = above->parentWidget();
        return viewport && qobject_cast<const QAbstractScrollArea*>(viewport->parentWidget());
    }
    return false;
}

// A plain container of a scrolled column (a card, a row of a card) reads as Qt's own does while
// any of it stands in the view; scrolled wholly out of it, it is one node that is not showing,
// as a list's row out of view is: its parts would read as showing wherever it stands.
class AccessibleScrolledPart final : public QAccessibleWidget {
public:
    explicit AccessibleScrolledPart(QWidget* part) : QAccessibleWidget(part) {}

    int childCount() const override { return inView() ? QAccessibleWidget::childCount() : 0; }
    QAccessibleInterface* child(int index) const override { return inView() ? QAccessibleWidget::child(index) : nullptr; }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return inView() ? QAccessibleWidget::indexOfChild(child) : -1;
    }
    QAccessible::State state() const override { return asReadInView(widget(), QAccessibleWidget::state()); }

private:
    bool inView() const { return inViewForReaders(widget()); }
};

QAccessibleInterface* columnFactory(const QString& className, QObject* object) {
    if (auto* column = qobject_cast<AccessibilityHiddenColumn*>(object)) return new AccessibleColumn(column);
    // Asked last for the class every widget shares: only widgets nothing else reads otherwise.
    if (className == QLatin1String("QWidget"))
        if (auto* part = qobject_cast<QWidget*>(object); part && inScrolledColumn(part))
            return new AccessibleScrolledPart(part);
    return nullptr;
}

}  // namespace

AccessibilityHiddenColumn::AccessibilityHiddenColumn(QWidget* parent) : QWidget(parent) {
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(columnFactory); });
}

void AccessibilityHiddenColumn::setHiddenFromAccessibility(bool hidden) {
    if (hidden == hidden_) return;
    hidden_ = hidden;
    // A reader that keeps the states it read hears that the column stopped (or started)
    // showing, and that its children changed.
    QAccessibleEvent shown(this, hidden ? QAccessible::ObjectHide : QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
    QAccessibleEvent reordered(this, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&reordered);
}

}  // namespace quaylight
