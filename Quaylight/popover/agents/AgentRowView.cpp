/*
 * Shows one agent session as a clickable collapsed line (provider chip, state badge, title,
 * related-ports pill, location, elapsed time and chevron) and, once expanded, a detail band with
 * facts, an explanation, related port cells and action buttons. apply() stores the snapshot and
 * context, derives AgentRowTexts from them, and does nothing more when those texts equal the last
 * ones. applyTexts() pushes each text into its widget only where it differs, and builds the band
 * the first time the texts ask for expansion. Clicks go out through the public actions callbacks,
 * and the ports and stop handlers consult texts_ at click time. A HoverTint drives the background
 * tint that paintEvent draws behind the line.
 */
#include "Quaylight/popover/agents/AgentRowView.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "Quaylight/design/controls/PremiumButton.h"
#include "Quaylight/design/controls/PremiumChip.h"
#include "Quaylight/design/controls/RetireWidget.h"
#include "Quaylight/design/controls/Shapes.h"
#include "Quaylight/design/icons/LucideIcon.h"
#include "Quaylight/design/theme/Foreground.h"
#include "Quaylight/design/theme/PremiumTheme.h"
#include "Quaylight/popover/agents/AgentStateBadge.h"
#include "Quaylight/popover/frame/DisplayText.h"
#include "Quaylight/popover/frame/ElidedLabel.h"
#include "Quaylight/popover/frame/PopoverWidgets.h"
#include "Quaylight/popover/frame/WrapLabel.h"

