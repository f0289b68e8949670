/*
 * Turns action codes into names through a map filled from a constant table. initialize copies the
 * table into the map, nameOf searches the map, and describe replaces a miss with a text that still
 * shows the code.
 */
#include "action/f_action_type.h"

#include <array>
#include <map>

namespace {

// Indexed by code, so the entries must stand in the order of the constants: entry 7 is
// action_transformgraphic, whose code is 7. A name inserted in the middle would shift the names of
// the later codes. More than kCount entries fail to compile, but fewer compile and leave null
// pointers at the end.
constexpr std::array<const char*, FActionType::kCount> kNames{{
    "action_drawtrace",
    "action_recterasure",
    "action_clearall",
    "action_scaleall",
    "action_translateall",
    "action_transformall",
    "action_select",
    "action_transformgraphic",
    "action_delete",
    "action_copy",
    "action_drawpic",
    "action_lineerasure",
    "action_fqtransformgraphic",
    "action_fqselect",
    "action_drawline",
    "action_drawarrowline",
    "action_simpledashline",
    "action_drawcircle",
    "action_drawoval",
    "action_drawrect",
    "action_drawoblong",
    "action_drawequilateraltriangle",
    "action_drawequilateralhexagon",
    "action_drawequilateraltrapezoid",
    "action_drawparallelogram",
    "action_copyandtransform",
    "action_modifygraphic",
    "action_drawgrid",
    "action_drawarc",
    "action_drawprotractor",
    "action_drawruler",
    "action_draw_straightrulertag",
    "action_draw_trianglerulertag",
    "action_drawtag_transform",
    "action_drawgrid_addordelete",
    "action_drawcube",
    "action_drawcylinder",
    "action_drawcone",
    "action_enlarggrid",
    "action_ruler_straight",
    "action_ruler_stretch",
    "action_ruler_protractorrotate",
    "action_drawtext",
    "action_draw3dcircle",
    "action_drawhalf3dcircle",
    "action_draw3dtriangle",
    "action_draw3dpyramid",
    "action_drawtriangle",
    "action_roate_recterasure",
    "action_draw_mindmap",
    "action_delete_mindmapnode",
    "action_add_mindmapnode",
    "action_enlarge_mindmapnode",
    "action_note",
    "action_showorhide_childmindmap",
    "action_showmindmap_state",
    "action_normal_trace",
    "action_ruler_compass",
    "action_rotate_compassfoot1",
    "action_rotate_compass",
    "action_newpage",
    "action_undo",
    "action_redo",
    "action_drawpentagon",
    "action_drawrhombus",
    "action_drawcapsulerect",
    "action_recognize_drawtrace",
    "action_recognize_text",
}};

// The local static is built on first use, so it does not depend on the order in which globals are
// initialised. Nothing here locks it, so lookups must not overlap with initialize or resetForTest.
std::map<int, QString>& nameMap() {
    static std::map<int, QString> map;
    return map;
}

}  // namespace

void FActionType::initialize() {
    auto& map = nameMap();
    // Cleared first, so a repeated call ends with the same map.
    map.clear();
    for (int code = 0; code < kCount; ++code) {
        map[code] = QString::fromLatin1(kNames[static_cast<size_t>(code)]);
    }
}

QString FActionType::nameOf(int code) {
    const auto& map = nameMap();
    const auto it = map.find(code);
    return it == map.end() ? QString() : it->second;
}

// Code 2 gives "action_clearall" and code 99 gives "UNKNOWN-99"; before initialize even code 2
// gives "UNKNOWN-2".
QString FActionType::describe(int code) {
    const QString name = nameOf(code);
    return name.isEmpty() ? QStringLiteral("UNKNOWN-") + QString::number(code) : name;
}

void FActionType::resetForTest() { nameMap().clear(); }
