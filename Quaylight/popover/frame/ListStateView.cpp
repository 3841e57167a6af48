/*
 * A column that stands in for a list, showing an icon, an optional title and detail, and optional
 * centered buttons. Stretches above and below keep the column vertically centered. The column is
 * built once from a ListStateContent and nothing here changes it afterwards.
 */
#include "Quaylight/popover/frame/ListStateView.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Quaylight/design/brand/PlugMark.h"
#include "Quaylight/design/icons/LucideIcon.h"
#include "Quaylight/design/theme/Foreground.h"
#include "Quaylight/design/theme/PremiumTheme.h"
#include "Quaylight/popover/frame/WrapLabel.h"

namespace quaylight {

ListStateView::ListStateView(ListStateContent stateContent, QWidget* parent) : QWidget(parent) {
    setObjectName(stateContent.name);
    // The keys may rest here (the list it replaces had them): a reader says what it shows.
    setAccessibleName(stateContent.title.value_or(stateContent.detail.value_or(QString())));
    if (stateContent.title && stateContent.detail) setAccessibleDescription(*stateContent.detail);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(stateContent.horizontalPadding, 0, stateContent.horizontalPadding, 0);
    column->setSpacing(stateContent.spacing);
    column->addStretch(1);
    QWidget* icon = nullptr;
    // Any icon other than plugMark draws the Lucide icon named by the content.
    if (stateContent.icon == ListStateContent::Icon::plugMark) {
        auto* mark = new PlugMark(false, PlugCut{2.1, 2.0, 8.9}, this);
        // Integer arithmetic: 26 * 24 / 11 is 624 / 11, giving 56 px wide by 26 px high.
        mark->setFixedSize(26 * 24 / 11, 26);
        icon = mark;
    } else {
        icon = new LucideIcon(stateContent.lucide, 28, std::nullopt, this);
    }
    setForeground(icon, stateContent.iconColor);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    if (stateContent.title) {
        auto* title = new WrapLabel(*stateContent.title, PremiumTheme::display(15, PremiumFontWeight::semibold),
                                    PremiumTheme::textPrimary(), Qt::AlignHCenter, this);
        title->setObjectName(QStringLiteral("title"));
        column->addWidget(title);
    }
    if (stateContent.detail) {
        const QFont font = PremiumTheme::display(stateContent.detailSize, PremiumFontWeight::regular);
        auto* detail = new WrapLabel(*stateContent.detail, font, PremiumTheme::textSecondary(), Qt::AlignHCenter, this);
        detail->setObjectName(QStringLiteral("detail"));
        column->addWidget(detail);
    }
    if (!stateContent.buttons.empty()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->setContentsMargins(0, stateContent.buttonsTopPadding, 0, 0);
        // Stretches on both sides center the buttons as a group.
        row->addStretch(1);
        for (auto& b : stateContent.buttons) {
            auto* button = new PremiumButton(b.title, PremiumButtonStyle{b.kind, 34, 10, 15, false}, this);
            // The buttons never take the focus, so the keys stay wherever they rested.
            button->setFocusPolicy(Qt::NoFocus);
            button->setAccessibleName(b.title);
            // Each button holds its own copy of the action; an empty action makes the click do
            // nothing.
            connect(button, &QAbstractButton::clicked, this, [action = b.action] {
                if (action) action();
            });
            row->addWidget(button);
        }
        row->addStretch(1);
        column->addLayout(row);
    }
    column->addStretch(1);
}

}  // namespace quaylight
