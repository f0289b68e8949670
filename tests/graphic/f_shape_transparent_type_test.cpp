/*
 * Pins how integer codes, JSON values and hex texts become enums and colours, and what each
 * conversion does with input it can't map: transparency codes and hex colours throw
 * std::invalid_argument, while line types fall back to LINE.
 */
#include "graphic/f_shape_transparent_type.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "graphic/line_type.h"
#include "parser/f_parser_utils.h"
#include "support/test_support.h"

namespace {

TEST(FShapeTransparentType, CodesRoundTripAndUnknownCodesThrowWithTheirCode) {
    for (int code = 0; code <= 2; ++code) {
        EXPECT_EQ(FShapeTransparentTypes::codeOf(FShapeTransparentTypes::fromInt(code)), code);
    }
    EXPECT_EQ(FShapeTransparentTypes::toString(FShapeTransparentType::solid),
              QStringLiteral("FShapeTransparentType.solid"));
    // -1 and 3 sit just outside the accepted range 0 to 2, so an off-by-one at either end shows up
    // here.
    for (long long bad : {-1LL, 3LL, 7LL}) {
        try {
            (void)FShapeTransparentTypes::fromInt(bad);
            ADD_FAILURE() << "no error for " << bad;
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()), "Unknown TransparencyType value: " + std::to_string(bad));
        }
    }
}

TEST(LineType, FromObjectReadsCodesNamesAndFallsBackToLine) {
    // Must exist before the conversions, because the checks below depend on which of them logged.
    testsupport::LogCapture log;
    struct Case {
        ordered_json value;
        LineType want;
    };
    // The number 11, its digits as text and the exact name all give RECT; names are
    // case-sensitive, so "rect" falls back.
    const Case cases[] = {{11, LineType::RECT},        {"11", LineType::RECT}, {"RECT", LineType::RECT},
                          {"rect", LineType::LINE},    {99, LineType::LINE},   {-1, LineType::LINE},
                          {3, LineType::HOLLOW_SINGLE}};
    for (const auto& c : cases) EXPECT_EQ(LineTypes::fromObject(c.value), c.want) << c.value.dump();
    // Has to come before the 2.5 case, which does log this message: unknown codes and names fall
    // back without it.
    EXPECT_FALSE(log.contains(QStringLiteral("Unsupported type for LineType")));
    EXPECT_EQ(LineTypes::fromObject(2.5), LineType::LINE);
    EXPECT_TRUE(log.contains(QStringLiteral("Unsupported type for LineType: number")));
    EXPECT_EQ(LineTypes::toString(LineType::PENTAGON), QStringLiteral("LineType.PENTAGON"));
}

TEST(ParserUtils, HexStringToColorIsLenientButRejectsNonHex) {
    // Six digits get full alpha FF; with eight, the first pair is the alpha, as 80 in the next
    // check.
    EXPECT_EQ(ParserUtils::hexStringToColor(QStringLiteral("#00BF50")).rgba(), 0xFF00BF50u);
    EXPECT_EQ(ParserUtils::hexStringToColor(QStringLiteral("0x8000BF50")).rgba(), 0x8000BF50u);
    EXPECT_EQ(ParserUtils::hexStringToColor(QStringLiteral("##ff0000")).rgba(), 0xFFFF0000u);
    // Longer texts keep their low 32 bits.
    EXPECT_EQ(ParserUtils::hexStringToColor(QStringLiteral("1FF00FF00")).rgba(), 0xFF00FF00u);
    // One non-hex character anywhere rejects the whole text, even when the rest, like the "ed" of
    // "red", are hex digits.
    for (const char* bad : {"", "#", "red", "#12G456"}) {
        EXPECT_THROW((void)ParserUtils::hexStringToColor(QString::fromLatin1(bad)), std::invalid_argument)
            << bad;
    }
}

}  // namespace