namespace quaylight {

namespace {

// Qt's fromStdString reads the bytes as UTF-8.
QString q(const std::string& text) { return QString::fromStdString(text); }

QFont textFont(qreal size) { return PremiumTheme::display(size, PremiumFontWeight::regular); }

// One line of plain text that does not take clicks from the row.
QLabel* plainLabel(const QFont& font, const QColor& color, QWidget* parent) {
    auto* label = makePlainLabel(QString(), font, color, parent);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Inside the row button a label would otherwise take the button's text role.
    label->setForegroundRole(QPalette::WindowText);
    return label;
}

// Only a differing text reaches the label, so an unchanged value costs no call into it.
void setLabelText(QLabel* label, const QString& text) {
    if (label->text() != text) label->setText(text);
}

// Qt tells screen readers of every name or description set, changed or not, and a reader may
// announce each: the row redraws every second while its elapsed label ticks.
void setAccessibleNameIfChanged(QWidget* widget, const QString& name) {
    if (widget->accessibleName() != name) widget->setAccessibleName(name);
}

void setAccessibleDescriptionIfChanged(QWidget* widget, const QString& description) {
    if (widget->accessibleDescription() != description) widget->setAccessibleDescription(description);
}

// A short text on a rounded fill: the related-ports count and the port cells.
class TextPill : public QWidget {
public:
    // Text and fill colours, padding in pixels added on each side, and the corner radius of the
    // fill.
    struct Look {
        QColor text;
        QColor fill;
        int hPadding;
        int vPadding;
        qreal radius;
    };
    // The fixed policy makes layouts use sizeHint as is, and passing mouse events through lets
    // clicks on the pill reach the row button beneath.
    TextPill(const QString& text, const Look& look, QWidget* parent) : QWidget(parent), look_(look) {
        setFont(PremiumTheme::mono(10.5, QFont::Normal));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setText(text);
    }
    // updateGeometry is needed because sizeHint depends on the text's width; an equal text returns
    // before any of it.
    void setText(const QString& text) {
        if (text == text_) return;
        text_ = text;
        setAccessibleName(text);
        updateGeometry();
        update();
    }
    const QString& text() const { return text_; }
    // For example, a text 20 px wide in relatedPortsLook (padding 8 by 3) asks for 20 + 16 = 36 px
    // by the font height plus 6.
    QSize sizeHint() const override {
        const QFontMetrics metrics(font());
        return {metrics.horizontalAdvance(text_) + 2 * look_.hPadding, metrics.height() + 2 * look_.vPadding};
    }

protected:
    // The fill covers the whole widget with no visible stroke, and the text is centred on it.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        fillAndStroke(p, roundedRectPath(QRectF(rect()), look_.radius), look_.fill, Qt::transparent);
        p.setPen(look_.text);
        p.drawText(rect(), Qt::AlignCenter, text_);
    }

private:
    QString text_;
    Look look_;
};

// The related-ports pill is accent-tinted; port cells use secondary text on a faint white fill
// with slightly smaller padding and radius.
TextPill::Look relatedPortsLook() { return {PremiumTheme::accentSoft(), withOpacity(PremiumTheme::accent(), 0.1), 8, 3, 7}; }
TextPill::Look portCellLook() { return {PremiumTheme::textSecondary(), white(0.07), 7, 2, 6}; }

// The disclosure chevron, turned upside down while the details show.
class Chevron : public QWidget {
public:
    // A fixed 12 by 12 box that lets clicks through to the row button.
    explicit Chevron(QWidget* parent) : QWidget(parent) {
        setFixedSize(12, 12);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Repaints only when the turn actually changes.
    void setTurned(bool turned) {
        if (turned == turned_) return;
        turned_ = turned;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintDisclosureChevron(p, QRectF(rect()), turned_, PremiumTheme::textTertiary());
    }

private:
    bool turned_ = false;
};

// The collapsed line as one button: its children only draw, the button takes the click.
class RowButton : public QAbstractButton {
public:
    // TabFocus lets the row be reached by keyboard but keeps a mouse click from giving it focus.
    explicit RowButton(QWidget* parent) : QAbstractButton(parent) {
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // The button has no content of its own, so its size comes from the layout set on it; without a
    // layout it reports an empty size.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }
    QSize minimumSizeHint() const override { return layout() ? layout()->minimumSize() : QSize(); }

protected:
    // Only a focus ring is drawn here; the hover and expanded tint comes from
    // AgentRowView::paintEvent.
    void paintEvent(QPaintEvent*) override {
        if (!hasFocus()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        fillAndStroke(p, roundedRectPath(strokeFittingRect(QRectF(rect())), 12), Qt::transparent,
                      withOpacity(PremiumTheme::accent(), 0.5));
    }
    // The whole rectangle counts as the button, so a click over any child (all pass mouse events
    // through) toggles the row.
    bool hitButton(const QPoint& position) const override { return rect().contains(position); }
};

// An icon and a short fact of the detail band.
class DetailFact : public QWidget {
public:
    // An 11 px icon and a label, both in the tertiary colour, 5 px apart.
    DetailFact(LucideIconName icon, QWidget* parent) : QWidget(parent) {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(5);
        auto* image = new LucideIcon(icon, 11, std::nullopt, this);
        setForeground(image, PremiumTheme::textTertiary());
        label_ = plainLabel(textFont(10.5), PremiumTheme::textTertiary(), this);
        layout->addWidget(image);
        layout->addWidget(label_);
    }
    // Label text and accessible name are each set only when they differ.
    void setText(const QString& text) {
        setLabelText(label_, text);
        setAccessibleNameIfChanged(this, text);
    }
    QString text() const { return label_->text(); }

private:
    QLabel* label_;
};

// The three action buttons in the band share this style and differ only in kind.
PremiumButtonStyle actionStyle(PremiumButtonKind kind) { return {kind, 28, 10, 11, false}; }

}  // namespace

// Pointers to the row's child widgets, which Qt owns through their parents; the band's pointers
// stay null until the row first expands.
struct AgentRowView::Parts {
    QVBoxLayout* frame = nullptr;
    RowButton* button = nullptr;
    PremiumChip* chip = nullptr;
    AgentStateBadge* badge = nullptr;
    ElidedLabel* title = nullptr;
    TextPill* relatedPorts = nullptr;
    QLabel* location = nullptr;
    QLabel* elapsed = nullptr;
    Chevron* chevron = nullptr;

