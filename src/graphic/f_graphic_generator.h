#pragma once

#include <QString>
#include <functional>
#include <map>
#include <memory>

#include "graphic/f_graphic.h"
#include "platform/wb_random.h"

// Turns a graphic type id into a new graphic of the registered class with a fresh id
// "g_<counter>_<3 letters A-Z>_<ms within the second>".
class FGraphicGenerator {
public:
    using Creator = std::function<FGraphicPtr()>;

    FGraphicGenerator();

    std::map<int, Creator> creators;
    qint64 counter = 0;
    WbRandom random;

    // A later registration of the same id replaces the earlier one.
    void addCreator(int type, Creator creator);
    template <typename T>
    void addCreator(int type) {
        addCreator(type, [] { return std::static_pointer_cast<FGraphic>(std::make_shared<T>()); });
    }

    // Counter and letters move for every call; an unregistered type gives none.
    [[nodiscard]] FGraphicPtr createGraphic(int type);
    // Three random capital letters A..Z.
    [[nodiscard]] QString _generateGraphicId();
    // Runs the creator; a failure is logged and gives none.
    [[nodiscard]] static FGraphicPtr _createInstance(const Creator& creator);
};
