/*
 * Checks name labels, the tags that show a user's name at an anchor point, from sizing and
 * painting to the rules for handing them out. Tests of layout, painting and modify build a label
 * directly, while the throttling and colour tests ask initialNameLabel, which registers the label
 * with the page's manager or refuses with null. Refusal depends on the clock, so time is fixed and
 * moved by hand, and colours depend on a shared index that is reset around each test. Tag sizes
 * depend on the font and are therefore measured from a label rather than written down.
 */
#include "graphic/f_graphic_name_label.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "graphic/f_graphic_app_generator.h"
#include "graphic/f_graphic_manager.h"
#include "model/f_global_data_manager.h"
#include "model/f_userinfo.h"
#include "page/f_page.h"
#include "platform/wb_clock.h"

namespace {

class NameLabelTest : public ::testing::Test {
protected:
    // page is a member initialiser, so it is created before these resets run. Resetting the colour
    // index makes the first new user of each test get the first colour.
    void SetUp() override {
        GlobalDataManager::resetForTest();
        FGraphicManager::resetColorIndexForTest();
        WbClock::setFixedForTest(kNow);
    }
    void TearDown() override {
        WbClock::resetForTest();
        GlobalDataManager::resetForTest();
        FGraphicManager::resetColorIndexForTest();
    }
    static constexpr qint64 kNow = 1'700'000'000'000;
    FPagePtr page = FPage::create();

