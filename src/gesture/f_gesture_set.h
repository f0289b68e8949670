#pragma once

#include <QObject>
#include <memory>
#include <vector>

#include "gesture/f_gesture.h"

class FGestureSelectListener;

// The fifteen tool gestures of a dispatcher, in tool-index order.
namespace GestureSet {
// The text and selection gestures take the screen's build context; `selectListener` (may be
// null) becomes the selection gesture's listener.
[[nodiscard]] std::vector<FGesturePtr> build(QObject* context, FGestureSelectListener* selectListener);
}  // namespace GestureSet
