/*
 * Shows one host's section of the agent list: a painted header line (the host app icon or a vector
 * fallback, an elided title and a count) above a stack of AgentRowView rows. apply turns a
 * snapshot section into Listed entries, keys them in rowItems_ and reapplies each placed row.
 * relayout computes the rows' extents with stackExtents and places widgets only for rows inside
 * the scroll window, plus expanded and focused rows. setWindow, resizes and child layout requests
 * lead to relayout; heightChanged is emitted when a resize or layout request changes the total
 * height. apply, applyRows and relayout report whether anything changed.
 */
#include "Quaylight/popover/agents/AgentHostSectionView.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>

#include "Quaylight/design/controls/RetireWidget.h"
#include "Quaylight/design/icons/LucideIcon.h"
#include "Quaylight/design/theme/PremiumTheme.h"
#include "Quaylight/popover/agents/AgentListAccessibility.h"
#include "Quaylight/popover/agents/AgentRowView.h"
#include "Quaylight/popover/agents/HostIconProvider.h"
#include "Quaylight/popover/frame/DisplayText.h"

namespace quaylight {

namespace {

// Header geometry in pixels: 10 above the line and 4 below it, 18 at each side, 14 for an app icon
// and 12 for a vector icon. Rows are stacked 2 pixels apart.
constexpr int headerTop = 10;
constexpr int headerBottom = 4;
constexpr int headerSide = 18;
constexpr int appIconSize = 14;
constexpr int vectorIconSize = 12;
constexpr int headerSpacing = 7;
constexpr int rowSpacing = 2;

QFont headerFont() {
    QFont font = PremiumTheme::mono(10, QFont::Normal);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.9);
    return font;
}

QFont countFont() { return PremiumTheme::mono(10, QFont::Normal); }

// Icons are compared by cacheKey, and two absent icons count as the same.
bool sameIcon(const std::optional<QIcon>& a, const std::optional<QIcon>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || a->cacheKey() == b->cacheKey();
}

}  // namespace

AgentHostSectionView::AgentHostSectionView(HostIconProvider& icons, QWidget* parent)
    : QWidget(parent), icons_(icons), rowItems_(this, this, 0, rowHooks()) {
    ensureAgentListAccessibility();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Starts with zero rows, so the extents hold the header height alone.
    extents_ = stackExtents({}, headerHeight(), rowSpacing, 0);
}

AgentHostSectionView::~AgentHostSectionView() = default;

LongListRows::Hooks AgentHostSectionView::rowHooks() {
    LongListRows::Hooks hooks;
    hooks.make = [this] { return new AgentRowView(this); };
    hooks.bind = [this](QWidget* widget, std::size_t index) {
        auto* row = static_cast<AgentRowView*>(widget);
        // A row scrolled out takes the new one: cheaper than making its widgets anew.
        row->forgetPointer();
        const auto& entry = listed_[index];
        // The actions are replaced before apply, so the reused widget calls back for its new
        // session.
        if (actionsFor) row->actions = actionsFor(entry.session);
        row->apply(entry.session, entry.context);
    };
    // Rows put by in one pass are taken by the rows coming in, or go.
    hooks.putBy = [](QWidget*) {};
    hooks.read = [this](std::size_t index) {
        LongListRows::RowReading reading;
        // An index past the listed rows yields an empty reading.
        if (index >= listed_.size()) return reading;
        const auto& entry = listed_[index];
        const auto texts = agentRowTexts(entry.session, entry.context);
        reading.name = displayText(texts.accessibilitySummary);
        reading.description = QString::fromStdString(texts.accessibilityHint);
        reading.expanded = texts.isExpanded;
        // The area is filled in only when the extents already cover this index.
        if (index < extents_.tops.size()) reading.area = QRect(0, extents_.tops[index], width(), extents_.heights[index]);
        return reading;
    };
    hooks.press = [this](std::size_t index) { pressRow(index); };
    return hooks;
}

int AgentHostSectionView::headerHeight() const {
    // The line is as tall as the tallest of the icon and the two fonts: with both fonts 13 high,
    // the line is 14 and the header 10 + 14 + 4 = 28.
    const int line = std::max({appIconSize, QFontMetrics(headerFont()).height(), QFontMetrics(countFont()).height()});
    return headerTop + line + headerBottom;
}

bool AgentHostSectionView::apply(const AgentInventoryListModel::Section& section, const ContextFor& contextFor) {
    auto texts = agentHostSectionTexts(section);
    // Whether the host still runs comes with the snapshot: a host app found gone falls back
    // to the vector icon, and nothing here reads processes.
    std::optional<QIcon> icon = section.host && section.hostRunning ? icons_.icon(*section.host) : std::nullopt;
    // The header is repainted on the first apply, on changed texts or on a different icon
    // identity.
    const bool headerChanged = !built_ || texts != texts_ || !sameIcon(icon, appIcon_);
    if (headerChanged) {
        texts_ = std::move(texts);
        appIcon_ = std::move(icon);
        setAccessibleName(displayText(texts_.accessibilityLabel));
        // Only the header strip is repainted; the rows repaint themselves.
        update(QRect(0, 0, width(), headerHeight()));
    }
    built_ = true;
    const bool rowsChanged = applyRows(section, contextFor);
    return headerChanged || rowsChanged;
}

