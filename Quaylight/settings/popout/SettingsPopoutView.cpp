/*
 * Builds the settings popout: a scrolling column of cards whose switches and choice triggers write
 * each change back to the stored defaults, plus a full-size overlay that hosts one choice menu at
 * a time. The constructor reads the stored settings once into member copies. Each setter compares
 * the new value with its copy, so only real changes are stored and reported through the callbacks.
 * A choice menu opens from its trigger and takes the keyboard through the event filter. It hides
 * the card column from accessibility while open. Launch-at-login state is re-read from the system
 * on show and on app activation, and drawn without firing the switch's handler.
 */
#include "Quaylight/settings/popout/SettingsPopoutView.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTimer>

#include "Quaylight/design/controls/DesignAccessibility.h"
#include "Quaylight/design/controls/PremiumCard.h"
#include "Quaylight/design/controls/PremiumChoiceTrigger.h"
#include "Quaylight/design/controls/PremiumMenu.h"
#include "Quaylight/design/controls/PremiumSwitch.h"
#include "Quaylight/design/controls/RetireWidget.h"
#include "Quaylight/design/theme/PremiumTheme.h"
#include "Quaylight/agent-hooks/connections/AgentProviderConnectionStore.h"
#include "Quaylight/design/controls/AccessibilityHiddenColumn.h"
#include "Quaylight/settings/views/SettingsWidgets.h"
#include "Quaylight/shell/defaults/SettingsKeys.h"
#include "Quaylight/shell/platform/LaunchAtLoginManager.h"
#include "QuaylightKit/platform/UserDefaults.h"

namespace quaylight {

using namespace settings;

namespace {

using Density = DisplaySettings::RowDensity;

// Wraps one card's content in the shared card chrome. The Updates card, the footer actions and the
// brand footer are added to the stack without this wrapper.
QWidget* standardCard(QWidget* content) {
    auto* card = new PremiumCard(14, 16, PremiumTheme::cardFill(), PremiumTheme::cardBorder());
    card->contentLayout()->addWidget(content);
    return card;
}

// The layer over the whole popout while a choice menu is open: a click anywhere on it
// outside the menu closes the menu and changes nothing.
class MenuLayer : public QWidget {
public:
    // The empty accessible name keeps the transparent overlay from being announced as an element
    // of its own.
    MenuLayer(QWidget* parent, std::function<void()> onOutsideClick)
        : QWidget(parent), onOutsideClick_(std::move(onOutsideClick)) {
        // The layer paints nothing, so the cards stay visible beneath it while it catches clicks.
        setAttribute(Qt::WA_NoSystemBackground);
        setAccessibleName(QString());
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        // Accepting the press keeps it from reaching the popout underneath, so an outside click
        // only dismisses the menu.
        event->accept();
        onOutsideClick_();
    }

private:
    std::function<void()> onOutsideClick_;
};

}  // namespace

// display_ wraps the same defaults store. The member copies set from it are the baseline each
// setter compares against, so building the switches and triggers with these values never writes
// anything back.
SettingsPopoutView::SettingsPopoutView(Dependencies dependencies, Callbacks callbacks, bool showSystem,
                                       std::optional<QString> lastScanned, QWidget* parent)
    : QWidget(parent),
      deps_(std::move(dependencies)),
      callbacks_(std::move(callbacks)),
      display_(*deps_.defaults),
      defaultFilter_(display_.defaultFilter()),
      rowDensity_(display_.rowDensity()),
      fields_(display_.visibleFields()),
      batteryMode_(display_.batteryMode()),
      showSystem_(showSystem),
      showAgentActivity_(deps_.defaults->boolValue(SettingsKeys::showAgentActivity).value_or(false)),
      autoCloseAfterOpening_(display_.autoCloseAfterOpening()),
      launchAtLoginOn_(deps_.defaults->boolValue(SettingsKeys::launchAtLoginEnabled).value_or(false)),
      lastScanned_(std::move(lastScanned)) {
    setAccessibleName(QStringLiteral("Settings"));
    auto* outer = column(this, 0);
    scroll_ = new QScrollArea;
    makeTransparent(scroll_);
    // The content follows the viewport's width, and the cards wrap to it, so horizontal scrolling
    // is turned off.
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Not a stop of its own: it has nothing to say, and Tab brings each control into view.
    scroll_->setFocusPolicy(Qt::NoFocus);
    outer->addWidget(scroll_);

    // column_ keeps the concrete type so that an open menu can hide the whole card column from
    // accessibility.
    auto* content = new AccessibilityHiddenColumn;
    column_ = content;
    content->setAccessibleName(QStringLiteral("Settings cards"));
    // The column is as tall as its cards at the popout's width: the wrapped texts' own
    // minimum heights (taken at their narrowest) would leave empty space below the footer.
    content->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    auto* stack = column(content, 12);
    stack->setContentsMargins(16, 14, 16, 14);
    stack->addWidget(standardCard(buildListCard()));
    stack->addWidget(standardCard(buildShortcutCard()));
    stack->addWidget(standardCard(buildRowFieldsCard()));
    stack->addWidget(standardCard(buildStartupCard()));
    stack->addWidget(standardCard(buildConnectionsCard()));
    stack->addWidget(buildUpdatesCard());
    stack->addWidget(standardCard(buildSupportCard()));
    stack->addWidget(buildFooterActions());
    stack->addWidget(buildBrandFooter());
    // The trailing stretch takes any leftover height when the cards are shorter than the viewport.
    stack->addStretch(1);
    scroll_->setWidget(content);

    // The layer is created after the scroll area, so it stacks above it. It stays hidden until a
    // menu opens, and showChoiceMenu also raises it.
    menuLayer_ = new MenuLayer(this, [this] { closeChoiceMenu(); });
    menuLayer_->hide();

    // When the app becomes active again while the popout shows, the login item is re-read, so a
    // change made outside the app is picked up.
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && isVisible()) reconcileLaunchAtLogin();
    });
}

