// The settings popout's pure decisions, each as a table of state in and text or value out.
#include <QDateTime>
#include <gtest/gtest.h>

#include "Quaylight/settings/model/AgentConnectionPresentation.h"
#include "Quaylight/settings/model/LaunchAtLoginOffer.h"
#include "Quaylight/settings/model/SettingsChoiceMenu.h"
#include "Quaylight/settings/model/ShortcutKeyInput.h"
#include "Quaylight/settings/model/SettingsVersionText.h"
#include "Quaylight/settings/model/WalkthroughTour.h"
#include "Quaylight/shell/platform/LocaleTimeText.h"

namespace quaylight {
namespace {

using Menu = SettingsChoiceMenu;
using Info = SettingsChoiceMenuInfo;

// Each menu is checked through four independent lookups on SettingsChoiceMenuInfo: anchor id,
// title, choice titles and height. The expected heights grow by 34 for the third choice, from 80
// with two rows to 114 with three.
TEST(SettingsChoiceMenu, MenusHaveTheirIdsTitlesAndChoices) {
    struct Case {
        Menu menu;
        const char* id;
        const char* title;
        std::vector<QString> choices;
        qreal height;
    };
    const std::vector<Case> cases{
        {Menu::defaultFilter, "settings.default-filter", "Open showing",
         {QStringLiteral("Agents, when active"), QStringLiteral("Ports"), QStringLiteral("Last view")}, 114},
        {Menu::rowDensity, "settings.row-density", "Row size", {QStringLiteral("Comfortable"), QStringLiteral("Compact")}, 80},
        {Menu::batteryMode, "settings.battery-mode", "Scan cadence",
         {QStringLiteral("Balanced"), QStringLiteral("Battery Saver")}, 80},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Info::anchorID(c.menu), QLatin1String(c.id));
        EXPECT_EQ(Info::title(c.menu), QLatin1String(c.title));
        EXPECT_EQ(Info::choiceTitles(c.menu), c.choices);
        // Height is compared exactly as a qreal, so the table's whole numbers must match the
        // returned value exactly.
        EXPECT_EQ(Info::height(c.menu), c.height);
    }
}

// The expected points fit the menu's centre rather than its corner. The menu is 88 either side of
// centre, half its height above and below, and is kept 8 inside every container edge.
TEST(SettingsChoiceMenu, PositionKeepsInsideAndFlipsAbove) {
    struct Case {
        const char* what;
        QRectF trigger;
        Menu menu;
        QSizeF container;
        QPointF expected;
    };
    // In the first case the trigger's right edge is 400 and the half-width is 88, so x is 312.
    // Below the trigger, y is the trigger's bottom 50, plus a gap of 4, plus half of height 80.
    const std::vector<Case> cases{
        // Right edges line up; opens 4 points below: 50 + 4 + 40.
        {"below, right edges aligned", {300, 20, 100, 30}, Menu::rowDensity, {668, 480}, {312, 94}},
        // Right edge at 660 in a 500-wide container: 500 - 8 - 88.
        {"kept 8 inside the right edge", {560, 20, 100, 30}, Menu::rowDensity, {500, 480}, {404, 94}},
        {"kept 8 inside the left edge", {0, 20, 60, 30}, Menu::rowDensity, {500, 480}, {96, 94}},
        // Too narrow for both limits: the right one wins (150 - 96).
        {"narrow container: right limit wins", {0, 20, 60, 30}, Menu::rowDensity, {150, 480}, {54, 94}},
        // 440 + 4 + 80 > 472: above, 4 over the trigger's top: 400 - 4 - 40.
        {"near the bottom opens above", {300, 400, 100, 40}, Menu::rowDensity, {668, 480}, {312, 356}},
        // Three rows: half height 57; below would end at 52 + 114 > 152; above gives 20-4-57 < 65.
        {"clamped to the top", {300, 20, 100, 28}, Menu::defaultFilter, {668, 160}, {312, 65}},
    };
    // The case label is streamed into the failure message, so a broken row names itself.
    for (const auto& c : cases) EXPECT_EQ(Info::position(c.trigger, c.menu, c.container), c.expected) << c.what;
}

// Moving the highlight steps by one and wraps past either end. A count of zero returns the
// highlight unchanged, even when it is out of range.
TEST(SettingsChoiceMenu, HighlightWrapsAtBothEnds) {
    struct Case {
        int highlighted, step, count, expected;
    };
    // Examples: 2 stepped +1 with a count of 3 becomes 0, and 0 stepped -1 with a count of 3
    // becomes 2. In the last case, 4 with a count of 0 stays 4.
    const std::vector<Case> cases{{0, 1, 3, 1}, {2, 1, 3, 0}, {0, -1, 3, 2}, {1, -1, 2, 0}, {0, -1, 2, 1}, {4, 1, 0, 4}};
    for (const auto& c : cases) EXPECT_EQ(Info::movedHighlight(c.highlighted, c.step, c.count), c.expected);
    // A highlight is valid only when it is in the range from 0 to count minus 1, so both 2 and -1
    // fail for a count of 2.
    EXPECT_TRUE(Info::isValidHighlight(1, 2));
    EXPECT_FALSE(Info::isValidHighlight(2, 2));
    EXPECT_FALSE(Info::isValidHighlight(-1, 2));
}

using Status = AgentProviderConnectionStatus;
using Kind = Status::Kind;
using Action = AgentConnectionAction;

// Each status is checked twice: the caption text and the ordered buttons, with their actions and
// accessible names. The provider name is filled into the captions and button names.
TEST(AgentConnectionPresentation, StatusGivesCaptionAndButtons) {
    // The event time only decides whether the caption has a time part. The time text itself is
    // passed in as "3:04 PM" at the call below, so this value is never formatted.
    const WallTime at = wallTimeFromMicroseconds(1'000'000);
    struct Case {
        Status status;
        AgentKind provider;
        bool configured;
        QString caption;
        std::vector<Action> actions;
        std::vector<QString> names;
    };
    // Buttons depend on both the status and the configured flag. An unavailable provider gets no
    // buttons when unconfigured, and only Disconnect when configured.
    const std::vector<Case> cases{
        {Status::connected(at), AgentKind::codex, true, QStringLiteral("Connected · last event at 3:04 PM"),
         {Action::testRelay, Action::disconnect}, {QStringLiteral("Test Codex relay"), QStringLiteral("Disconnect Codex")}},
        {Status::connected(std::nullopt), AgentKind::claude, true, QStringLiteral("Connected."),
         {Action::testRelay, Action::disconnect},
         {QStringLiteral("Test Claude relay"), QStringLiteral("Disconnect Claude")}},
        {Status::repairNeeded("Entries are missing."), AgentKind::claude, true, QStringLiteral("Entries are missing."),
         {Action::repair, Action::disconnect},
         {QStringLiteral("Repair Claude connection"), QStringLiteral("Disconnect Claude")}},
        {Status::unavailable("Quaylight must run from /usr/local/bin."), AgentKind::codex, false,
         QStringLiteral("Quaylight must run from /usr/local/bin."), {}, {}},
        {Status::unavailable("Broken."), AgentKind::codex, true, QStringLiteral("Broken."), {Action::disconnect},
         {QStringLiteral("Disconnect Codex")}},
        {Status::of(Kind::notConfigured), AgentKind::codex, false,
         QStringLiteral("Not connected. Connect installs Quaylight's event hooks in your ~/.codex settings."),
         {Action::connect}, {QStringLiteral("Connect Codex")}},
        {Status::of(Kind::notConfigured), AgentKind::claude, false,
         QStringLiteral("Not connected. Connect installs Quaylight's event hooks in your ~/.claude settings."),
         {Action::connect}, {QStringLiteral("Connect Claude")}},
        {Status::of(Kind::configuredAwaitingFirstEvent), AgentKind::claude, true,
         QStringLiteral("Claude is configured and waiting for its first trusted event."),
         {Action::testRelay, Action::disconnect}, {QStringLiteral("Test Claude relay"), QStringLiteral("Disconnect Claude")}},
        {Status::of(Kind::configuredAwaitingTrust), AgentKind::claude, true,
         QStringLiteral("Installed — approve Quaylight's hooks in Codex's hook-trust prompt to finish connecting."),
         {Action::testRelay, Action::disconnect}, {QStringLiteral("Test Claude relay"), QStringLiteral("Disconnect Claude")}},
    };
    for (const auto& c : cases) {
        // The caption takes already-formatted time text, which keeps this test free of the locale
        // and time zone.
        EXPECT_EQ(AgentConnectionPresentation::caption(c.status, c.provider, QStringLiteral("3:04 PM")), c.caption);
        // The argument order here is provider before status, which is the reverse of the caption
        // call above.
        auto buttons = AgentConnectionPresentation::buttons(c.provider, c.status, c.configured);
        std::vector<Action> actions;
        std::vector<QString> names;
        for (const auto& b : buttons) {
            actions.push_back(b.action);
            names.push_back(b.accessibleName);
        }
        EXPECT_EQ(actions, c.actions) << c.caption.toStdString();
        EXPECT_EQ(names, c.names) << c.caption.toStdString();
    }
}

TEST(AgentConnectionPresentation, LastEventTimeInTheLocalesShortStyle) {
    // Hours and minutes only, as the locale writes them; the C locale's short format would
    // carry seconds.
    const QDateTime local(QDate(2026, 3, 10), QTime(16, 32, 36));
    // The local date and time are turned into epoch milliseconds. Formatting back through the
    // local time zone should then give 16:32 whatever zone the test runs in.
    const Status connected = Status::connected(WallTime(std::chrono::milliseconds(local.toMSecsSinceEpoch())));
    const std::pair<const char*, QString> cases[] = {
        {"en_US", QStringLiteral("Connected · last event at 4:32 PM")},
        {"de_DE", QStringLiteral("Connected · last event at 16:32")},
        {"C", QStringLiteral("Connected · last event at 16:32")},
    };
    for (const auto& [name, caption] : cases) {
        // The same instant is formatted once per locale. The caption only embeds the resulting
        // text, so the differences come entirely from localeTimeText.
        const QString time =
            localeTimeText(*connected.lastEventAt, LocaleTimeStyle::shortStyle, QLocale(QString::fromLatin1(name)));
        EXPECT_EQ(AgentConnectionPresentation::caption(connected, AgentKind::codex, time), caption) << name;
    }
}

// Repair is the primary button, Disconnect is ghost, and Test relay is secondary. Visible titles
// omit the provider name, which appears only in the accessible names.
TEST(AgentConnectionPresentation, ButtonKindsAndTitles) {
    // The repair status text "x" has no effect on the buttons, only on the caption.
    auto repair = AgentConnectionPresentation::buttons(AgentKind::codex, Status::repairNeeded("x"), true);
    ASSERT_EQ(repair.size(), 2u);
    EXPECT_EQ(repair[0].title, QStringLiteral("Repair"));
    EXPECT_EQ(repair[0].kind, PremiumButtonKind::primary);
    EXPECT_EQ(repair[1].title, QStringLiteral("Disconnect"));
    EXPECT_EQ(repair[1].kind, PremiumButtonKind::ghost);
    // This indexes the first button without a size assert, so it relies on the connected status
    // yielding at least one button.
    auto test = AgentConnectionPresentation::buttons(AgentKind::codex, Status::connected(std::nullopt), true);
    EXPECT_EQ(test[0].title, QStringLiteral("Test relay"));
    EXPECT_EQ(test[0].kind, PremiumButtonKind::secondary);
}

// The running path must equal the installed path exactly. A trailing slash, a doubled slash and an
// empty path are all blocked, so there is no path normalisation.
TEST(AgentConnectionPresentation, ConnectOnlyFromTheInstalledPathExactly) {
    struct Case {
        std::string running;
        bool blocked;
    };
    // An empty running path counts as blocked rather than being skipped.
    const std::vector<Case> cases{{"/usr/local/bin/quaylight", false},
                                  {"/usr/local/bin/quaylight/", true},
                                  {"/usr/local/bin//quaylight", true},
                                  {"/home/me/build/quaylight", true},
                                  {"", true}};
    for (const auto& c : cases) {
        auto notice =
            AgentConnectionPresentation::connectBlockedNotice(c.running, "/usr/local/bin/quaylight", "/usr/local/bin");
        EXPECT_EQ(notice.has_value(), c.blocked) << c.running;
        if (notice) {
            // The notice names the install directory from the third argument, not the full
            // installed path.
            EXPECT_EQ(*notice, QStringLiteral("Move Quaylight to /usr/local/bin, then connect."));
        }
    }
}

// The relay test line is a fixed sentence for pass and another for fail, with no provider or
// detail filled in.
TEST(AgentConnectionPresentation, RelayTestLines) {
    EXPECT_EQ(AgentConnectionPresentation::relayTestLine(true),
              QStringLiteral("Relay test passed — the socket and app are reachable."));
    EXPECT_EQ(AgentConnectionPresentation::relayTestLine(false),
              QStringLiteral("Relay test failed — Quaylight's socket isn't reachable."));
}

// The version text is optional. A missing version and an empty string both give no text, so the
// caller can hide the label.
TEST(SettingsVersionText, VersionText) {
    EXPECT_EQ(SettingsVersionText::versionText("1.4.0"), "VERSION 1.4.0");
    EXPECT_FALSE(SettingsVersionText::versionText(std::nullopt));
    EXPECT_FALSE(SettingsVersionText::versionText(""));
}

using Page = WalkthroughPage;
using Step = WalkthroughStep;
using Key = WalkthroughKey;

// The counter zero-pads both the page's position and the total of four pages, as in "02 / 04".
TEST(WalkthroughTour, CounterPadsToTwoDigits) {
    const std::vector<std::pair<Page, const char*>> cases{
        {Page::listeners, "01 / 04"}, {Page::agents, "02 / 04"}, {Page::actions, "03 / 04"}, {Page::search, "04 / 04"}};
    for (const auto& [page, text] : cases) EXPECT_EQ(WalkthroughTour::counter(page), QLatin1String(text));
}

// Keys map to steps per page. Left does nothing on the first page, Right does nothing on the last,
// and Enter finishes on the last page instead of advancing.
TEST(WalkthroughTour, KeysPerPage) {
    struct Case {
        Page page;
        Step right, left, enter;
    };
    const std::vector<Case> cases{
        {Page::listeners, Step::advance, Step::none, Step::advance},
        {Page::agents, Step::advance, Step::retreat, Step::advance},
        {Page::actions, Step::advance, Step::retreat, Step::advance},
        {Page::search, Step::none, Step::retreat, Step::done},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WalkthroughTour::stepForKey(c.page, Key::right), c.right);
        EXPECT_EQ(WalkthroughTour::stepForKey(c.page, Key::left), c.left);
        EXPECT_EQ(WalkthroughTour::stepForKey(c.page, Key::enter), c.enter);
    }
}

