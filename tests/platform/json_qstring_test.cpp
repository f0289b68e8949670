/*
 * Checks that a QString survives a trip through ordered_json text, with members in insertion
 * order.
 */
#include "platform/json_qstring.h"

#include <gtest/gtest.h>

TEST(JsonQString, RoundTripsUnicodeAndKeepsKeyOrderAndNumberKinds) {
    ordered_json j;
    j["z"] = QStringLiteral("名字 ✓");
    j["a"] = 1;
    // Dumped with its ".0", which makes it parse back as a float.
    j["m"] = 2.0;
    const std::string text = j.dump();
    EXPECT_EQ(text, "{\"z\":\"名字 ✓\",\"a\":1,\"m\":2.0}");
    const ordered_json back = ordered_json::parse(text);
    EXPECT_EQ(back["z"].get<QString>(), QStringLiteral("名字 ✓"));
    EXPECT_TRUE(back["a"].is_number_integer());
    EXPECT_TRUE(back["m"].is_number_float());
}
