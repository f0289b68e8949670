/*
 * Fills the registries an FPageLoader looks in: action loaders inside the action manager loader,
 * graphic and background loaders in the maps of the base class. It all happens in the constructor,
 * and page loading afterwards only looks ids up. The base constructor has already run by then and
 * made the picture downloader. The type ids registered here are the same ones FSimplePageSaver
 * registers; a kind added to just one of the two could be written but not read back, or the
 * reverse.
 */
#include "parser/page/f_simple_page_loader.h"

#include "action/f_action_type.h"
#include "graphic/f_graphic_type.h"
#include "model/f_constants.h"
#include "parser/action/arrowLine/f_action_draw_arrow_line_loader.h"
#include "parser/action/capsule/f_action_draw_capsule_loader.h"
#include "parser/action/circle/f_action_draw_circle_loader.h"
#include "parser/action/clearAll/f_action_clear_all_loader.h"
#include "parser/action/copy/f_action_copy_loader.h"
#include "parser/action/delete/f_action_delete_loader.h"
#include "parser/action/hexagon/f_action_draw_hexagon_loader.h"
#include "parser/action/line/f_action_draw_line_loader.h"
#include "parser/action/modify/f_action_modify_graphic_loader.h"
#include "parser/action/parallelogram/f_action_draw_parallelogram_loader.h"
#include "parser/action/pentagon/f_action_draw_pentagon_loader.h"
#include "parser/action/rect/f_action_draw_rect_loader.h"
#include "parser/action/rectErasure/f_action_rect_erasure_loader.h"
#include "parser/action/redo/f_action_redo_loader.h"
#include "parser/action/rhombus/f_action_draw_rhombus_loader.h"
#include "parser/action/text/f_action_draw_text_loader.h"
#include "parser/action/trace/f_action_draw_trace_loader.h"
#include "parser/action/transform/f_action_transform_graphic_loader.h"
#include "parser/action/triangle/f_action_draw_triangle_loader.h"
#include "parser/action/undo/f_action_undo_loader.h"
#include "parser/graphic/arrowLine/f_graphic_arrow_line_loader.h"
#include "parser/graphic/capsule/f_graphic_capsule_loader.h"
#include "parser/graphic/circle/f_graphic_circle_loader.h"
#include "parser/graphic/hexagon/f_graphic_hexagon_loader.h"
#include "parser/graphic/line/f_graphic_line_loader.h"
#include "parser/graphic/pentagon/f_graphic_pentagon_loader.h"
#include "parser/graphic/quadrilateral/f_graphic_quadrilateral_loader.h"
#include "parser/graphic/text/f_graphic_text_loader.h"
#include "parser/graphic/trace/f_graphic_trace_loader.h"
#include "parser/graphic/triangle/f_graphic_triangle_loader.h"
#include "parser/page/bg/f_coordinate_grid_drawable_bg_loader.h"
#include "parser/page/bg/f_dot_drawable_bg_loader.h"
#include "parser/page/bg/f_empty_drawable_bg_loader.h"
#include "parser/page/bg/f_english_drawable_bg_loader.h"
#include "parser/page/bg/f_four_line_staff_drawable_bg_loader.h"
#include "parser/page/bg/f_grid_dense_drawable_bg_loader.h"
#include "parser/page/bg/f_grid_drawable_bg_loader.h"
#include "parser/page/bg/f_horizontal_stripes_drawable_bg_loader.h"
#include "parser/page/bg/f_page_path_bitmap_drawable_loader.h"
#include "parser/page/bg/f_tianzige_drawable_bg_loader.h"
#include "parser/page/bg/f_vertical_stripes_drawable_bg_loader.h"

