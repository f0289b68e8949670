#pragma once

#include "parser/page/f_page_loader.h"

// The page loader with every codec of the board registered under the current type ids.
class FSimplePageLoader : public FPageLoader {
public:
    FSimplePageLoader();
};