bool AgentHostSectionView::applyRows(const AgentInventoryListModel::Section& section, const ContextFor& contextFor) {
    std::vector<Listed> listed;
    listed.reserve(section.rows.size());
    for (const auto& session : section.rows)
        listed.push_back({session, contextFor ? contextFor(session) : AgentRowContext{}, session.rowKey()});
    std::vector<std::string> keys;
    keys.reserve(listed.size());
    for (const auto& entry : listed) keys.push_back(entry.key);
    listed_ = std::move(listed);
    // setKeys returns true when the keys changed, hence the negation.
    const bool sameKeys = !rowItems_.setKeys(std::move(keys));

    bool changed = !sameKeys;
    for (const auto& [index, widget] : rowItems_.placed()) {
        auto* row = static_cast<AgentRowView*>(widget);
        const auto& entry = listed_[index];
        // Actions are rebuilt only for a row whose session changed.
        if (!(row->session() == entry.session) && actionsFor) row->actions = actionsFor(entry.session);
        // apply comes first in the expression, so it runs for every placed row even once changed
        // is true.
        changed = row->apply(entry.session, entry.context) || changed;
    }
    // relayout comes first as well, so it always runs.
    return relayout() || changed;
}

std::optional<std::size_t> AgentHostSectionView::rowIndex(const std::string& rowKey) const {
    return rowItems_.indexOf(rowKey);
}

AgentRowView* AgentHostSectionView::row(const std::string& rowKey) const {
    return static_cast<AgentRowView*>(rowItems_.widget(rowKey));
}

void AgentHostSectionView::setWindow(std::optional<Window> window) {
    // The fast path applies only while the width is unchanged; a new width always lays out again.
    if (width() == laidOutWidth_) {
        if (window == window_) return;
        // Most scroll steps move the window within the same rows: nothing to lay out.
        if (window && window_ &&
            extents_.within(window->top, window->bottom) == extents_.within(window_->top, window_->bottom)) {
            window_ = window;
            return;
        }
    }
    window_ = window;
    relayout();
}

void AgentHostSectionView::ensureLaidOut() {
    if (width() != laidOutWidth_) relayout();
}

std::vector<int> AgentHostSectionView::rowHeights(std::optional<int> width) const {
    std::vector<int> heights;
    heights.reserve(listed_.size());
    const int collapsed = AgentRowView::collapsedHeight();
    for (const auto& entry : listed_) {
        // An open row is a widget whatever the window, and its detail band wraps with the width.
        AgentRowView* open = entry.context.isExpanded ? row(entry.key) : nullptr;
        if (!open) {
            heights.push_back(collapsed);
            continue;
        }
        // Without a width, as the row would like to be (the section's own size hint).
        const int forWidth = width && open->hasHeightForWidth() ? open->heightForWidth(*width) : -1;
        heights.push_back(std::max(forWidth > 0 ? forWidth : open->sizeHint().height(), collapsed));
    }
    return heights;
}

bool AgentHostSectionView::relayout() {
    // Reentrancy guard: geometry changes below can post layout requests that lead back here
    // through event().
    if (relayingOut_) return false;
    relayingOut_ = true;
    const int w = width();
    laidOutWidth_ = w;
    // An open row is a widget whatever the window: its height is its widget's.
    std::vector<std::size_t> pinned;
    for (std::size_t i = 0; i < listed_.size(); ++i) {
        if (!listed_[i].context.isExpanded) continue;
        // Expanded rows get widgets before they are measured, because rowHeights reads the
        // widget's height.
        rowItems_.ensureWidget(i);
        pinned.push_back(i);
    }
    auto extents = stackExtents(rowHeights(w), headerHeight(), rowSpacing, 0);
    // Without a window every row is in range.
    const auto range = window_ ? extents.within(window_->top, window_->bottom)
                               : StackedExtents::Range{0, listed_.size()};
    // The row holding the keyboard focus stays too: hiding it would pass the focus on, and
    // the scroll area would scroll to wherever it lands.
    if (const QWidget* focused = QApplication::focusWidget())
        for (const auto& [index, view] : rowItems_.placed())
            if (focused == view || view->isAncestorOf(focused)) pinned.push_back(index);
    // place reports whether the set of placed rows changed.
    bool changed = rowItems_.place(rowsWithWidgets(range, pinned, listed_.size()));

    std::vector<AgentRowView*> rows;
    rows.reserve(rowItems_.placed().size());
    for (const auto& [index, widget] : rowItems_.placed()) {
        auto* view = static_cast<AgentRowView*>(widget);
        const QRect place(0, extents.tops[index], w, extents.heights[index]);
        if (view->geometry() != place) {
            view->setGeometry(place);
            changed = true;
        }
        if (view->isHidden()) view->show();
        rows.push_back(view);
    }
    if (rows != rows_) {
        rows_ = std::move(rows);
        changed = true;
    }
    // True for any change of the total height, shrinking included; updateGeometry tells the
    // enclosing layout to ask again.
    const bool grew = extents.height != extents_.height;
    extents_ = std::move(extents);
    if (grew) {
        updateGeometry();
        changed = true;
    }
    relayingOut_ = false;
    return changed;
}

