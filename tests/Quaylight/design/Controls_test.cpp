/*
 * Tests the design controls (chips, buttons, menu rows, dividers, menu and dialog surfaces, cards,
 * the choice trigger and the Surface background) by comparing their colours, sizes, shadows and
 * accessibility state with PremiumTheme values, and by rendering them to images through
 * test::render and probing single pixels. Two local helpers compare a ShadowStyle field by field
 * and read one pixel as a QColor. Interaction tests send synthetic mouse, enter and leave events
 * through QTest and QApplication. installReduceMotion with a FakeReduceMotion lets a test choose
 * whether state changes animate or jump at once.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QVBoxLayout>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include "Quaylight/design/controls/PremiumButton.h"
#include "Quaylight/design/controls/PremiumCard.h"
#include "Quaylight/design/controls/PremiumChip.h"
#include "Quaylight/design/controls/PremiumChoiceTrigger.h"
#include "Quaylight/design/controls/PremiumMenu.h"
#include "Quaylight/design/controls/Surface.h"
#include "Quaylight/design/platform/FakeReduceMotion.h"
#include "Quaylight/design/theme/PremiumTheme.h"
#include "support/Rendering.h"
#include "tests/support/Patience.h"

namespace quaylight {
namespace {

// Colours are compared by rgba so alpha counts too; the radius is a qreal, so it is compared
// within 1e-9.
void expectShadow(const ShadowStyle& shadow, const QColor& color, qreal radius, QPointF offset) {
    EXPECT_EQ(shadow.color.rgba(), color.rgba());
    EXPECT_NEAR(shadow.radius, radius, 1e-9);
    EXPECT_EQ(shadow.offset, offset);
}

// Wraps the QRgb from QImage::pixel in a QColor so channels and alpha can be compared by name.
QColor pixelAt(const QImage& image, int x, int y) { return QColor::fromRgba(image.pixel(x, y)); }

// ---- Chips

TEST(PremiumChip, StylesTakeTheirColoursFromTheTheme) {
    using namespace PremiumTheme;
    // One expected foreground, fill and border per chip style.
    struct Case {
        PremiumChipStyle style;
        QColor foreground, fill, border;
    };
    // success and codex have identical rows, which SuccessAndCodexChipsRenderIdentically then
    // confirms pixel for pixel.
    const Case cases[] = {
        {PremiumChipStyle::neutral, white(0.6), chipFill(), chipBorder()},
        {PremiumChipStyle::selected, white(), accent(), Qt::transparent},
        {PremiumChipStyle::accent, white(), accent(), Qt::transparent},
        {PremiumChipStyle::codex, codex(), withOpacity(success(), 0.12), withOpacity(success(), 0.24)},
        {PremiumChipStyle::claude, claude(), withOpacity(claude(), 0.12), withOpacity(claude(), 0.26)},
        {PremiumChipStyle::success, codex(), withOpacity(success(), 0.12), withOpacity(success(), 0.24)},
        {PremiumChipStyle::warning, warning(), withOpacity(warning(), 0.12), withOpacity(warning(), 0.26)},
        {PremiumChipStyle::danger, danger(), withOpacity(danger(), 0.12), withOpacity(danger(), 0.26)},
        {PremiumChipStyle::info, accentSoft(), withOpacity(accent(), 0.12), withOpacity(accent(), 0.26)},
    };
    for (const auto& each : cases) {
        const auto colors = premiumChipColors(each.style);
        EXPECT_EQ(colors.foreground.rgba(), each.foreground.rgba()) << int(each.style);
        EXPECT_EQ(colors.fill.rgba(), each.fill.rgba()) << int(each.style);
        // A fully transparent border counts as zero whatever its RGB, because Qt::transparent and
        // a zero-alpha theme colour can differ in their colour channels yet draw the same.
        EXPECT_EQ(colors.border.alpha() == 0 ? 0u : colors.border.rgba(), each.border.alpha() == 0 ? 0u : each.border.rgba())
            << int(each.style);
    }
}

TEST(PremiumChip, SuccessAndCodexChipsRenderIdentically) {
    PremiumChip success(QStringLiteral("Live"), PremiumChipStyle::success, LucideIconName::zap);
    PremiumChip codex(QStringLiteral("Live"), PremiumChipStyle::codex, LucideIconName::zap);
    // Rendered at device pixel ratio 2.0 so that small drawing differences would show up; equal
    // images mean the two styles are interchangeable.
    EXPECT_EQ(test::render(success, 2.0), test::render(codex, 2.0));
}

TEST(PremiumChip, OnlySelectedAndAccentChipsGlow) {
    for (PremiumChipStyle style : {PremiumChipStyle::selected, PremiumChipStyle::accent}) {
        PremiumChip chip(QStringLiteral("Ports"), style);
        // Both glowing styles share the accent at 40% opacity, radius 7, offset 4 points down.
        expectShadow(shadowOf(&chip), withOpacity(PremiumTheme::accent(), 0.4), 7, {0, 4});
    }
    PremiumChip neutral(QStringLiteral("All"), PremiumChipStyle::neutral);
    EXPECT_TRUE(shadowOf(&neutral).isClear());
    // Changing the style after construction has to add or remove the glow, not only recolour the
    // chip.
    neutral.setChipStyle(PremiumChipStyle::selected);
    EXPECT_FALSE(shadowOf(&neutral).isClear());
    neutral.setChipStyle(PremiumChipStyle::danger);
    EXPECT_TRUE(shadowOf(&neutral).isClear());
}

TEST(PremiumChip, PaddingIconAndSpacingMakeItsIdealSize) {
    const QFontMetricsF metrics(PremiumTheme::display(11.5, PremiumFontWeight::medium));
    PremiumChip plain(QStringLiteral("Ports"), PremiumChipStyle::neutral);
    PremiumChip withIcon(QStringLiteral("Ports"), PremiumChipStyle::neutral, LucideIconName::list);
    // Width is 11 points of padding on each side plus the text advance, rounded up; an icon adds
    // 12 points for itself and 6 of spacing. With an advance of 30.2, for example, the plain chip
    // is ceil(52.2) = 53 wide.
    EXPECT_EQ(plain.sizeHint().width(), int(std::ceil(11 + metrics.horizontalAdvance(QStringLiteral("Ports")) + 11)));
    EXPECT_EQ(withIcon.sizeHint().width(), int(std::ceil(11 + 12 + 6 + metrics.horizontalAdvance(QStringLiteral("Ports")) + 11)));
    // Height is the font's line height plus 5 points above and below; the horizontal policy is
    // Fixed, so layouts never stretch a chip.
    EXPECT_EQ(plain.sizeHint().height(), int(std::ceil(5 + metrics.height() + 5)));
    EXPECT_EQ(plain.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
}

// ---- Buttons

TEST(PremiumButton, KindsTakeTheirColoursFromTheTheme) {
    using namespace PremiumTheme;
    EXPECT_EQ(premiumButtonColors(PremiumButtonKind::primary).fill, accent());
    EXPECT_EQ(premiumButtonColors(PremiumButtonKind::primary).label, white());
    EXPECT_EQ(premiumButtonColors(PremiumButtonKind::secondary).label, textPrimary());
    EXPECT_EQ(premiumButtonColors(PremiumButtonKind::secondary).fill, secondaryButtonFill());
    EXPECT_EQ(premiumButtonColors(PremiumButtonKind::secondary).border, secondaryButtonBorder());
    EXPECT_EQ(premiumButtonColors(PremiumButtonKind::destructive).fill, destructiveButtonFill());
    EXPECT_EQ(premiumButtonColors(PremiumButtonKind::ghost).label, accentSoft());
    // Ghost buttons fill with the accent at 10% and outline with it at 28%.
    EXPECT_EQ(premiumButtonColors(PremiumButtonKind::ghost).fill, withOpacity(accent(), 0.1));
    EXPECT_EQ(premiumButtonColors(PremiumButtonKind::ghost).border, withOpacity(accent(), 0.28));
}

TEST(PremiumButton, MeasuresFollowTheStyle) {
    const QFontMetricsF metrics(PremiumTheme::display(12, PremiumFontWeight::semibold));
    PremiumButton standard(QStringLiteral("Kill Process"));
    // A default button is 34 high and its text advance plus 30 wide, which is 15 points of padding
    // on each side.
    EXPECT_EQ(standard.sizeHint(), QSize(int(std::ceil(metrics.horizontalAdvance(QStringLiteral("Kill Process")) + 30)), 34));
    EXPECT_EQ(standard.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);

    // The braces fill the style positionally: kind, height, two numbers, then a flag. A height of
    // 26 and a width of text plus 22 show 11 points of padding on each side; at 277 the final true
    // turns the horizontal policy from Fixed to Expanding.
    PremiumButton row(QStringLiteral("Connect"), {PremiumButtonKind::ghost, 26, 10, 11, false});
    EXPECT_EQ(row.sizeHint(), QSize(int(std::ceil(metrics.horizontalAdvance(QStringLiteral("Connect")) + 22)), 26));

    PremiumButton wide(QStringLiteral("Cancel"), {PremiumButtonKind::secondary, 32, 10, 15, true});
    EXPECT_EQ(wide.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
}

TEST(PremiumButton, PrimaryGlowsAndPressingShrinksDimsAndTightensTheGlow) {
    // The last argument is the amount of press, checked here only at its ends: 0 for up and 1 for
    // fully down.
    const auto up = premiumButtonAppearance(PremiumButtonKind::primary, true, 0);
    EXPECT_EQ(up.scale, 1);
    EXPECT_EQ(up.opacity, 1);
    expectShadow(up.shadow, withOpacity(PremiumTheme::accent(), 0.34), 8, {0, 4});
    const auto down = premiumButtonAppearance(PremiumButtonKind::primary, true, 1);
    // Fully pressed, the button scales to 98.5% and draws at 88% opacity, while the glow halves
    // its radius and offset and drops to 18% accent.
    EXPECT_NEAR(down.scale, 0.985, 1e-12);
    EXPECT_NEAR(down.opacity, 0.88, 1e-12);
    expectShadow(down.shadow, withOpacity(PremiumTheme::accent(), 0.18), 4, {0, 2});
    // Only primary glows: every other kind has no shadow, whether up or down.
    for (auto kind : {PremiumButtonKind::secondary, PremiumButtonKind::destructive, PremiumButtonKind::ghost}) {
        EXPECT_TRUE(premiumButtonAppearance(kind, true, 0).shadow.isClear());
        EXPECT_TRUE(premiumButtonAppearance(kind, true, 1).shadow.isClear());
    }
}

TEST(PremiumButton, DisabledPrimaryHasNoGlowAndDrawsAtReducedOpacityPressedOrNot) {
    QWidget window;
    // Reduce motion is installed so that state changes are applied at once instead of being
    // animated.
    installReduceMotion(&window, std::make_shared<FakeReduceMotion>(true));
    auto* button = new PremiumButton(QStringLiteral("Open"), {PremiumButtonKind::primary}, &window);
    button->setEnabled(false);
    for (bool down : {false, true}) {
        button->setDown(down);
        test::render(*button);
        // Disabled, the button draws at 0.42 opacity and full scale, with no glow, whether or not
        // it is down.
        EXPECT_EQ(button->appearance().opacity, 0.42);
        EXPECT_EQ(button->appearance().scale, 1);
        EXPECT_TRUE(shadowOf(button).isClear());
    }
    // Enabling it again brings the glow back.
    button->setEnabled(true);
    EXPECT_FALSE(shadowOf(button).isClear());
}

TEST(PremiumButton, PressWithReduceMotionJumpsWithoutAnimation) {
    QWidget window;
    auto reduce = std::make_shared<FakeReduceMotion>(true);
    installReduceMotion(&window, reduce);
    auto* ghost = new PremiumButton(QStringLiteral("Connect"), {PremiumButtonKind::ghost}, &window);
    // Rendering the window lays out and sizes the button, so its centre is a real point for the
    // mouse events.
    test::render(window);
    QTest::mousePress(ghost, Qt::LeftButton, {}, ghost->rect().center());
    // With reduce motion on, the press is already at full effect when mousePress returns.
    EXPECT_NEAR(ghost->appearance().scale, 0.985, 1e-12);
    EXPECT_NEAR(ghost->appearance().opacity, 0.88, 1e-12);
    QTest::mouseRelease(ghost, Qt::LeftButton, {}, ghost->rect().center());
    EXPECT_EQ(ghost->appearance().scale, 1);

    // With motion allowed the press animates: nothing has moved before the event loop runs.
    reduce->set(false);
    QTest::mousePress(ghost, Qt::LeftButton, {}, ghost->rect().center());
    EXPECT_EQ(ghost->appearance().scale, 1);
    // qWaitFor runs the event loop until the animated scale has dropped below 0.99 or the scaled
    // timeout expires.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ghost->appearance().scale < 0.99; }, testsupport::patientMs(5000)));
    QTest::mouseRelease(ghost, Qt::LeftButton, {}, ghost->rect().center());
}

TEST(PremiumButton, OnlyTheRoundedShapeTakesClicks) {
    QWidget window;
    auto* button = new PremiumButton(QStringLiteral("Open"), {PremiumButtonKind::primary}, &window);
    test::render(window);
    QSignalSpy clicks(button, &QAbstractButton::clicked);
    // (1, 1) lies outside the rounded corner, so the hit test rejects it, while the centre is
    // accepted.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(1, 1));  // (0, 0) would mean the centre
    EXPECT_EQ(clicks.count(), 0);
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    EXPECT_EQ(clicks.count(), 1);
}

TEST(PremiumButton, DrawsItsFillBehindTheLabel) {
    // An empty label leaves only the fill at (40, 17), the centre of the 80 by 34 button.
    PremiumButton destructive(QStringLiteral(""), {PremiumButtonKind::destructive, 34, 10, 15, false});
    destructive.resize(80, 34);
    const QImage image = test::render(destructive);
    EXPECT_EQ(pixelAt(image, 40, 17).rgb(), PremiumTheme::destructiveButtonFill().rgb());
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);  // the rounded corner is left clear
}

// ---- Menu pieces

TEST(PremiumMenuButton, RowIs34PointsHighWithTenPointPadding) {
    PremiumMenuButton row({QStringLiteral("Copy Port"), LucideIconName::hash});
    row.resize(206, 34);
    EXPECT_EQ(row.sizeHint().height(), 34);
    const auto layout = row.rowLayout();
    ASSERT_TRUE(layout.icon);
    // The icon sits 10 points in and 10 down and is 15 by 14; the title starts at 35, which is 10
    // of padding plus 15 of icon plus 10 of gap.
    EXPECT_EQ(*layout.icon, QRectF(10, 10, 15, 14));
    EXPECT_EQ(layout.title.left(), 35);
    EXPECT_FALSE(layout.trailing);
}

TEST(PremiumMenuButton, TrailingTextHidesTheCheckMarkButTheRowStaysSelected) {
    // Fields are title, icon and trailing text, then two flags: the fourth is the highlight and
    // the fifth marks the row selected, as its accessible state shows.
    PremiumMenuButton row({QStringLiteral("Compact"), std::nullopt, QStringLiteral("⌘1"), false, true});
    row.resize(176, 34);
    const auto layout = row.rowLayout();
    ASSERT_TRUE(layout.trailing);
    const qreal textWidth = QFontMetricsF(PremiumTheme::mono(10.5, QFont::Normal)).horizontalAdvance(QStringLiteral("⌘1"));
    EXPECT_NEAR(layout.trailing->width(), textWidth, 1e-9);
    // The trailing text is exactly as wide as its mono 10.5 advance and ends 10 points from the
    // row's right edge.
    EXPECT_NEAR(layout.trailing->right(), 176 - 10, 1e-9);
    auto* accessible = QAccessible::queryAccessibleInterface(&row);
    ASSERT_NE(accessible, nullptr);
    EXPECT_TRUE(accessible->state().selected);

    // Selected but without trailing text, the row reserves a 13 by 13 trailing box for the check
    // mark.
    PremiumMenuButton checked({QStringLiteral("Compact"), std::nullopt, std::nullopt, false, true});
    checked.resize(176, 34);
    ASSERT_TRUE(checked.rowLayout().trailing);
    EXPECT_EQ(checked.rowLayout().trailing->size(), QSizeF(13, 13));

    PremiumMenuButton plain({QStringLiteral("Comfortable")});
    // A row built from a title alone is not selected.
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(&plain)->state().selected);
}

TEST(PremiumMenuButton, TheHighlightedRowIsFocusedWhileItsMenuHasTheKeys) {
    QWidget menu;
    // Only the menu takes keyboard focus; its rows never do, yet the highlighted row reports focus
    // to accessibility.
    menu.setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(&menu);
    auto* first = new PremiumMenuButton({QStringLiteral("Comfortable"), std::nullopt, std::nullopt, true, true});
    auto* second = new PremiumMenuButton({QStringLiteral("Compact")});
    for (auto* row : {first, second}) {
        row->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(row);
    }
    menu.show();
    QApplication::setActiveWindow(&menu);
    // Focus is only reported once the window is active, so the test waits for that before
    // checking.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&menu));
    menu.setFocus();
    auto* a = QAccessible::queryAccessibleInterface(first);
    auto* b = QAccessible::queryAccessibleInterface(second);
    EXPECT_TRUE(a->state().focusable);
    EXPECT_TRUE(a->state().focused);
    EXPECT_FALSE(b->state().focused);
    // The arrow keys move the highlight: the focus follows it; the chosen value stays selected.
    first->setHighlighted(false);
    second->setHighlighted(true);
    EXPECT_FALSE(a->state().focused);
    EXPECT_TRUE(a->state().selected);
    EXPECT_TRUE(b->state().focused);
    EXPECT_FALSE(b->state().selected);
    // Without the keys the highlight is only a picture.
    menu.clearFocus();
    EXPECT_FALSE(b->state().focused);
}

TEST(PremiumMenuButton, HighlightedDestructiveRowIsWhiteOnAccent) {
    // Fields in order: title, icon, trailing text, highlighted, selected, and a sixth flag set for
    // this destructive row.
    PremiumMenuButtonFields fields{QStringLiteral("Kill Process…"), LucideIconName::ban, std::nullopt, true, false, true};
    auto colors = premiumMenuButtonColors(fields, false);
    EXPECT_EQ(colors.title, white());
    EXPECT_EQ(colors.icon, white());
    EXPECT_EQ(colors.background, PremiumTheme::accent());

    fields.isHighlighted = false;
    colors = premiumMenuButtonColors(fields, false);
    EXPECT_EQ(colors.title, PremiumTheme::menuDanger());
    EXPECT_EQ(colors.icon, withOpacity(PremiumTheme::menuDanger(), 0.62));
    EXPECT_EQ(colors.background.alpha(), 0);
    // With the second argument true, an unhighlighted row's background becomes popupHover instead
    // of clear.
    EXPECT_EQ(premiumMenuButtonColors(fields, true).background, PremiumTheme::popupHover());

    const auto normal = premiumMenuButtonColors({QStringLiteral("Copy Port")}, false);
    EXPECT_EQ(normal.title, white(0.93));
    // Icons take the title colour at 62% opacity: for a normal row that is an alpha of 0.93 × 0.62
    // ≈ 0.577.
    EXPECT_NEAR(normal.icon.alphaF(), 0.93 * 0.62, 1e-3);
    EXPECT_EQ(normal.trailing, PremiumTheme::textSecondary());
}

TEST(PremiumMenuButton, HoverIsTrackedAndReportedAndTheWholeRowClicks) {
    QWidget window;
    auto* row = new PremiumMenuButton({QStringLiteral("Copy URL"), LucideIconName::link2}, &window);
    row->resize(200, 34);
    test::render(window);
    QSignalSpy hovers(row, &PremiumMenuButton::hoverChanged);
    QSignalSpy clicks(row, &QAbstractButton::clicked);
    // The enter event at (190, 17) near the right edge, and the leave after it, each emit
    // hoverChanged once: true, then false.
    QEnterEvent enter(QPointF(190, 17), QPointF(190, 17), QPointF(190, 17));
    QApplication::sendEvent(row, &enter);
    EXPECT_TRUE(row->isHovering());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(row, &leave);
    EXPECT_FALSE(row->isHovering());
    ASSERT_EQ(hovers.count(), 2);
    EXPECT_TRUE(hovers.at(0).at(0).toBool());
    EXPECT_FALSE(hovers.at(1).at(0).toBool());
    // A click at (195, 30), to the right of and below the title, still emits clicked, so the whole
    // row is the target.
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(195, 30));  // far from the text
    EXPECT_EQ(clicks.count(), 1);
}

TEST(PremiumMenuDivider, IsAHairlineWithFivePointsAboveAndBelow) {
    PremiumMenuDivider divider;
    divider.resize(100, divider.height());
    // The height is fixed at 11: five clear rows, a one-pixel hairline at row 5 with alpha
    // qRound(0.1 × 255) = 26, then five clear rows.
    EXPECT_EQ(divider.height(), 11);
    const QImage image = test::render(divider);
    EXPECT_EQ(qAlpha(image.pixel(50, 4)), 0);
    EXPECT_EQ(qAlpha(image.pixel(50, 5)), qRound(0.1 * 255));
    EXPECT_EQ(qAlpha(image.pixel(50, 6)), 0);
}

TEST(PremiumMenuSurface, PadsItsRowsAndCastsADeepShadow) {
    // The width comes from the constructor; with 6 points of padding and no spacing, a single
    // 34-high row makes the menu 46 high.
    PremiumMenuSurface menu(218);
    menu.addRow(new PremiumMenuButton({QStringLiteral("Copy Port")}));
    EXPECT_EQ(menu.width(), 218);
    EXPECT_EQ(menu.contentLayout()->contentsMargins(), QMargins(6, 6, 6, 6));
    EXPECT_EQ(menu.contentLayout()->spacing(), 0);
    expectShadow(shadowOf(&menu), black(0.62), 30, {0, 18});
    EXPECT_EQ(menu.cornerRadius(), 14);
    EXPECT_EQ(menu.palette().color(QPalette::WindowText), PremiumTheme::textPrimary());
    // Rendering lays out the menu, so the height checked next includes the row.
    test::render(menu);
    EXPECT_EQ(menu.height(), 6 + 34 + 6);
}

TEST(PremiumDialogSurface, PadsItsContentCastsADeeperShadowAndIsModal) {
    PremiumDialogSurface dialog(360);
    EXPECT_EQ(dialog.width(), 360);
    // The dialog pads 18 on every side, with radius 18 and a black 70% shadow of radius 38 and
    // offset 22, deeper than the menu's 30 and 18.
    EXPECT_EQ(dialog.contentLayout()->contentsMargins(), QMargins(18, 18, 18, 18));
    EXPECT_EQ(dialog.cornerRadius(), 18);
    expectShadow(shadowOf(&dialog), black(0.7), 38, {0, 22});
    auto* accessible = QAccessible::queryAccessibleInterface(&dialog);
    ASSERT_NE(accessible, nullptr);
    EXPECT_TRUE(accessible->state().modal);
}

TEST(PremiumCard, PadsItsContentOnItsFill) {
    PremiumCard card(14, 14, PremiumTheme::cardFill(), PremiumTheme::cardBorder());
    auto* content = new QLabel(QStringLiteral("Listener list"));
    card.setContent(content);
    // The content margins are 14 on all four sides here.
    EXPECT_EQ(card.contentLayout()->contentsMargins(), QMargins(14, 14, 14, 14));
    card.resize(200, 80);
    const QImage image = test::render(card);
    EXPECT_EQ(content->geometry().topLeft(), QPoint(14, 14));
    // (7, 40) lies inside the left margin, where only the card fill shows: its alpha is
    // qRound(0.06 × 255) = 15, give or take one.
    EXPECT_NEAR(qAlpha(image.pixel(7, 40)), qRound(0.06 * 255), 1);
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
}

// ---- Choice trigger

TEST(PremiumChoiceTrigger, KeepsItsOwnSizeOf30PointsHigh) {
    PremiumChoiceTrigger trigger(QStringLiteral("density"), QStringLiteral("Row density"), QStringLiteral("Compact"));
    const QFontMetricsF metrics(PremiumTheme::display(11.5, PremiumFontWeight::medium));
    // Width is 10 points of padding, the value text, 7 of gap, 12 of chevron and 10 more of
    // padding, rounded up; height is fixed at 30.
    EXPECT_EQ(trigger.sizeHint(), QSize(int(std::ceil(10 + metrics.horizontalAdvance(QStringLiteral("Compact")) + 7 + 12 + 10)), 30));
    EXPECT_EQ(trigger.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(trigger.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
}

TEST(PremiumChoiceTrigger, AnnouncesItsValueStateAndHint) {
    PremiumChoiceTrigger trigger(QStringLiteral("density"), QStringLiteral("Row density"), QStringLiteral("Compact"));
    auto* accessible = QAccessible::queryAccessibleInterface(&trigger);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Row density"));
    // The Value text joins the current value with the expanded state, and the Description switches
    // from the opening hint to the arrow-key hint.
    EXPECT_EQ(accessible->text(QAccessible::Value), QStringLiteral("Compact, collapsed"));
    EXPECT_EQ(accessible->text(QAccessible::Description), QStringLiteral("Opens choices"));
    trigger.setExpanded(true);
    EXPECT_EQ(accessible->text(QAccessible::Value), QStringLiteral("Compact, expanded"));
    EXPECT_EQ(accessible->text(QAccessible::Description), QStringLiteral("Use the arrow keys to choose"));
}

TEST(PremiumChoiceTrigger, ItsValueIsItsReadOnlyTextAndFollowsTheChoice) {
    PremiumChoiceTrigger trigger(QStringLiteral("density"), QStringLiteral("Row size"), QStringLiteral("Comfortable"));
    trigger.resize(trigger.sizeHint());
    trigger.show();
    auto* accessible = QAccessible::queryAccessibleInterface(&trigger);
    EXPECT_EQ(accessible->role(), QAccessible::ComboBox);
    // AT-SPI exports a combo box's name and its text, not Qt's value string.
    QAccessibleTextInterface* text = accessible->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(0, -1), QStringLiteral("Comfortable"));
    // "Comfortable" has 11 characters; text(0, -1) returns the whole value.
    EXPECT_EQ(text->characterCount(), 11);
    EXPECT_EQ(text->text(0, 4), QStringLiteral("Comf"));
    EXPECT_EQ(text->selectionCount(), 0);
    trigger.setValue(QStringLiteral("Compact"));
    EXPECT_EQ(text->text(0, -1), QStringLiteral("Compact"));
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Row size"));
    // Its characters lie where they are drawn.
    const QRect first = text->characterRect(0);
    EXPECT_FALSE(first.isEmpty());
    // Character rectangles are in global screen coordinates, so the trigger's own rectangle is
    // mapped to global before the containment test.
    EXPECT_TRUE(QRect(trigger.mapToGlobal(QPoint(0, 0)), trigger.size()).contains(first));
    EXPECT_EQ(text->offsetAtPoint(first.center()), 0);
    // Index 7 is past the end of "Compact", which has 7 characters, so it has no rectangle.
    EXPECT_TRUE(text->characterRect(7).isEmpty());
}

TEST(PremiumChoiceTrigger, ChevronTurnsOverWhileExpanded) {
    PremiumChoiceTrigger collapsed(QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("Compact"));
    PremiumChoiceTrigger expanded(QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("Compact"), true);
    const QImage up = test::render(collapsed, 2.0);
    const QImage down = test::render(expanded, 2.0);
    // At ratio 2 the strip starts 44 device pixels from the right edge, which is 10 points of
    // padding plus 12 of chevron, and spans 24 pixels: the 12-point chevron alone.
    const QRect chevron(up.width() - 2 * (10 + 12), 0, 2 * 12, up.height());
    // Half a turn maps the upright chevron onto the expanded one, up to antialiasing.
    const QImage upright = up.copy(chevron).mirrored(true, true);
    const QImage turned = down.copy(chevron);
    auto differing = [](const QImage& a, const QImage& b) {
        int count = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                // A pixel counts as differing when its summed RGB channel differences exceed 60,
                // which passes over small antialiasing shifts.
                if (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) > 60) ++count;
            }
        }
        return count;
    };
    const int pixels = turned.width() * turned.height();
    // More than 5% of the strip differs between the two states, so the chevron really changed;
    // after the half turn, less than 1% differs.
    EXPECT_GT(differing(up.copy(chevron), turned), pixels / 20);
    EXPECT_LT(differing(upright, turned), pixels / 100);
}

TEST(PremiumChoiceAnchors, LaterAnchorsReplaceEarlierOnesOfTheSameId) {
    PremiumChoiceAnchors merged{{QStringLiteral("density"), QRect(0, 0, 10, 10)}, {QStringLiteral("filter"), QRect(1, 1, 5, 5)}};
    // reduce merges the later map into the earlier one: density takes the new rectangle and filter
    // is kept.
    PremiumChoiceAnchorKey::reduce(merged, {{QStringLiteral("density"), QRect(20, 20, 10, 10)}});
    EXPECT_EQ(merged.at(QStringLiteral("density")), QRect(20, 20, 10, 10));
    EXPECT_EQ(merged.at(QStringLiteral("filter")), QRect(1, 1, 5, 5));

    QWidget popout;
    auto* layout = new QHBoxLayout(&popout);
    // The margins move the triggers away from the origin; both share the id "density", so only the
    // later trigger's geometry, relative to the popout, survives collection.
    layout->setContentsMargins(7, 9, 0, 0);
    auto* first = new PremiumChoiceTrigger(QStringLiteral("density"), QStringLiteral("Row density"), QStringLiteral("Compact"));
    auto* second = new PremiumChoiceTrigger(QStringLiteral("density"), QStringLiteral("Row density"), QStringLiteral("Comfortable"));
    layout->addWidget(first);
    layout->addWidget(second);
    test::render(popout);
    const auto anchors = collectChoiceAnchors(&popout);
    ASSERT_EQ(anchors.size(), 1u);
    EXPECT_EQ(anchors.at(QStringLiteral("density")), second->geometry());
}

// ---- Surface

TEST(Surface, PaintsTheGradientInsideARoundedShapeWithAnInnerBorder) {
    Surface surface;
    surface.resize(300, 200);
    const QImage image = test::render(surface);
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);     // outside the 22-point corner
    // (3, 3) also lies outside the rounded corner.
    EXPECT_EQ(qAlpha(image.pixel(3, 3)), 0);
    const QColor top = pixelAt(image, 150, 2);
    const QColor bottom = pixelAt(image, 150, 197);
    // Rows 2 and 197 lie just inside the border, so their red channels match the gradient's top
    // and bottom within one step.
    EXPECT_NEAR(top.red(), PremiumTheme::panelTop().red(), 1);
    EXPECT_NEAR(bottom.red(), PremiumTheme::panelBottom().red(), 1);
    // The border lies on the outermost row, inside the shape: lighter than the fill below it.
    EXPECT_GT(pixelAt(image, 150, 0).red(), top.red());
    EXPECT_EQ(qAlpha(image.pixel(150, 0)), 255);
    EXPECT_EQ(surface.palette().color(QPalette::WindowText), PremiumTheme::textPrimary());
}

TEST(Surface, APatchPaintsWhatTheWholeShowsThereAtEverySizeAndRatio) {
    Surface surface;
    // Two sizes, one wider than tall and one taller than wide, each rendered at device pixel ratio
    // 1 and 2.
    for (const QSize size : {QSize(300, 200), QSize(240, 260)}) {
        surface.resize(size);
        for (const qreal ratio : {1.0, 2.0}) {
            const QImage whole = test::render(surface, ratio).convertToFormat(QImage::Format_ARGB32_Premultiplied);
            const QRect corner(QPoint(size.width() - 1, size.height() - 1) * ratio, QSize(1, 1));
            EXPECT_EQ(qAlpha(whole.pixel(corner.topLeft())), 0) << size.width() << " at " << ratio;
            // The middle of the bottom row is opaque, because the border covers it.
            EXPECT_EQ(qAlpha(whole.pixel(int(size.width() / 2 * ratio), int((size.height() - 1) * ratio))), 255);
            // The bottom right corner with its border, as a small repaint asks for it.
            const QRect patch(size.width() - 40, size.height() - 30, 40, 30);
            // The patch is rendered alone into a buffer of its device-pixel size, with the ratio
            // set so painting happens in points: 40 by 30 points at ratio 2 is 80 by 60 pixels.
            QImage part((QSizeF(patch.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
            part.setDevicePixelRatio(ratio);
            part.fill(Qt::transparent);
            // The region limits painting to the patch, and its top left lands at QPoint() in the
            // buffer.
            surface.render(&part, QPoint(), QRegion(patch), QWidget::DrawChildren);
            const QImage expected = whole.copy(QRect((QPointF(patch.topLeft()) * ratio).toPoint(), part.size()));
            for (int y = 0; y < part.height(); ++y)
                for (int x = 0; x < part.width(); ++x)
                    ASSERT_EQ(part.pixel(x, y), expected.pixel(x, y)) << x << "," << y << " at " << ratio;
        }
    }
}

}  // namespace
}  // namespace quaylight
