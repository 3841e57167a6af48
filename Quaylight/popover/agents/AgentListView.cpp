/*
 * Builds the Agents tab once in the constructor (a stacked page with the summary header and the
 * scrolling section stack, a page for a centred state, and a fixed footer) and afterwards changes
 * it only through apply. apply stores the inputs, moves the keyboard focus off a row that is about
 * to leave, refreshes either the header and sections or the centred state, then the footer, and
 * re-arms one single-shot timer. The timer calls tick, which applies the same inputs again with a
 * later now, so the elapsed labels advance. Rows get their context and their callbacks from
 * contextFor and actionsFor, which read the stored inputs and forward each gesture to the matching
 * member of AgentListCallbacks.
 */
#include "Quaylight/popover/agents/AgentListView.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <limits>

#include "Quaylight/design/controls/RetireWidget.h"
#include "Quaylight/design/theme/PremiumTheme.h"
#include "Quaylight/popover/frame/FilterChip.h"
#include "Quaylight/popover/agents/AgentHostSectionView.h"
#include "Quaylight/popover/agents/AgentRowView.h"
#include "Quaylight/popover/agents/AgentSectionStack.h"
#include "Quaylight/popover/agents/HostIconProvider.h"
#include "Quaylight/popover/frame/DisplayText.h"
#include "Quaylight/popover/frame/ElidedLabel.h"
#include "Quaylight/popover/frame/HoverTint.h"
#include "Quaylight/popover/frame/ListStateView.h"
#include "Quaylight/popover/frame/PopoverWidgets.h"
#include "Quaylight/popover/model/AgentBodyDecisions.h"
#include "Quaylight/popover/model/AgentListTexts.h"

namespace quaylight {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

// Only the warning tint maps to the warning colour; every other tint falls back to the tertiary
// text colour.
QColor tintColor(AgentListState::Tint tint) {
    return tint == AgentListState::Tint::warning ? PremiumTheme::warning() : PremiumTheme::textTertiary();
}

// Gives the state view an object name per kind; a value outside the four listed kinds yields an
// empty name.
QString stateName(AgentListState::Kind kind) {
    switch (kind) {
        case AgentListState::Kind::receiverFailed: return QStringLiteral("receiverFailedState");
        case AgentListState::Kind::connectionEmpty: return QStringLiteral("connectionEmptyState");
        case AgentListState::Kind::providerEmpty: return QStringLiteral("providerEmptyState");
        case AgentListState::Kind::noMatches: return QStringLiteral("noMatchesState");
    }
    return {};
}

}  // namespace

