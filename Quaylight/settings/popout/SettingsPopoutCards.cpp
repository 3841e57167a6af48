// The cards of the settings popout below the listener list card: the global shortcut, the
// row fields, startup and energy, agent connections, updates, support and the footers.
#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>

#include "Quaylight/agent-hooks/connections/AgentProviderConnectionStore.h"
#include "Quaylight/design/brand/PlugMark.h"
#include "Quaylight/design/controls/PremiumButton.h"
#include "Quaylight/design/controls/PremiumCard.h"
#include "Quaylight/design/controls/PremiumChoiceTrigger.h"
#include "Quaylight/design/controls/PremiumSwitch.h"
#include "Quaylight/design/controls/RetireWidget.h"
#include "Quaylight/design/controls/Shapes.h"
#include "Quaylight/design/icons/LucideIcon.h"
#include "Quaylight/design/theme/Foreground.h"
#include "Quaylight/design/theme/PremiumTheme.h"
#include "Quaylight/settings/model/AgentConnectionPresentation.h"
#include "Quaylight/settings/model/SettingsVersionText.h"
#include "Quaylight/settings/model/ShortcutKeyInput.h"
#include "Quaylight/settings/model/UpdateCheckTexts.h"
#include "Quaylight/settings/popout/SettingsPopoutView.h"
#include "Quaylight/settings/popout/UpdaterViewModel.h"
#include "Quaylight/settings/views/PlainButton.h"
#include "Quaylight/settings/views/SettingsWidgets.h"
#include "Quaylight/shell/defaults/SettingsKeys.h"
#include "Quaylight/shell/platform/LaunchAtLoginManager.h"
#include "Quaylight/shell/platform/SupportLink.h"
#include "Quaylight/shell/shortcut/GlobalShortcutManager.h"
#include "QuaylightKit/platform/UserDefaults.h"

namespace quaylight {

using namespace settings;

namespace {

// One tile of the row fields grid: icon, title and switch on a rounded chip; a click
// anywhere on the tile flips the switch.
class FieldTile : public QWidget {
public:
    // Lays out icon, title and switch in one row; the title takes the stretch so the switch sits
    // at the right edge, and adding the switch to the tile's layout places it inside the tile. The
    // tile's accessible name repeats the title, so assistive tools hear the same words as the
    // switch's row.
    FieldTile(LucideIconName icon, const QString& title, PremiumSwitch* toggle) : toggle_(toggle) {
        setMinimumHeight(43);
        auto* layout = row(this, 8);
        layout->setContentsMargins(10, 6, 10, 6);
        auto* iconView = new LucideIcon(icon, 14);
        setForeground(iconView, PremiumTheme::textTertiary());
        iconView->setFixedWidth(17);
        layout->addWidget(iconView);
        auto* label = textLabel(title, PremiumTheme::display(11.5, PremiumFontWeight::medium),
                                PremiumTheme::textSecondary(), true);
        layout->addWidget(label, 1);
        layout->addWidget(toggle_);
        setAccessibleName(title);
    }

protected:
    // Paints only the rounded chip background with an 11 px radius. The rectangle is first fitted
    // to the stroke so the border is not clipped at the widget's edges, and the child icon, label
    // and switch then draw on top of it.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        fillAndStroke(painter, roundedRectPath(strokeFittingRect(QRectF(rect())), 11), PremiumTheme::chipFill(),
                      PremiumTheme::chipBorder());
    }
    // A release inside the tile's rectangle goes through the switch's own click(), so the clicked
    // and toggled signals fire exactly as for a direct click on the switch. While the tile is
    // disabled, as the power words tile is when the power column is off, nothing happens.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (isEnabled() && rect().contains(event->pos())) toggle_->click();
    }

private:
    // Not created by the tile; the constructor's layout parents it into the tile, and the tile
    // uses it only to forward clicks.
    PremiumSwitch* toggle_;
};

// Builds the accent- or danger-tinted pill look shared by the autostart, release, replay and quit
// buttons. For example, the autostart button passes 11 and 7 for its horizontal and vertical
// padding and 9 for its corner radius. The font is always the medium 11.5 display font, whatever
// the colors.
PlainButtonLook tintedLook(const QColor& text, const QColor& fill, const QColor& stroke, LucideIconName icon,
                           qreal horizontal, qreal vertical, qreal radius) {
    PlainButtonLook look{PremiumTheme::display(11.5, PremiumFontWeight::medium), text, icon};
    look.horizontalPadding = horizontal;
    look.verticalPadding = vertical;
    look.cornerRadius = radius;
    look.fill = fill;
    look.stroke = stroke;
    return look;
}

// Builds a warning row: a shield icon, wrapping text that takes the stretch, a fixed gap of
// spacerMinimum, then the trailing control. The retry line uses an 8 px gap and the dismiss line
// uses 0, so the small close icon sits right against the text.
QWidget* noticeLine(const QString& text, QWidget* trailing, int spacerMinimum) {
    auto* holder = new QWidget;
    auto* layout = row(holder, 8);
    layout->setContentsMargins(0, 8, 0, 8);
    auto* icon = new LucideIcon(LucideIconName::shield, 13);
    setForeground(icon, PremiumTheme::warning());
    layout->addWidget(icon);
    layout->addWidget(textLabel(text, PremiumTheme::display(10.75, PremiumFontWeight::regular),
                                PremiumTheme::textSecondary(), true),
                      1);
    layout->addSpacing(spacerMinimum);
    layout->addWidget(trailing);
    return holder;
}

