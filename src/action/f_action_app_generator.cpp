#include "action/f_action_app_generator.h"

#include "action/f_action.h"
#include "action/f_action_clear_all.h"
#include "action/f_action_copy.h"
#include "action/f_action_delete.h"
#include "action/f_action_draw_arrow_line.h"
#include "action/f_action_draw_capsule.h"
#include "action/f_action_draw_circle.h"
#include "action/f_action_draw_hexagon.h"
#include "action/f_action_draw_line.h"
#include "action/f_action_draw_parallelogram.h"
#include "action/f_action_draw_pentagon.h"
#include "action/f_action_draw_rect.h"
#include "action/f_action_draw_rhombus.h"
#include "action/f_action_draw_text.h"
#include "action/f_action_draw_trace.h"
#include "action/f_action_draw_triangle.h"
#include "action/f_action_manager.h"
#include "action/f_action_modify_graphic.h"
#include "action/f_action_rect_erasure.h"
#include "action/f_action_select.h"
#include "action/f_action_transform_graphic.h"
#include "action/f_action_type.h"
#include "page/f_page.h"

FActionAppGenerator::FActionAppGenerator() { registerCreators(); }

FActionAppGenerator& FActionAppGenerator::instanceApp() {
    static FActionAppGenerator instance;
    return instance;
}

void FActionAppGenerator::registerCreators() {
    // One line per action kind, in this order: 56 FActionDrawTrace, 1 FActionRectErasure,
    // 2 FActionClearAll, 8 FActionDelete, 14 FActionDrawLine, 15 FActionDrawArrowLine,
    // 24 FActionDrawParallelogram, 65 FActionDrawCapsule, 64 FActionDrawRhombus,
    // 22 FActionDrawHexagon, 17 FActionDrawCircle, 21 FActionDrawTriangle, 19 FActionDrawRect,
    // 63 FActionDrawPentagon, 67 FActionDrawText, 7 FActionTransformGraphic, 9 FActionCopy,
    // 6 FActionSelect, 26 FActionModifyGraphic. Each creator sets only the page and sendToRemote.
    generator.addCreator(FActionType::action_normal_trace,
                         [](const FPagePtr& page) { return std::make_shared<FActionDrawTrace>(page); });
    generator.addCreator(FActionType::action_recterasure,
                         [](const FPagePtr& page) { return std::make_shared<FActionRectErasure>(page); });
    generator.addCreator(FActionType::action_clearall,
                         [](const FPagePtr& page) { return std::make_shared<FActionClearAll>(page); });
    generator.addCreator(FActionType::action_delete,
                         [](const FPagePtr& page) { return std::make_shared<FActionDelete>(page); });
    generator.addCreator(FActionType::action_drawline,
                         [](const FPagePtr& page) { return std::make_shared<FActionDrawLine>(page); });
    generator.addCreator(FActionType::action_drawarrowline,
                         [](const FPagePtr& page) { return std::make_shared<FActionDrawArrowLine>(page); });
    generator.addCreator(FActionType::action_drawparallelogram, [](const FPagePtr& page) {
        return std::make_shared<FActionDrawParallelogram>(page);
    });
    generator.addCreator(FActionType::action_drawcapsulerect,
                         [](const FPagePtr& page) { return std::make_shared<FActionDrawCapsule>(page); });
    generator.addCreator(FActionType::action_drawrhombus,
                         [](const FPagePtr& page) { return std::make_shared<FActionDrawRhombus>(page); });
    generator.addCreator(FActionType::action_drawequilateralhexagon,
                         [](const FPagePtr& page) { return std::make_shared<FActionDrawHexagon>(page); });
    generator.addCreator(FActionType::action_drawcircle,
                         [](const FPagePtr& page) { return std::make_shared<FActionDrawCircle>(page); });
    generator.addCreator(FActionType::action_drawequilateraltriangle,
                         [](const FPagePtr& page) { return std::make_shared<FActionDrawTriangle>(page); });
    generator.addCreator(FActionType::action_drawrect,
                         [](const FPagePtr& page) { return std::make_shared<FActionDrawRect>(page); });
    generator.addCreator(FActionType::action_drawpentagon,
                         [](const FPagePtr& page) { return std::make_shared<FActionDrawPentagon>(page); });
    generator.addCreator(FActionType::action_recognize_text,
                         [](const FPagePtr& page) { return std::make_shared<FActionDrawText>(page); });
    generator.addCreator(FActionType::action_transformgraphic, [](const FPagePtr& page) {
        return std::make_shared<FActionTransformGraphic>(page);
    });
    generator.addCreator(FActionType::action_copy,
                         [](const FPagePtr& page) { return std::make_shared<FActionCopy>(page); });
    generator.addCreator(FActionType::action_select,
                         [](const FPagePtr& page) { return std::make_shared<FActionSelect>(page); });
    generator.addCreator(FActionType::action_modifygraphic,
                         [](const FPagePtr& page) { return std::make_shared<FActionModifyGraphic>(page); });
}

std::shared_ptr<FAction> FActionAppGenerator::generateActionWithUserInfo(
    const std::shared_ptr<FPage>& page, int type, const std::shared_ptr<FUserInfo>& userInfo) {
    return instanceApp()._generateAction(type, page, userInfo);
}

std::shared_ptr<FAction> FActionAppGenerator::_generateAction(int type, const std::shared_ptr<FPage>& page,
                                                              const std::shared_ptr<FUserInfo>& userInfo) {
    auto action = generator.createAction(type, page);
    // An unregistered code gives nothing to set an author on.
    if (!action) {
        return nullptr;
    }
    action->userInfo = userInfo;
    const int kind = action->getType();
    if (kind != FActionType::action_select && kind != FActionType::action_fqselect && page &&
        page->actionManager) {
        // The author is set first: the history files by author.
        page->actionManager->addAction(action);
    }
    return action;
}

std::shared_ptr<FAction> FActionAppGenerator::generateUnfiledAction(
    int type, const std::shared_ptr<FPage>& page, const std::shared_ptr<FUserInfo>& userInfo) {
    auto action = generator.createAction(type, page);
    if (action) action->userInfo = userInfo;
    return action;
}

void FActionAppGenerator::resetForTest() {
    auto& app = instanceApp();
    app.generator = FActionGenerator();
    app.registerCreators();
}
