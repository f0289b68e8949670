#pragma once

#include <memory>

#include "graphic/f_graphic_generator.h"

// The app-wide graphic factory, with every graphic class that gestures and the copy command
// create registered once.
class FGraphicAppGenerator {
public:
    [[nodiscard]] static FGraphicAppGenerator& instance();
    // Creates the instance when absent, then generate(type).
    [[nodiscard]] static FGraphicPtr generateGraphic(int type);
    // A fresh instance (counter back to 0) for tests.
    static void resetForTest();

    [[nodiscard]] FGraphicPtr generate(int type);

    FGraphicGenerator _graphicGenerator;

private:
    FGraphicAppGenerator();
    // Registers the graphic classes.
    void _internal();
};