// Passes the size explicitly, so the conversion does not depend on the name ending in a
// terminator.
QString modifierWord(GlobalShortcutModifier modifier) { return QString::fromUtf8(displayName(modifier).data(), int(displayName(modifier).size())); }

}  // namespace

// ---- Global shortcut

QWidget* SettingsPopoutView::buildShortcutCard() {
    // Adds the card's parts in order: header, on/off row, then the editor divider and editor, then
    // the error divider and label. refreshShortcutCard later shows or hides them.
    auto* card = new QWidget;
    auto* layout = column(card, 0);
    auto* header = sectionHeader(LucideIconName::terminal, QStringLiteral("Global shortcut"),
                                 QStringLiteral("Toggle Quaylight from anywhere · no permissions required."));
    header->setContentsMargins(0, 0, 0, 7);
    layout->addWidget(header);
    // Starts off when there is no shortcut manager. The refresh at the end of the build sets the
    // real state in any case.
    shortcutSwitch_ = rowSwitch(QStringLiteral("Keyboard shortcut"), deps_.shortcut && deps_.shortcut->isEnabled());
    // Listens to clicked rather than toggled, so only a user click turns the shortcut on or off.
    // The setChecked calls in refreshShortcutCard never reach the manager.
    QObject::connect(shortcutSwitch_, &QAbstractButton::clicked, this, [this](bool on) {
        if (deps_.shortcut) deps_.shortcut->setEnabled(on);
    });
    auto* shortcutRow = controlRow(QStringLiteral("Keyboard shortcut"), QString(), shortcutSwitch_);
    // Looks up the row's subtitle label by object name. It can be null, which is why
    // refreshShortcutCard checks it before setting text.
    shortcutSubtitle_ = shortcutRow->findChild<QLabel*>(QStringLiteral("subtitle"));
    layout->addWidget(shortcutRow);

    shortcutEditorDivider_ = cardDivider();
    layout->addWidget(shortcutEditorDivider_);
    shortcutEditor_ = new QWidget;
    auto* editor = row(shortcutEditor_, 7);
    editor->setContentsMargins(0, 9, 0, 9);
    // One checkable button per modifier case. A click flips that modifier's membership in a copy
    // of the current preference and sends the whole preference back. For example, with Ctrl and
    // Shift set, clicking Shift leaves only Ctrl.
    for (auto modifier : allCases<GlobalShortcutModifier>()) {
        PlainButtonLook look{PremiumTheme::mono(12, QFont::DemiBold), PremiumTheme::textSecondary()};
        look.horizontalPadding = 8;
        look.minimumWidth = 30;
        look.minimumHeight = 30;
        look.cornerRadius = 8;
        auto* button = new PlainButton(modifierWord(modifier), look);
        button->setCheckable(true);
        button->setAccessibleName(modifierWord(modifier) + QStringLiteral(" modifier"));
        QObject::connect(button, &QAbstractButton::clicked, this, [this, modifier] {
            if (!deps_.shortcut) return;
            auto preference = deps_.shortcut->preference();
            if (preference.modifiers.contains(modifier))
                preference.modifiers.erase(modifier);
            else
                preference.modifiers.insert(modifier);
            deps_.shortcut->update(preference);
            // Repaints at once, even if the manager also signals preferenceChanged. The refresh
            // only copies state, so running it twice has no further effect.
            refreshShortcutCard();
        });
        // Keyed by the modifier's integer value; refreshShortcutCard converts the key back to a
        // modifier to look up membership.
        modifierButtons_[int(modifier)] = button;
        editor->addWidget(button);
    }
    keyField_ = new QLineEdit;
    keyField_->setPlaceholderText(QStringLiteral("P"));
    keyField_->setAccessibleName(QStringLiteral("Shortcut key"));
    keyField_->setFont(PremiumTheme::mono(12, QFont::DemiBold));
    keyField_->setAlignment(Qt::AlignCenter);
    keyField_->setFixedSize(34, 30);
    keyField_->setStyleSheet(QStringLiteral("QLineEdit { color: %1; background: %2; border: 1px solid %3; border-radius: 8px; }")
                                 .arg(PremiumTheme::textPrimary().name(QColor::HexArgb),
                                      PremiumTheme::chipFill().name(QColor::HexArgb),
                                      PremiumTheme::chipBorder().name(QColor::HexArgb)));
    // textEdited fires only for user edits, so setText in refreshShortcutCard does not loop back
    // into here. When keyFromEdit yields no key, or there is no manager, the preference stays as
    // it was. The refresh that follows then writes the stored key back into the field, which
    // undoes the rejected edit.
    QObject::connect(keyField_, &QLineEdit::textEdited, this, [this](const QString& text) {
        const auto key = ShortcutKeyInput::keyFromEdit(text, keyField_->cursorPosition());
        if (key && deps_.shortcut) {
            auto preference = deps_.shortcut->preference();
            preference.key = key->toStdString();
            deps_.shortcut->update(preference);
        }
        refreshShortcutCard();
    });
    editor->addWidget(keyField_);
    editor->addStretch(1);
    auto* reset = new PlainButton(QStringLiteral("Reset"), {PremiumTheme::display(10.75, PremiumFontWeight::medium),
                                                            PremiumTheme::accentSoft()});
    reset->setMinimumHeight(24);
    // Restores the manager's default preference; without a manager it only refreshes, which shows
    // the default preference anyway.
    QObject::connect(reset, &QAbstractButton::clicked, this, [this] {
        if (deps_.shortcut) deps_.shortcut->restoreDefault();
        refreshShortcutCard();
    });
    editor->addWidget(reset);
    layout->addWidget(shortcutEditor_);

    // The error divider and label are always built but stay hidden until the manager reports a
    // registration error.
    shortcutErrorDivider_ = cardDivider();
    layout->addWidget(shortcutErrorDivider_);
    shortcutError_ = textLabel(QString(), PremiumTheme::display(10.5, PremiumFontWeight::regular), PremiumTheme::warning(), true);
    shortcutError_->setContentsMargins(0, 9, 0, 0);
    shortcutError_->setObjectName(QStringLiteral("shortcutError"));
    layout->addWidget(shortcutError_);

    // Keeps the card in step with changes made anywhere else, such as the shortcut being switched
    // off or failing to register.
    if (deps_.shortcut) {
        QObject::connect(deps_.shortcut, &GlobalShortcutManager::preferenceChanged, this, [this] { refreshShortcutCard(); });
        QObject::connect(deps_.shortcut, &GlobalShortcutManager::enabledChanged, this, [this] { refreshShortcutCard(); });
        QObject::connect(deps_.shortcut, &GlobalShortcutManager::registrationErrorChanged, this,
                         [this] { refreshShortcutCard(); });
    }
    // The first refresh sets the switch, the subtitle, the editor's visibility, the modifier
    // states, the key and the error row before the card is shown.
    refreshShortcutCard();
    return card;
}

