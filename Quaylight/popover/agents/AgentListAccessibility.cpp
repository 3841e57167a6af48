#include "Quaylight/popover/agents/AgentListAccessibility.h"

#include <QAccessibleWidget>
#include <mutex>

#include "Quaylight/design/controls/ReaderViewport.h"
#include "Quaylight/popover/agents/AgentHostSectionView.h"
#include "Quaylight/popover/agents/AgentRowView.h"
#include "Quaylight/popover/frame/LongListRows.h"

namespace quaylight {
namespace {

// A section lists its rows from its model, not from its child widgets: most rows have none.
class AccessibleHostSection final : public QAccessibleWidget {
public:
    explicit AccessibleHostSection(AgentHostSectionView* section) : QAccessibleWidget(section, QAccessible::Grouping) {}

    int childCount() const override { return static_cast<int>(section()->rowCount()); }
    QAccessibleInterface* child(int index) const override {
        return index < 0 ? nullptr : section()->accessibleRow(static_cast<std::size_t>(index));
    }
    int indexOfChild(const QAccessibleInterface* child) const override { return section()->accessibleIndexOf(child); }
    // Its header speaks through this node: scrolled out of the list's view, it is not showing,
    // as a row there is not.
    QAccessible::State state() const override { return asReadInView(section(), QAccessibleWidget::state()); }
    // By position: asking every row for its rectangle would make a stand-in for each.
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint local = section()->mapFromGlobal(QPoint(x, y));
        if (!section()->rect().contains(local)) return nullptr;
        const auto range = section()->rowExtents().within(local.y(), local.y() + 1);
        return range.last > range.first ? child(static_cast<int>(range.first)) : nullptr;
    }

private:
    AgentHostSectionView* section() const { return static_cast<AgentHostSectionView*>(widget()); }
};

QAccessibleInterface* agentListFactory(const QString&, QObject* object) {
    if (auto* section = qobject_cast<AgentHostSectionView*>(object)) return new AccessibleHostSection(section);
    if (auto* row = qobject_cast<AgentRowView*>(object)) return newAccessibleRowWidget(row, QAccessible::ListItem);
    return nullptr;
}

}  // namespace

void ensureAgentListAccessibility() {
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(agentListFactory); });
}

}  // namespace quaylight
