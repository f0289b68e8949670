/*
 * Gives action kinds fixed integer codes, numbered without gaps from 0 to kCount - 1, and
 * translates a code back to a name. Because records carry the numbers, a code has to keep its
 * meaning once records with it exist. The names come from a table in the source file that is
 * ordered by code, so constants and table must be changed together.
 */
#pragma once

#include <QString>

// The integer codes of action kinds (what records carry under "type") and their names.
class FActionType {
public:
    // To add a kind, give it the present value of kCount, raise kCount by one and append the name
    // at the end of the table. Renumbering would make existing records read as another kind.
    static constexpr int action_drawtrace = 0;
    static constexpr int action_recterasure = 1;
    static constexpr int action_clearall = 2;
    static constexpr int action_scaleall = 3;
    static constexpr int action_translateall = 4;
    static constexpr int action_transformall = 5;
    static constexpr int action_select = 6;
    static constexpr int action_transformgraphic = 7;
    static constexpr int action_delete = 8;
    static constexpr int action_copy = 9;
    static constexpr int action_drawpic = 10;
    static constexpr int action_lineerasure = 11;
    // Separate from action_transformgraphic (7), so a test for one code does not catch the other.
    static constexpr int action_fqtransformgraphic = 12;
    static constexpr int action_fqselect = 13;
    static constexpr int action_drawline = 14;
    static constexpr int action_drawarrowline = 15;
    static constexpr int action_simpledashline = 16;
    static constexpr int action_drawcircle = 17;
    static constexpr int action_drawoval = 18;
    static constexpr int action_drawrect = 19;
    static constexpr int action_drawoblong = 20;
    static constexpr int action_drawequilateraltriangle = 21;
    static constexpr int action_drawequilateralhexagon = 22;
    static constexpr int action_drawequilateraltrapezoid = 23;
    static constexpr int action_drawparallelogram = 24;
    static constexpr int action_copyandtransform = 25;
    static constexpr int action_modifygraphic = 26;
    static constexpr int action_drawgrid = 27;
    static constexpr int action_drawarc = 28;
    static constexpr int action_drawprotractor = 29;
    static constexpr int action_drawruler = 30;
    static constexpr int action_draw_straightrulertag = 31;
    static constexpr int action_draw_trianglerulertag = 32;
    static constexpr int action_drawtag_transform = 33;
    static constexpr int action_drawgrid_addordelete = 34;
    static constexpr int action_drawcube = 35;
    static constexpr int action_drawcylinder = 36;
    static constexpr int action_drawcone = 37;
    static constexpr int action_enlarggrid = 38;
    static constexpr int action_ruler_straight = 39;
    static constexpr int action_ruler_stretch = 40;
    static constexpr int action_ruler_protractorrotate = 41;
    static constexpr int action_drawtext = 42;
    static constexpr int action_draw3dcircle = 43;
    static constexpr int action_drawhalf3dcircle = 44;
    static constexpr int action_draw3dtriangle = 45;
    static constexpr int action_draw3dpyramid = 46;
    static constexpr int action_drawtriangle = 47;
    // The name table spells this the same way and nameOf returns that text, so a change of
    // spelling here alone would make constant and name differ.
    static constexpr int action_roate_recterasure = 48;
    static constexpr int action_draw_mindmap = 49;
    static constexpr int action_delete_mindmapnode = 50;
    static constexpr int action_add_mindmapnode = 51;
    static constexpr int action_enlarge_mindmapnode = 52;
    static constexpr int action_note = 53;
    static constexpr int action_showorhide_childmindmap = 54;
    static constexpr int action_showmindmap_state = 55;
    static constexpr int action_normal_trace = 56;
    static constexpr int action_ruler_compass = 57;
    static constexpr int action_rotate_compassfoot1 = 58;
    static constexpr int action_rotate_compass = 59;
    static constexpr int action_newpage = 60;
    // Reported by FActionUndo4Remote, the undo that travels to the peers.
    static constexpr int action_undo = 61;
    static constexpr int action_redo = 62;
    static constexpr int action_drawpentagon = 63;
    static constexpr int action_drawrhombus = 64;
    static constexpr int action_drawcapsulerect = 65;
    static constexpr int action_recognize_drawtrace = 66;
    static constexpr int action_recognize_text = 67;
    // A count and not a kind: one past the highest code, 67 + 1 = 68. It sizes the name table and
    // bounds the loop in initialize, so a constant at or above it would get no name.
    static constexpr int kCount = 68;

    // Builds the code-to-name map; run once at start-up before any action is made.
    static void initialize();

    // The name of a code; empty for a code without name or before initialize.
    [[nodiscard]] static QString nameOf(int code);

    // The name, or "UNKNOWN-" followed by the code, as the record loaders log it.
    [[nodiscard]] static QString describe(int code);

    // Empties the map, so until initialize runs again nameOf returns empty strings and describe
    // returns the "UNKNOWN-" form.
    static void resetForTest();
};