void SettingsPopoutView::refreshShortcutCard() {
    // Called from the manager's signals and from the handlers; it does nothing until
    // buildShortcutCard has created the switch.
    if (shortcutSwitch_ == nullptr) return;
    const bool enabled = deps_.shortcut && deps_.shortcut->isEnabled();
    {
        // Blocking signals keeps the state that was read back from being emitted as a new change
        // to any listener on the switch.
        const QSignalBlocker blocker(shortcutSwitch_);
        shortcutSwitch_->setChecked(enabled);
    }
    // Without a manager the default preference is shown, so the buttons and key field still hold
    // real values.
    const auto preference = deps_.shortcut ? deps_.shortcut->preference() : GlobalShortcutPreference::defaultPreference();
    const QString subtitle = enabled ? QStringLiteral("Current shortcut: ") + QString::fromStdString(preference.displayText())
                                     : QStringLiteral("Shortcut is turned off");
    if (shortcutSubtitle_) shortcutSubtitle_->setText(subtitle);
    shortcutSwitch_->setAccessibleDescription(subtitle);
    // The modifier and key editor is visible only while the shortcut is on; switching it off hides
    // both the editor and its divider.
    shortcutEditorDivider_->setVisible(enabled);
    shortcutEditor_->setVisible(enabled);
    // Restyles every modifier button from the preference: an active modifier gets white text on an
    // accent fill with a soft accent border, and an inactive one uses the chip colors. The
    // accessible description says "On" or "Off" to match.
    for (auto [raw, widget] : modifierButtons_) {
        auto* button = static_cast<PlainButton*>(widget);
        const bool on = preference.modifiers.contains(GlobalShortcutModifier(raw));
        button->setChecked(on);
        button->setAccessibleDescription(on ? QStringLiteral("On") : QStringLiteral("Off"));
        PlainButtonLook look = button->look();
        look.color = on ? white() : PremiumTheme::textSecondary();
        look.fill = on ? PremiumTheme::accent() : PremiumTheme::chipFill();
        look.stroke = on ? withOpacity(PremiumTheme::accentSoft(), 0.45) : PremiumTheme::chipBorder();
        button->setLook(look);
    }
    const QString key = QString::fromStdString(preference.key).toUpper();
    // The stored key is shown in upper case, for example "k" becomes "K". Setting the text only
    // when it differs keeps the cursor from jumping while the user types the same key.
    if (keyField_->text() != key) keyField_->setText(key);
    const auto& error = deps_.shortcut ? deps_.shortcut->registrationError() : std::optional<std::string>();
    // The error row and its divider appear together, only while an error string is present;
    // otherwise the text is cleared.
    shortcutErrorDivider_->setVisible(error.has_value());
    shortcutError_->setVisible(error.has_value());
    shortcutError_->setText(error ? QString::fromStdString(*error) : QString());
}

// ---- Row fields

