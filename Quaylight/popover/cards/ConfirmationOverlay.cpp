/*
 * A dimmed backdrop laid over its parent, with a card near its bottom that asks a question and
 * offers Cancel and a confirming button. present() with texts fills in the card, and on its first
 * showing it remembers the focused widget, covers the parent and fades in. present() with no texts
 * hands the focus back and fades out, hiding once the fade ends. Escape, Return or Enter, and
 * clicks on the backdrop only call onCancel or onConfirm; the owner answers by calling present()
 * again.
 */
#include "Quaylight/popover/cards/ConfirmationOverlay.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "Quaylight/design/controls/PremiumButton.h"
#include "Quaylight/design/controls/PremiumCard.h"
#include "Quaylight/design/theme/PremiumTheme.h"
#include "Quaylight/popover/frame/DisplayText.h"
#include "Quaylight/popover/frame/WrapLabel.h"

namespace quaylight {

ConfirmationOverlay::ConfirmationOverlay(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("confirmationOverlay"));
    setFocusPolicy(Qt::NoFocus);
    // The card is 360 px wide, the same width placeCard measures and places it at.
    card_ = new PremiumDialogSurface(360, this);
    card_->setObjectName(QStringLiteral("confirmationCard"));
    auto* column = card_->contentLayout();
    column->setSpacing(0);
    title_ = new WrapLabel({}, PremiumTheme::display(14, PremiumFontWeight::semibold), white(), Qt::AlignHCenter,
                           card_);
    title_->setObjectName(QStringLiteral("cardTitle"));
    message_ = new WrapLabel({}, PremiumTheme::display(12, PremiumFontWeight::regular), PremiumTheme::textSecondary(),
                             Qt::AlignHCenter, card_);
    message_->setObjectName(QStringLiteral("cardMessage"));
    column->addWidget(title_);
    column->addSpacing(6);
    column->addWidget(message_);
    column->addSpacing(14);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    cancel_ = new PremiumButton(QStringLiteral("Cancel"), {PremiumButtonKind::secondary, 38, 10, 15, true}, card_);
    // Named for what it does until a card gives it its own title.
    confirm_ = new PremiumButton(QStringLiteral("Confirm"), {PremiumButtonKind::destructive, 38, 10, 15, true}, card_);
    // Neither button can take the focus, so the overlay keeps it and Return and Escape always
    // reach keyPressEvent.
    for (auto* button : {cancel_, confirm_}) {
        button->setFocusPolicy(Qt::NoFocus);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        buttons->addWidget(button, 1);
    }
    column->addLayout(buttons);
    connect(cancel_, &QAbstractButton::clicked, this, [this] {
        if (onCancel) onCancel();
    });
    connect(confirm_, &QAbstractButton::clicked, this, [this] {
        if (onConfirm) onConfirm();
    });
    card_->installEventFilter(this);
    fadeEffect_ = new QGraphicsOpacityEffect(this);
    // The effect starts off; setOpacity turns it on only while the opacity is below 1.
    fadeEffect_->setEnabled(false);
    setGraphicsEffect(fadeEffect_);
    fade_ = new QVariantAnimation(this);
    fade_->setObjectName(QStringLiteral("cardFade"));
    fade_->setDuration(160);
    fade_->setEasingCurve(QEasingCurve::OutQuad);
    connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) { setOpacity(value.toReal()); });
    // The overlay hides only if no present() call has shown it again during the fade-out.
    connect(fade_, &QVariantAnimation::finished, this, [this] {
        if (!presented_) hide();
    });
    hide();
}

// Each fade starts from the current opacity, so a reversal continues from where it is: dismissed
// at 0.4 while fading in, it runs 0.4 to 0 over the full 160 ms.
void ConfirmationOverlay::fadeTo(qreal target) {
    fade_->stop();
    fade_->setStartValue(opacity_);
    fade_->setEndValue(target);
    fade_->start();
}