QSize AgentHostSectionView::sizeHint() const {
    int widest = 0;
    for (auto* view : rows_) widest = std::max(widest, view->sizeHint().width());
    // The width is that of the widest placed row; the height uses each row's preferred height,
    // with no width given.
    return {widest, stackExtents(rowHeights(std::nullopt), headerHeight(), rowSpacing, 0).height};
}

int AgentHostSectionView::heightForWidth(int width) const {
    // The laid-out width reuses the cached extents instead of measuring again.
    if (width == laidOutWidth_) return extents_.height;
    return stackExtents(rowHeights(width), headerHeight(), rowSpacing, 0).height;
}

void AgentHostSectionView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A resize that keeps the width needs no new layout.
    if (width() == laidOutWidth_) return;
    const int before = extents_.height;
    relayout();
    if (extents_.height != before) emit heightChanged();
}

bool AgentHostSectionView::event(QEvent* event) {
    // A row whose content changed its size asks for a layout: its neighbours move.
    if (event->type() == QEvent::LayoutRequest) {
        const int before = extents_.height;
        relayout();
        if (extents_.height != before) emit heightChanged();
    }
    return QWidget::event(event);
}

QAccessibleInterface* AgentHostSectionView::accessibleRow(std::size_t index) {
    // Out-of-range indexes give null instead of reaching rowItems_.
    return index < listed_.size() ? rowItems_.accessibleRow(static_cast<int>(index)) : nullptr;
}

void AgentHostSectionView::pressRow(std::size_t index) {
    const auto& entry = listed_[index];
    const std::string key = entry.key;
    // Read before the toggle, which may apply a new snapshot and move the row.
    const bool shown = rowItems_.facts(index).shown;
    // What a click on the row's line does: it opens or closes. A copy: the call may apply a
    // new snapshot, and with it new callbacks.
    std::function<void()> toggle;
    if (AgentRowView* view = row(key)) toggle = view->actions.onToggleExpanded;
    else if (actionsFor) toggle = actionsFor(entry.session).onToggleExpanded;
    if (toggle) toggle();
    // The section asks to reveal the row only when it was not shown before the press.
    if (!shown && revealRow) revealRow(key);
}

void AgentHostSectionView::paintEvent(QPaintEvent* event) {
    // Counts every paint, including those that return early below.
    ++paintCount_;
    const int height = headerHeight();
    // Only the header is painted here, so a dirty rect that misses it needs no work.
    if (!event->rect().intersects(QRect(0, 0, width(), height))) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int lineTop = headerTop;
    const int lineHeight = height - headerTop - headerBottom;
    qreal x = headerSide;
    if (appIcon_) {
        // Centred in the line: with a 14-pixel line, the 14-pixel icon's top is at 10 + (14 - 14)
        // / 2 = 10.
        const QRect target(headerSide, lineTop + (lineHeight - appIconSize) / 2, appIconSize, appIconSize);
        appIcon_->paint(&p, target);
        x += appIconSize;
    } else {
        const QRectF target(headerSide, lineTop + (lineHeight - vectorIconSize) / 2.0, vectorIconSize,
                            vectorIconSize);
        paintLucideIcon(p, target, texts_.fallbackIcon, PremiumTheme::textTertiary());
        x += vectorIconSize;
    }
    x += headerSpacing;
    const qreal right = width() - headerSide;
    p.setPen(PremiumTheme::textTertiary());
    const QString count = QString::fromStdString(texts_.countText);
    const QFontMetricsF countMetrics(countFont());
    // One extra pixel keeps the count from being clipped in its rect.
    const qreal countWidth = countMetrics.horizontalAdvance(count) + 1;
    p.setFont(headerFont());
    const QFontMetricsF titleMetrics(headerFont());
    const QString title = titleMetrics.elidedText(displayText(texts_.headerTitle), Qt::ElideRight,
                                                  std::max<qreal>(0, right - x - headerSpacing - countWidth));
    const qreal titleWidth = titleMetrics.horizontalAdvance(title);
    p.drawText(QRectF(x, lineTop, titleWidth + 1, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, title);
    x += titleWidth + headerSpacing;
    p.setFont(countFont());
    p.drawText(QRectF(x, lineTop, countWidth, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, count);
}

}  // namespace quaylight
