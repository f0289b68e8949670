/*
 * Fills the registries an FPageSaver looks in, so that an action, a graphic or a background can be
 * matched to its saver by type id. The constructor does all of it, starting from the empty maps
 * and the null action manager saver of the base class. For backgrounds, savePageEntry() searches
 * with the number getType() returns at save time, so the ids stored here must equal what the
 * drawables report. The list runs parallel to the one in FSimplePageLoader and has to be extended
 * together with it.
 */
#include "parser/page/f_simple_page_saver.h"

#include "action/f_action_type.h"
#include "graphic/f_graphic_type.h"
#include "model/f_constants.h"
#include "parser/action/arrowLine/f_action_draw_arrow_line_saver.h"
#include "parser/action/capsule/f_action_draw_capsule_saver.h"
#include "parser/action/circle/f_action_draw_circle_saver.h"
#include "parser/action/clearAll/f_action_clear_all_saver.h"
#include "parser/action/copy/f_action_copy_saver.h"
#include "parser/action/delete/f_action_delete_saver.h"
#include "parser/action/hexagon/f_action_draw_hexagon_saver.h"
#include "parser/action/line/f_action_draw_line_saver.h"
#include "parser/action/modify/f_action_modify_graphic_saver.h"
#include "parser/action/parallelogram/f_action_draw_parallelogram_saver.h"
#include "parser/action/pentagon/f_action_draw_pentagon_saver.h"
#include "parser/action/rect/f_action_draw_rect_saver.h"
#include "parser/action/rectErasure/f_action_rect_erasure_saver.h"
#include "parser/action/redo/f_action_redo_saver.h"
#include "parser/action/rhombus/f_action_draw_rhombus_saver.h"
#include "parser/action/text/f_action_draw_text_saver.h"
#include "parser/action/trace/f_action_draw_trace_saver.h"
#include "parser/action/transform/f_action_transform_graphic_saver.h"
#include "parser/action/triangle/f_action_draw_triangle_saver.h"
#include "parser/action/undo/f_action_undo_saver.h"
#include "parser/graphic/arrowLine/f_graphic_arrow_line_saver.h"
#include "parser/graphic/capsule/f_graphic_capsule_saver.h"
#include "parser/graphic/circle/f_graphic_circle_saver.h"
#include "parser/graphic/hexagon/f_graphic_hexagon_saver.h"
#include "parser/graphic/line/f_graphic_line_saver.h"
#include "parser/graphic/pentagon/f_graphic_pentagon_saver.h"
#include "parser/graphic/quadrilateral/f_graphic_quadrilateral_saver.h"
#include "parser/graphic/text/f_graphic_text_saver.h"
#include "parser/graphic/trace/f_graphic_trace_saver.h"
#include "parser/graphic/triangle/f_graphic_triangle_saver.h"
#include "parser/page/bg/f_coordinate_grid_drawable_bg_saver.h"
#include "parser/page/bg/f_dot_drawable_bg_saver.h"
#include "parser/page/bg/f_empty_drawable_bg_saver.h"
#include "parser/page/bg/f_english_drawable_bg_saver.h"
#include "parser/page/bg/f_four_line_staff_drawable_bg_saver.h"
#include "parser/page/bg/f_grid_dense_drawable_bg_saver.h"
#include "parser/page/bg/f_grid_drawable_bg_saver.h"
#include "parser/page/bg/f_horizontal_stripes_drawable_bg_saver.h"
#include "parser/page/bg/f_page_path_bitmap_drawable_saver.h"
#include "parser/page/bg/f_tianzige_drawable_bg_saver.h"
#include "parser/page/bg/f_vertical_stripes_drawable_bg_saver.h"