QWidget* SettingsPopoutView::buildRowFieldsCard() {
    auto* card = new QWidget;
    auto* layout = column(card, 10);
    layout->addWidget(sectionHeader(LucideIconName::list, QStringLiteral("Each row shows"),
                                    QStringLiteral("Keep the facts you scan for at a glance.")));
    auto* grid = new QWidget;
    auto* gridLayout = new QGridLayout(grid);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setHorizontalSpacing(8);
    gridLayout->setVerticalSpacing(8);
    // Each tile refers to its flag by a pointer to a RowVisibleFields member. This lets one loop
    // create, read and write all nine switches.
    struct Tile {
        const char* title;
        LucideIconName icon;
        bool RowVisibleFields::*flag;
    };
    // Tiles fill a two-column grid in this order: tile i goes to row i / 2, column i % 2. With
    // nine tiles, rows 0 to 3 are full and the power words tile sits alone in row 4, column 0.
    const Tile tiles[] = {
        {"Port number", LucideIconName::hash, &RowVisibleFields::port},
        {"App it was launched from", LucideIconName::terminal, &RowVisibleFields::host},
        {"Time running", LucideIconName::clock, &RowVisibleFields::uptime},
        {"CPU usage", LucideIconName::cpu, &RowVisibleFields::cpu},
        {"Memory (RAM)", LucideIconName::memory, &RowVisibleFields::memory},
        {"Power use", LucideIconName::bolt, &RowVisibleFields::power},
        {"Project folder", LucideIconName::folder, &RowVisibleFields::project},
        {"Full file path", LucideIconName::textAlign, &RowVisibleFields::path},
        {"Power words (Low / Medium / High)", LucideIconName::textAlign, &RowVisibleFields::powerLabels},
    };
    int index = 0;
    for (const auto& tile : tiles) {
        const QString title = QString::fromUtf8(tile.title);
        // The switch starts from the view's own copy of the flags, fields_.
        auto* toggle = rowSwitch(title, fields_.*(tile.flag));
        const auto flag = tile.flag;
        // This uses toggled, which also fires for setChecked. refreshFieldTiles therefore blocks
        // signals whenever it syncs a switch, so the programmatic change is never saved back.
        QObject::connect(toggle, &QAbstractButton::toggled, this, [this, flag](bool on) {
            // All nine flags are stored together: the eight not clicked go back as the file
            // holds them now, which may be a save by hand since the popout read them.
            deps_.defaults->readAgain();
            // The new set starts from the freshly read values and changes only the clicked flag
            // before everything goes to setFields.
            RowVisibleFields next = display_.visibleFields();
            next.*flag = on;
            setFields(next);
        });
        auto* tileWidget = new FieldTile(tile.icon, title, toggle);
        // The power words tile is kept so refreshFieldTiles can enable and dim it with the power
        // flag.
        if (flag == &RowVisibleFields::powerLabels) powerLabelsTile_ = tileWidget;
        // Pairs each switch with its flag, so refreshFieldTiles can re-sync every switch from
        // fields_ without looking at the grid.
        fieldSwitches_.emplace_back(toggle, flag);
        gridLayout->addWidget(tileWidget, index / 2, index % 2);
        ++index;
    }
    // Equal stretch on both columns makes the two tile columns share the width evenly.
    gridLayout->setColumnStretch(0, 1);
    gridLayout->setColumnStretch(1, 1);
    layout->addWidget(grid);
    // Applies the initial power words dimming and syncs the switches before the card is shown.
    refreshFieldTiles();
    return card;
}

void SettingsPopoutView::refreshFieldTiles() {
    // What is shown, never taken for a click.
    for (auto [toggle, flag] : fieldSwitches_) {
        // Switches that already match are skipped, so no blocker or repaint is needed for them.
        if (toggle->isChecked() == fields_.*flag) continue;
        const QSignalBlocker blocker(toggle);
        toggle->setChecked(fields_.*flag);
    }
    // Returns early when the row fields card has not been built; the switch sync above is then a
    // loop over an empty list.
    if (powerLabelsTile_ == nullptr) return;
    // The power words only mean something next to the power column; their own flag stays.
    powerLabelsTile_->setEnabled(fields_.power);
    // The opacity effect is created once and reused on later refreshes. setGraphicsEffect hands
    // its ownership to the tile.
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(powerLabelsTile_->graphicsEffect());
    if (effect == nullptr) {
        effect = new QGraphicsOpacityEffect(powerLabelsTile_);
        powerLabelsTile_->setGraphicsEffect(effect);
    }
    // With the power column off, the tile fades to 42% opacity as well as being disabled.
    effect->setOpacity(fields_.power ? 1.0 : 0.42);
}

// ---- Startup and energy

