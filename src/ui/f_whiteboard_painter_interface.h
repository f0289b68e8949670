#pragma once

// Base of the whiteboard painter; it has no operations of its own.
class FWhiteboardPainterInterface {
public:
    virtual ~FWhiteboardPainterInterface() = default;
};
