#pragma once

// The board's own asset images are compiled into the static library under ":/assets/images/...".
// A static library drops the resource's registration unless something refers to it: call this
// before the first read (it is cheap and idempotent).
namespace WbResources {
void ensureLoaded();
}  // namespace WbResources