QWidget* SettingsPopoutView::buildStartupCard() {
    auto* card = new QWidget;
    auto* layout = column(card, 0);
    auto* header = sectionHeader(LucideIconName::rocket, QStringLiteral("Startup & energy"),
                                 QStringLiteral("Stay available without wasting battery."));
    header->setContentsMargins(0, 0, 0, 7);
    layout->addWidget(header);
    // Starts from the view's cached launch-at-login state, launchAtLoginOn_.
    loginSwitch_ = rowSwitch(QStringLiteral("Open Quaylight at login"), launchAtLoginOn_);
    // Only the user's own click asks for a change; states read from the system are set
    // with signals blocked.
    QObject::connect(loginSwitch_, &QAbstractButton::clicked, this, [this](bool on) { applyLaunchAtLoginToggle(on); });
    layout->addWidget(controlRow(QStringLiteral("Open Quaylight at login"),
                                 QStringLiteral("Ready in the tray when you sign in"), loginSwitch_));

    // The caption row, with its warning shield and wrapping text, stays hidden unless a startup
    // failure caption is set.
    startupCaptionRow_ = new QWidget;
    auto* captionLayout = row(startupCaptionRow_, 8);
    captionLayout->setContentsMargins(10, 0, 10, 8);
    auto* shield = new LucideIcon(LucideIconName::shield, 13);
    setForeground(shield, PremiumTheme::warning());
    shield->setContentsMargins(0, 1, 0, 0);
    captionLayout->addWidget(shield, 0, Qt::AlignTop);
    startupCaption_ = textLabel(QString(), PremiumTheme::display(11, PremiumFontWeight::regular),
                                PremiumTheme::textTertiary(), true);
    startupCaption_->setObjectName(QStringLiteral("startupCaption"));
    captionLayout->addWidget(startupCaption_, 1);
    layout->addWidget(startupCaptionRow_);

    // The autostart settings button gets its own row so it can be shown only when startup needs
    // approval.
    approvalButtonRow_ = new QWidget;
    auto* approvalLayout = row(approvalButtonRow_, 0);
    approvalLayout->setContentsMargins(10, 0, 10, 9);
    auto* approval = new PlainButton(
        QStringLiteral("Open Autostart Settings"),
        tintedLook(PremiumTheme::accentSoft(), withOpacity(PremiumTheme::accent(), 0.1),
                   withOpacity(PremiumTheme::accent(), 0.28), LucideIconName::externalLink, 11, 7, 9));
    QObject::connect(approval, &QAbstractButton::clicked, this, [this] {
        // Opens the system's login items settings through the manager; it does nothing when no
        // manager is injected.
        if (deps_.launchAtLogin) deps_.launchAtLogin->openLoginItemsSettings();
    });
    approvalLayout->addWidget(approval);
    approvalLayout->addStretch();
    layout->addWidget(approvalButtonRow_);

    layout->addWidget(cardDivider());
    // The scan cadence row uses the shared choice trigger for the battery mode menu, so this card
    // adds no handling of its own.
    layout->addWidget(controlRow(QStringLiteral("Scan cadence"), QStringLiteral("Balance live process detail with battery life"),
                                 choiceTrigger(SettingsChoiceMenu::batteryMode)));
    layout->addWidget(cardDivider());
    // Toggled also fires on programmatic setChecked, so every change of this switch reaches
    // setShowAgentActivity.
    auto* tidewatch = rowSwitch(QStringLiteral("Tidewatch"), showAgentActivity_);
    QObject::connect(tidewatch, &QAbstractButton::toggled, this, [this](bool on) { setShowAgentActivity(on); });
    layout->addWidget(controlRow(QStringLiteral("Tidewatch"),
                                 QStringLiteral("Shows live Codex and Claude Code activity beside a supported screen "
                                                "notch, never beside the Quaylight icon. Uses a little more energy."),
                                 tidewatch));
    // Sets the caption and approval rows from the current startup state before the card is shown.
    refreshStartupRows();
    return card;
}

void SettingsPopoutView::refreshStartupRows() {
    // Does nothing before buildStartupCard has run. After that it only shows, hides or sets text
    // on widgets that already exist.
    if (startupCaptionRow_ == nullptr) return;
    startupCaptionRow_->setVisible(startupFailureCaption_.has_value());
    startupCaption_->setText(startupFailureCaption_.value_or(QString()));
    approvalButtonRow_->setVisible(startupNeedsApproval_);
}

// ---- Agent connections

QWidget* SettingsPopoutView::buildConnectionsCard() {
    auto* card = new QWidget;
    // The card layout starts with the header at index 0 and the privacy text at index 1.
    // rebuildConnections inserts its content at index 1, between the two.
    connectionsLayout_ = column(card, 0);
    auto* header = sectionHeader(LucideIconName::terminal, QStringLiteral("Agent connections"),
                                 QStringLiteral("Session detail from Codex and Claude, on your say-so."));
    header->setContentsMargins(0, 0, 0, 7);
    connectionsLayout_->addWidget(header);
    auto* privacy = textLabel(QStringLiteral("Quaylight receives the provider, event type, session identifier, project "
                                             "folder name, and local parent process. It does not receive prompts, "
                                             "responses, transcript contents, or tool payloads."),
                              PremiumTheme::display(10.25, PremiumFontWeight::regular), PremiumTheme::textTertiary(), true);
    privacy->setContentsMargins(0, 9, 0, 0);
    connectionsLayout_->addWidget(privacy);
    if (deps_.connections) {
        // The observer holds the view only through a QPointer, so a notification that arrives
        // after the view is destroyed does nothing. The returned handle is kept in
        // connectionsObserver_.
        connectionsObserver_ = deps_.connections->addObserver([self = QPointer<SettingsPopoutView>(this)] {
            if (self) self->rebuildConnections();
        });
    }
    // Builds the provider rows once now; the observer above rebuilds them on every later store
    // change.
    rebuildConnections();
    return card;
}