    static FUserInfoPtr user(const QString& id, const QString& nick = QStringLiteral("Ann")) {
        return FUserInfo::create(id, FRoleType::participant, nick);
    }
    // A label whose tag lies well inside the default 1600 x 900 drawer.
    static FGraphicNameLabelPtr label(const QString& name) {
        // Built without the manager, so the label has no user set, is not registered and is not
        // throttled; only the fields that layout needs are filled in.
        auto l = std::make_shared<FGraphicNameLabel>();
        l->name = name;
        l->anchor = QPointF(800, 450);
        l->screenRect = QRectF(0, 0, 1600, 900);
        return l;
    }
};

TEST_F(NameLabelTest, LongNamesAreCutWithoutSplittingACharacter) {
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");  // one code point, two UTF-16 units
    // The cut cases depend on the emoji taking two units: 15 letters plus the pair make 17, one
    // over the limit of 16, while 14 letters plus the pair fit exactly.
    ASSERT_EQ(emoji.size(), 2);
    const struct {
        QString name;
        QString shown;
    } cases[] = {
        {QStringLiteral("abcdefghijklmnopqrst"), QStringLiteral("abcdefghijklmnop")},
        {QStringLiteral("abcdefghijklmnop"), QStringLiteral("abcdefghijklmnop")},
        {QStringLiteral("Ann"), QStringLiteral("Ann")},
        // The pair occupies units 15 and 16: cutting at 16 would keep half of it.
        {QStringLiteral("abcdefghijklmno") + emoji + QStringLiteral("xyz"),
         QStringLiteral("abcdefghijklmno")},
        {QStringLiteral("abcdefghijklmn") + emoji + QStringLiteral("xyz"),
         QStringLiteral("abcdefghijklmn") + emoji},
        {QString::fromUtf8("张三李四王五赵六孙七周八吴九郑十冯陈"),
         QString::fromUtf8("张三李四王五赵六孙七周八吴九郑十")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FGraphicNameLabel::cutName(c.name), c.shown) << c.name.toStdString();
    }
    // The tag is sized by the cut name: a longer name beyond the cut changes nothing.
    EXPECT_EQ(label(QStringLiteral("abcdefghijklmnopqrst"))->getBound(),
              label(QStringLiteral("abcdefghijklmnop"))->getBound());
}

// The laid-out name is kept between measures: a renamed label measures and paints as a new label of
// that name, and a paint clipped away from the tag changes no pixel but still counts as drawn.
TEST_F(NameLabelTest, ARenamedLabelIsLaidOutAgainAndAClippedPaintStillCounts) {
    auto l = label(QStringLiteral("Ann"));
    // Measuring here first fills the kept layout for "Ann", so a rename that failed to drop it
    // would return the old width below.
    const DirtyRect before = l->getBound();
    l->modify({{"name", "Bartholomew"}});
    EXPECT_EQ(l->getBound(), label(QStringLiteral("Bartholomew"))->getBound());
    EXPECT_GT(l->getBound().width(), before.width());

    const auto paint = [](FGraphicNameLabel& g, const QRect& clip) {
        QImage image(1600, 900, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setClipRect(clip);
        g.draw(p);
        return image;
    };
    auto fresh = label(QStringLiteral("Bartholomew"));
    fresh->visible = true;
    l->visible = true;
    EXPECT_TRUE(paint(*l, QRect(0, 0, 1600, 900)) == paint(*fresh, QRect(0, 0, 1600, 900)));
    auto away = label(QStringLiteral("Ann"));
    away->visible = true;
    QImage blank(1600, 900, QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::white);
    // The clip ends at 100 px while the tag's bottom right corner is at (800, 450), so nothing of
    // it can show.
    EXPECT_TRUE(paint(*away, QRect(0, 0, 100, 100)) == blank);
    EXPECT_TRUE(away->isDrawn);
}

TEST_F(NameLabelTest, TagIsFittedIntoTheScreenAndTakesTheAnchorAlong) {
    const DirtyRect free = label(QStringLiteral("Ann"))->getBound();
    const double w = free.width();
    const double h = free.height();
    // The case anchored at (10, 10) relies on these minimums: with w over 32 the tag would start
    // left of x = -22, and with h over 10 above y = 0, so both axes really need fitting.
    ASSERT_GT(w, 32.0);
    ASSERT_GT(h, 10.0);
    // The anchor is the bottom right corner of the tag, which therefore grows left and up from it.
    EXPECT_EQ(free, DirtyRect(800 - w, 450 - h, 800, 450));

    const struct {
        QPointF anchor;
        QRectF screen;
        DirtyRect bound;
        QPointF anchorAfter;
    } cases[] = {
        // Past the top-left corner: pushed right and down onto (0, 0).
        {{10, 10}, {0, 0, 1600, 900}, {0, 0, w, h}, {w, h}},
        // Past the right and bottom edges: pulled back inside.
        {{1700, 1000}, {0, 0, 1600, 900}, {1600 - w, 900 - h, 1600, 900}, {1600, 900}},
        // Inside: unchanged.
        {{500, 300}, {0, 0, 1600, 900}, {500 - w, 300 - h, 500, 300}, {500, 300}},
        // A screen smaller than the tag: aligned on its left and top edges.
        {{5, 5}, {100, 100, 10, 4}, {100, 100, 100 + w, 100 + h}, {100 + w, 100 + h}},
    };
    for (const auto& c : cases) {
        auto l = label(QStringLiteral("Ann"));
        l->anchor = c.anchor;
        l->screenRect = c.screen;
        // Reading the bound also moves the anchor when the tag has to be fitted, so the anchor is
        // checked after this call.
        const DirtyRect b = l->getBound();
        EXPECT_NEAR(b.left, c.bound.left, 1e-9) << c.anchor.x();
        EXPECT_NEAR(b.top, c.bound.top, 1e-9) << c.anchor.x();
        EXPECT_NEAR(b.right, c.bound.right, 1e-9) << c.anchor.x();
        EXPECT_NEAR(b.bottom, c.bound.bottom, 1e-9) << c.anchor.x();
        EXPECT_NEAR(l->anchor.x(), c.anchorAfter.x(), 1e-9);
        EXPECT_NEAR(l->anchor.y(), c.anchorAfter.y(), 1e-9);
        EXPECT_EQ(l->getBound(), b);  // fitting again moves nothing
    }
    // Without a screen rectangle nothing is fitted.
    auto l = label(QStringLiteral("Ann"));
    l->screenRect.reset();
    l->anchor = QPointF(10, 10);
    EXPECT_EQ(l->getBound(), DirtyRect(10 - w, 10 - h, 10, 10));
}

TEST_F(NameLabelTest, PaintsAnOpaqueTagWithWhiteTextInsideItsBound) {
    const QString names[] = {QStringLiteral("Ann Example"), QString::fromUtf8("白板用户")};
    for (const QString& name : names) {
        auto l = label(name);
        l->anchor = QPointF(200, 80);
        l->labelColor = QColor(0x07, 0x7D, 0xFF, 60);  // painted at full opacity whatever its alpha
        QImage img(300, 120, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        {
            // The inner scope ends the painter before the pixels are read.
            QPainter p(&img);
            l->draw(p);
        }
        EXPECT_TRUE(l->isDrawn);
        const QRectF b = l->getBound().toRectF();
        // Inside the margin left of the text and near the corners: the tag colour, opaque.
        const QPoint fillPoints[] = {{int(b.left()) + 8, int(b.center().y())},
                                     {int(b.left()) + 4, int(b.top()) + 4},
                                     {int(b.right()) - 4, int(b.bottom()) - 4}};
        for (const QPoint& pt : fillPoints) {
            EXPECT_EQ(img.pixel(pt), qRgba(0x07, 0x7D, 0xFF, 255)) << name.toStdString() << pt.x();
        }
        // Outside the bound: untouched.
        EXPECT_EQ(qAlpha(img.pixel(int(b.left()) - 3, int(b.center().y()))), 0);
        EXPECT_EQ(qAlpha(img.pixel(int(b.right()) + 3, int(b.center().y()))), 0);
        EXPECT_EQ(qAlpha(img.pixel(int(b.center().x()), int(b.top()) - 3)), 0);
        // The rounded corner itself is cut away.
        EXPECT_LT(qAlpha(img.pixel(int(b.left()), int(b.top()))), 200);
        // White glyph pixels, all within the text area (bound less the margins, a pixel of slack).
        int white = 0;
        for (int y = 0; y < img.height(); ++y) {
            for (int x = 0; x < img.width(); ++x) {
                const QRgb c = img.pixel(x, y);
                // The tag colour has a red value of 7, so red over 200 separates nearly white
                // glyph pixels from the fill and from darker antialiased edges.
                if (qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) > 200 && qAlpha(c) == 255) {
                    ++white;
                    EXPECT_GE(x, b.left() + FGraphicNameLabel::kMarginX - 1) << name.toStdString();
                    EXPECT_LE(x, b.right() - FGraphicNameLabel::kMarginX + 1) << name.toStdString();
                    EXPECT_GE(y, b.top() + FGraphicNameLabel::kMarginY - 1) << name.toStdString();
                    EXPECT_LE(y, b.bottom() - FGraphicNameLabel::kMarginY + 1) << name.toStdString();
                }
            }
        }
        // Without this count the position checks in the loop would also pass for a tag with no
        // text at all.
        EXPECT_GT(white, 10) << name.toStdString();
    }
    // Hidden: draw paints nothing, the snapshot paints anyway.
    auto hidden = label(QStringLiteral("Ann"));
    hidden->visible = false;
    QImage img(1000, 500, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    hidden->draw(p);
    // This has to be checked before snapShot, which sets the flag even for a hidden label.
    EXPECT_FALSE(hidden->isDrawn);
    hidden->snapShot(p);
    EXPECT_TRUE(hidden->isDrawn);
    EXPECT_EQ(qAlpha(img.pixel(790, 440)), 255);
}

TEST_F(NameLabelTest, InitialLabelIsThrottledPerUserAndSkipsHistoryUsers) {
    FGraphicManager& m = *page->graphicManager;
    auto ann = user("u1", "Ann");
    auto cached = user("u9", "Cache");
    // A user marked this way gets no label, even on the first request.
    cached->isCacheMsg = true;
    EXPECT_EQ(FGraphicNameLabel::initialNameLabel({0.5, 0.5}, cached, page), nullptr);

    // Fractions become pixels of the 1600 x 900 screen: 0.25 * 1600 = 400 and 0.5 * 900 = 450. The
    // new label is listed with the manager and the checker runs, although the label itself starts
    // hidden.
    auto first = FGraphicNameLabel::initialNameLabel({0.25, 0.5}, ann, page);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getType(), 42);
    EXPECT_EQ(first->kind, FGraphic::kindNameLabel);
    EXPECT_FALSE(first->visible);
    EXPECT_FALSE(first->gid.isEmpty());
    EXPECT_EQ(first->name, "Ann");
    EXPECT_EQ(first->labelColor, QColor(0x07, 0x7D, 0xFF));
    EXPECT_EQ(first->anchor, QPointF(400, 450));
    EXPECT_EQ(first->ts, kNow);
    EXPECT_EQ(first->screenRect, QRectF(0, 0, 1600, 900));
    ASSERT_NE(first->userInfo, nullptr);
    EXPECT_NE(first->userInfo, ann);  // a clone
    EXPECT_EQ(first->userInfo->veskNumber, "u1");
    EXPECT_TRUE(m.nameLabels.contains(first));
    EXPECT_TRUE(m.drawingList.contains(first));
    EXPECT_TRUE(m.nameLabelChecker->isRunning);

    // A second drawing of the same user within 3100 ms gets none; another user is not throttled.
    WbClock::setFixedForTest(kNow + 3000);
    EXPECT_EQ(FGraphicNameLabel::initialNameLabel({0.5, 0.5}, ann, page), nullptr);
    // Both users have the nick "Ann", so throttling goes by the id and not by the name shown.
    EXPECT_NE(FGraphicNameLabel::initialNameLabel({0.5, 0.5}, user("u2"), page), nullptr);
    // The refused request counts: quiet is measured from it.
    WbClock::setFixedForTest(kNow + 6000);
    // Only 3000 ms have passed since the refusal at 3000, so this fails too, although the last
    // granted label is 6000 ms old. Quiet then counts from 6000, and 9200 - 6000 = 3200 ms is
    // enough.
    EXPECT_EQ(FGraphicNameLabel::initialNameLabel({0.5, 0.5}, ann, page), nullptr);
    WbClock::setFixedForTest(kNow + 9200);
    EXPECT_NE(FGraphicNameLabel::initialNameLabel({0.5, 0.5}, ann, page), nullptr);

    EXPECT_EQ(FGraphicNameLabel::initialNameLabel({0.5, 0.5}, ann, nullptr), nullptr);
    m.clearAllNameLabel();
}

TEST_F(NameLabelTest, ColoursRotateOverUsersAndStayWithAUser) {
    const char* expected[] = {"#077DFF", "#24B353", "#FF4F47", "#077DFF"};
    // Distinct ids keep the fixed clock from throttling these requests; the fourth user wraps
    // round to the first of three colours.
    for (int i = 0; i < 4; ++i) {
        auto l = FGraphicNameLabel::initialNameLabel({0.1, 0.1}, user(QString::number(i)), page);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->labelColor, QColor(QString::fromLatin1(expected[i]))) << i;
    }
    // 4000 ms is past the 3100 ms limit, so user "1" gets a new label, in the colour first given
    // at i = 1.
    WbClock::setFixedForTest(kNow + 4000);
    auto again = FGraphicNameLabel::initialNameLabel({0.1, 0.1}, user("1"), page);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->labelColor, QColor(QStringLiteral("#24B353")));
    page->graphicManager->clearAllNameLabel();
}