// Built at first use, after start-up numbered the background ids: the registries take the ids'
// values now.
FSimplePageSaver::FSimplePageSaver() {
    // Nothing in the base class creates this object, and the registrations below go through the
    // pointer, so it comes first.
    actionManagerSaver = std::make_shared<FActionManagerSaver>();
    // The action ids from here on stand in the same order as in FSimplePageLoader, so the two
    // lists can be compared line by line when a kind is added.
    actionManagerSaver->addActionSaver(FActionType::action_drawtrace, std::make_shared<FActionDrawTraceSaver>());
    actionManagerSaver->addActionSaver(FActionType::action_recterasure, std::make_shared<FActionRectErasureSaver>());
    actionManagerSaver->addActionSaver(FActionType::action_clearall, std::make_shared<FActionClearAllSaver>());
    actionManagerSaver->addActionSaver(FActionType::action_transformgraphic, std::make_shared<FActionTransformGraphicSaver>());
    actionManagerSaver->addActionSaver(FActionType::action_delete, std::make_shared<FActionDeleteSaver>());
    actionManagerSaver->addActionSaver(FActionType::action_copy, std::make_shared<FActionCopySaver>());
    actionManagerSaver->addActionSaver(FActionType::action_drawline, std::make_shared<FActionDrawLineSaver>());
    actionManagerSaver->addActionSaver(FActionType::action_drawarrowline, std::make_shared<FActionDrawArrowLineSaver>());
    actionManagerSaver->addActionSaver(FActionType::action_drawcircle, std::make_shared<FActionDrawCircleSaver>());
    // Three four-sided shapes have action savers of their own: this one, parallelogram and
    // rhombus. The graphic savers below cover quadrilaterals with a single entry, so an action
    // saver and a graphic saver do not always come in pairs.
    actionManagerSaver->addActionSaver(FActionType::action_drawrect, std::make_shared<FActionDrawRectSaver>());
    actionManagerSaver->addActionSaver(FActionType::action_drawequilateraltriangle, std::make_shared<FActionDrawTriangleSaver>());
    actionManagerSaver->addActionSaver(FActionType::action_drawequilateralhexagon, std::make_shared<FActionDrawHexagonSaver>());
    actionManagerSaver->addActionSaver(FActionType::action_drawparallelogram, std::make_shared<FActionDrawParallelogramSaver>());
    actionManagerSaver->addActionSaver(FActionType::action_modifygraphic, std::make_shared<FActionModifyGraphicSaver>());
    // Undo and redo get savers like the other actions, matching the two loaders on the reading
    // side.
    actionManagerSaver->addActionSaver(FActionType::action_undo, std::make_shared<FActionUndoSaver>());
    actionManagerSaver->addActionSaver(FActionType::action_redo, std::make_shared<FActionRedoSaver>());
    actionManagerSaver->addActionSaver(FActionType::action_drawpentagon, std::make_shared<FActionDrawPentagonSaver>());
    actionManagerSaver->addActionSaver(FActionType::action_drawrhombus, std::make_shared<FActionDrawRhombusSaver>());
    actionManagerSaver->addActionSaver(FActionType::action_drawcapsulerect, std::make_shared<FActionDrawCapsuleSaver>());
    // Text is saved under the recognize_text id although the saver class is named for drawing. The
    // loader side uses the same pairing; changing the id in one place alone would leave the two
    // registries out of step.
    actionManagerSaver->addActionSaver(FActionType::action_recognize_text, std::make_shared<FActionDrawTextSaver>());
    // Each graphic id gets a saver object of its own. addGraphicSaver() keeps one saver per id,
    // the last one given, and getGraphicSaver() returns null for an id that has no line here.
    addGraphicSaver(FGraphicType::typeTrace, std::make_shared<FGraphicTraceSaver>());
    addGraphicSaver(FGraphicType::typeLine, std::make_shared<FGraphicLineSaver>());
    addGraphicSaver(FGraphicType::typeCircle, std::make_shared<FGraphicCircleSaver>());
    addGraphicSaver(FGraphicType::typeArrowLine, std::make_shared<FGraphicArrowLineSaver>());
    addGraphicSaver(FGraphicType::typeTriangle, std::make_shared<FGraphicTriangleSaver>());
    addGraphicSaver(FGraphicType::typeHexagon, std::make_shared<FGraphicHexagonSaver>());
    addGraphicSaver(FGraphicType::typeQuadrilateral, std::make_shared<FGraphicQuadrilateralSaver>());
    addGraphicSaver(FGraphicType::typeText, std::make_shared<FGraphicTextSaver>());
    addGraphicSaver(FGraphicType::typePentagon, std::make_shared<FGraphicPentagonSaver>());
    addGraphicSaver(FGraphicType::typeCapsuleRect, std::make_shared<FGraphicCapsuleSaver>());
    // These lines write to the map directly, since the base class offers an add method for
    // graphics only. The ids' current numbers become the keys. If a drawable later reported a
    // number that is not among them, savePageEntry() would leave out both "bgt" and "bg", and the
    // background would be missing after the next load with no error shown.
    bgSavers[WBBgType::grid] = std::make_shared<FGridDrawableBgSaver>();
    bgSavers[WBBgType::plain] = std::make_shared<FEmptyDrawableBgSaver>();
    bgSavers[WBBgType::tianzige] = std::make_shared<FTianzigeDrawableBgSaver>();
    bgSavers[WBBgType::gridDense] = std::make_shared<FGridDenseDrawableBgSaver>();
    bgSavers[WBBgType::dot] = std::make_shared<FDotDrawableBgSaver>();
    // Plain and empty share a saver class but stay separate keys. The number written to "bgt"
    // comes from the drawable, not from the saver, so the shared class does not blur which of the
    // two ids is stored.
    bgSavers[WBBgType::empty] = std::make_shared<FEmptyDrawableBgSaver>();
    bgSavers[WBBgType::fourLineStaff] = std::make_shared<FFourLineStaffDrawableBgSaver>();
    bgSavers[WBBgType::coordinateGrid] = std::make_shared<FCoordinateGridDrawableBgSaver>();
    bgSavers[WBBgType::horizontalStripes] = std::make_shared<FHorizontalStripesDrawableBgSaver>();
    bgSavers[WBBgType::verticalStripes] = std::make_shared<FVerticalStripesDrawableBgSaver>();
    bgSavers[WBBgType::english] = std::make_shared<FEnglishDrawableBgSaver>();
    // A picture background is saved by the same path as the drawn kinds, with no special case in
    // savePageEntry(). Only loading treats it apart, because the picture has to be fetched then.
    bgSavers[WBBgType::picture] = std::make_shared<FPagePathBitmapDrawableSaver>();
}
