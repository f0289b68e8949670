/*
 * Defines the number that identifies each kind of graphic and a way to get a printable name for
 * it. Everything is static, so no object is needed. The constants can be used in switches and
 * other compile-time contexts, while the names live in a map made at run time. A new id needs a
 * matching pair in the table behind typeNames, or nameOf reports it as unknown.
 */
#pragma once

#include <QString>
#include <map>

// Integer type ids of the graphics, shared with peers through records.
class FGraphicType {
public:
    // These values travel in records, so renumbering one would make a peer read a different kind
    // of graphic.
    static constexpr int typeTrace = 1;
    static constexpr int typeDashLine = 2;
    static constexpr int typeNote = 3;
    static constexpr int typePic = 4;
    static constexpr int typePathRect = 5;
    static constexpr int typeRoundRect = 6;
    static constexpr int typeSelected = 7;
    static constexpr int typeFQSelect = 8;
    static constexpr int typeLine = 9;
    static constexpr int typeOval = 10;
    static constexpr int typeSimpleDashLine = 11;
    static constexpr int typeCircle = 12;
    static constexpr int typeArrowLine = 13;
    static constexpr int typeTriangle = 14;
    static constexpr int typeHexagon = 15;
    static constexpr int typeQuadrilateral = 16;
    static constexpr int typeGrid = 17;
    static constexpr int typeArc = 18;
    static constexpr int typeProtractor = 19;
    static constexpr int typeRuler = 20;
    static constexpr int typeStraightRulerTag = 21;
    static constexpr int typeTriangleRulerTag = 22;
    static constexpr int typeCube = 23;
    static constexpr int typeCylinder = 24;
    static constexpr int typeCone = 25;
    static constexpr int typeRulerStraight = 26;
    static constexpr int typeRulerTriangle = 27;
    static constexpr int typeRulerEquilateralTriangle = 28;
    static constexpr int typeRulerProtractor = 29;
    static constexpr int typeText = 30;
    static constexpr int type3DCircle = 31;
    static constexpr int typeHalf3DCircle = 32;
    static constexpr int typeEqual3DTriangle = 33;
    static constexpr int typePyramid = 34;
    static constexpr int typePleat = 35;
    static constexpr int typeErasureRoate = 36;
    static constexpr int typeErasureRoundRect = 37;
    static constexpr int typeMindMapNode = 38;
    // The numbering has gaps: 39, 41 and 44 have no constant here.
    static constexpr int typeRulerCompass = 40;
    static constexpr int typeNewNote = 42;
    // Equal to typeNewNote, so code holding only the id cannot tell the two apart, and one switch
    // cannot list both as cases.
    static constexpr int typeNameLabel = 42;
    static constexpr int typePentagon = 43;
    static constexpr int typeCapsuleRect = 45;

    // Builds typeNames (the ids are compile-time constants). Idempotent.
    static void initialize();
    // id -> name, 42 entries; built on first use.
    [[nodiscard]] static const std::map<int, QString>& typeNames();
    // The name, or "UNKNOWN-" followed by the id.
    [[nodiscard]] static QString nameOf(int type);
};