void SettingsPopoutView::rebuildConnections() {
    // Returns early before the card exists or without a connection store, so observer calls made
    // during that time have no effect.
    if (connectionsLayout_ == nullptr || deps_.connections == nullptr) return;
    if (connectionsContent_ != nullptr) {
        // Out of the card at once; deleted later, since one of its buttons may be the
        // sender of the change that led here.
        retireWidget(connectionsContent_);
    }
    // Each rebuild creates a fresh content widget from the store rather than updating the old
    // rows.
    connectionsContent_ = new QWidget;
    auto* layout = column(connectionsContent_, 0);
    auto& store = *deps_.connections;
    // Dividers go between provider rows only, never before the first.
    bool first = true;
    for (auto provider : allCases<AgentKind>()) {
        if (!first) layout->addWidget(cardDivider());
        first = false;
        const auto status = store.connection(provider).status;
        auto* providerRow = new QWidget;
        auto* rowLayout = column(providerRow, 6);
        rowLayout->setContentsMargins(0, 8, 0, 8);
        auto* top = new QWidget;
        auto* topLayout = row(top, 10);
        auto* texts = new QWidget;
        auto* textStack = column(texts, 2);
        textStack->addWidget(textLabel(AgentConnectionPresentation::title(provider),
                                       PremiumTheme::display(12, PremiumFontWeight::medium), PremiumTheme::textPrimary()));
        // The time text is filled only when the provider has a last event time and a formatter is
        // injected; otherwise it is an empty string.
        const QString time = status.lastEventAt && deps_.formatTime ? deps_.formatTime(*status.lastEventAt) : QString();
        auto* caption = textLabel(AgentConnectionPresentation::caption(status, provider, time),
                                  PremiumTheme::display(10.5, PremiumFontWeight::regular), PremiumTheme::textTertiary(), true);
        // The provider's raw value is appended to the object name, so each provider's caption and
        // relay test line can be found separately.
        caption->setObjectName(QStringLiteral("connectionCaption.") + QString::fromUtf8(rawValue(provider).data()));
        textStack->addWidget(caption);
        topLayout->addWidget(texts, 1);
        topLayout->addSpacing(8);
        auto* buttons = new QWidget;
        auto* buttonLayout = row(buttons, 6);
        // The offered buttons depend on the provider, its status and whether the store reports it
        // as configured. Each one is mapped to its action in the switch below.
        for (const auto& offered : AgentConnectionPresentation::buttons(provider, status, store.isConfigured(provider))) {
            auto* button = new PremiumButton(offered.title, {offered.kind, 26, 10, 11, false});
            button->setAccessibleName(offered.accessibleName);
            const auto action = offered.action;
            // Connect and repair both go through connectProvider, which may refuse with a notice
            // instead of connecting. Test relay and disconnect go straight to the store.
            QObject::connect(button, &QAbstractButton::clicked, this, [this, provider, action] {
                switch (action) {
                    case AgentConnectionAction::connect:
                    case AgentConnectionAction::repair: connectProvider(provider); break;
                    case AgentConnectionAction::testRelay: deps_.connections->testRelay(provider); break;
                    case AgentConnectionAction::disconnect: deps_.connections->disconnect(provider); break;
                }
            });
            buttonLayout->addWidget(button);
        }
        topLayout->addWidget(buttons);
        rowLayout->addWidget(top);
        // The store keeps a single last test result, so only the row of the provider it belongs to
        // shows the success or warning line.
        if (const auto& result = store.lastTestResult(); result && result->provider == provider) {
            auto* line = textLabel(AgentConnectionPresentation::relayTestLine(result->succeeded),
                                   PremiumTheme::display(10.25, PremiumFontWeight::regular),
                                   result->succeeded ? PremiumTheme::success() : PremiumTheme::warning());
            line->setObjectName(QStringLiteral("relayTest.") + QString::fromUtf8(rawValue(provider).data()));
            rowLayout->addWidget(line);
        }
        layout->addWidget(providerRow);
    }
    // When the event receiver failed to start, a warning line shows the failure text with a Retry
    // button. Retry calls the store's onConfiguredChange hook, and only if that hook is set.
    if (const auto& failure = store.receiverFailure()) {
        layout->addWidget(cardDivider());
        auto* retry = new PremiumButton(QStringLiteral("Retry"), {PremiumButtonKind::secondary, 24, 10, 10, false});
        retry->setAccessibleName(QStringLiteral("Retry starting the event receiver"));
        QObject::connect(retry, &QAbstractButton::clicked, this, [this] {
            if (deps_.connections->onConfiguredChange) deps_.connections->onConfiguredChange();
        });
        layout->addWidget(noticeLine(QStringLiteral("Configured, but not receiving events — ") +
                                         QString::fromStdString(*failure),
                                     retry, 8));
    }
    // A pending action notice, such as the blocked-connect text set by connectProvider, is shown
    // with an icon-only dismiss button. Dismissing it sets the store's notice to empty.
    if (const auto& notice = store.actionNotice()) {
        layout->addWidget(cardDivider());
        PlainButtonLook look{PremiumTheme::display(11, PremiumFontWeight::regular), PremiumTheme::textTertiary(),
                             LucideIconName::x};
        look.iconSize = 12;
        auto* dismiss = new PlainButton(QString(), look);
        dismiss->setAccessibleName(QStringLiteral("Dismiss notice"));
        dismiss->setMinimumSize(16, 16);
        QObject::connect(dismiss, &QAbstractButton::clicked, this, [this] { deps_.connections->setActionNotice(std::nullopt); });
        auto* line = noticeLine(QString::fromStdString(*notice), dismiss, 0);
        line->setObjectName(QStringLiteral("actionNotice"));
        layout->addWidget(line);
    }
    // Above the privacy text, which stays last.
    connectionsLayout_->insertWidget(1, connectionsContent_);
}

void SettingsPopoutView::connectProvider(AgentKind provider) {
    auto& store = *deps_.connections;
    // connectBlockedNotice compares the store's bundle path with the installed path and folder.
    // When it returns a notice, the notice becomes the store's action notice and no connection is
    // attempted.
    if (auto notice = AgentConnectionPresentation::connectBlockedNotice(store.dependencies().bundlePath,
                                                                        deps_.installedPath, deps_.installedFolder)) {
        store.setActionNotice(notice->toStdString());
        return;
    }
    store.connect(provider);
}

// ---- Updates, support and footers

