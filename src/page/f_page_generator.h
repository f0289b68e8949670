#pragma once

#include <QString>

#include "page/f_page.h"
#include "platform/wb_random.h"

// Makes new pages with fresh ids: "p_", three numbers 65..89, "_", the creation time in ms.
class FPageGenerator {
public:
    [[nodiscard]] FPagePtr createPage();
    [[nodiscard]] QString generatePageId();

    WbRandom random;
};
