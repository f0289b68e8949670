#include "message/drawer_message_sink.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "action/f_action_clear_all.h"
#include "message/f_simple_drawer_msg.h"
#include "message/kiv_drawer_message_type.h"
#include "page/f_page.h"
#include "painter/custom_painter/empty_bg_drawable.h"
#include "painter/custom_painter/f_page_path_bitmap_drawable.h"

namespace {

class RecordingSink : public DrawerMessageSink {
public:
    std::vector<int> ids;
    void requestDraw(const KIVDrawerMessagePtr& message) override { ids.push_back(message->messageType); }
};

// Pages, their backgrounds and actions need only a sink to post to, never the painter: what they
// post reaches the sink while the page is on screen, and nothing after it left.
TEST(DrawerMessageSinkTest, PagesBackgroundsAndActionsPostToTheSinkOnScreenOnly) {
    using T = KIVDrawerMessageType;
    RecordingSink sink;
    auto page = FPage::create();
    auto clear = std::make_shared<FActionClearAll>(page);
    auto picture = std::make_shared<FPagePathBitmapDrawable>();
    page->setBackground(picture);
    page->setPainter(&sink);
    EXPECT_EQ(picture->painter, &sink);

    page->setBackground(std::make_shared<EmptyBgDrawable>());
    clear->requestDraw(std::make_shared<FSimpleDrawerMsg>(T::update_clear_item_status, clear->self()));
    EXPECT_EQ(sink.ids, (std::vector<int>{T::bg_changed, T::update_clear_item_status}));

    page->unload();
    page->setBackground(std::make_shared<EmptyBgDrawable>());
    clear->requestDraw(std::make_shared<FSimpleDrawerMsg>(T::update_clear_item_status, clear->self()));
    EXPECT_EQ(sink.ids.size(), 2u);
    EXPECT_EQ(picture->painter, nullptr);
}

}  // namespace
