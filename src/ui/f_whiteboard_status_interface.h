#pragma once

#include <memory>

class FPageManager;

// What the painter needs of the whiteboard screen state; the screen state implements it and tests
// provide small implementations.
class FWhiteBoardStatusInterface {
public:
    virtual ~FWhiteBoardStatusInterface() = default;

    // The page manager on screen, or none.
    [[nodiscard]] virtual std::shared_ptr<FPageManager> getPageManager() const = 0;
};
