/*
 * A clear-all choice that ignores authorship, so isLocalUsers plays no part.
 */
#pragma once

#include "action/clear_strategy.h"

// Selects every visible graphic.
class AllTypeStrategy : public ClearStrategy {
public:
    void process(const QList<FGraphicPtr>& source, QList<FGraphicPtr>& output) const override;
};