TEST(WalkthroughTour, StepsAndButtons) {
    // Stepping is clamped at the ends: advancing from search stays on search, retreating from
    // listeners stays on listeners, and done never changes the page.
    EXPECT_EQ(WalkthroughTour::after(Page::listeners, Step::advance), Page::agents);
    EXPECT_EQ(WalkthroughTour::after(Page::search, Step::advance), Page::search);
    EXPECT_EQ(WalkthroughTour::after(Page::listeners, Step::retreat), Page::listeners);
    EXPECT_EQ(WalkthroughTour::after(Page::search, Step::retreat), Page::actions);
    EXPECT_EQ(WalkthroughTour::after(Page::agents, Step::done), Page::agents);
    EXPECT_FALSE(WalkthroughTour::showsBack(Page::listeners));
    EXPECT_FALSE(WalkthroughTour::showsSkip(Page::search));
    EXPECT_TRUE(WalkthroughTour::showsSkip(Page::actions));
    EXPECT_EQ(WalkthroughTour::primaryTitle(Page::search), QStringLiteral("Get Started"));
    EXPECT_EQ(WalkthroughTour::primaryTitle(Page::agents), QStringLiteral("Next"));
    // On the last page the primary button is titled "Get Started" and finishes, matching Enter on
    // that page.
    EXPECT_EQ(WalkthroughTour::primaryStep(Page::search), Step::done);
    // Passing true gives the shorter 100 ms page animation, and false gives 180 ms.
    EXPECT_EQ(WalkthroughTour::pageAnimationMilliseconds(true), 100);
    EXPECT_EQ(WalkthroughTour::pageAnimationMilliseconds(false), 180);
    EXPECT_TRUE(WalkthroughTour::text(Page::actions).body.contains(QStringLiteral("desktop-native")));
}

