#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <ostream>
#include <vector>

#include "action/f_action.h"
#include "action/f_action_manager.h"
#include "graphic/f_graphic.h"
#include "message/f_simple_drawer_msg.h"
#include "message/queue/f_simple_message_queue.h"
#include "model/f_global_data_manager.h"
#include "model/f_userinfo.h"
#include "page/f_page.h"
#include "page/f_page_manager.h"
#include "page/interface/f_on_page_listener.h"
#include "support/test_board.h"
#include "support/test_support.h"
#include "ui/f_whiteboard_painter.h"

namespace actiontest {

// Message id a TestAction posts from each of its hooks (a free id no drawer uses here).
constexpr int kHookMessage = 342;

// A small action kind: records its hooks and posts one message of its own per hook.
class TestAction : public FAction {
public:
    explicit TestAction(const FPagePtr& page, int type = 14) : FAction(page), code(type) {}

    int code;
    QStringList hooks;
    int releases = 0;

    [[nodiscard]] int getType() const override { return code; }
    void release() override { ++releases; }

protected:
    void onStart(const FActionArg&) override { hook("start"); }
    void onDoing(const FActionArg&) override { hook("doing"); }
    void onEnd(const FActionArg&) override { hook("end"); }
    void onUndo() override { hook("undo"); }
    void onRedo() override { hook("redo"); }
    void onInvalidate() override { hook("invalidate"); }
    void onAsync(const FActionArg&) override { hook("async"); }

private:
    void hook(const QString& name) {
        hooks << name;
        requestDraw(std::make_shared<FSimpleDrawerMsg>(kHookMessage, self()));
    }
};

// A plain graphic for the clear check.
class TestGraphic : public FGraphic {
public:
    [[nodiscard]] int getType() const override { return 0; }
    void onDraw(QPainter&) override {}
    [[nodiscard]] DirtyRect getBound() const override { return {}; }
};

// A board with one selected page on screen. The painter's queue exists but only runs when a test
// calls drain(), so tests can read what was posted.
struct Board : testsupport::TestBoard {
    explicit Board(testsupport::BoardBuilder builder = {})
        : TestBoard(builder.delegating().listening().heldQueue()) {}

    std::shared_ptr<TestAction> fileAction(const FUserInfoPtr& author, const QString& id, int type = 14) {
        auto action = std::make_shared<TestAction>(page, type);
        action->id = id;
        action->userInfo = author;
        page->actionManager->addAction(action);
        return action;
    }
};

}  // namespace actiontest
