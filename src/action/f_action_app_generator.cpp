/*
 * Turns numeric type codes into action objects. A constant table pairs a code with a function that
 * builds the matching class, and the single application-wide instance loads that table into its
 * generator when it is first used. Callers then take one of two routes: the filed route creates
 * the action, sets its author and adds it to the page's history, while the unfiled route stops
 * after the author. Both return null when the generator creates nothing for the code.
 */
#include "action/f_action_app_generator.h"

#include <utility>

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

// The function-local static is built on the first call, and C++ makes that initialization
// thread-safe. Callers share this object, so a change to its public generator affects them too.
FActionAppGenerator& FActionAppGenerator::instanceApp() {
    static FActionAppGenerator instance;
    return instance;
}

namespace {

// Gives the different action classes one common signature, so that their addresses fit the Make
// pointer type. It needs a constructor taking the page, and uses make_shared because actions later
// call shared_from_this.
template <class Action>
std::shared_ptr<FAction> create(const FPagePtr& page) {
    return std::make_shared<Action>(page);
}

using Make = std::shared_ptr<FAction> (*)(const FPagePtr& page);

// One row per action kind, registered in this order; each creator sets only the page and
// sendToRemote. Plain function pointers keep the table constant, ready before any static code runs.
constexpr std::pair<int, Make> kCreators[] = {
    {FActionType::action_normal_trace, &create<FActionDrawTrace>},
    {FActionType::action_recterasure, &create<FActionRectErasure>},
    {FActionType::action_clearall, &create<FActionClearAll>},
    {FActionType::action_delete, &create<FActionDelete>},
    {FActionType::action_drawline, &create<FActionDrawLine>},
    {FActionType::action_drawarrowline, &create<FActionDrawArrowLine>},
    {FActionType::action_drawparallelogram, &create<FActionDrawParallelogram>},
    {FActionType::action_drawcapsulerect, &create<FActionDrawCapsule>},
    {FActionType::action_drawrhombus, &create<FActionDrawRhombus>},
    {FActionType::action_drawequilateralhexagon, &create<FActionDrawHexagon>},
    {FActionType::action_drawcircle, &create<FActionDrawCircle>},
    {FActionType::action_drawequilateraltriangle, &create<FActionDrawTriangle>},
    {FActionType::action_drawrect, &create<FActionDrawRect>},
    {FActionType::action_drawpentagon, &create<FActionDrawPentagon>},
    {FActionType::action_recognize_text, &create<FActionDrawText>},
    {FActionType::action_transformgraphic, &create<FActionTransformGraphic>},
    {FActionType::action_copy, &create<FActionCopy>},
    {FActionType::action_select, &create<FActionSelect>},
    {FActionType::action_modifygraphic, &create<FActionModifyGraphic>},
};

}  // namespace

// Runs from the constructor and from resetForTest, so a reset generator gets the same table as a
// new one.
void FActionAppGenerator::registerCreators() {
    for (const auto& [type, creator] : kCreators) {
        generator.addCreator(type, creator);
    }
}

// Static shortcut to _generateAction; note that page and type change places between the two
// signatures.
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
    // The kind is asked of the created object rather than taken from the requested code. Select
    // actions come back with their author but unfiled, and so does any other kind when the page is
    // null or has no action manager.
    const int kind = action->getType();
    if (kind != FActionType::action_select && kind != FActionType::action_fqselect && page &&
        page->actionManager) {
        // The author is set first: the history files by author.
        page->actionManager->addAction(action);
    }
    return action;
}

// Creates and signs the action as _generateAction does but never touches page->actionManager, even
// when the page has one.
std::shared_ptr<FAction> FActionAppGenerator::generateUnfiledAction(
    int type, const std::shared_ptr<FPage>& page, const std::shared_ptr<FUserInfo>& userInfo) {
    auto action = generator.createAction(type, page);
    if (action) action->userInfo = userInfo;
    return action;
}

void FActionAppGenerator::resetForTest() {
    auto& app = instanceApp();
    // The instance itself stays, so references to it remain valid, but its constructor does not
    // run again; the table must therefore be registered once more by hand.
    app.generator = FActionGenerator();
    app.registerCreators();
}