using Result = LaunchAtLoginReconciler::ChangeResult;

// Each result is applied to an offer state and must produce the whole expected step: the next
// state, an optional bool, and a bool that is true only in the approval cases.
TEST(LaunchAtLoginOffer, EnableAndApprovalSteps) {
    const LaunchAtLoginOfferState offer;
    // A state pairs a message with a bool. It is true while the approval row is shown and false in
    // the not-added state, which the failure case calls dropping the approval row.
    const LaunchAtLoginOfferState awaiting{LaunchAtLoginOffer::awaitingMessage(), true};
    const LaunchAtLoginOfferState stillOff{LaunchAtLoginOffer::stillOffMessage(), true};
    const LaunchAtLoginOfferState notAdded{LaunchAtLoginOffer::notAddedMessage(), false};
    struct Case {
        const char* what;
        LaunchAtLoginOfferState from;
        Result result;
        LaunchAtLoginOfferStep expected;
    };
    // The optional second field is set to true only when enabling succeeded. Every other result
    // leaves it empty and moves to a message state.
    const std::vector<Case> enable{
        {"enabled finishes", offer, Result::enabled, {offer, true, false}},
        {"approval opens the settings", offer, Result::requiresApproval, {awaiting, std::nullopt, true}},
        {"again after still off", stillOff, Result::requiresApproval, {awaiting, std::nullopt, true}},
        {"disabled", offer, Result::disabled, {notAdded, std::nullopt, false}},
        {"failed while awaiting drops the approval row", awaiting, Result::failed, {notAdded, std::nullopt, false}},
    };
    for (const auto& c : enable) EXPECT_EQ(LaunchAtLoginOffer::afterEnable(c.from, c.result), c.expected) << c.what;
    // An approval check that passes keeps the awaiting state and reports true. One that fails
    // moves to still-off with the optional left empty.
    EXPECT_EQ(LaunchAtLoginOffer::afterApprovalCheck(awaiting, true), (LaunchAtLoginOfferStep{awaiting, true, false}));
    EXPECT_EQ(LaunchAtLoginOffer::afterApprovalCheck(awaiting, false),
              (LaunchAtLoginOfferStep{stillOff, std::nullopt, false}));
}

