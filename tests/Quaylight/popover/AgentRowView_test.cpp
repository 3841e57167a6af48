// The agent row, its state badge and its host section as real widgets on the offscreen
// platform: state in, visible text and buttons out.

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QVariantAnimation>
#include <gtest/gtest.h>

#include "Quaylight/design/platform/FakeReduceMotion.h"
#include "Quaylight/design/theme/PremiumTheme.h"
#include "Quaylight/popover/agents/AgentHostSectionView.h"
#include "Quaylight/popover/agents/AgentRowView.h"
#include "Quaylight/popover/agents/AgentStateBadge.h"
#include "Quaylight/popover/agents/FakeHostIconProvider.h"
#include "Quaylight/popover/frame/ElidedLabel.h"
#include "tests/Quaylight/popover/AgentSessions.h"
#include "tests/Quaylight/popover/Pointer.h"

namespace quaylight {
namespace {

using namespace test;
using A = AgentStopAvailability;

// Builds a row context at the fixed instant agentNow(). Unlike the texts tests, expanded must
// always be given here.
AgentRowContext contextAt(bool expanded, A stop = A::available, std::optional<std::string> focus = std::nullopt) {
    return {agentNow(), expanded, std::move(focus), stop};
}

// Returns the text only when the named label exists and is visible within the row; a missing or
// hidden label reads as an empty string. This lets tests assert "not shown" by comparing with
// QString().
QString labelText(const AgentRowView& row, const char* name) {
    auto* label = row.findChild<QLabel*>(QString::fromLatin1(name));
    return label && label->isVisibleTo(&row) ? label->text() : QString();
}

// Visibility is judged relative to the row, and a null widget counts as not visible. A detail band
// that was never built therefore passes as hidden.
bool visible(const AgentRowView& row, const QWidget* widget) { return widget && widget->isVisibleTo(&row); }

// Gives the widget a fixed 620 px width at its preferred height, shows it and processes events, so
// layout and pending paints finish before assertions read sizes or counts.
void settle(QWidget& widget) {
    widget.resize(620, widget.sizeHint().height());
    widget.show();
    QApplication::processEvents();
}

// Each state maps to a word and to separate dot and text colours from the theme. The badge's
// accessible name is that same word.
TEST(AgentStateBadge, ColoursOfEveryState) {
    using S = AgentSessionState;
    struct Case {
        S state;
        QString label;
        QColor dot;
        QColor text;
    };
    const Case cases[] = {
        {S::needsAttention, QStringLiteral("Needs attention"), PremiumTheme::warning(), PremiumTheme::warning()},
        {S::working, QStringLiteral("Working"), PremiumTheme::success(), PremiumTheme::success()},
        {S::waiting, QStringLiteral("Waiting"), PremiumTheme::info(), PremiumTheme::info()},
        {S::detected, QStringLiteral("Detected"), PremiumTheme::textTertiary(), PremiumTheme::textSecondary()},
        {S::recentlyFinished, QStringLiteral("Finished"), PremiumTheme::textSecondary(), PremiumTheme::textSecondary()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(agentStateBadgeLook(c.state), (AgentStateBadgeLook{c.label, c.dot, c.text}));
        AgentStateBadge badge(c.state);
        EXPECT_EQ(badge.accessibleName(), c.label);
    }
    // The only state whose dot and word differ.
    EXPECT_NE(agentStateBadgeLook(S::detected).dot, agentStateBadgeLook(S::detected).text);
}

// Renders the working badge into a transparent image and samples x = 3 at half height, which must
// be the dot in the success colour. The check relies on the dot being drawn at the badge's left
// edge.
TEST(AgentStateBadge, PaintsTheDotInItsColour) {
    AgentStateBadge badge(AgentSessionState::working);
    badge.resize(badge.sizeHint());
    QImage image(badge.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    badge.render(&image);
    const QColor centre = image.pixelColor(3, badge.height() / 2);
    EXPECT_EQ(centre.rgb(), PremiumTheme::success().rgb());
}

// The shown title is wrapped in Unicode directional isolate marks, while its accessible name is
// the plain text. The row is expanded, so the detail band exists and shows its related note. The
// focus, stop, host-not-running and stop-note widgets all stay hidden.
TEST(AgentRowView, BareRow) {
    AgentRowView row;
    EXPECT_TRUE(row.apply(bareSession(), contextAt(true)));
    settle(row);
    auto* title = row.findChild<ElidedLabel*>(QStringLiteral("agentTitle"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), QStringLiteral("\u2066Project unknown\u2069"));
    EXPECT_EQ(title->accessibleName(), QStringLiteral("Project unknown"));
    EXPECT_EQ(labelText(row, "location"), QStringLiteral("Location unknown"));
    EXPECT_EQ(labelText(row, "elapsed"), QStringLiteral("—"));
    EXPECT_FALSE(visible(row, row.findChild<QWidget*>(QStringLiteral("relatedPorts"))));
    EXPECT_EQ(row.rowButton()->accessibleName(), QStringLiteral("Codex, detected, unknown app, location unknown"));
    EXPECT_EQ(row.rowButton()->accessibleDescription(), QStringLiteral("Collapses details"));
    ASSERT_TRUE(row.detailBand());
    EXPECT_TRUE(visible(row, row.detailBand()));
    EXPECT_EQ(labelText(row, "relatedNote"), QStringLiteral("Exact port relationship unavailable"));
    EXPECT_FALSE(visible(row, row.focusButton()));
    EXPECT_EQ(labelText(row, "hostNotRunning"), QString());
    EXPECT_EQ(row.portsButton()->text(), QStringLiteral("View Codex ports"));
    EXPECT_FALSE(visible(row, row.stopButton()));
    EXPECT_EQ(labelText(row, "stopNote"), QString());
}

TEST(AgentRowView, FullRow) {
    AgentRowView row;
    // One counter per action callback, so each click can be checked against exactly the callback
    // it should reach.
    int related = 0, provider = 0, stops = 0, focus = 0;
    row.actions.onViewRelatedPorts = [&] { ++related; };
    row.actions.onViewProviderPorts = [&] { ++provider; };
    row.actions.onStopAgent = [&] { ++stops; };
    row.actions.onFocusApp = [&] { ++focus; };
    row.apply(fullSession(), contextAt(true, A::available, "VS Code"));
    settle(row);
    EXPECT_EQ(row.findChild<ElidedLabel*>(QStringLiteral("agentTitle"))->accessibleName(), QStringLiteral("storefront"));
    EXPECT_EQ(row.findChild<QWidget*>(QStringLiteral("relatedPorts"))->accessibleName(), QStringLiteral("2 ports"));
    EXPECT_EQ(labelText(row, "location"), QStringLiteral("Local"));
    EXPECT_EQ(labelText(row, "elapsed"), QStringLiteral("3h 7m"));
    // Labels inside the row button keep their own colours, not the button's text colour.
    const std::pair<const char*, QColor> colours[] = {{"location", PremiumTheme::textSecondary()},
                                                      {"elapsed", PremiumTheme::textTertiary()}};
    for (const auto& [name, colour] : colours) {
        auto* label = row.findChild<QLabel*>(QString::fromLatin1(name));
        EXPECT_EQ(label->palette().color(label->foregroundRole()), colour) << name;
    }
    EXPECT_EQ(labelText(row, "relatedCaption"), QStringLiteral("Related local listeners"));
    EXPECT_EQ(row.focusButton()->accessibleName(), QStringLiteral("Focus App — VS Code"));
    EXPECT_EQ(row.stopButton()->accessibleName(), QStringLiteral("Stop Claude agent, PID 4242"));
    ASSERT_TRUE(visible(row, row.stopButton()));
    // These are real mouse events, so they count only if the buttons are shown and enabled. With
    // related ports, the ports button reaches onViewRelatedPorts and never the provider callback.
    QTest::mouseClick(row.portsButton(), Qt::LeftButton);
    QTest::mouseClick(row.stopButton(), Qt::LeftButton);
    QTest::mouseClick(row.focusButton(), Qt::LeftButton);
    EXPECT_EQ(related, 1);
    EXPECT_EQ(provider, 0);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(focus, 1);
}

// The project name carries HTML tags, a newline and an escape character; the state detail carries
// a newline and a right-to-left override. The expected name keeps the markup as literal text and
// turns the newline and the escape each into '?'. No newline may reach the row button's accessible
// name.
TEST(AgentRowView, HostNameAndStateDetailAreShownAsPlainText) {
    auto session = fullSession();
    session.projectName = std::string("<b>shop</b>\n\x1b[31mred");
    session.stateDetail = std::string("line one\nline two\u202e");
    AgentRowView row;
    row.apply(session, contextAt(true));
    settle(row);
    const auto name = row.findChild<ElidedLabel*>(QStringLiteral("agentTitle"))->accessibleName();
    EXPECT_EQ(name, QStringLiteral("<b>shop</b>??[31mred"));
    EXPECT_FALSE(row.rowButton()->accessibleName().contains(QLatin1Char('\n')));
}

// The row does not toggle itself. Its click calls onToggleExpanded, and this callback flips the
// flag and applies again, as a list owning expansion would. The detail band is built only on first
// expansion and is kept, hidden, after collapsing.
TEST(AgentRowView, ClickTogglesThroughTheListAndHintFollows) {
    AgentRowView row;
    bool expanded = false;
    row.actions.onToggleExpanded = [&] {
        expanded = !expanded;
        row.apply(fullSession(), contextAt(expanded));
    };
    row.apply(fullSession(), contextAt(false));
    settle(row);
    EXPECT_EQ(row.detailBand(), nullptr);  // never opened: never built
    EXPECT_EQ(row.rowButton()->accessibleDescription(), QStringLiteral("Expands details"));
    QTest::mouseClick(row.rowButton(), Qt::LeftButton);
    EXPECT_TRUE(row.isExpanded());
    EXPECT_TRUE(visible(row, row.detailBand()));
    EXPECT_EQ(row.rowButton()->accessibleDescription(), QStringLiteral("Collapses details"));
    QTest::mouseClick(row.rowButton(), Qt::LeftButton);
    EXPECT_FALSE(row.isExpanded());
    EXPECT_FALSE(visible(row, row.detailBand()));
}

TEST(AgentRowView, FinishedRowNeverOffersStop) {
    AgentRowView row;
    int stops = 0;
    row.actions.onStopAgent = [&] { ++stops; };
    // The finished twin gets available Stop availability, which would show Stop for a live row, to
    // prove the state alone suppresses it.
    row.apply(finishedTwin(fullSession()), contextAt(true, A::available));
    settle(row);
    EXPECT_FALSE(visible(row, row.stopButton()));
    // click() works on a hidden button, so this checks that the row itself refuses to call
    // onStopAgent for a finished session.
    row.stopButton()->click();  // even a forced click does nothing
    EXPECT_EQ(stops, 0);
}

// apply returns whether anything visible changed. Inputs 200 ms apart stay within the same second,
// so nothing changes and nothing repaints, as the unchanged paint count shows. Sixty seconds later
// the label moves from "3h 7m" to "3h 8m" and apply reports the change.
TEST(AgentRowView, SameInputChangesAndPaintsNothing) {
    AgentRowView row;
    row.apply(fullSession(), contextAt(true));
    settle(row);
    QApplication::processEvents();
    const int paints = row.paintCount();
    auto later = contextAt(true);
    later.now += Microseconds(200'000);  // inside the same second: no label changes
    EXPECT_FALSE(row.apply(fullSession(), later));
    EXPECT_FALSE(row.apply(fullSession(), contextAt(true)));
    QApplication::processEvents();
    EXPECT_EQ(row.paintCount(), paints);
    auto minuteLater = contextAt(true);
    minuteLater.now += std::chrono::seconds(60);
    EXPECT_TRUE(row.apply(fullSession(), minuteLater));
    EXPECT_EQ(labelText(row, "elapsed"), QStringLiteral("3h 8m"));
}

// The row widget's accessible name matches its row button's. Both keep the spoken "1 minute" while
// the label ticks from "7s" to "8s", and only change at 120 s.
TEST(AgentRowView, NameStaysWhileTheElapsedLabelTicks) {
    // In a session's first minutes the label moves every second; what a screen reader
    // hears of the row does not.
    auto session = fullSession();
    const auto at = [&](std::int64_t seconds) {
        return AgentRowContext{*session.startedAt + std::chrono::seconds(seconds), true, "VS Code", A::available};
    };
    AgentRowView row;
    row.apply(session, at(7));
    settle(row);
    const QString name = row.accessibleName();
    EXPECT_EQ(labelText(row, "elapsed"), QStringLiteral("7s"));
    EXPECT_EQ(name, QStringLiteral("Claude, working, VS Code, storefront, PID 4242, local, 1 minute, 2 related ports"));
    EXPECT_TRUE(row.apply(session, at(8)));
    EXPECT_EQ(labelText(row, "elapsed"), QStringLiteral("8s"));
    EXPECT_EQ(row.accessibleName(), name);
    EXPECT_EQ(row.rowButton()->accessibleName(), name);
    EXPECT_TRUE(row.apply(session, at(120)));
    EXPECT_EQ(row.rowButton()->accessibleName(),
              QStringLiteral("Claude, working, VS Code, storefront, PID 4242, local, 2 minutes, 2 related ports"));
}

// A collapsed row in a window with the given motion setting, the pointer just moved in.
struct HoveredRow {
    // The fake motion setting is installed on the window before the row is created, so the row
    // reads it from its ancestor. The window owns the row as its parent, so the raw pointer stays
    // valid as long as this struct.
    explicit HoveredRow(bool reduceMotion) {
        installReduceMotion(&window, std::make_shared<FakeReduceMotion>(reduceMotion));
        row = new AgentRowView(&window);
        row->apply(fullSession(), contextAt(false));
        settle(window);
        hover(*row, true);
    }
    QWidget window;
    AgentRowView* row;
};

// With reduced motion the hover tint jumps straight to 1 on entry and back to 0 on exit, with no
// animation in between.
TEST(AgentRowView, HoverTintsACollapsedRowAtOnceWithReducedMotion) {
    HoveredRow hovered(true);
    auto* row = hovered.row;
    EXPECT_TRUE(row->isHovering());
    EXPECT_EQ(row->hoverTint(), 1.0);
    hover(*row, false);
    EXPECT_FALSE(row->isHovering());
    EXPECT_EQ(row->hoverTint(), 0.0);
}

// With motion on, entering starts a running animation toward 1, so the tint is still below 1.
// Jumping the animation to its duration lands the tint exactly on 1.
TEST(AgentRowView, HoverTintEasesInWithMotion) {
    HoveredRow hovered(false);
    auto* row = hovered.row;
    EXPECT_TRUE(row->isHovering());
    EXPECT_LT(row->hoverTint(), 1.0);  // on its way, not there yet
    auto* animation = row->findChild<QVariantAnimation*>();
    ASSERT_TRUE(animation);
    EXPECT_EQ(animation->state(), QAbstractAnimation::Running);
    EXPECT_EQ(animation->endValue().toReal(), 1.0);
    animation->setCurrentTime(animation->duration());
    EXPECT_EQ(row->hoverTint(), 1.0);
}

// A 200-character project name must not widen the row's preferred size past 1000 px. The title
// instead shows an ellipsis (U+2026) in its elided text.
TEST(AgentRowView, LongProjectNameElides) {
    auto session = fullSession();
    session.projectName = std::string(200, 'p');
    AgentRowView row;
    row.apply(session, contextAt(false));
    settle(row);
    auto* title = row.findChild<ElidedLabel*>(QStringLiteral("agentTitle"));
    EXPECT_LE(row.sizeHint().width(), 1000);
    EXPECT_TRUE(title->shownText().contains(QChar(0x2026)));
}

// Builds a section from just a host and rows. Other fields, such as hostRunning, keep their
// defaults unless a test sets them.
AgentInventoryListModel::Section sectionOf(std::optional<AgentHostDescriptor> host,
                                           std::vector<AgentSessionSnapshot> rows) {
    return {std::move(host), std::move(rows)};
}

// apply takes a function that gives each row its context. Without a host the section never asks
// the icon provider and shows no app icon.
TEST(AgentHostSectionView, UnknownAppHeader) {
    FakeHostIconProvider icons;
    AgentHostSectionView section(icons);
    section.apply(sectionOf(std::nullopt, {bareSession()}), [](const AgentSessionSnapshot&) {
        return contextAt(false);
    });
    settle(section);
    EXPECT_EQ(section.texts().headerTitle, "UNKNOWN APP");
    EXPECT_EQ(section.texts().countText, "· 1");
    EXPECT_EQ(section.accessibleName(), QStringLiteral("Unknown app, 1 agent"));
    EXPECT_FALSE(section.showsAppIcon());
    EXPECT_EQ(icons.lookups, 0);  // no host, nothing to ask
    ASSERT_EQ(section.rows().size(), 1u);
}

// A 16×16 solid red icon for the fake provider to return for a running host's PID.
QIcon redIcon() {
    QPixmap red(16, 16);
    red.fill(Qt::red);
    return QIcon(red);
}

// The fake provider answers by PID. Once PID 300 has no icon, applying again reports a change and
// the Warp section falls back to its terminal vector icon.
TEST(AgentHostSectionView, AppIconWhileTheHostRuns) {
    FakeHostIconProvider icons;
    icons.iconsByPid[300] = redIcon();
    AgentHostSectionView section(icons);
    auto context = [](const AgentSessionSnapshot&) { return contextAt(false); };
    section.apply(sectionOf(hostOf(HostAppKind::warp, 300), {fullSession()}), context);
    EXPECT_TRUE(section.showsAppIcon());
    icons.iconsByPid.clear();  // the app quit
    EXPECT_TRUE(section.apply(sectionOf(hostOf(HostAppKind::warp, 300), {fullSession()}), context));
    EXPECT_FALSE(section.showsAppIcon());
    EXPECT_EQ(section.texts().fallbackIcon, LucideIconName::terminal);
}

// When the model says the host is not running, the section drops the app icon without consulting
// the provider. The lookup count stays where it was.
TEST(AgentHostSectionView, AHostTheSnapshotFoundGoneGetsTheVectorIconWithoutAsking) {
    FakeHostIconProvider icons;
    icons.iconsByPid[300] = redIcon();
    AgentHostSectionView section(icons);
    auto context = [](const AgentSessionSnapshot&) { return contextAt(false); };
    auto model = sectionOf(hostOf(HostAppKind::warp, 300), {fullSession()});
    section.apply(model, context);
    EXPECT_TRUE(section.showsAppIcon());
    const int asked = icons.lookups;
    model.hostRunning = false;  // the last scan's look found the app gone
    EXPECT_TRUE(section.apply(model, context));
    EXPECT_FALSE(section.showsAppIcon());
    EXPECT_EQ(section.texts().fallbackIcon, LucideIconName::terminal);
    EXPECT_EQ(icons.lookups, asked);
}

// Rows are kept by row key, and this test's expansion set and stop counts are keyed the same way.
// The live session and its finished twin therefore never share state. Each row's actions capture
// its own key. A toggle re-applies the whole section, so expansion is read back through the
// context function.
TEST(AgentHostSectionView, RowsKeptByRowKeyAndExpansionGoesByRowKey) {
    FakeHostIconProvider icons;
    AgentHostSectionView section(icons);
    const auto live = fullSession();
    const auto finished = finishedTwin(live);
    std::set<std::string> expanded;
    std::map<std::string, int> stops;
    AgentInventorySnapshot snapshot;
    snapshot.sessions = {live, finished};
    const auto byID = snapshot.stopAvailabilityByID();
    auto context = [&](const AgentSessionSnapshot& s) {
        return contextAt(expanded.contains(s.rowKey()), rowStopAvailability(s, byID));
    };
    auto sectionModel = sectionOf(hostOf(HostAppKind::vscode), {live, finished});
    section.actionsFor = [&](const AgentSessionSnapshot& s) {
        AgentRowActions actions;
        const auto key = s.rowKey();
        actions.onToggleExpanded = [&, key] {
            if (!expanded.erase(key)) expanded.insert(key);
            section.apply(sectionModel, context);
        };
        actions.onStopAgent = [&, key] { ++stops[key]; };
        return actions;
    };
    section.apply(sectionModel, context);
    settle(section);
    ASSERT_EQ(section.rows().size(), 2u);
    auto* liveRow = section.row(live.rowKey());
    auto* finishedRow = section.row(finished.rowKey());
    ASSERT_TRUE(liveRow && finishedRow);
    EXPECT_EQ(section.texts().countText, "· 2");

    // Expanding the finished row leaves its live twin closed, and the finished row still offers no
    // Stop.
    QTest::mouseClick(finishedRow->rowButton(), Qt::LeftButton);
    EXPECT_TRUE(finishedRow->isExpanded());
    EXPECT_FALSE(liveRow->isExpanded());  // its twin stays closed
    EXPECT_FALSE(finishedRow->texts().showsStop());

    QTest::mouseClick(liveRow->rowButton(), Qt::LeftButton);
    EXPECT_TRUE(liveRow->isExpanded());
    ASSERT_TRUE(liveRow->texts().showsStop());
    QTest::mouseClick(liveRow->stopButton(), Qt::LeftButton);
    EXPECT_EQ(stops[live.rowKey()], 1);
    EXPECT_EQ(stops[finished.rowKey()], 0);

    // Hover survives an update; the same rows are reused, unchanged ones unpainted.
    installReduceMotion(&section, std::make_shared<FakeReduceMotion>(true));
    hover(*liveRow, true);
    QApplication::processEvents();
    const int paints = liveRow->paintCount();
    EXPECT_FALSE(section.apply(sectionModel, context));
    QApplication::processEvents();
    EXPECT_EQ(section.row(live.rowKey()), liveRow);
    EXPECT_TRUE(liveRow->isHovering());
    EXPECT_EQ(liveRow->paintCount(), paints);

    // The finished row leaves; the live one stays the same widget.
    sectionModel = sectionOf(hostOf(HostAppKind::vscode), {live});
    // Dropping the finished session reports a change and leaves one row. That row is the same
    // widget object as before, and the count and accessible name follow the new total.
    EXPECT_TRUE(section.apply(sectionModel, context));
    ASSERT_EQ(section.rows().size(), 1u);
    EXPECT_EQ(section.rows().front(), liveRow);
    EXPECT_EQ(section.texts().countText, "· 1");
    EXPECT_EQ(section.accessibleName(), QStringLiteral("VS Code, 1 agent"));
}

// Rows are reordered to match the model and reused by key. Session b's row is removed, and the
// surviving widgets for c and a come back in the new order.
TEST(AgentHostSectionView, RowsFollowTheModelOrder) {
    FakeHostIconProvider icons;
    AgentHostSectionView section(icons);
    auto context = [](const AgentSessionSnapshot&) { return contextAt(false); };
    const auto a = fullSession("a"), b = fullSession("b"), c = bareSession("c");
    section.apply(sectionOf(std::nullopt, {a, b, c}), context);
    auto* rowA = section.row(a.rowKey());
    auto* rowC = section.row(c.rowKey());
    section.apply(sectionOf(std::nullopt, {c, a}), context);
    ASSERT_EQ(section.rows().size(), 2u);
    EXPECT_EQ(section.rows()[0], rowC);
    EXPECT_EQ(section.rows()[1], rowA);
}

}  // namespace
}  // namespace quaylight
