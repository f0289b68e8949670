/*
 * Turns numeric graphic ids into readable names through one table shared by the whole process. The
 * table is built on first demand, by whichever of the three functions runs first, and is only read
 * afterwards. A lookup that finds nothing yields a text holding the id instead of failing.
 */
#include "graphic/f_graphic_type.h"

#include <utility>
#include <vector>

// Called for its side effect alone: the discarded result forces the table to be built now rather
// than inside a later lookup.
void FGraphicType::initialize() { (void)typeNames(); }

const std::map<int, QString>& FGraphicType::typeNames() {
    // A function-local static is initialised once even when several threads arrive together, and
    // being const it can then be read without a lock.
    static const std::map<int, QString> names = [] {
        // 42 is first named typeNewNote, then typeNameLabel; the later name stays.
        const std::vector<std::pair<int, const char*>> pairs = {
            {typeTrace, "typeTrace"},
            {typeDashLine, "typeDashLine"},
            {typeNote, "typeNote"},
            {typePic, "typePic"},
            {typePathRect, "typePathRect"},
            {typeRoundRect, "typeRoundRect"},
            {typeSelected, "typeSelected"},
            {typeFQSelect, "typeFQSelect"},
            {typeLine, "typeLine"},
            {typeOval, "typeOval"},
            {typeSimpleDashLine, "typeSimpleDashLine"},
            {typeCircle, "typeCircle"},
            {typeArrowLine, "typeArrowLine"},
            {typeTriangle, "typeTriangle"},
            {typeHexagon, "typeHexagon"},
            {typeQuadrilateral, "typeQuadrilateral"},
            {typeGrid, "typeGrid"},
            {typeArc, "typeArc"},
            {typeProtractor, "typeProtractor"},
            {typeRuler, "typeRuler"},
            {typeStraightRulerTag, "typeStraightRulerTag"},
            {typeTriangleRulerTag, "typeTriangleRulerTag"},
            {typeCube, "typeCube"},
            {typeCylinder, "typeCylinder"},
            {typeCone, "typeCone"},
            {typeRulerStraight, "typeRulerStraight"},
            {typeRulerTriangle, "typeRulerTriangle"},
            {typeRulerEquilateralTriangle, "typeRulerEquilateralTriangle"},
            {typeRulerProtractor, "typeRulerProtractor"},
            {typeText, "typeText"},
            {type3DCircle, "type3DCircle"},
            {typeHalf3DCircle, "typeHalf3DCircle"},
            {typeEqual3DTriangle, "typeEqual3DTriangle"},
            {typePyramid, "typePyramid"},
            {typePleat, "typePleat"},
            {typeErasureRoate, "typeErasureRoate"},
            {typeErasureRoundRect, "typeErasureRoundRect"},
            {typeMindMapNode, "typeMindMapNode"},
            {typeRulerCompass, "typeRulerCompass"},
            {typeNewNote, "typeNewNote"},
            {typeNameLabel, "typeNameLabel"},
            {typePentagon, "typePentagon"},
            {typeCapsuleRect, "typeCapsuleRect"},
        };
        std::map<int, QString> m;
        for (const auto& [id, name] : pairs) {
            // Assignment overwrites an existing key, where insert or emplace would keep the first
            // name. The order of the pairs therefore matters: 43 pairs give 42 entries.
            m[id] = QString::fromLatin1(name);
        }
        return m;
    }();
    return names;
}

// Looks up with find, which adds no entry for an unknown id. For example, 14 gives "typeTriangle",
// while 39 is not in the table and gives "UNKNOWN-39".
QString FGraphicType::nameOf(int type) {
    const auto& names = typeNames();
    const auto it = names.find(type);
    return it != names.end() ? it->second : QStringLiteral("UNKNOWN-") + QString::number(type);
}
