#pragma once

#include <memory>

#include "action/clear_strategy.h"
#include "action/f_clear_all_enum.h"

class ClearStrategyFactory {
public:
    // Throws std::invalid_argument ("Invalid Status code: <code>") for a value outside the
    // enumeration: falling back to a strategy would hide graphics nobody asked to clear.
    [[nodiscard]] static std::unique_ptr<ClearStrategy> getStrategy(FClearAllEnum type);
};
