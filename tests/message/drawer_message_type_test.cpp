/*
 * Checks that label lookup, once filled by initialize(), gives the row's label for known ids and
 * UNKNOWN for ids without a row, and that a known id is UNKNOWN again after a reset.
 */
#include <gtest/gtest.h>

#include "message/kiv_drawer_message_type.h"

// Labels come from the same rows as the constants; a repeated id keeps its later label.
TEST(DrawerMessageTypeTest, LabelsFollowTheirConstants) {
    KIVDrawerMessageType::initialize();
    const struct {
        int id;
        const char* label;
    } cases[] = {
        {KIVDrawerMessageType::redraw, "redraw"},
        {KIVDrawerMessageType::drawtrace_removefromacclerate, "drawtrace_removefromacclerate"},
        {KIVDrawerMessageType::clear_all_namelabel_data, "clear_all_namelabel_data"},
        {KIVDrawerMessageType::cancel_select_status, "cancel_select_status"},
        {-1, "UNKNOWN"},
        {100000, "UNKNOWN"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KIVDrawerMessageType::nameOf(c.id), QString::fromLatin1(c.label)) << c.id;
    }
    // This constant shares 337 with clear_all_namelabel_data, whose label is the one the table
    // expects.
    EXPECT_EQ(KIVDrawerMessageType::drawtext_namelabel_add, 337);
    EXPECT_EQ(KIVDrawerMessageType::cancel_select_status, 341);
    // The reset clears labels only; redraw itself is still a valid id.
    KIVDrawerMessageType::resetForTest();
    EXPECT_EQ(KIVDrawerMessageType::nameOf(KIVDrawerMessageType::redraw), "UNKNOWN");
}