QWidget* SettingsPopoutView::buildUpdatesCard() {
    // The card's fill alpha is int(0.97 * 255), which truncates 247.35 to 247.
    auto* card = new PremiumCard(0, 16, QColor::fromRgb(24, 26, 33, int(0.97 * 255)), white(0.11));
    card->setObjectName(QStringLiteral("updatesCard"));
    auto* content = new QWidget;
    auto* lines = column(content, 0);
    lines->setContentsMargins(14, 14, 14, 14);
    auto* head = new QWidget;
    auto* layout = row(head, 12);
    lines->addWidget(head);
    layout->addWidget(iconBadge(LucideIconName::refreshCw, 38, 10, 17, withOpacity(PremiumTheme::info(), 0.1),
                                PremiumTheme::info()));
    auto* texts = new QWidget;
    auto* stack = column(texts, 3);
    stack->addWidget(textLabel(QStringLiteral("Quaylight updates"), PremiumTheme::display(13, PremiumFontWeight::medium),
                               PremiumTheme::textPrimary()));
    // Whether an update feed is configured picks both the subtitle and the caption. Without a
    // feed, the texts point the user to the way they installed the app.
    const bool feed = deps_.updateFeedConfigured;
    stack->addWidget(textLabel(feed ? QStringLiteral("Checked against this build's release feed")
                                    : QStringLiteral("No update feed is configured in this build."),
                               PremiumTheme::display(11.5, PremiumFontWeight::regular), PremiumTheme::textSecondary(), true));
    stack->addWidget(textLabel(feed ? QStringLiteral("Checks weekly and only tells you; it never installs anything.")
                                    : QStringLiteral("Update Quaylight the same way you installed it."),
                               PremiumTheme::display(10.5, PremiumFontWeight::regular), PremiumTheme::textTertiary(), true));
    // What the last check found, under the texts it answers (past the badge's 38 + 12).
    updateResult_ = new QWidget;
    auto* resultLayout = row(updateResult_, 12);
    resultLayout->setContentsMargins(50, 10, 0, 0);
    updateResultText_ = textLabel(QString(), PremiumTheme::display(11.5, PremiumFontWeight::medium),
                                  PremiumTheme::textSecondary(), true);
    updateResultText_->setObjectName(QStringLiteral("updateResultText"));
    resultLayout->addWidget(updateResultText_, 1);
    auto* release = new PlainButton(
        QStringLiteral("View Release"),
        tintedLook(PremiumTheme::accentSoft(), withOpacity(PremiumTheme::accent(), 0.1),
                   withOpacity(PremiumTheme::accent(), 0.28), LucideIconName::externalLink, 11, 7, 9));
    release->setAccessibleDescription(QStringLiteral("Opens the release page in your browser"));
    QObject::connect(release, &QAbstractButton::clicked, this, [this] {
        // Opens the link of the last check result, parsed in strict mode. Nothing happens without
        // a result or without an injected URL opener.
        const auto& result = deps_.updater ? deps_.updater->lastResult() : std::nullopt;
        if (result && deps_.openUrl) deps_.openUrl(QUrl(result->link, QUrl::StrictMode));
    });
    releaseButton_ = release;
    resultLayout->addWidget(release);
    lines->addWidget(updateResult_);
    layout->addWidget(texts, 1);
    PlainButtonLook look{PremiumTheme::display(11.5, PremiumFontWeight::semibold), white(), LucideIconName::refreshCw};
    look.iconSize = 12;
    look.spacing = 6;
    look.horizontalPadding = 12;
    look.verticalPadding = 8;
    look.cornerRadius = 10;
    look.fill = PremiumTheme::accent();
    // The check button fades to 45% while disabled, which happens whenever refreshUpdates finds no
    // updater or a check cannot start.
    look.disabledOpacity = 0.45;
    auto* check = new PlainButton(QStringLiteral("Check for Updates…"), look);
    check->setAccessibleName(QStringLiteral("Check for updates"));
    QObject::connect(check, &QAbstractButton::clicked, this, [this] {
        // Starts a check through the view model. The result comes back through lastResultChanged,
        // not through this call.
        if (deps_.updater) deps_.updater->checkForUpdates();
    });
    checkButton_ = check;
    layout->addWidget(check);
    // Both view model signals lead to the same refresh, so the button's enabled state and the
    // result row follow the updater.
    if (deps_.updater) {
        QObject::connect(deps_.updater, &UpdaterViewModel::canCheckForUpdatesChanged, this, [this] { refreshUpdates(); });
        QObject::connect(deps_.updater, &UpdaterViewModel::lastResultChanged, this, [this] { refreshUpdates(); });
    }
    refreshUpdates();
    card->contentLayout()->addWidget(content);
    return card;
}

void SettingsPopoutView::refreshUpdates() {
    // The check button is enabled only when an updater exists and reports that a check can start.
    if (checkButton_) checkButton_->setEnabled(deps_.updater != nullptr && deps_.updater->canCheckForUpdates());
    // Stops before the result row exists; the check button above is still updated.
    if (!updateResult_) return;
    const auto& result = deps_.updater ? deps_.updater->lastResult() : std::nullopt;
    // Maps the last result to its display text, kind and release flag. Without a result, the whole
    // result row is hidden and nothing else is touched.
    const auto shown = result ? std::optional(UpdateCheckTexts::of(*result)) : std::nullopt;
    updateResult_->setVisible(shown.has_value());
    if (!shown) return;
    updateResultText_->setText(shown->text);
    // The color is chosen by the result's kind: failed shows the warning color, update available
    // shows the info color, and any other kind shows the success color.
    setForeground(updateResultText_, shown->kind == UpdateCheckTexts::Kind::failed ? PremiumTheme::warning()
                                     : shown->kind == UpdateCheckTexts::Kind::updateAvailable ? PremiumTheme::info()
                                                                                               : PremiumTheme::success());
    // The View Release button appears only for results that say a release page can be opened.
    releaseButton_->setVisible(shown->opensRelease);
}

