#include "Quaylight/popover/frame/ChoiceButton.h"

#include <QAccessibleWidget>
#include <mutex>

namespace quaylight {

namespace {

// Qt gives a checkable button one accessible action, its toggle, which flips the check mark
// without a click and so without a choice. Here both the press and the toggle click.
class AccessibleChoiceButton final : public QAccessibleWidget {
public:
    explicit AccessibleChoiceButton(ChoiceButton* button) : QAccessibleWidget(button, button->accessibleRole()) {}

    QAccessible::State state() const override {
        auto state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = button()->isChecked();
        return state;
    }
    QStringList actionNames() const override {
        QStringList names;
        if (widget()->isEnabled()) names << pressAction() << toggleAction();
        return names + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (!widget()->isEnabled()) return;
        if (action == pressAction() || action == toggleAction()) {
            button()->click();
        } else {
            QAccessibleWidget::doAction(action);
        }
    }

private:
    ChoiceButton* button() const { return static_cast<ChoiceButton*>(widget()); }
};

QAccessibleInterface* choiceButtonFactory(const QString&, QObject* object) {
    if (auto* button = qobject_cast<ChoiceButton*>(object)) return new AccessibleChoiceButton(button);
    return nullptr;
}

}  // namespace

ChoiceButton::ChoiceButton(QAccessible::Role role, QWidget* parent) : QAbstractButton(parent), role_(role) {
    static std::once_flag accessible;
    std::call_once(accessible, [] { QAccessible::installFactory(choiceButtonFactory); });
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
}

}  // namespace quaylight
