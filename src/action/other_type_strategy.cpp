/*
 * Appends to output without clearing it first, and skips null entries in source.
 */
#include "action/other_type_strategy.h"

void OtherTypeStrategy::process(const QList<FGraphicPtr>& source, QList<FGraphicPtr>& output) const {
    for (const FGraphicPtr& g : source) {
        if (g && g->visible && !isLocalUsers(*g)) output.append(g);
    }
}
