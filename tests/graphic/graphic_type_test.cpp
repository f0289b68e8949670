#include <gtest/gtest.h>

#include <QRegularExpression>

#include "graphic/f_graphic_app_generator.h"
#include "graphic/f_graphic_generator.h"
#include "graphic/f_graphic_type.h"
#include "platform/wb_clock.h"
#include "sample_graphic.h"

namespace {

TEST(FGraphicType, NameTable) {
    FGraphicType::initialize();
    EXPECT_EQ(FGraphicType::typeNames().size(), 42u);
    EXPECT_EQ(FGraphicType::nameOf(42), "typeNameLabel");
    EXPECT_EQ(FGraphicType::nameOf(45), "typeCapsuleRect");
    EXPECT_EQ(FGraphicType::nameOf(39), "UNKNOWN-39");
    EXPECT_EQ(FGraphicType::typeNames().count(39), 0u);
}

TEST(FGraphicGenerator, IdsCountEveryCall) {
    FGraphicGenerator gen;
    gen.addCreator<SampleGraphic>(9);
    WbClock::setFixedForTest(1700000000057);
    const auto first = gen.createGraphic(9);
    ASSERT_TRUE(first);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^g_1_[A-Z]{3}_57$")).match(first->gid).hasMatch())
        << first->gid.toStdString();
    EXPECT_EQ(gen.createGraphic(99), nullptr);
    const auto third = gen.createGraphic(9);
    ASSERT_TRUE(third);
    EXPECT_TRUE(third->gid.startsWith("g_3_"));

    WbRandom::setSourceForTest([](int) { return 16; });
    EXPECT_EQ(gen.createGraphic(9)->gid, "g_4_QQQ_57");
    WbRandom::resetForTest();
    WbClock::resetForTest();

    gen.addCreator(9, []() -> FGraphicPtr { throw std::runtime_error("boom"); });
    EXPECT_EQ(gen.createGraphic(9), nullptr);
    EXPECT_EQ(gen.counter, 5);
}

TEST(FGraphicAppGenerator, UnregisteredTypeGivesNone) {
    FGraphicAppGenerator::resetForTest();
    EXPECT_EQ(FGraphicAppGenerator::generateGraphic(99), nullptr);
    EXPECT_EQ(FGraphicAppGenerator::instance()._graphicGenerator.counter, 1);
    FGraphicAppGenerator::resetForTest();
}

}  // namespace
