#pragma once

#include <memory>

#include "action/clear_strategy.h"
#include "action/f_clear_all_enum.h"

class ClearStrategyFactory {
public:
    [[nodiscard]] static std::unique_ptr<ClearStrategy> getStrategy(FClearAllEnum type);
};
