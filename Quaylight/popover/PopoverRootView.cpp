/*
 * Implements the panel's root widget and its page routing. The constructor builds a Surface with a
 * RevealEffect, then a column holding the header, two notice banners, a QStackedWidget of pages
 * and a Quit footer, and finally a ConfirmationOverlay above all of it. Each apply stores the new
 * PopoverInputs and calls refresh. refresh derives the presentation, updates the header, banners
 * and reveal, picks the main page through mainAreaChoice, and shows or clears the stop card. User
 * choices leave through actions_ and commands_. Besides the pages' own state, only showSettings_,
 * wasRevealed_ and revealProgress_ persist here between refreshes.
 */
#include "Quaylight/popover/PopoverRootView.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "Quaylight/design/controls/AccessibilityHiddenColumn.h"
#include "Quaylight/design/controls/Surface.h"
#include "Quaylight/design/platform/ReduceMotion.h"
#include "Quaylight/design/theme/PremiumTheme.h"
#include "Quaylight/popover/PopoverBinding.h"
#include "Quaylight/popover/cards/ConfirmationOverlay.h"
#include "Quaylight/popover/frame/DisplayText.h"
#include "Quaylight/popover/frame/LoadingIndicator.h"
#include "Quaylight/popover/frame/NoticeBanner.h"
#include "Quaylight/popover/frame/PopoverHeader.h"
#include "Quaylight/popover/frame/PopoverWidgets.h"
#include "Quaylight/popover/frame/RevealEffect.h"
#include "Quaylight/popover/list/ListenerListView.h"
#include "Quaylight/popover/model/AgentBodyDecisions.h"
#include "Quaylight/popover/model/ConfirmationCards.h"
#include "Quaylight/popover/pages/AgentsPage.h"
#include "Quaylight/popover/pages/FirstRunPages.h"
#include "Quaylight/popover/pages/ListStateContents.h"
#include "Quaylight/popover/pages/PageHolder.h"
#include "Quaylight/popover/pages/SettingsPage.h"

