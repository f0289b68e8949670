#pragma once

#include <memory>

class FPage;

// Payload of fpage_change: the page that was on screen and the page now selected, either may be none.
struct PageChangeData {
    std::shared_ptr<FPage> oldPage;
    std::shared_ptr<FPage> newPage;
};
