#include "Quaylight/design/controls/ScrollAreaAccessibility.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QScrollBar>
#include <mutex>

namespace quaylight {

namespace {

// The parts of a scroll area a reader walks, in Qt's order: the viewport, then the
// horizontal and vertical scroll bars' containers and the corner widget while they show.
QWidgetList scrollAreaParts(const QAbstractScrollArea* area) {
    QWidgetList parts;
    if (QWidget* viewport = area->viewport()) parts.append(viewport);
    const auto addBar = [&](const QScrollBar* bar, const char* containerName) {
        if (!bar || !bar->isVisible()) return;
        // A bar taken out of its container is not the area's part.
        QWidget* container = bar->parentWidget();
        if (container && container->objectName() == QLatin1String(containerName)) parts.append(container);
    };
    addBar(area->horizontalScrollBar(), "qt_scrollarea_hcontainer");
    addBar(area->verticalScrollBar(), "qt_scrollarea_vcontainer");
    if (QWidget* corner = area->cornerWidget(); corner && corner->isVisible()) parts.append(corner);
    return parts;
}

class AccessibleScrollArea final : public QAccessibleWidget {
public:
    explicit AccessibleScrollArea(QAbstractScrollArea* area) : QAccessibleWidget(area, QAccessible::Client) {}

    bool isValid() const override { return QAccessibleWidget::isValid() && area()->viewport(); }
    int childCount() const override { return static_cast<int>(scrollAreaParts(area()).size()); }
    // Asked by an index read before the scroll bar hid, there is no such child any more.
    QAccessibleInterface* child(int index) const override {
        const QWidgetList parts = scrollAreaParts(area());
        if (index < 0 || index >= parts.size()) return nullptr;
        return QAccessible::queryAccessibleInterface(parts.at(index));
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child || !child->object()) return -1;
        return static_cast<int>(scrollAreaParts(area()).indexOf(qobject_cast<QWidget*>(child->object())));
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        if (!area()->isVisible()) return nullptr;
        for (QWidget* part : scrollAreaParts(area()))
            if (QRect(part->mapToGlobal(QPoint(0, 0)), part->size()).contains(x, y))
                return QAccessible::queryAccessibleInterface(part);
        return nullptr;
    }

private:
    QAbstractScrollArea* area() const { return static_cast<QAbstractScrollArea*>(widget()); }
};

}  // namespace

QAccessibleInterface* scrollAreaAccessibleFactory(const QString& className, QObject* object) {
    if (className != QLatin1String("QAbstractScrollArea") && className != QLatin1String("QScrollArea")) return nullptr;
    auto* area = qobject_cast<QAbstractScrollArea*>(object);
    return area ? new AccessibleScrollArea(area) : nullptr;
}

void installScrollAreaAccessibility() {
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(scrollAreaAccessibleFactory); });
}

}  // namespace quaylight