// The connections observer is removed only when a store exists and a nonzero token was recorded.
SettingsPopoutView::~SettingsPopoutView() {
    if (deps_.connections != nullptr && connectionsObserver_ != 0) deps_.connections->removeObserver(connectionsObserver_);
}

PremiumSwitch* SettingsPopoutView::rowSwitch(const QString& title, bool on) { return new PremiumSwitch(title, on); }

// Each trigger shows the title of its menu's current choice, found by indexing choiceTitles with
// currentChoiceIndex. It is kept in triggers_ so refreshTriggers can later update its value and
// expanded state. Building a second trigger for the same menu replaces the stored pointer.
PremiumChoiceTrigger* SettingsPopoutView::choiceTrigger(SettingsChoiceMenu menu) {
    auto* trigger = new PremiumChoiceTrigger(SettingsChoiceMenuInfo::anchorID(menu), SettingsChoiceMenuInfo::title(menu),
                                             SettingsChoiceMenuInfo::choiceTitles(menu)[std::size_t(currentChoiceIndex(menu))]);
    QObject::connect(trigger, &QAbstractButton::clicked, this, [this, menu] { toggleChoiceMenu(menu); });
    triggers_[menu] = trigger;
    return trigger;
}

// Lays out two choice triggers and two switches, separated by dividers. The switches start from
// the member copies and write back through the setters, which ignore an unchanged value.
QWidget* SettingsPopoutView::buildListCard() {
    auto* card = new QWidget;
    auto* layout = column(card, 0);
    auto* header = sectionHeader(LucideIconName::layoutList, QStringLiteral("Listener list"),
                                 QStringLiteral("Set the default view and row rhythm."));
    header->setContentsMargins(0, 0, 0, 7);
    layout->addWidget(header);
    layout->addWidget(controlRow(QStringLiteral("Open showing"), QStringLiteral("The view when Quaylight opens"),
                                 choiceTrigger(SettingsChoiceMenu::defaultFilter)));
    layout->addWidget(cardDivider());
    layout->addWidget(controlRow(QStringLiteral("Row size"), QStringLiteral("Comfortable or compact spacing"),
                                 choiceTrigger(SettingsChoiceMenu::rowDensity)));
    layout->addWidget(cardDivider());
    auto* system = rowSwitch(QStringLiteral("System & background ports"), showSystem_);
    QObject::connect(system, &QAbstractButton::toggled, this, [this](bool on) { setShowSystem(on); });
    layout->addWidget(controlRow(QStringLiteral("System & background ports"),
                                 QStringLiteral("Include quieter listeners normally kept out of view"), system));
    layout->addWidget(cardDivider());
    auto* autoClose = rowSwitch(QStringLiteral("Close after opening"), autoCloseAfterOpening_);
    QObject::connect(autoClose, &QAbstractButton::toggled, this, [this](bool on) { setAutoCloseAfterOpening(on); });
    layout->addWidget(controlRow(QStringLiteral("Close after opening"),
                                 QStringLiteral("Dismiss Quaylight after Open Browser or Focus App"), autoClose));
    return card;
}

