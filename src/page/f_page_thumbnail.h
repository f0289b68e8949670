#pragma once

// A page's thumbnail. It shows nothing yet: the board has no page list of its own to show it in.
class FPageThumbnail {
public:
    // After every background change and most drawer-side updates.
    void notify() {}
};
