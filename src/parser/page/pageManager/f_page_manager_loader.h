#pragma once

class FPageLoader;

// Builds pages for a page manager through its page loader.
class FPageManagerLoader {
public:
    // The loader that owns this one (the remote loader), which outlives it.
    explicit FPageManagerLoader(FPageLoader* pageLoader);

    FPageLoader* pageLoader;
};
