/*
 * Eases a row's hover fill between 0 and 1 and keeps hover to a single row per list. The rows of a
 * list find one another through their scroll area's viewport. hoverFollowsPointer adds a check
 * after every scroll that hands the fill to the row now under a still pointer.
 */
#include "Quaylight/popover/frame/HoverTint.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCursor>
#include <QScrollBar>
#include <QVariantAnimation>
#include <QWidget>

#include "Quaylight/design/platform/ReduceMotion.h"

namespace quaylight {

HoverTint::HoverTint(QWidget* row, std::function<void()> onChange)
    : QObject(row), row_(row), onChange_(std::move(onChange)) {}

void HoverTint::setHovering(bool hovering) {
    // Asking for the current state again does nothing, so a running fade is not restarted.
    if (hovering == hovering_) return;
    hovering_ = hovering;
    const qreal target = hovering ? 1.0 : 0.0;
    if (reduceMotionFor(row_)) {
        if (animation_) animation_->stop();
        setValue(target);
        return;
    }
    // The animation is made only when the first animated change is needed.
    if (!animation_) {
        animation_ = new QVariantAnimation(this);
        animation_->setObjectName(QStringLiteral("hoverTint"));
        animation_->setDuration(durationMs);
        animation_->setEasingCurve(QEasingCurve::OutQuad);
        connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { setValue(v.toReal()); });
    }
    // The animation restarts from the current value: a row left at 0.6 fades from 0.6 to 0 over
    // the full 140 ms.
    animation_->stop();
    animation_->setStartValue(value_);
    animation_->setEndValue(target);
    animation_->start();
}

namespace {

// The tints of the rows of the list `row` stands in: those of its scroll area.
QList<HoverTint*> tintsOfList(const QWidget* row) {
    // The nearest scroll area above the row is the one that counts. A row outside any scroll area
    // finds no other tints, so only its own fill changes.
    for (const QWidget* w = row->parentWidget(); w; w = w->parentWidget())
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(w)) return area->viewport()->findChildren<HoverTint*>();
    return {};
}

}  // namespace

void HoverTint::pointerEntered() {
    for (HoverTint* tint : tintsOfList(row_))
        if (tint != this) tint->setHovering(false);
    setHovering(true);
}

void HoverTint::pointerLeft() {
    for (HoverTint* tint : tintsOfList(row_)) tint->setHovering(false);
    setHovering(false);
}

void HoverTint::clear() {
    if (animation_) animation_->stop();
    hovering_ = false;
    setValue(0);
}

void HoverTint::setValue(qreal value) {
    // An unchanged value does not call onChange, so the row is not repainted for nothing.
    if (value == value_) return;
    value_ = value;
    if (onChange_) onChange_();
}

namespace {

void syncHoverToPointer(QWidget* area) {
    const QWidget* under = QApplication::widgetAt(QCursor::pos());
    for (HoverTint* tint : area->findChildren<HoverTint*>()) {
        const QWidget* row = tint->row();
        // A row keeps the fill only if it is visible and it, or one of its children, is the widget
        // under the pointer.
        tint->setHovering(under && row->isVisible() && (under == row || row->isAncestorOf(under)));
    }
}

}  // namespace

void hoverFollowsPointer(QAbstractScrollArea* area) {
    // The scroll area is the context object, so the connection ends when the scroll area is
    // destroyed.
    QObject::connect(area->verticalScrollBar(), &QScrollBar::valueChanged, area,
                     [area] { syncHoverToPointer(area->viewport()); });
}

}  // namespace quaylight
