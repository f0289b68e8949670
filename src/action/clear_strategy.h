#pragma once

#include <QList>

#include "graphic/f_graphic.h"

// Chooses the graphics a clear-all hides: appends the visible graphics of `source` that the
// strategy selects to `output`, in source order.
class ClearStrategy {
public:
    virtual ~ClearStrategy() = default;
    virtual void process(const QList<FGraphicPtr>& source, QList<FGraphicPtr>& output) const = 0;

protected:
    // The local user's number and the graphic author's, each none when absent; none equals none.
    [[nodiscard]] static bool isLocalUsers(const FGraphic& g);
};