// Built at first use, after start-up numbered the background ids: the registries take the ids'
// values now.
FSimplePageLoader::FSimplePageLoader() {
    // The base constructor leaves this pointer null, so the object has to exist before the first
    // addActionLoader() call below.
    actionManagerLoader = std::make_shared<FActionManagerLoader>();
    actionManagerLoader->addActionLoader(FActionType::action_drawtrace, std::make_shared<FActionDrawTraceLoader>());
    actionManagerLoader->addActionLoader(FActionType::action_recterasure, std::make_shared<FActionRectErasureLoader>());
    actionManagerLoader->addActionLoader(FActionType::action_clearall, std::make_shared<FActionClearAllLoader>());
    actionManagerLoader->addActionLoader(FActionType::action_transformgraphic, std::make_shared<FActionTransformGraphicLoader>());
    actionManagerLoader->addActionLoader(FActionType::action_delete, std::make_shared<FActionDeleteLoader>());
    actionManagerLoader->addActionLoader(FActionType::action_copy, std::make_shared<FActionCopyLoader>());
    actionManagerLoader->addActionLoader(FActionType::action_drawline, std::make_shared<FActionDrawLineLoader>());
    actionManagerLoader->addActionLoader(FActionType::action_drawarrowline, std::make_shared<FActionDrawArrowLineLoader>());
    actionManagerLoader->addActionLoader(FActionType::action_drawcircle, std::make_shared<FActionDrawCircleLoader>());
    // Rect, parallelogram and rhombus are three action ids with a loader each, while the graphic
    // list below has a single quadrilateral entry. The two lists therefore need not match line by
    // line: a new drawing action needs a line here, and a graphic line only when it brings a
    // graphic type that is not listed yet.
    actionManagerLoader->addActionLoader(FActionType::action_drawrect, std::make_shared<FActionDrawRectLoader>());
    actionManagerLoader->addActionLoader(FActionType::action_drawequilateraltriangle, std::make_shared<FActionDrawTriangleLoader>());
    actionManagerLoader->addActionLoader(FActionType::action_drawequilateralhexagon, std::make_shared<FActionDrawHexagonLoader>());
    actionManagerLoader->addActionLoader(FActionType::action_drawparallelogram, std::make_shared<FActionDrawParallelogramLoader>());
    actionManagerLoader->addActionLoader(FActionType::action_modifygraphic, std::make_shared<FActionModifyGraphicLoader>());
    // Undo and redo are action ids of their own with their own loaders, beside the drawing
    // actions.
    actionManagerLoader->addActionLoader(FActionType::action_undo, std::make_shared<FActionUndoLoader>());
    actionManagerLoader->addActionLoader(FActionType::action_redo, std::make_shared<FActionRedoLoader>());
    actionManagerLoader->addActionLoader(FActionType::action_drawpentagon, std::make_shared<FActionDrawPentagonLoader>());
    actionManagerLoader->addActionLoader(FActionType::action_drawrhombus, std::make_shared<FActionDrawRhombusLoader>());
    actionManagerLoader->addActionLoader(FActionType::action_drawcapsulerect, std::make_shared<FActionDrawCapsuleLoader>());
    // The id speaks of recognizing text, but the loader is the one for drawing text.
    // FSimplePageSaver pairs the same id with FActionDrawTextSaver, so a change of id has to be
    // made on both sides.
    actionManagerLoader->addActionLoader(FActionType::action_recognize_text, std::make_shared<FActionDrawTextLoader>());
    // addGraphicLoader() overwrites the entry of an id, so a second line with an id already used
    // would silently drop the earlier loader. A graphic type without a line here makes
    // getGraphicLoader() return null.
    addGraphicLoader(FGraphicType::typeTrace, std::make_shared<FGraphicTraceLoader>());
    addGraphicLoader(FGraphicType::typeLine, std::make_shared<FGraphicLineLoader>());
    addGraphicLoader(FGraphicType::typeCircle, std::make_shared<FGraphicCircleLoader>());
    addGraphicLoader(FGraphicType::typeArrowLine, std::make_shared<FGraphicArrowLineLoader>());
    addGraphicLoader(FGraphicType::typeTriangle, std::make_shared<FGraphicTriangleLoader>());
    addGraphicLoader(FGraphicType::typeHexagon, std::make_shared<FGraphicHexagonLoader>());
    addGraphicLoader(FGraphicType::typeQuadrilateral, std::make_shared<FGraphicQuadrilateralLoader>());
    addGraphicLoader(FGraphicType::typeText, std::make_shared<FGraphicTextLoader>());
    addGraphicLoader(FGraphicType::typePentagon, std::make_shared<FGraphicPentagonLoader>());
    addGraphicLoader(FGraphicType::typeCapsuleRect, std::make_shared<FGraphicCapsuleLoader>());
    // Backgrounds go straight into the map, as the base class has no add method for them. The key
    // is a copy of the id's number: if an id were 3 now and became 7 later, its loader would stay
    // under 3 and a "bgt" of 7 would find nothing. Ids that still shared one number at this point
    // would also share one entry, and the last line would win.
    bgLoaders[WBBgType::grid] = std::make_shared<FGridDrawableBgLoader>();
    bgLoaders[WBBgType::plain] = std::make_shared<FEmptyDrawableBgLoader>();
    bgLoaders[WBBgType::tianzige] = std::make_shared<FTianzigeDrawableBgLoader>();
    bgLoaders[WBBgType::gridDense] = std::make_shared<FGridDenseDrawableBgLoader>();
    bgLoaders[WBBgType::dot] = std::make_shared<FDotDrawableBgLoader>();
    // The same loader class as for plain, in a separate object. Both lines are needed, since an
    // entry is looked up by its exact number: without this one, a page stored with the empty id
    // would load with no background drawable.
    bgLoaders[WBBgType::empty] = std::make_shared<FEmptyDrawableBgLoader>();
    bgLoaders[WBBgType::fourLineStaff] = std::make_shared<FFourLineStaffDrawableBgLoader>();
    bgLoaders[WBBgType::coordinateGrid] = std::make_shared<FCoordinateGridDrawableBgLoader>();
    bgLoaders[WBBgType::horizontalStripes] = std::make_shared<FHorizontalStripesDrawableBgLoader>();
    bgLoaders[WBBgType::verticalStripes] = std::make_shared<FVerticalStripesDrawableBgLoader>();
    bgLoaders[WBBgType::english] = std::make_shared<FEnglishDrawableBgLoader>();
    // What this loader returns decides the rest: when it is an FPagePathBitmapDrawable,
    // FPageLoader::load() starts a download instead of setting the drawable as the background.
    bgLoaders[WBBgType::picture] = std::make_shared<FPagePathBitmapDrawableLoader>();
}