AgentListView::AgentListView(AgentListCallbacks callbacks, std::function<WallTime()> clock,
                             std::shared_ptr<HostIconProvider> icons, QWidget* parent)
    : QWidget(parent), callbacks_(std::move(callbacks)), clock_(std::move(clock)), icons_(std::move(icons)) {
    setObjectName(QStringLiteral("agentList"));
    // A null clock or icon provider is replaced before anything uses it: the section stack made
    // below takes *icons_ by reference, so these two lines must come first.
    if (!clock_) clock_ = wallNow;
    if (!icons_) icons_ = std::make_shared<ThemeHostIconProvider>();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // content_ switches between the list page and the state page; apply picks one by the model's
    // content kind.
    content_ = new QStackedWidget(this);
    listPage_ = new QWidget(content_);
    auto* list = new QVBoxLayout(listPage_);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    buildHeader(list);
    scroll_ = new QScrollArea(listPage_);
    scroll_->setObjectName(QStringLiteral("agentSections"));
    scroll_->setAccessibleName(QStringLiteral("Agent sessions"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_->viewport()->setAutoFillBackground(false);
    styleThinScrollBar(scroll_);
    stack_ = new AgentSectionStack(*icons_, scroll_);
    hoverFollowsPointer(scroll_);
    // setWidget turns the content's background on: off again, so the panel's gradient shows.
    stack_->setAutoFillBackground(false);
    list->addWidget(scroll_, 1);
    content_->addWidget(listPage_);

    statePage_ = new QWidget(content_);
    auto* state = new QVBoxLayout(statePage_);
    state->setContentsMargins(0, 0, 0, 0);
    content_->addWidget(statePage_);
    column->addWidget(content_, 1);

    buildFooter(column);

    // Single-shot: armTimer starts it again after every apply, for the next moment a listed label
    // changes, or stops it.
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, [this] { tick(); });
}

AgentListView::~AgentListView() = default;

// The chips are made in the order of `filters`, and both this function and refreshHeader pair
// chips_ with the entries of AgentListTexts::chips by position.
void AgentListView::buildHeader(QVBoxLayout* column) {
    auto* header = new QWidget(listPage_);
    header->setObjectName(QStringLiteral("agentSummaryHeader"));
    auto* stack = new QVBoxLayout(header);
    stack->setContentsMargins(18, 10, 18, 6);
    stack->setSpacing(6);
    // The two lines are announced together, as one element.
    summaryBlock_ = new QWidget(header);
    summaryBlock_->setObjectName(QStringLiteral("agentSummary"));
    auto* lines = new QVBoxLayout(summaryBlock_);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(6);
    summary_ = new ElidedLabel(PremiumTheme::display(13, PremiumFontWeight::semibold), PremiumTheme::textPrimary(),
                               Qt::ElideRight, summaryBlock_);
    stateLine_ = new ElidedLabel(PremiumTheme::display(11, PremiumFontWeight::regular), PremiumTheme::textSecondary(),
                                 Qt::ElideRight, summaryBlock_);
    stateLine_->hide();
    lines->addWidget(summary_);
    lines->addWidget(stateLine_);
    stack->addWidget(summaryBlock_);

    auto* chips = new QHBoxLayout;
    chips->setContentsMargins(0, 2, 0, 0);
    chips->setSpacing(6);
    const AgentProviderFilter filters[] = {AgentProviderFilter::all, AgentProviderFilter::codex,
                                           AgentProviderFilter::claude};
    for (const auto filter : filters) {
        auto* chip = new FilterChip(header);
        chip->setObjectName(QStringLiteral("agentChip-") + q(AgentListTexts::filterTitle(filter)));
        // A chip does not select itself: the click only reports its filter, and the selected look
        // comes back through the next apply.
        connect(chip, &QAbstractButton::clicked, this, [this, filter] {
            if (callbacks_.onFilterChange) callbacks_.onFilterChange(filter);
        });
        chips->addWidget(chip);
        chips_.push_back(chip);
    }
    chips->addStretch(1);
    stack->addLayout(chips);
    // Named from the start: the chips are in the accessibility tree before the first apply.
    const auto initial = AgentListTexts::chips({}, AgentProviderFilter::all);
    for (std::size_t i = 0; i < initial.size(); ++i)
        chips_[i]->set(q(initial[i].title), q(initial[i].accessibilityLabel), initial[i].selected);
    column->addWidget(header);
}

void AgentListView::buildFooter(QVBoxLayout* column) {
    // The hairline lies over the footer's top edge, above its 41-point row.
    auto* footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("agentFooter"));
    footer->setFixedHeight(42);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->setContentsMargins(16, 0, 16, 0);
    auto* stack = new QVBoxLayout(footer);
    stack->setSpacing(0);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(makeHairline(footer));
    // The same faint white is put back by refreshFooter whenever the footer is not stale.
    footerText_ = new ElidedLabel(PremiumTheme::display(11.5, PremiumFontWeight::regular), white(0.45),
                                  Qt::ElideRight, footer);
    footerText_->setObjectName(QStringLiteral("agentFooterText"));
    footerText_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(footerText_, 1);
    row->addSpacing(8);
    const QFont buttonFont = PremiumTheme::display(11.5, PremiumFontWeight::medium);
    footerConnect_ = new TextButton({}, buttonFont, PremiumTheme::info(), footer);
    footerConnect_->setObjectName(QStringLiteral("agentFooterConnect"));
    footerConnect_->setAccessibleName(QStringLiteral("Connect"));
    footerConnect_->hide();
    // The provider is read from the current inputs when clicked, not captured here, so the link
    // always connects the provider of the latest apply.
    connect(footerConnect_, &QAbstractButton::clicked, this, [this] {
        const auto texts = AgentListTexts::footer(inputs_.freshness, inputs_.connections);
        if (texts.connectProvider && callbacks_.onConnectProvider) callbacks_.onConnectProvider(*texts.connectProvider);
    });
    quit_ = makeQuitButton(
        [this] {
            if (callbacks_.quit) callbacks_.quit();
        },
        footer);
    row->addWidget(footerConnect_);
    row->addWidget(quit_);
    stack->addLayout(row, 1);
    column->addWidget(footer);
}

