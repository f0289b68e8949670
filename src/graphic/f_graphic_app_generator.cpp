/*
 * Hands out new graphics by integer type from one shared factory. The first instance() call builds
 * it, and the constructor registers the classes before any request reaches it; later calls reuse
 * it until resetForTest drops it. generateGraphic is the static way in and generate does the work
 * on the instance.
 */
#include "graphic/f_graphic_app_generator.h"

#include "graphic/f_graphic_arrow_line.h"
#include "graphic/f_graphic_capsule.h"
#include "graphic/f_graphic_circle.h"
#include "graphic/f_graphic_hexagon.h"
#include "graphic/f_graphic_line.h"
#include "graphic/f_graphic_name_label.h"
#include "graphic/f_graphic_pentagon.h"
#include "graphic/f_graphic_quadrilateral.h"
#include "graphic/f_graphic_selected.h"
#include "graphic/f_graphic_text.h"
#include "graphic/f_graphic_trace.h"
#include "graphic/f_graphic_triangle.h"
#include "graphic/f_graphic_type.h"

namespace {
// A function-local static is built on first use, so it is ready whatever order other statics start
// in. The reference lets instance() fill the pointer and resetForTest() empty it.
std::unique_ptr<FGraphicAppGenerator>& slot() {
    static std::unique_ptr<FGraphicAppGenerator> generator;
    return generator;
}
}  // namespace

FGraphicAppGenerator::FGraphicAppGenerator() { _internal(); }

// Ties each type number to the class created for it. A new class that should be created by type
// through this factory needs its own line here.
void FGraphicAppGenerator::_internal() {
    // One line per graphic class, in this order: name label (42), trace (1), line (9),
    // arrow line (13), circle (12), triangle (14), quadrilateral (16), pentagon (43),
    // capsule (45), hexagon (15), text (30), selection frame (7). The lasso and the eraser
    // rectangles are constructed directly by their users.
    _graphicGenerator.addCreator<FGraphicNameLabel>(FGraphicType::typeNameLabel);
    _graphicGenerator.addCreator<FGraphicTrace>(FGraphicType::typeTrace);
    _graphicGenerator.addCreator<FGraphicLine>(FGraphicType::typeLine);
    _graphicGenerator.addCreator<FGraphicArrowLine>(FGraphicType::typeArrowLine);
    _graphicGenerator.addCreator<FGraphicCircle>(FGraphicType::typeCircle);
    _graphicGenerator.addCreator<FGraphicTriangle>(FGraphicType::typeTriangle);
    _graphicGenerator.addCreator<FGraphicQuadrilateral>(FGraphicType::typeQuadrilateral);
    _graphicGenerator.addCreator<FGraphicPentagon>(FGraphicType::typePentagon);
    _graphicGenerator.addCreator<FGraphicCapsule>(FGraphicType::typeCapsuleRect);
    _graphicGenerator.addCreator<FGraphicHexagon>(FGraphicType::typeHexagon);
    _graphicGenerator.addCreator<FGraphicText>(FGraphicType::typeText);
    _graphicGenerator.addCreator<FGraphicSelected>(FGraphicType::typeSelected);
}

FGraphicAppGenerator& FGraphicAppGenerator::instance() {
    auto& generator = slot();
    if (!generator) {
        // Plain new is needed because the constructor is private and std::make_unique could not
        // call it.
        generator.reset(new FGraphicAppGenerator());
    }
    return *generator;
}

FGraphicPtr FGraphicAppGenerator::generateGraphic(int type) { return instance().generate(type); }

// Destroys the factory, so a reference taken earlier from instance() must not be used afterwards.
// The next instance() call registers everything again.
void FGraphicAppGenerator::resetForTest() { slot().reset(); }

FGraphicPtr FGraphicAppGenerator::generate(int type) { return _graphicGenerator.createGraphic(type); }