QWidget* SettingsPopoutView::buildSupportCard() {
    auto* content = new QWidget;
    auto* layout = row(content, 12);
    layout->addWidget(iconBadge(LucideIconName::helpCircle, 38, 10, 17, withOpacity(PremiumTheme::accent(), 0.1),
                                PremiumTheme::accentSoft()));
    auto* texts = new QWidget;
    auto* stack = column(texts, 3);
    stack->addWidget(textLabel(QStringLiteral("Help & feedback"), PremiumTheme::display(13, PremiumFontWeight::medium),
                               PremiumTheme::textPrimary()));
    // An empty support address switches the caption to the not-configured text and disables the
    // email button.
    const bool hasAddress = !deps_.supportAddress.empty();
    stack->addWidget(textLabel(hasAddress ? QStringLiteral("Questions, ideas, or a bug report — reach the team directly.")
                                          : QStringLiteral("No support address is configured in this build."),
                               PremiumTheme::display(10.75, PremiumFontWeight::regular), PremiumTheme::textSecondary(), true));
    layout->addWidget(texts, 1);
    auto* email = new PremiumButton(QStringLiteral("Email Support"), {PremiumButtonKind::secondary, 30, 10, 11, false});
    email->setAccessibleDescription(QStringLiteral("Opens your email app with Quaylight version details"));
    email->setEnabled(hasAddress);
    QObject::connect(email, &QAbstractButton::clicked, this, [this] { openSupportMail(); });
    layout->addWidget(email);
    return content;
}

void SettingsPopoutView::openSupportMail() {
    // Builds a mail URL from the address, version and OS name. When no URL comes back, or no URL
    // opener is injected, nothing happens.
    const auto url = SupportLink::emailURL(deps_.supportAddress, deps_.version, deps_.osName);
    if (!url || !deps_.openUrl) return;
    deps_.openUrl(QUrl(QString::fromStdString(*url), QUrl::StrictMode));
}

QWidget* SettingsPopoutView::buildFooterActions() {
    auto* holder = new QWidget;
    auto* layout = row(holder, 10);
    layout->setContentsMargins(0, 2, 0, 0);
    auto* replay = new PlainButton(
        QStringLiteral("Replay welcome tour"),
        tintedLook(PremiumTheme::accentSoft(), withOpacity(PremiumTheme::accent(), 0.1),
                   withOpacity(PremiumTheme::accent(), 0.28), LucideIconName::helpCircle, 12, 9, 11));
    // Goes through replayWalkthrough, which closes the popout before the tour starts.
    QObject::connect(replay, &QAbstractButton::clicked, this, [this] { replayWalkthrough(); });
    auto* quit = new PlainButton(
        QStringLiteral("Quit Quaylight"),
        tintedLook(withOpacity(PremiumTheme::danger(), 0.88), withOpacity(PremiumTheme::danger(), 0.08),
                   withOpacity(PremiumTheme::danger(), 0.2), LucideIconName::power, 12, 9, 11));
    // Quitting is left to the injected quit callback; without one, the button does nothing.
    QObject::connect(quit, &QAbstractButton::clicked, this, [this] {
        if (callbacks_.quit) callbacks_.quit();
    });
    layout->addWidget(replay);
    layout->addStretch(1);
    layout->addWidget(quit);
    return holder;
}

void SettingsPopoutView::replayWalkthrough() {
    // The popout closes first; the tour then takes the panel.
    auto replay = callbacks_.onReplayWalkthrough;
    if (callbacks_.close) callbacks_.close();
    if (replay) replay();
}

QWidget* SettingsPopoutView::buildBrandFooter() {
    auto* holder = new QWidget;
    auto* layout = column(holder, 9);
    layout->setContentsMargins(0, 0, 0, 2);
    layout->addWidget(cardDivider());
    auto* line = new QWidget;
    auto* lineLayout = row(line, 8);
    auto* mark = new PlugMark(false, PlugCut{2.5, 2.1, 8.7});
    setForeground(mark, PremiumTheme::textTertiary());
    mark->setFixedSize(16, 14);
    lineLayout->addWidget(mark);
    lineLayout->addWidget(textLabel(QStringLiteral("Quaylight"), PremiumTheme::display(11.5, PremiumFontWeight::semibold),
                                    PremiumTheme::textSecondary()));
    lineLayout->addStretch(1);
    // Starts with the last-scanned text or empty, and stays hidden until a last-scanned value
    // exists.
    lastScannedLabel_ = textLabel(lastScanned_.value_or(QString()), PremiumTheme::mono(9.5, QFont::Normal),
                                  PremiumTheme::textTertiary());
    lastScannedLabel_->setObjectName(QStringLiteral("lastScannedText"));
    // In its layout before it is shown: a parentless label made visible is a window of its own.
    lineLayout->addWidget(lastScannedLabel_);
    lastScannedLabel_->setVisible(lastScanned_.has_value());
    // The version label is added only when versionText returns a value, so a build without a
    // version shows the name and scan time only.
    if (auto version = SettingsVersionText::versionText(deps_.version)) {
        QFont font = PremiumTheme::mono(9.5, QFont::Normal);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
        auto* label = textLabel(QString::fromStdString(*version), font, PremiumTheme::textTertiary());
        label->setObjectName(QStringLiteral("versionText"));
        lineLayout->addWidget(label);
    }
    layout->addWidget(line);
    return holder;
}

}  // namespace quaylight
