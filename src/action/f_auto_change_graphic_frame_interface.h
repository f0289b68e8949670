#pragma once

// Actions whose geometry must follow a change of the canvas size (transform and copy). After the
// size changes the screen runs, page by page, resetTransformState on every such action in history
// order, then updateFrame4CanvasSizeChanged on each in the same order.
class FAutoChangeGraphicFrameInterface {
public:
    virtual ~FAutoChangeGraphicFrameInterface() = default;

    virtual void resetTransformState() = 0;
    virtual void updateFrame4CanvasSizeChanged() = 0;
    // A bounded board re-fits its graphics from their own relative matrices; the action's matrices
    // in pixels follow the new canvas size without touching the graphics.
    virtual void followCanvasSize() {}
};