// ---- Choice menus

int SettingsPopoutView::currentChoiceIndex(SettingsChoiceMenu menu) const {
    // The enum's underlying value is the index into the menu's titles. The enum order and the
    // title order must therefore match; selectChoice maps back through allCases in that same
    // order.
    switch (menu) {
        case SettingsChoiceMenu::defaultFilter: return int(defaultFilter_);
        case SettingsChoiceMenu::rowDensity: return int(rowDensity_);
        case SettingsChoiceMenu::batteryMode: return int(batteryMode_);
    }
    // Reached only for a value outside the listed cases; index 0 is used then.
    return 0;
}

// Clicking the open menu's trigger closes it. Clicking another trigger switches menus directly,
// because showChoiceMenu retires the old surface itself. The highlight starts on the current
// choice.
void SettingsPopoutView::toggleChoiceMenu(SettingsChoiceMenu menu) {
    if (activeChoiceMenu_ == menu) {
        closeChoiceMenu();
        return;
    }
    activeChoiceMenu_ = menu;
    choiceHighlightedIndex_ = currentChoiceIndex(menu);
    showChoiceMenu();
}

// Returns early when no menu is open, so the outside click, Escape, a pick and hideEvent can all
// call it in any order.
void SettingsPopoutView::closeChoiceMenu() {
    if (!activeChoiceMenu_) return;
    activeChoiceMenu_.reset();
    // The row pointers belong to the surface being retired, so they are dropped with it.
    menuRows_.clear();
    retireWidget(menuSurface_);
    menuSurface_ = nullptr;
    menuLayer_->hide();
    // The cards become reachable again for assistive technology once the overlay is gone.
    column_->setHiddenFromAccessibility(false);
    refreshTriggers();
}