TEST_F(NameLabelTest, ModifyValidatesEveryKeyBeforeApplying) {
    auto l = label(QStringLiteral("Ann"));
    // Accepted forms: "#f0a" doubles each digit to FF 00 AA, the number 42 becomes text, and start
    // is a fraction of the screen, 0.5 * 1600 = 800 and 0.25 * 900 = 225.
    l->modify({{"color", "#f0a"}, {"name", 42}, {"start", {0.5, 0.25}}, {"ts", 7}});
    EXPECT_EQ(l->labelColor, QColor(0xFF, 0x00, 0xAA));
    EXPECT_EQ(l->name, "42");
    EXPECT_EQ(l->anchor, QPointF(800, 225));
    EXPECT_EQ(l->ts, 7);

    // Each set puts a valid name before the faulty value, and ordered_json keeps that order, so
    // applying keys while reading them would leave "Bob" behind.
    const ordered_json bad[] = {
        {{"name", "Bob"}, {"color", "red"}},     {{"name", "Bob"}, {"color", 0xFF0000}},
        {{"name", "Bob"}, {"start", "0.1,0.2"}}, {{"name", "Bob"}, {"start", {{"x", 0.1}}}},
        {{"name", "Bob"}, {"ts", 1.5}},
    };
    for (const auto& props : bad) {
        EXPECT_THROW(l->modify(props), std::invalid_argument) << props.dump();
        EXPECT_EQ(l->name, "42") << props.dump();
    }
}

TEST_F(NameLabelTest, FactoryMakesLabelsAndVisibleBoundsJoin) {
    EXPECT_NE(std::dynamic_pointer_cast<FGraphicNameLabel>(FGraphicAppGenerator::generateGraphic(42)),
              nullptr);

    FGraphicManager& m = *page->graphicManager;
    EXPECT_FALSE(FGraphicNameLabel::visibleLabelsBound(m).has_value());
    auto a = FGraphicNameLabel::initialNameLabel({0.1, 0.1}, user("a"), page);
    auto b = FGraphicNameLabel::initialNameLabel({0.9, 0.9}, user("b"), page);
    ASSERT_TRUE(a && b);
    // Hidden labels do not count, so two registered labels still give no bound until one is shown.
    EXPECT_FALSE(FGraphicNameLabel::visibleLabelsBound(m).has_value());
    a->show();
    EXPECT_EQ(FGraphicNameLabel::visibleLabelsBound(m), a->getBound());
    b->show();
    EXPECT_EQ(FGraphicNameLabel::visibleLabelsBound(m), a->getBound().united(b->getBound()));
    m.clearAllNameLabel();
}

}  // namespace
