#pragma once

#include "action/clear_strategy.h"

// Selects the local user's visible graphics.
class SelfTypeStrategy : public ClearStrategy {
public:
    void process(const QList<FGraphicPtr>& source, QList<FGraphicPtr>& output) const override;
};
