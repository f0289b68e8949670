/*
 * Appends the non-null, visible graphics in source order, whoever drew them.
 */
#include "action/all_type_strategy.h"

void AllTypeStrategy::process(const QList<FGraphicPtr>& source, QList<FGraphicPtr>& output) const {
    for (const FGraphicPtr& g : source) {
        if (g && g->visible) output.append(g);
    }
}