void AgentListView::apply(const AgentListInputs& inputs) {
    // applied_ makes the first apply run even when its inputs equal the default-constructed ones.
    if (applied_ && inputs == inputs_) return;
    // Worked before inputs_ is overwritten: it is true only for a newly set key, e.g. previous "a"
    // and new "a" gives false (no scroll), none then "b" gives true.
    const bool opened = inputs.expandedRowKey && inputs.expandedRowKey != inputs_.expandedRowKey;
    inputs_ = inputs;
    applied_ = true;
    const bool listed = inputs_.model.content.kind == AgentInventoryListModel::Content::Kind::sections;
    // The row holding the keys may leave (its agent stopped or finished): the keys go to the
    // row that takes its place, in view, never to whichever widget Qt finds next.
    const auto focused = focusedRow();
    // A focused row whose key differs from the row that takes its place is about to be replaced,
    // so the tab takes the focus first; Qt then never moves it to another widget when the row
    // widget goes. With nothing listed, takesFocus is empty and the focus stays on the tab, which
    // refreshState names by its title.
    const auto takesFocus = focused && listed ? rowTakingFocus(*focused, inputs_.model.content.sections) : std::nullopt;
    if (focused && takesFocus != focused->rowKey) setFocus(Qt::OtherFocusReason);
    if (listed) {
        refreshHeader();
        refreshSections();
        content_->setCurrentWidget(listPage_);
        // After refreshSections, so the opened row is already listed in the stack when it is
        // revealed.
        if (opened) stack_->reveal(*inputs_.expandedRowKey);
        if (focused && takesFocus && takesFocus != focused->rowKey) focusRow(*takesFocus);
    } else {
        refreshState();
        content_->setCurrentWidget(statePage_);
    }
    refreshFooter();
    // Armed on the state page too; there no rows are gathered, so the timer is stopped or armed by
    // what nextLabelChange says of an empty list.
    armTimer();
}

void AgentListView::refreshHeader() {
    const auto& model = inputs_.model;
    summary_->setText(q(model.summaryLine));
    stateLine_->setText(model.stateLine ? q(*model.stateLine) : QString());
    // isHidden equal to has_value means the shown visibility is wrong; only then is setVisible
    // called, so an unchanged line is not touched.
    if (stateLine_->isHidden() == model.stateLine.has_value()) stateLine_->setVisible(model.stateLine.has_value());
    // The block and the tab are spoken as the summary, then ", " and the state line when one
    // shows.
    const QString spoken = model.stateLine ? q(model.summaryLine + ", " + *model.stateLine) : q(model.summaryLine);
    if (summaryBlock_->accessibleName() != spoken) summaryBlock_->setAccessibleName(spoken);
    // The tab holds the keys when their row leaves: it is named by what it shows.
    if (accessibleName() != spoken) setAccessibleName(spoken);
    const auto chips = AgentListTexts::chips(model, inputs_.filter);
    // Bounded by both sizes, so a longer or shorter chip list never indexes past chips_.
    for (std::size_t i = 0; i < chips.size() && i < chips_.size(); ++i)
        chips_[i]->set(q(chips[i].title), q(chips[i].accessibilityLabel), chips[i].selected);
}