void ConfirmationOverlay::setOpacity(qreal opacity) {
    opacity_ = opacity;
    // Fully shown, the overlay paints directly rather than through the effect's picture.
    fadeEffect_->setEnabled(opacity < 1);
    fadeEffect_->setOpacity(opacity);
}

void ConfirmationOverlay::present(const std::optional<ConfirmationTexts>& texts) {
    if (!texts) {
        // Dismissing an overlay that is not shown does nothing, so the focus is never handed back
        // twice.
        if (!presented_) return;
        presented_ = false;
        // Fading out, the backdrop lets clicks through and the keys go back at once.
        setAttribute(Qt::WA_TransparentForMouseEvents, true);
        if (previousFocus_) previousFocus_->setFocus(Qt::OtherFocusReason);
        else if (hasFocus()) clearFocus();
        previousFocus_.clear();
        fadeTo(0);
        return;
    }
    title_->setText(displayText(texts->title));
    message_->setText(displayText(texts->message));
    confirm_->setText(QString::fromStdString(texts->confirmTitle));
    confirm_->setAccessibleName(QString::fromStdString(texts->confirmTitle));
    card_->setAccessibleName(displayText(texts->title));
    // The overlay holds the keys while the card asks: a reader names it by the card's question.
    setAccessibleName(displayText(texts->title));
    setAccessibleDescription(displayText(texts->message));
    // Only the first showing records the focus and fades in; new texts while shown just replace
    // the old ones and keep the first recorded focus.
    if (!presented_) {
        presented_ = true;
        QWidget* focused = window() ? window()->focusWidget() : nullptr;
        // The overlay itself is not recorded, or dismissing it would hand the focus back to
        // itself.
        previousFocus_ = (focused && focused != this) ? focused : nullptr;
        if (parentWidget()) setGeometry(parentWidget()->rect());
        setAttribute(Qt::WA_TransparentForMouseEvents, false);
        // A hidden overlay fades in from 0; one still fading out fades back in from its current
        // opacity.
        if (isHidden()) setOpacity(0);
        show();
        raise();
        fadeTo(1);
    }
    // The new texts may wrap to a different height, so the card is placed again every time.
    placeCard();
    setFocus(Qt::OtherFocusReason);
}

QWidget* ConfirmationOverlay::card() const { return card_; }
QString ConfirmationOverlay::title() const { return title_->text(); }
QString ConfirmationOverlay::message() const { return message_->text(); }

void ConfirmationOverlay::placeCard() {
    // Activating the layout first lets the measured height include the texts just set.
    card_->layout()->activate();
    const int height = card_->layout()->hasHeightForWidth() ? card_->layout()->totalHeightForWidth(360)
                                                            : card_->sizeHint().height();
    // The card sits 22 px from the left and 20 px above the bottom: an overlay 500 px high with a
    // card 180 px high puts the card at y = 500 - 20 - 180 = 300.
    card_->setGeometry(22, this->height() - 20 - height, 360, height);
}

// The backdrop is black at 30% opacity over the whole overlay.
void ConfirmationOverlay::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), black(0.3)); }

void ConfirmationOverlay::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
            if (onCancel) onCancel();
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (onConfirm) onConfirm();
            break;
        default: break;
    }
    event->accept();  // nothing beneath the card may react while it shows
}

void ConfirmationOverlay::mousePressEvent(QMouseEvent* event) {
    // Clicks on the card itself land on the card; this is the backdrop.
    if (onCancel) onCancel();
    event->accept();
}

void ConfirmationOverlay::resizeEvent(QResizeEvent*) { placeCard(); }

// Tab and Shift+Tab are reported as handled without moving anything, so the focus cannot leave the
// overlay while it shows.
bool ConfirmationOverlay::focusNextPrevChild(bool) { return true; }

bool ConfirmationOverlay::eventFilter(QObject* watched, QEvent* event) {
    // A click on the card (not on its buttons) does nothing, and never reaches the backdrop.
    if (watched == card_ && event->type() == QEvent::MouseButtonPress) return true;
    return QWidget::eventFilter(watched, event);
}

}  // namespace quaylight