    // The detail band, made on the first expansion.
    QWidget* band = nullptr;
    DetailFact* evidence = nullptr;
    DetailFact* host = nullptr;
    DetailFact* pid = nullptr;
    WrapLabel* explanation = nullptr;
    QLabel* relatedCaption = nullptr;
    QWidget* portCellsRow = nullptr;
    QHBoxLayout* portCells = nullptr;
    // Kept in the same order as the texts' relatedPortCells, one pill per port.
    std::vector<TextPill*> cells;
    QLabel* relatedNote = nullptr;
    PremiumButton* focus = nullptr;
    QLabel* notRunning = nullptr;
    PremiumButton* ports = nullptr;
    PremiumButton* stop = nullptr;
    QLabel* stopNote = nullptr;
};

// Only the collapsed line is built here. The 8 px side margins match the 8 px inset that
// paintEvent gives the tint.
AgentRowView::AgentRowView(QWidget* parent) : QWidget(parent), parts_(new Parts) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A collapsed row repaints as the hover value changes.
    hover_ = new HoverTint(this, [this] {
        // An expanded row is tinted either way: nothing to redraw.
        if (!texts_.isExpanded) update();
    });
    auto& parts = *parts_;
    parts.frame = new QVBoxLayout(this);
    parts.frame->setContentsMargins(8, 0, 8, 0);
    parts.frame->setSpacing(0);