void AgentListView::refreshState() {
    const auto state = AgentListTexts::state(inputs_.model.content.kind, inputs_.filter, inputs_.connections,
                                             inputs_.receiverFailure);
    // No state from the texts leaves the page as it was.
    if (!state) return;
    // The tab's name follows the title even when the state view itself is kept.
    if (accessibleName() != q(state->title)) setAccessibleName(q(state->title));
    // The view is rebuilt only when no view exists or the state differs from the one shown; the
    // old view is handed to retireWidget.
    if (stateView_ && state == shownState_) return;
    retireWidget(stateView_);
    ListStateContent stateContent;
    stateContent.name = stateName(state->kind);
    stateContent.spacing = state->spacing;
    stateContent.horizontalPadding = 32;
    stateContent.lucide = state->icon;
    stateContent.iconColor = tintColor(state->tint);
    stateContent.title = q(state->title);
    // A receiver failure is another program's text: shown as plain, safe text that wraps.
    stateContent.detail = displayText(state->detail);
    stateContent.buttonsTopPadding = 2;
    for (const auto& button : state->buttons) {
        // Each button captures its own action by value and dispatches on its kind when pressed; an
        // unset callback makes the press do nothing.
        stateContent.buttons.push_back({q(button.title), button.kind, [this, action = button.action] {
                                    switch (action.kind) {
                                        case AgentListAction::Kind::connect:
                                            if (callbacks_.onConnectProvider) callbacks_.onConnectProvider(action.provider);
                                            break;
                                        case AgentListAction::Kind::showAllAgents:
                                            if (callbacks_.onFilterChange)
                                                callbacks_.onFilterChange(AgentProviderFilter::all);
                                            break;
                                        case AgentListAction::Kind::retryReceiver:
                                            if (callbacks_.onRetryReceiver) callbacks_.onRetryReceiver();
                                            break;
                                    }
                                }});
    }
    stateView_ = new ListStateView(std::move(stateContent), statePage_);
    statePage_->layout()->addWidget(stateView_);
    shownState_ = state;
}

void AgentListView::refreshFooter() {
    const auto footer = AgentListTexts::footer(inputs_.freshness, inputs_.connections);
    footerText_->setText(q(footer.text));
    footerText_->setColor(footer.stale ? PremiumTheme::warning() : white(0.45));
    if (footerText_->accessibleName() != q(footer.text)) footerText_->setAccessibleName(q(footer.text));
    const bool connectShown = footer.connectProvider.has_value();
    if (connectShown) {
        // Text and label are touched only while the link shows; updateGeometry lets the row give
        // the button its new width.
        if (footerConnect_->text() != q(footer.connectTitle)) {
            footerConnect_->setText(q(footer.connectTitle));
            footerConnect_->updateGeometry();
        }
        if (footerConnect_->accessibleName() != q(footer.connectAccessibilityLabel))
            footerConnect_->setAccessibleName(q(footer.connectAccessibilityLabel));
    }
    // Same check as the state line: visibility is set only when it disagrees with connectShown.
    if (footerConnect_->isHidden() == connectShown) footerConnect_->setVisible(connectShown);
}

void AgentListView::armTimer() {
    // Every listed row of every section counts, not only the rows that are widgets, so a row made
    // later while scrolling already carries a current label.
    std::vector<AgentSessionSnapshot> shown;
    if (inputs_.model.content.kind == AgentInventoryListModel::Content::Kind::sections) {
        for (const auto& section : inputs_.model.content.sections)
            shown.insert(shown.end(), section.rows.begin(), section.rows.end());
    }
    nextTick_ = AgentListTexts::nextLabelChange(inputs_.now, shown);
    if (!nextTick_) {
        timer_->stop();
        return;
    }
    // Rounded up so the timer never fires before the moment: 1.2 ms away waits 2 ms.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*nextTick_ - inputs_.now);
    // A change weeks away is more than a timer holds: it wakes within its range and arms again.
    timer_->start(static_cast<int>(std::clamp<std::int64_t>(wait.count(), 0, std::numeric_limits<int>::max())));
}

void AgentListView::tick() {
    // Only `now` differs from the stored inputs, which is enough for apply's equality check to let
    // the refresh through.
    AgentListInputs next = inputs_;
    // The clock may lag the moment the timer was armed for by a hair: never go back.
    next.now = std::max(clock_(), nextTick_.value_or(inputs_.now));
    apply(next);
}

QString AgentListView::summaryText() const { return summary_->text(); }

