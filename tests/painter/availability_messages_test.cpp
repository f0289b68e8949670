#include <gtest/gtest.h>

#include <QStringList>
#include <memory>

#include "action/f_action_listener.h"
#include "action/f_action_manager.h"
#include "action/f_action_type.h"
#include "action/f_action_app_generator.h"
#include "message/f_simple_drawer_msg.h"
#include "message/kiv_drawer_message_type.h"
#include "model/f_global_data_manager.h"
#include "model/f_userinfo.h"
#include "painter_test_support.h"

using namespace paintertest;
using T = KIVDrawerMessageType;

namespace {

// The availability reports, each with the id of the page it was about.
class RecordingListener : public FActionListener {
public:
    QStringList events;
    void onUndoActionChanged(const std::shared_ptr<FPage>& page, bool) override { events << "undo:" + page->id; }
    void onRedoActionChanged(const std::shared_ptr<FPage>& page, bool) override { events << "redo:" + page->id; }
    void onClearStatusChanged(const std::shared_ptr<FPage>& page, bool) override {
        events << "clear:" + page->id;
    }
    void onSendAction2Remote(const std::shared_ptr<FPage>&, const std::shared_ptr<FAction>&, qint64) override {}
};

// An action of a page that is not on screen posts the availability updates (a peer's record applied
// off screen, or a page switched between posting and handling): they report on the page selected.
TEST(AvailabilityMessagesTest, AnActionOfAnotherPageUpdatesThePageSelectedWhenHandled) {
    GlobalDataManager::resetForTest();
    FActionAppGenerator::resetForTest();
    {
        PainterRig rig;
        GlobalDataManager::instance().currentUserInfo = FUserInfo::create("me", FRoleType::owner, "Me");
        auto other = FPage::create();
        other->id = QStringLiteral("p_other");
        rig.screen.pageManager->addPage(other);
        auto listener = std::make_shared<RecordingListener>();
        rig.page->actionManager->delegate = listener;
        other->actionManager->delegate = listener;
        auto action = FActionAppGenerator::generateActionWithUserInfo(other, FActionType::action_normal_trace,
                                                                      GlobalDataManager::instance().currentUserInfo);
        ASSERT_TRUE(action);

        const struct {
            int id;
            QStringList expected;
        } cases[] = {
            {T::update_clear_item_status, {"clear:p_test"}},
            // Only changes are reported, and nothing changed on a fresh page.
            {T::update_undo_redo_item_status, {}},
            {T::update_undo_redo_item_status_by_force, {"undo:p_test", "redo:p_test"}},
        };
        for (const auto& c : cases) {
            listener->events.clear();
            rig.painter.onDoingMessage(std::make_shared<FSimpleDrawerMsg>(c.id, action));
            EXPECT_EQ(listener->events, c.expected) << T::nameOf(c.id).toStdString();
        }
    }
    GlobalDataManager::resetForTest();
}

}  // namespace
