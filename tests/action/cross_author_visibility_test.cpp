// Undo and redo by different authors, in any order: a graphic is shown only while its creation is
// applied and no applied delete, clear-all or erasure hides it.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "action/editing_test_support.h"
#include "action/f_action_clear_all.h"
#include "action/f_action_delete.h"
#include "action/f_action_draw_text.h"
#include "action/f_action_draw_trace.h"
#include "action/f_action_rect_erasure.h"
#include "action/f_action_type.h"
#include "graphic/f_graphic_app_generator.h"
#include "graphic/f_graphic_text.h"
#include "graphic/f_graphic_trace.h"

using namespace editingtest;

namespace {

class CrossAuthorVisibilityTest : public EditingFixture {
protected:
    FUserInfoPtr peer = FUserInfo::create("peer", FRoleType::participant, "Peer");

    // Each step runs the history operation, then the drawer-side update its message asks for.
    void undo(const FActionPtr& a) {
        ASSERT_TRUE(board->page->actionManager->undoActionById(a->id).success) << a->id.toStdString();
        (void)a->updateUndo();
    }
    void redo(const FActionPtr& a) {
        ASSERT_TRUE(board->page->actionManager->redoActionById(a->id).success) << a->id.toStdString();
        (void)a->updateRedo();
    }

    std::shared_ptr<FActionDrawText> placeText(const FUserInfoPtr& author) {
        auto g = std::dynamic_pointer_cast<FGraphicText>(FGraphicAppGenerator::generateGraphic(30));
        g->modify({{"text", "Hi"}, {"color", "#FF0000"}, {"fontSize", 0.04}});
        g->userInfo = author;
        board->page->graphicManager->addGraphic(g);
        auto a = board->make<FActionDrawText>(FActionType::action_recognize_text, author);
        a->graphic = g;
        a->start(std::map<QString, QPointF>{{QStringLiteral("start"), {0.2, 0.2}}});
        (void)a->updateEnd();
        return a;
    }

    std::shared_ptr<FActionDrawTrace> drawTrace(const FUserInfoPtr& author) {
        auto a = board->make<FActionDrawTrace>(FActionType::action_normal_trace, author);
        auto t = std::make_shared<FGraphicTrace>();
        t->gid = QStringLiteral("trace");
        t->userInfo = author;
        t->setPenSize(4);
        t->setCanvasSize(1000, 1000);
        t->kind = FGraphic::kindInProgress;
        board->page->graphicManager->addGraphic(t);
        a->graphic = t;
        a->start(PenPoint(QPointF(0.1, 0.1)));
        a->doing(PenPoint(QPointF(0.3, 0.2)));
        (void)a->updateDoing();
        a->end(PenPoint(QPointF(0.4, 0.2)));
        (void)a->updateEnd();
        return a;
    }

    std::shared_ptr<FActionDelete> deleteBy(const FUserInfoPtr& author, const FGraphicPtr& g) {
        auto d = board->make<FActionDelete>(FActionType::action_delete, author);
        d->graphics = {g};
        d->start();
        d->doing();
        d->end();
        (void)d->updateEnd();
        return d;
    }

    std::shared_ptr<FActionClearAll> clearAllBy(const FUserInfoPtr& author) {
        auto c = board->make<FActionClearAll>(FActionType::action_clearall, author);
        c->clearType = FClearAllEnum::allType;
        c->start();
        c->doing();
        c->end();
        (void)c->updateEnd();
        return c;
    }
};

TEST_F(CrossAuthorVisibilityTest, DeleteOfAnotherAuthorsTextUndoneInEitherOrder) {
    // A places a text, B deletes it; then every order of the two undos and redos.
    struct Step {
        bool creator;  // the creating action (else the delete)
        bool undoIt;
        bool visibleAfter;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"creator undoes first",
         {{true, true, false}, {false, true, false}, {true, false, true}, {false, false, false}}},
        {"deleter undoes first", {{false, true, true}, {true, true, false}, {false, false, false}}},
        {"redo of the delete while the text is undone",
         {{true, true, false}, {false, true, false}, {false, false, false}, {true, false, false},
          {false, true, true}}},
    };
    for (const Case& c : cases) {
        SetUp();
        auto text = placeText(board->me);
        auto del = deleteBy(peer, text->graphic);
        ASSERT_FALSE(text->graphic->visible);
        int i = 0;
        for (const Step& s : c.steps) {
            const FActionPtr a = s.creator ? FActionPtr(text) : FActionPtr(del);
            if (s.undoIt) {
                undo(a);
            } else {
                redo(a);
            }
            EXPECT_EQ(text->graphic->visible, s.visibleAfter) << c.name << ", step " << i;
            ++i;
        }
    }
}

TEST_F(CrossAuthorVisibilityTest, ClearAllUndoneAfterTheTraceWasUndoneLeavesAnEmptyPage) {
    auto trace = drawTrace(peer);
    ASSERT_TRUE(trace->graphic->visible);
    auto clear = clearAllBy(board->me);
    EXPECT_FALSE(trace->graphic->visible);
    undo(trace);
    undo(clear);
    EXPECT_FALSE(trace->graphic->visible);  // its creation is still undone
    // Everything redone in another order gives the cleared page again.
    redo(clear);
    redo(trace);
    EXPECT_FALSE(trace->graphic->visible);
    undo(clear);
    EXPECT_TRUE(trace->graphic->visible);
}

TEST_F(CrossAuthorVisibilityTest, TwoHidersOfOneGraphicMustBothBeUndone) {
    // A delete and a clear-all by two authors over the same text.
    auto text = placeText(board->me);
    auto del = deleteBy(peer, text->graphic);
    // A clear-all selects visible graphics only; redo of the delete after it must keep the text hidden
    // until both are undone.
    undo(del);
    auto clear = clearAllBy(board->me);
    redo(del);
    undo(clear);
    EXPECT_FALSE(text->graphic->visible);
    undo(del);
    EXPECT_TRUE(text->graphic->visible);
}

TEST_F(CrossAuthorVisibilityTest, AnErasureUndoneAfterItsGraphicsCreationWasUndoneKeepsItHidden) {
    // A peer's erasure names the graphics it hid (as its record does).
    auto text = placeText(board->me);
    auto erasure = board->make<FActionRectErasure>(FActionType::action_recterasure, peer);
    peer->isRemoteMode = true;
    erasure->erasedGraphics = {text->graphic};
    (void)erasure->updateRectErasure();
    peer->isRemoteMode = false;
    EXPECT_FALSE(text->graphic->visible);
    undo(text);
    undo(erasure);
    EXPECT_FALSE(text->graphic->visible);
    redo(text);
    EXPECT_TRUE(text->graphic->visible);
}

}  // namespace