std::optional<QString> AgentListView::stateLineText() const {
    // The state line's text is reported only while it shows.
    if (stateLine_->isHidden()) return std::nullopt;
    return stateLine_->text();
}

QWidget* AgentListView::stateView() const {
    // stateView_ outlives a switch to the list page; it is reported only while the state page is
    // current.
    return content_->currentWidget() == statePage_ ? stateView_ : nullptr;
}

QString AgentListView::footerText() const { return footerText_->text(); }

QColor AgentListView::footerTextColor() const { return footerText_->color(); }

TextButton* AgentListView::footerConnect() const { return footerConnect_->isHidden() ? nullptr : footerConnect_; }

std::vector<std::string> AgentListView::sectionOrder() const { return stack_->sectionOrder(); }

AgentHostSectionView* AgentListView::section(const std::string& id) const { return stack_->section(id); }

std::size_t AgentListView::rowCount() const { return stack_->rowCount(); }

// Expansion is matched by row key and the focus label by the session's stable id; a missing focus
// label leaves the context's default.
AgentRowContext AgentListView::contextFor(const AgentSessionSnapshot& session) const {
    AgentRowContext context;
    context.now = inputs_.now;
    const std::string rowKey = session.rowKey();
    context.isExpanded = inputs_.expandedRowKey == rowKey;
    if (auto found = inputs_.focusLabelByID.find(session.id.stableID()); found != inputs_.focusLabelByID.end())
        context.focusLabel = found->second;
    // By row key: a finished row answers for itself, never with its live twin's Stop.
    context.stopAvailability = rowStopAvailability(session, inputs_.stopAvailabilityByID);
    return context;
}

AgentRowActions AgentListView::actionsFor(const AgentSessionSnapshot& session) {
    // Builds one closure per callback member; each captures the session by value and reads the
    // member when pressed, skipping an empty callback.
    const auto call = [this, session](std::function<void(const AgentSessionSnapshot&)> AgentListCallbacks::*member) {
        return [this, session, member] {
            if (const auto& callback = callbacks_.*member) callback(session);
        };
    };
    AgentRowActions actions;
    actions.onToggleExpanded = call(&AgentListCallbacks::onToggleExpanded);
    actions.onFocusApp = call(&AgentListCallbacks::onFocusApp);
    actions.onStopAgent = call(&AgentListCallbacks::onStopAgent);
    actions.onViewRelatedPorts = call(&AgentListCallbacks::onViewRelatedPorts);
    actions.onViewProviderPorts = call(&AgentListCallbacks::onViewProviderPorts);
    return actions;
}

// Searches only the rows that are widgets, sections in their shown order; focus on any other
// widget inside the stack gives none. The place carries the section's position and the row's index
// among all its listed rows.
std::optional<AgentRowPlace> AgentListView::focusedRow() const {
    const QWidget* focused = QApplication::focusWidget();
    if (!focused || !stack_->isAncestorOf(focused)) return std::nullopt;
    const auto& order = stack_->sectionOrder();
    for (std::size_t s = 0; s < order.size(); ++s) {
        const auto* section = stack_->section(order[s]);
        for (const auto* row : section->rows()) {
            if (row != focused && !row->isAncestorOf(focused)) continue;
            if (const auto index = section->rowIndex(row->rowKey()))
                return AgentRowPlace{row->rowKey(), order[s], s, *index};
        }
    }
    return std::nullopt;
}

void AgentListView::focusRow(const std::string& rowKey) {
    // Revealed first so the row has a widget to focus; if no section has a widget for the key
    // after that, nothing takes the focus.
    stack_->reveal(rowKey);
    for (const auto& id : stack_->sectionOrder()) {
        if (auto* row = stack_->section(id)->row(rowKey)) {
            row->rowButton()->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

void AgentListView::refreshSections() {
    // The stack asks these two lambdas for each row, so context and actions always come from the
    // inputs just stored.
    stack_->apply(
        inputs_.model.content.sections, [this](const AgentSessionSnapshot& session) { return contextFor(session); },
        [this](const AgentSessionSnapshot& session) { return actionsFor(session); });
}

}  // namespace quaylight