// Rebuilds the surface from scratch for activeChoiceMenu_, which the caller must already have set.
// Any previous surface is retired first.
void SettingsPopoutView::showChoiceMenu() {
    retireWidget(menuSurface_);
    menuRows_.clear();
    const auto menu = *activeChoiceMenu_;
    // Parented to the layer, which fills the popout's rect, so the surface's geometry is in popout
    // coordinates.
    menuSurface_ = new PremiumMenuSurface(SettingsChoiceMenuInfo::width, menuLayer_);
    menuSurface_->setAccessibleName(SettingsChoiceMenuInfo::title(menu) + QStringLiteral(" choices"));
    menuSurface_->setFocusPolicy(Qt::StrongFocus);
    // The popout filters the surface's key presses. The row buttons take no focus, so arrow keys
    // and Enter always arrive at the surface.
    menuSurface_->installEventFilter(this);
    const auto titles = SettingsChoiceMenuInfo::choiceTitles(menu);
    for (int i = 0; i < int(titles.size()); ++i) {
        PremiumMenuButtonFields fields;
        fields.title = titles[std::size_t(i)];
        // For example, a menu whose current choice is 1, opened through toggleChoiceMenu, both
        // highlights and marks row 1.
        fields.isHighlighted = i == choiceHighlightedIndex_;
        fields.isCurrentChoice = i == currentChoiceIndex(menu);
        auto* button = new PremiumMenuButton(fields);
        button->setFocusPolicy(Qt::NoFocus);
        // Hovering a row moves the keyboard highlight to it, so Enter after hovering picks the
        // hovered row. Leaving a row keeps the highlight where it is.
        QObject::connect(button, &PremiumMenuButton::hoverChanged, this, [this, i](bool inside) {
            if (!inside) return;
            choiceHighlightedIndex_ = i;
            for (int r = 0; r < int(menuRows_.size()); ++r) menuRows_[std::size_t(r)]->setHighlighted(r == i);
        });
        // selectChoice runs before closeChoiceMenu, so the triggers that closeChoiceMenu refreshes
        // already show the new value.
        QObject::connect(button, &QAbstractButton::clicked, this, [this, menu, i] {
            selectChoice(menu, i);
            closeChoiceMenu();
        });
        menuSurface_->addRow(button);
        menuRows_.push_back(button);
    }
    // The layer is sized to the popout before it is shown, so it catches clicks anywhere outside
    // the menu.
    menuLayer_->setGeometry(rect());
    column_->setHiddenFromAccessibility(true);
    menuLayer_->show();
    menuLayer_->raise();
    menuSurface_->show();
    placeChoiceMenu();
    refreshTriggers();
    // The menu takes the keyboard once it is on screen.
    QTimer::singleShot(0, menuSurface_, [surface = menuSurface_] {
        // The null check skips the focus call if the surface has gone before the deferred call
        // runs.
        if (!surface) return;
        surface->setFocus(Qt::PopupFocusReason);
        announceHighlightedMenuRow(surface);
    });
}

// Finds the trigger's rect by its anchor ID and asks SettingsChoiceMenuInfo for the menu's centre.
// The surface's top-left is then the centre minus half its size. For instance, a centre of (160,
// 200) with a surface of, say, 220 by 120 puts the rect at (50, 140).
void SettingsPopoutView::placeChoiceMenu() {
    if (!activeChoiceMenu_ || !menuSurface_) return;
    const auto anchors = collectChoiceAnchors(this);
    const auto found = anchors.find(SettingsChoiceMenuInfo::anchorID(*activeChoiceMenu_));
    // When the trigger is not among the anchors, the surface is hidden instead of being left at a
    // stale place. activeChoiceMenu_ stays set.
    if (found == anchors.end()) {
        menuSurface_->hide();
        return;
    }
    const QPointF centre =
        SettingsChoiceMenuInfo::position(QRectF(found->second), *activeChoiceMenu_, QSizeF(size()));
    const QSize surfaceSize(int(SettingsChoiceMenuInfo::width), int(SettingsChoiceMenuInfo::height(*activeChoiceMenu_)));
    menuSurface_->setGeometry(QRect(QPoint(int(centre.x() - surfaceSize.width() / 2.0),
                                           int(centre.y() - surfaceSize.height() / 2.0)),
                                    surfaceSize));
}

// Updates every trigger, not only the changed one, so each value text and expanded state matches
// the members.
void SettingsPopoutView::refreshTriggers() {
    for (auto [menu, trigger] : triggers_) {
        trigger->setValue(SettingsChoiceMenuInfo::choiceTitles(menu)[std::size_t(currentChoiceIndex(menu))]);
        trigger->setExpanded(activeChoiceMenu_ == menu);
    }
}