namespace quaylight {

namespace {

// The indicator sits centred between two equal stretches, so it stays in the middle of whatever
// height the stack gives the page.
QWidget* loadingPage(QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* loading = new QVBoxLayout(page);
    loading->setContentsMargins(0, 0, 0, 0);
    loading->setSpacing(0);
    loading->addStretch(1);
    loading->addWidget(new LoadingIndicator(page), 0, Qt::AlignHCenter);
    loading->addStretch(1);
    return page;
}

// The strip with Quit under the pages that have no footer of their own.
QWidget* rootFooter(std::function<void()> quit, QWidget* parent) {
    auto* footer = new QWidget(parent);
    auto* strip = new QVBoxLayout(footer);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->setSpacing(0);
    strip->addWidget(makeHairline(footer));
    auto* row = new QHBoxLayout;
    // The Quit button is pushed to the right edge by the stretch, 16 pixels in from each side, in
    // a row held at 42 pixels high.
    row->setContentsMargins(16, 0, 16, 0);
    row->addStretch(1);
    row->addWidget(makeQuitButton(std::move(quit), footer));
    auto* holder = new QWidget(footer);
    holder->setFixedHeight(42);
    holder->setLayout(row);
    strip->addWidget(holder);
    return footer;
}

std::optional<QString> qOptional(const std::optional<std::string>& text) {
    // An absent text stays absent rather than becoming an empty QString.
    return text ? std::optional(QString::fromStdString(*text)) : std::nullopt;
}

}  // namespace

PopoverRootView::PopoverRootView(PopoverActions actions, PopoverCommands commands, QWidget* parent, PopoverPages pages)
    : QWidget(parent), actions_(actions), commands_(std::move(commands)) {
    setObjectName(QStringLiteral("popoverRoot"));
    setFixedSize(width, height);
    setPalette(PremiumTheme::darkPalette());

    surface_ = new Surface(nullptr, this);
    // Kept covering the whole view by resizeEvent.
    surface_->setGeometry(rect());
    revealEffect_ = new RevealEffect(surface_);
    surface_->setGraphicsEffect(revealEffect_);
    column_ = new AccessibilityHiddenColumn(surface_);
    surface_->contentLayout()->addWidget(column_);
    // This must run before anything touches ports_, which buildColumn creates; the line that wires
    // the overlay below depends on it.
    buildColumn(std::move(pages));

    // Created after the surface as a later child of the same parent, so Qt stacks it above the
    // column.
    overlay_ = new ConfirmationOverlay(this);
    overlay_->onCancel = [this] { cancelShown(); };
    overlay_->onConfirm = [this] { confirmShown(); };
    ports_->stackMenusUnder(overlay_);
    // The first refresh runs with default inputs, so every page and banner starts in a consistent
    // state before any apply.
    refresh();
}

void PopoverRootView::buildColumn(PopoverPages pages) {
    auto* column = new QVBoxLayout(column_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    header_ = new PopoverHeader(column_);
    header_->onCloseSettings = [this] { setShowSettings(false); };
    header_->onSearch = [this] { ports_->chooseSearch(); };
    header_->onSettings = [this] {
        // Any open port menu is closed before the settings page replaces the list.
        ports_->closeMenus();
        setShowSettings(true);
    };
    column->addWidget(header_);
    column->addWidget(makeHairline(column_));

    banner_ = new NoticeBanner(column_);
    banner_->hide();
    banner_->onDismiss = [this] {
        // The notice is recomputed from the current state at click time, so the dismissal goes to
        // whichever source currently wins: agent connection notices go to commands_, all others go
        // to the stops.
        auto notice = chooseNotice(presentation(), showSettings_, inputs_.panelMode, inputs_.actionNotice,
                                   inputs_.stops.notice);
        if (!notice) return;
        if (notice->source == NoticeChoice::Source::agentConnections) {
            if (commands_.dismissActionNotice) commands_.dismissActionNotice();
        } else {
            actions_.stops.dismissNotice();
        }
    };
    column->addWidget(banner_);
    // With Dismissal::none this banner cannot be dismissed; it shows exactly while the inputs
    // carry a settings file notice.
    settingsFileBanner_ = new NoticeBanner(column_, NoticeBanner::Dismissal::none);
    settingsFileBanner_->setObjectName(QStringLiteral("settingsFileNotice"));
    settingsFileBanner_->hide();
    column->addWidget(settingsFileBanner_);

    main_ = new QStackedWidget(column_);
    // Stretch factor 1 gives the page stack all the height the header, banners and footer leave
    // over.
    column->addWidget(main_, 1);
    loadingPage_ = loadingPage(main_);
    // Made before the agents page because that page's slot is placed inside the ports page just
    // below.
    ports_ = new PortsPage(inputs_, commands_, actions_.ports, actions_.stops, this, main_);
    AgentsPage::Hooks hooks;
    hooks.closeMenus = [this] { ports_->closeMenus(); };
    hooks.toggleRow = [this](const std::string& rowKey) { toggleAgentRow(rowKey); };
    agents_ = std::make_unique<AgentsPage>(inputs_, commands_, actions_.agents, actions_.stops, std::move(hooks), main_);
    ports_->adoptAgentsSlot(agents_->slot());
    errorPage_ = std::make_unique<PageHolder>(main_);
    // Filled when their page comes on screen (refreshMainArea).
    firstRun_ = std::make_unique<FirstRunPages>(pages, commands_, main_);
    settings_ = std::make_unique<SettingsPage>(std::move(pages), commands_, [this] { setShowSettings(false); }, main_);
    // All six pages join the stack once; refreshMainArea switches between them by pointer, so
    // their order here does not matter.
    for (auto* p : {loadingPage_, ports_->page(), errorPage_->widget(), firstRun_->offer(), firstRun_->tour(),
                    settings_->widget()})
        main_->addWidget(p);

    rootFooter_ = rootFooter(
        [this] {
            // commands_.quit is checked at click time, so an unset quit makes the button do
            // nothing.
            if (commands_.quit) commands_.quit();
        },
        column_);
    column->addWidget(rootFooter_);
}

PopoverSurface PopoverRootView::presentation() const {
    // Depends only on the two onboarding flags in the inputs.
    return firstRunSurface(inputs_.launchAtLoginOfferCompleted, inputs_.onboardingComplete);
}

std::optional<std::string> PopoverRootView::lastScannedText() const {
    return quaylight::lastScannedText(presentation(), inputs_.ports.state, QLocale::system());
}

PopoverRootView::~PopoverRootView() {
    // Before any part of the view goes: the binding's commands and pending updates reach
    // the view.
    binding_.reset();
}

void PopoverRootView::adoptBinding(std::unique_ptr<PopoverBinding> binding) { binding_ = std::move(binding); }

void PopoverRootView::apply(const PopoverInputs& inputs) {
    // The whole inputs value is replaced and everything is refreshed; no diffing happens at this
    // level.
    inputs_ = inputs;
    refresh();
}

void PopoverRootView::refresh() {
    const PopoverSurface surface = presentation();
    // A card raised over the panel closes whatever menu was open under it.
    if (inputs_.stops.pending.any()) ports_->dropMenus();
    ports_->reconcile();
    // Edge detection: this fires only on a refresh where isRevealed turns from false to true,
    // because wasRevealed_ is updated right after.
    if (inputs_.isRevealed && !wasRevealed_) {
        // The panel opens again: its list comes on screen anew, even when a scan was at hand
        // at once and no loading page came between.
        ports_->comesOnScreenAnew();
    }
    wasRevealed_ = inputs_.isRevealed;
    const ListedPorts& listed = ports_->listed();
    // The optional scoped and model lists are passed as pointers, null when absent.
    header_->set(listenerCountText(surface, inputs_.panelMode, inputs_.currentAgentSessions,
                                   listed.scoped ? &*listed.scoped : nullptr, listed.model ? &*listed.model : nullptr,
                                   inputs_.ports.filter, inputs_.ports.searchText),
                 showSettings_, surface == PopoverSurface::listenerList, inputs_.panelMode);
    refreshBanner(surface);
    // The page depends on the presentation, the settings flag, the scan state and the panel mode;
    // refreshMainArea runs on every refresh, even when the page stays the same.
    refreshMainArea(mainAreaChoice(surface, showSettings_, inputs_.ports.state, inputs_.panelMode));
    refreshReveal();
    const auto shown = shownStop(inputs_.stops.pending);
    // Nothing under a card reacts meanwhile, for a screen reader either: the column leaves
    // the accessible tree, and whatever the reader still holds of it is disabled. Shielded
    // after the card took the focus and unshielded before it hands the focus back, so the
    // focus it hands back lands on an enabled widget.
    if (!shown) shieldColumn(false);
    overlay_->present(shown ? std::optional(confirmationTexts(*shown)) : std::nullopt);
    if (shown) shieldColumn(true);
    // Runs last, after the pages and the overlay have taken their new state.
    ports_->refreshSortMenu();
}

QWidget* PopoverRootView::column() const { return column_; }

QLabel* PopoverRootView::countLabel() const { return header_->countLabel(); }

AgentListView* PopoverRootView::agentList() const { return agents_->list(); }

QWidget* PopoverRootView::stateView() const {
    // The settings, loading and first-run pages have no state view, so for them this returns null.
    if (main_->currentWidget() == errorPage_->widget()) return errorPage_->view();
    if (main_->currentWidget() == ports_->page()) return ports_->stateView();
    return nullptr;
}

void PopoverRootView::shieldColumn(bool shielded) {
    // Returns early when the column is already in the requested state, so repeated refreshes do
    // not toggle the surface.
    if (column_->isHiddenFromAccessibility() == shielded) return;
    // The surface holds nothing but the column: disabled with it, no node under the card
    // stays enabled.
    surface_->setEnabled(!shielded);
    column_->setHiddenFromAccessibility(shielded);
}

void PopoverRootView::refreshBanner(PopoverSurface surface) {
    const auto notice =
        chooseNotice(surface, showSettings_, inputs_.panelMode, inputs_.actionNotice, inputs_.stops.notice);
    // The text is set only when there is a notice; a hidden banner keeps its old text.
    if (notice) banner_->setText(displayText(notice->text));
    banner_->setVisible(notice.has_value());
    if (inputs_.settingsFileNotice) settingsFileBanner_->setText(displayText(*inputs_.settingsFileNotice));
    settingsFileBanner_->setVisible(inputs_.settingsFileNotice.has_value());
}

QWidget* PopoverRootView::pageWidget(MainPage page) const {
    switch (page) {
        case MainPage::settings: return settings_->widget();
        case MainPage::launchAtLoginOffer: return firstRun_->offer();
        case MainPage::walkthrough: return firstRun_->tour();
        case MainPage::loading: return loadingPage_;
        case MainPage::scanError: return errorPage_->widget();
        // The listener page has no case of its own and falls through to the ports page below.
        case MainPage::listenerContent: break;
    }
    return ports_->page();
}

void PopoverRootView::refreshMainArea(const MainAreaChoice& choice) {
    // While pages change places Qt hands the keyboard of a page that leaves to the next
    // focusable widget, often the search field: that is no choice of the user's.
    ports_->setPagesSettling(true);
    // A scope guard: setPagesSettling(false) runs on every way out of this function, including the
    // early case breaks.
    const struct Settled {
        PortsPage* ports;
        ~Settled() { ports->setPagesSettling(false); }
    } settled{ports_};
    // Checked before setCurrentWidget, so this detects a switch from another page to the listener
    // page, not a refresh that stays there.
    if (main_->currentWidget() != ports_->page()) {
        // The listener content comes on screen anew, with nobody's choice of the keys yet.
        ports_->comesOnScreenAnew();
    }
    rootFooter_->setVisible(choice.rootFooter);
    // A page that left the screen is dropped: the next time it comes, it starts afresh from
    // the stored settings and flags.
    if (choice.page != MainPage::settings) settings_->drop();
    // The first-run pages not chosen are dropped the same way as the settings page above.
    firstRun_->dropAllBut(choice.page);
    main_->setCurrentWidget(pageWidget(choice.page));
    switch (choice.page) {
        // show is called on every refresh while settings are on screen, with the current
        // showSystem flag and scan time.
        case MainPage::settings: settings_->show(inputs_.ports.showSystem, qOptional(lastScannedText())); break;
        case MainPage::launchAtLoginOffer:
        case MainPage::walkthrough: firstRun_->fill(choice.page); break;
        case MainPage::loading: break;
        case MainPage::scanError: {
            // failed is used without a check: mainAreaChoice is relied on to pick scanError only
            // while the state holds PortsFailed.
            const auto* failed = std::get_if<PortsFailed>(&inputs_.ports.state);
            ListStateContent content = scanErrorContent(displayText(failed->message), commands_);
            const QString key = stateKey(content);
            // PageHolder gets a key for the content and a builder; the content is used only
            // through that builder, which moves it into a new ListStateView.
            errorPage_->showState(key, [&] { return new ListStateView(std::move(content)); });
            break;
        }
        case MainPage::listenerContent:
            ports_->refresh();
            // The agents tab is refreshed only when the panel mode is not ports alone.
            if (inputs_.panelMode != PanelMode::ports) agents_->refresh();
            break;
    }
}

void PopoverRootView::setShowSettings(bool shown) {
    showSettings_ = shown;
    refresh();
}

void PopoverRootView::toggleAgentRow(const std::string& rowKey) {
    // Shown at once; the owner's copy comes back with the next inputs.
    inputs_.agentsTab.expandedRowKey = toggledExpansion(inputs_.agentsTab.expandedRowKey, rowKey);
    agents_->refresh();
    actions_.agents.setExpandedRowKey(inputs_.agentsTab.expandedRowKey);
}

void PopoverRootView::refreshReveal() {
    const bool still = reduceMotionFor(this);
    const bool revealed = inputs_.isRevealed;
    // Deaf to the pointer until revealed, also without motion.
    surface_->setAttribute(Qt::WA_TransparentForMouseEvents, !revealed);
    // The list pulses only when all three hold: the panel is revealed, reduced motion is off and
    // the view is visible.
    ports_->list()->setPulseAllowed(revealed && !still && isVisible());
    revealEffect_->setPose(revealPose(revealProgress_, still));
}

void PopoverRootView::setRevealProgress(double progress) {
    revealProgress_ = progress;
    // Touches only the effect's pose; inputs and pages stay as they are, so this can run once per
    // animation frame.
    revealEffect_->setPose(revealPose(progress, reduceMotionFor(this)));
}

void PopoverRootView::resizeEvent(QResizeEvent*) {
    surface_->resize(size());
    // The overlay follows the view's full rect, so the card always covers everything beneath it.
    overlay_->setGeometry(rect());
}

void PopoverRootView::cancelShown() {
    // A no-op when no stop is pending, for instance after a second cancel.
    if (!inputs_.stops.pending.any()) return;
    actions_.stops.setPending(cancelledShown(inputs_.stops.pending));
}

void PopoverRootView::confirmShown() {
    const auto shown = shownStop(inputs_.stops.pending);
    if (!shown) return;
    // std::visit needs a call for every alternative, so a new request type will not compile until
    // it gets an overload here.
    struct Confirm {
        StopActions& stops;
        void operator()(const KillRequest& r) const { stops.confirmKill(r); }
        void operator()(const ForceKillRequest& r) const { stops.confirmForceKill(r); }
        void operator()(const StopPoolRequest& r) const { stops.confirmStopPool(r); }
        void operator()(const StopVisibleRequest& r) const { stops.confirmStopVisible(r); }
        void operator()(const StopAgentRequest& r) const { stops.confirmStopAgent(r); }
    };
    std::visit(Confirm{actions_.stops}, *shown);
}

}  // namespace quaylight