// The edit field shows one key. keyFromEdit takes whatever sits just before the cursor, so a new
// key typed before or after the shown letter wins, and a paste keeps its last character.
TEST(ShortcutKeyInput, TakesTheCharacterBeforeTheCursor) {
    struct Case {
        QString text;
        int cursor;
        std::optional<QString> key;
    };
    // The results are lower-cased ("K" gives "k"). A cursor at 0 or empty text gives no key.
    const std::vector<Case> cases{
        {QStringLiteral("Pk"), 2, QStringLiteral("k")},   // typed after the shown letter
        {QStringLiteral("kP"), 1, QStringLiteral("k")},   // typed before it: the old mend
        {QStringLiteral("Pword"), 5, QStringLiteral("d")},  // pasted: its last character
        {QStringLiteral("K"), 1, QStringLiteral("k")},
        {QString(), 0, std::nullopt},
        {QStringLiteral("P"), 0, std::nullopt},
        {QStringLiteral("P😀"), 3, QStringLiteral("😀")},
    };
    // The text is streamed into the failure message so a failing row can be identified.
    for (const auto& c : cases) EXPECT_EQ(ShortcutKeyInput::keyFromEdit(c.text, c.cursor), c.key) << c.text.toStdString();
}

}  // namespace
}  // namespace quaylight