// Wrapping or stopping at the ends is left to movedHighlight. Every row is then reset, so only the
// row at the new index shows the highlight.
void SettingsPopoutView::moveChoiceHighlight(int step) {
    if (!activeChoiceMenu_) return;
    const int count = SettingsChoiceMenuInfo::choiceCount(*activeChoiceMenu_);
    choiceHighlightedIndex_ = SettingsChoiceMenuInfo::movedHighlight(choiceHighlightedIndex_, step, count);
    for (int r = 0; r < int(menuRows_.size()); ++r) menuRows_[std::size_t(r)]->setHighlighted(r == choiceHighlightedIndex_);
}

void SettingsPopoutView::activateHighlightedChoice() {
    if (!activeChoiceMenu_) return;
    const auto menu = *activeChoiceMenu_;
    // Enter does nothing when isValidHighlight rejects the index for this menu's choice count.
    if (!SettingsChoiceMenuInfo::isValidHighlight(choiceHighlightedIndex_, SettingsChoiceMenuInfo::choiceCount(menu)))
        return;
    selectChoice(menu, choiceHighlightedIndex_);
    closeChoiceMenu();
}

// index must lie within allCases of that menu's enum. Because the setters ignore an unchanged
// value, picking the current choice stores nothing.
void SettingsPopoutView::selectChoice(SettingsChoiceMenu menu, int index) {
    switch (menu) {
        case SettingsChoiceMenu::defaultFilter: setDefaultFilter(allCases<DefaultFilterSetting>()[std::size_t(index)]); break;
        case SettingsChoiceMenu::rowDensity: setRowDensity(allCases<Density>()[std::size_t(index)]); break;
        case SettingsChoiceMenu::batteryMode: setBatteryMode(allCases<BatteryMode>()[std::size_t(index)]); break;
    }
    refreshTriggers();
}

// Only key presses on the open surface are handled here. Other keys fall through to the surface's
// own handling, and every other event goes to the base class.
bool SettingsPopoutView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == menuSurface_ && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
            case Qt::Key_Down: moveChoiceHighlight(1); return true;
            case Qt::Key_Up: moveChoiceHighlight(-1); return true;
            case Qt::Key_Return:
            case Qt::Key_Enter: activateHighlightedChoice(); return true;
            case Qt::Key_Escape: closeChoiceMenu(); return true;
            default: return false;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SettingsPopoutView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The layer follows the popout's full size even while hidden, and an open menu is re-anchored
    // to its trigger's new place.
    menuLayer_->setGeometry(rect());
    placeChoiceMenu();
}

void SettingsPopoutView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Each time the popout appears, the startup switch shows the system's current login-item
    // state.
    reconcileLaunchAtLogin();
}

void SettingsPopoutView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Hiding the popout closes any open menu, so the next show starts without one.
    closeChoiceMenu();
}

// ---- Write-back: each change once, never the initial value.

void SettingsPopoutView::setDefaultFilter(DefaultFilterSetting value) {
    if (value == defaultFilter_) return;
    defaultFilter_ = value;
    display_.setDefaultFilter(value);
}

void SettingsPopoutView::setRowDensity(Density value) {
    if (value == rowDensity_) return;
    rowDensity_ = value;
    display_.setRowDensity(value);
    // Only the density and field changes are reported to the owner; the filter and battery mode
    // are only stored.
    if (callbacks_.onDisplaySettingsChange) callbacks_.onDisplaySettingsChange();
}

void SettingsPopoutView::setFields(const RowVisibleFields& value) {
    if (value == fields_) return;
    fields_ = value;
    display_.setVisibleFields(value);
    // The field tiles are redrawn from the new fields_ after storing.
    refreshFieldTiles();
    if (callbacks_.onDisplaySettingsChange) callbacks_.onDisplaySettingsChange();
}

