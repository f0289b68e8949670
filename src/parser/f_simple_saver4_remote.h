#pragma once

#include <memory>

#include "action/f_action.h"
#include "parser/page/f_simple_page_saver.h"

class FPageManager;

// Writes what the board sends to its peers: action envelopes, the whiteboard status and the
// canvas size.
class FSimpleSaver4Remote : public FSimplePageSaver {
public:
    // {"a"?, "g"?, "ts", "a_cp_id"}.
    [[nodiscard]] ordered_json saveAction4Remote(const FActionPtr& action, qint64 timestampMs) const;
    // {"cp", "pd", "ts"} of the screen's page manager ("cp" null and "pd" empty without one).
    [[nodiscard]] ordered_json saveWBStatus4Remote(const std::shared_ptr<FPageManager>& pageManager) const;
    // {"ws_w", "ws_h", "type"}: type 1 after a resize, 0 in answer to the library's request.
    [[nodiscard]] ordered_json saveWBCanvasSize4Remote(int width, int height, int type) const;

    // The graphic an action drew (the drawing kinds), or none.
    [[nodiscard]] static FGraphicPtr graphicOf(const FActionPtr& action);
};
