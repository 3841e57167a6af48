#pragma once
// A checkable button whose owner decides what is chosen: a click only asks (clicked()), and
// the check mark follows what the owner then sets. A screen reader's actions, the press and
// the toggle, are that click too, so that they choose exactly as the pointer does and the
// check mark never parts from what the screen shows.

#include <QAbstractButton>
#include <QAccessible>

namespace quaylight {

class ChoiceButton : public QAbstractButton {
    Q_OBJECT
public:
    // `role`: what the button is announced as (a chip is a check box, a segment a button).
    explicit ChoiceButton(QAccessible::Role role, QWidget* parent = nullptr);

    QAccessible::Role accessibleRole() const { return role_; }

protected:
    void nextCheckState() override {}  // the owner decides what is chosen

private:
    QAccessible::Role role_;
};

}  // namespace quaylight