void SettingsPopoutView::setLastScanned(std::optional<QString> text) {
    if (text == lastScanned_) return;
    lastScanned_ = std::move(text);
    // Before the label is built, only the member changes.
    if (!lastScannedLabel_) return;
    lastScannedLabel_->setText(lastScanned_.value_or(QString()));
    // With no text, the label is hidden instead of leaving an empty line.
    lastScannedLabel_->setVisible(lastScanned_.has_value());
}

void SettingsPopoutView::setShowSystem(bool value) {
    if (value == showSystem_) return;
    showSystem_ = value;
    deps_.defaults->setBool(SettingsKeys::showSystemRows, value);
    // Besides being stored, the new value goes to the owner through setShowSystem.
    if (callbacks_.setShowSystem) callbacks_.setShowSystem(value);
}

void SettingsPopoutView::setBatteryMode(BatteryMode value) {
    if (value == batteryMode_) return;
    batteryMode_ = value;
    display_.setBatteryMode(value);
}

void SettingsPopoutView::setShowAgentActivity(bool value) {
    if (value == showAgentActivity_) return;
    showAgentActivity_ = value;
    deps_.defaults->setBool(SettingsKeys::showAgentActivity, value);
}

void SettingsPopoutView::setAutoCloseAfterOpening(bool value) {
    if (value == autoCloseAfterOpening_) return;
    autoCloseAfterOpening_ = value;
    deps_.defaults->setBool(SettingsKeys::autoCloseAfterOpening, value);
}

// ---- Launch at login

void SettingsPopoutView::reconcileLaunchAtLogin() {
    // Without a launch-at-login manager nothing changes. Otherwise the system's status decides the
    // stored flag and the switch's presentation.
    if (deps_.launchAtLogin == nullptr) return;
    const auto status = deps_.launchAtLogin->status();
    deps_.defaults->setBool(SettingsKeys::launchAtLoginEnabled, status == LoginItem::Status::enabled);
    render(LaunchAtLoginReconciler::presentation(status));
}

// After registering or unregistering, the status is read back rather than trusting the result, so
// the stored flag follows what the system reports. The presentation, built from the request, the
// result and the status, decides whether to open the system's login items settings.
void SettingsPopoutView::applyLaunchAtLoginToggle(bool enabled) {
    if (deps_.launchAtLogin == nullptr) return;
    const auto result = enabled ? deps_.launchAtLogin->registerItem() : deps_.launchAtLogin->unregisterItem();
    const auto status = deps_.launchAtLogin->status();
    deps_.defaults->setBool(SettingsKeys::launchAtLoginEnabled, status == LoginItem::Status::enabled);
    const auto presentation = LaunchAtLoginReconciler::presentation(enabled, result, status);
    if (presentation.openLoginItemsSettings) deps_.launchAtLogin->openLoginItemsSettings();
    render(presentation);
}

void SettingsPopoutView::render(const LaunchAtLoginReconciler::Presentation& presentation) {
    startupNeedsApproval_ = presentation.needsApproval;
    startupFailureCaption_ =
        presentation.caption ? std::optional<QString>(QString::fromStdString(*presentation.caption)) : std::nullopt;
    // The stored flag is written only when the shown state actually changes.
    if (launchAtLoginOn_ != presentation.toggleOn) {
        launchAtLoginOn_ = presentation.toggleOn;
        deps_.defaults->setBool(SettingsKeys::launchAtLoginEnabled, launchAtLoginOn_);
    }
    // The system's state is shown, never taken for a user's request.
    if (loginSwitch_ != nullptr) {
        // setChecked would emit toggled; the blocker keeps that signal from reaching any handler.
        const QSignalBlocker blocker(loginSwitch_);
        loginSwitch_->setChecked(launchAtLoginOn_);
        loginSwitch_->update();
    }
    // The startup rows are rebuilt from needsApproval and the failure caption set above.
    refreshStartupRows();
}

}  // namespace quaylight
