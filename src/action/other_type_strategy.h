#pragma once

#include "action/clear_strategy.h"

// Selects the visible graphics of everybody but the local user.
class OtherTypeStrategy : public ClearStrategy {
public:
    void process(const QList<FGraphicPtr>& source, QList<FGraphicPtr>& output) const override;
};
