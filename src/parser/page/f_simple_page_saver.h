#pragma once

#include "parser/page/f_page_saver.h"

// The page saver with every codec of the board registered under the current type ids.
class FSimplePageSaver : public FPageSaver {
public:
    FSimplePageSaver();
};
