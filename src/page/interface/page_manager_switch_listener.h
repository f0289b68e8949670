#pragma once

// Told after the screen adopted a new page manager (one built from the peers' history).
class PageManagerSwitchListener {
public:
    virtual ~PageManagerSwitchListener() = default;

    virtual void onPageManagerChange() = 0;
};
