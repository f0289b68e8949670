#include "platform/wb_resources.h"

#include <QtCore/qglobal.h>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initAssets() { Q_INIT_RESOURCE(assets); }

namespace WbResources {
void ensureLoaded() {
    static const bool loaded = [] {
        initAssets();
        return true;
    }();
    (void)loaded;
}
}  // namespace WbResources