    parts.button = new RowButton(this);
    parts.button->setObjectName(QStringLiteral("agentRowButton"));
    auto* line = new QHBoxLayout(parts.button);
    line->setContentsMargins(10, 9, 10, 9);
    line->setSpacing(10);
    // The chip and badge start with placeholder values; the first apply sets the real provider,
    // title and state.
    parts.chip = new PremiumChip(QString(), PremiumChipStyle::codex, std::nullopt, parts.button);
    parts.chip->setAttribute(Qt::WA_TransparentForMouseEvents);
    parts.badge = new AgentStateBadge(AgentSessionState::detected, parts.button);
    // Fixed widths for the badge and elapsed label keep the title's column from shifting as the
    // state or time text changes.
    parts.badge->setFixedWidth(108);
    parts.title = new ElidedLabel(PremiumTheme::display(12.5, PremiumFontWeight::medium), PremiumTheme::textPrimary(),
                                  Qt::ElideRight, parts.button);
    parts.title->setObjectName(QStringLiteral("agentTitle"));
    parts.relatedPorts = new TextPill(QString(), relatedPortsLook(), parts.button);
    parts.relatedPorts->setObjectName(QStringLiteral("relatedPorts"));
    parts.location = plainLabel(textFont(11), PremiumTheme::textSecondary(), parts.button);
    parts.location->setObjectName(QStringLiteral("location"));
    QFont elapsedFont = PremiumTheme::mono(11, QFont::Normal);
    elapsedFont.setStyleHint(QFont::Monospace);
    parts.elapsed = plainLabel(elapsedFont, PremiumTheme::textTertiary(), parts.button);
    parts.elapsed->setObjectName(QStringLiteral("elapsed"));
    parts.elapsed->setFixedWidth(44);
    parts.elapsed->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    parts.chevron = new Chevron(parts.button);
    line->addWidget(parts.chip);
    line->addWidget(parts.badge);
    // Stretch 1 gives the title all leftover width, eliding on the right when it runs short.
    line->addWidget(parts.title, 1);
    line->addWidget(parts.relatedPorts);
    line->addWidget(parts.location);
    line->addWidget(parts.elapsed);
    line->addWidget(parts.chevron);
    parts.frame->addWidget(parts.button);
    // The click only reports; the row opens or closes when a later apply brings texts with a
    // different isExpanded.
    connect(parts.button, &QAbstractButton::clicked, this, [this] {
        if (actions.onToggleExpanded) actions.onToggleExpanded();
    });
}

// Only Parts is freed here; the widgets go with QWidget's own destructor.
AgentRowView::~AgentRowView() { delete parts_; }

// Session and context are stored even when nothing visible changes. Returns true only when the
// widgets were updated, and the first call always builds because built_ is still false.
bool AgentRowView::apply(const AgentSessionSnapshot& session, const AgentRowContext& context) {
    session_ = session;
    context_ = context;
    auto texts = agentRowTexts(session, context);
    if (built_ && texts == texts_) return false;
    applyTexts(texts, !built_);
    built_ = true;
    return true;
}

// setDown(false) clears a pressed look without emitting clicked.
void AgentRowView::forgetPointer() {
    hover_->clear();
    parts_->button->setDown(false);
}

// texts_ still holds the previous texts until the end, so each comparison below is against what is
// shown; first forces every one-time step.
void AgentRowView::applyTexts(const AgentRowTexts& t, bool first) {
    auto& parts = *parts_;
    // Decides whether geometry and tint are refreshed at the end.
    const bool expansionChanged = first || t.isExpanded != texts_.isExpanded;

    parts.chip->setTitle(q(t.providerName));
    parts.chip->setChipStyle(t.provider == AgentKind::claude ? PremiumChipStyle::claude : PremiumChipStyle::codex);
    parts.badge->setState(t.state);
    // A row without a project shows its title in regular weight and the tertiary colour; the font
    // is reset only when that flag flips.
    if (first || t.hasProject != texts_.hasProject) {
        parts.title->setFont(PremiumTheme::display(
            12.5, t.hasProject ? PremiumFontWeight::medium : PremiumFontWeight::regular));
        parts.title->setColor(t.hasProject ? PremiumTheme::textPrimary() : PremiumTheme::textTertiary());
    }
    // The shown title and the accessible name use two different conversions of the same text.
    parts.title->setText(isolatedDisplayText(t.title));
    setAccessibleNameIfChanged(parts.title, displayText(t.title));
    // With no related-ports text the pill is hidden and keeps its old text.
    parts.relatedPorts->setVisible(t.relatedPortsText.has_value());
    if (t.relatedPortsText) parts.relatedPorts->setText(q(*t.relatedPortsText));
    setLabelText(parts.location, displayText(t.location));
    setLabelText(parts.elapsed, q(t.elapsed));
    parts.chevron->setTurned(t.isExpanded);
    setAccessibleNameIfChanged(parts.button, displayText(t.accessibilitySummary));
    setAccessibleDescriptionIfChanged(parts.button, q(t.accessibilityHint));
    setAccessibleNameIfChanged(this, displayText(t.accessibilitySummary));
    setAccessibleDescriptionIfChanged(this, q(t.accessibilityHint));

    // Built once; later collapses only hide it.
    if (t.isExpanded && !parts.band) {
        // Build the band on first need: most rows are never opened.
        parts.band = new QWidget(this);
        parts.band->setObjectName(QStringLiteral("detailBand"));
        auto* band = new QVBoxLayout(parts.band);
        band->setContentsMargins(12, 2, 12, 10);
        band->setSpacing(8);
        // A hairline separates the band from the line above it.
        band->addWidget(makeHairline(parts.band));

        auto* facts = new QHBoxLayout;
        facts->setSpacing(8);
        parts.evidence = new DetailFact(LucideIconName::terminal, parts.band);
        parts.host = new DetailFact(LucideIconName::monitor, parts.band);
        parts.pid = new DetailFact(LucideIconName::hash, parts.band);
        facts->addWidget(parts.evidence);
        facts->addWidget(parts.host);
        facts->addWidget(parts.pid);
        // The stretch keeps the facts packed to the left.
        facts->addStretch(1);
        band->addLayout(facts);

        parts.explanation =
            new WrapLabel(QString(), textFont(11), PremiumTheme::textSecondary(), Qt::AlignLeft, parts.band);
        parts.explanation->setObjectName(QStringLiteral("stateExplanation"));
        band->addWidget(parts.explanation);

        parts.relatedCaption = plainLabel(textFont(10.5), PremiumTheme::textTertiary(), parts.band);
        parts.relatedCaption->setObjectName(QStringLiteral("relatedCaption"));
        band->addWidget(parts.relatedCaption);
        parts.portCellsRow = new QWidget(parts.band);
        parts.portCells = new QHBoxLayout(parts.portCellsRow);
        parts.portCells->setContentsMargins(0, 0, 0, 0);
        parts.portCells->setSpacing(6);
        // This stretch stays last: each cell is inserted at index cells.size(), so the third cell
        // goes in at index 2, ahead of the stretch.
        parts.portCells->addStretch(1);
        band->addWidget(parts.portCellsRow);
        parts.relatedNote = plainLabel(textFont(10.5), PremiumTheme::textTertiary(), parts.band);
        parts.relatedNote->setObjectName(QStringLiteral("relatedNote"));
        band->addWidget(parts.relatedNote);

        auto* actionsRow = new QHBoxLayout;
        actionsRow->setContentsMargins(0, 2, 0, 0);
        actionsRow->setSpacing(8);
        parts.focus = new PremiumButton(QStringLiteral("Focus App"), actionStyle(PremiumButtonKind::secondary),
                                        parts.band);
        parts.focus->setObjectName(QStringLiteral("focusApp"));
        parts.notRunning = plainLabel(textFont(10.5), PremiumTheme::textTertiary(), parts.band);
        parts.notRunning->setObjectName(QStringLiteral("hostNotRunning"));
        parts.ports = new PremiumButton(QString(), actionStyle(PremiumButtonKind::ghost), parts.band);
        parts.ports->setObjectName(QStringLiteral("viewPorts"));
        parts.stop = new PremiumButton(QStringLiteral("Stop Agent"), actionStyle(PremiumButtonKind::destructive),
                                       parts.band);
        parts.stop->setObjectName(QStringLiteral("stopAgent"));
        actionsRow->addWidget(parts.focus);
        actionsRow->addWidget(parts.notRunning);
        actionsRow->addWidget(parts.ports);
        actionsRow->addStretch(1);
        actionsRow->addWidget(parts.stop);
        band->addLayout(actionsRow);
        parts.stopNote = plainLabel(textFont(10.5), PremiumTheme::textTertiary(), parts.band);
        parts.stopNote->setObjectName(QStringLiteral("stopNote"));
        band->addWidget(parts.stopNote);
        parts.frame->addWidget(parts.band);

        // Handlers read actions at click time, so callbacks set after the band is built still
        // apply.
        connect(parts.focus, &QAbstractButton::clicked, this, [this] {
            if (actions.onFocusApp) actions.onFocusApp();
        });
        // texts_.portsAction picks the callback when clicked: related calls onViewRelatedPorts,
        // anything else onViewProviderPorts.
        connect(parts.ports, &QAbstractButton::clicked, this, [this] {
            const auto& callback = texts_.portsAction == AgentRowTexts::PortsAction::related
                                       ? actions.onViewRelatedPorts
                                       : actions.onViewProviderPorts;
            if (callback) callback();
        });
        connect(parts.stop, &QAbstractButton::clicked, this, [this] {
            // The texts decide; a row whose Stop is hidden never stops anything.
            if (texts_.showsStop() && actions.onStopAgent) actions.onStopAgent();
        });
    }
    // Once built, the band is refreshed on every apply even while collapsed, so it is current when
    // reopened.
    if (parts.band) {
        parts.evidence->setText(q(t.evidenceFact));
        parts.host->setText(displayText(t.hostFact));
        parts.pid->setVisible(t.pidFact.has_value());
        if (t.pidFact) parts.pid->setText(q(*t.pidFact));
        parts.explanation->setText(displayText(t.stateExplanation));

        parts.relatedCaption->setVisible(t.relatedCaption.has_value());
        if (t.relatedCaption) setLabelText(parts.relatedCaption, q(*t.relatedCaption));
        parts.portCellsRow->setVisible(!t.relatedPortCells.empty());
        // Any difference in the port list rebuilds every cell; the old ones are handed to
        // retireWidget rather than deleted here.
        if (first || t.relatedPortCells != texts_.relatedPortCells || parts.cells.size() != t.relatedPortCells.size()) {
            for (auto* cell : parts.cells) retireWidget(cell);
            parts.cells.clear();
            for (const auto& port : t.relatedPortCells) {
                auto* cell = new TextPill(q(port), portCellLook(), parts.portCellsRow);
                parts.portCells->insertWidget(static_cast<int>(parts.cells.size()), cell);
                parts.cells.push_back(cell);
            }
        }
        parts.relatedNote->setVisible(t.relatedNote.has_value());
        if (t.relatedNote) setLabelText(parts.relatedNote, q(*t.relatedNote));

        parts.focus->setVisible(t.showsFocus());
        if (t.focusAccessibleName) setAccessibleNameIfChanged(parts.focus, displayText(*t.focusAccessibleName));
        parts.notRunning->setVisible(t.hostNotRunningNote.has_value());
        if (t.hostNotRunningNote) setLabelText(parts.notRunning, displayText(*t.hostNotRunningNote));
        // The button's width depends on its title, so a new title also asks for new geometry.
        if (parts.ports->text() != q(t.portsButtonTitle)) {
            parts.ports->setText(q(t.portsButtonTitle));
            setAccessibleNameIfChanged(parts.ports, q(t.portsButtonTitle));
            parts.ports->updateGeometry();
        }
        parts.stop->setVisible(t.showsStop());
        if (t.stopAccessibleName) setAccessibleNameIfChanged(parts.stop, q(*t.stopAccessibleName));
        parts.stopNote->setVisible(t.stopNote.has_value());
        if (t.stopNote) setLabelText(parts.stopNote, q(*t.stopNote));
        parts.band->setVisible(t.isExpanded);
    }

    // Stored last, both for the comparisons above and for the click handlers that read it.
    texts_ = t;
    // Only the first build or an expansion change asks for new geometry and repaints the tint
    // here.
    if (expansionChanged) {
        updateGeometry();
        update();
    }
}

// The static is initialised once, on the first call, and every later call returns the cached
// height. Making the probe creates a widget, so this needs a QApplication to exist.
int AgentRowView::collapsedHeight() {
    // Measured once on a closed row showing every part of its line; the fonts are the
    // application's own, registered before any view is made.
    static const int height = [] {
        AgentSessionSnapshot session;
        session.projectName = "project";
        session.portRelationship = PortRelationshipConfidence::exact;
        AgentRowView probe;
        probe.apply(session, {});
        return probe.sizeHint().height();
    }();
    return height;
}

// The band and its three buttons are null until the row first expands.
QAbstractButton* AgentRowView::rowButton() const { return parts_->button; }
QWidget* AgentRowView::detailBand() const { return parts_->band; }
QAbstractButton* AgentRowView::focusButton() const { return parts_->focus; }
QAbstractButton* AgentRowView::portsButton() const { return parts_->ports; }
QAbstractButton* AgentRowView::stopButton() const { return parts_->stop; }

void AgentRowView::paintEvent(QPaintEvent*) {
    ++paintCount_;
    const bool expanded = texts_.isExpanded;
    const qreal tint = expanded ? 1.0 : hover_->value();
    const QColor fill = withOpacity(PremiumTheme::accent(), 0.09 * tint);
    const QColor stroke = expanded ? withOpacity(PremiumTheme::accent(), 0.16) : QColor(Qt::transparent);
    if (fill.alpha() == 0 && stroke.alpha() == 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    fillAndStroke(p, roundedRectPath(strokeFittingRect(QRectF(rect()).adjusted(8, 0, -8, 0)), 12), fill, stroke);
}

// Pointer entry and exit feed the hover animation that tints collapsed rows.
void AgentRowView::enterEvent(QEnterEvent*) { hover_->pointerEntered(); }
void AgentRowView::leaveEvent(QEvent*) { hover_->pointerLeft(); }

}  // namespace quaylight
