#pragma once

#include <memory>
#include <vector>

#include "action/f_action_draw_trace.h"
#include "painter/f_action_drawer/f_action_normal_drawer.h"

// Freehand strokes. While a stroke is drawn each drawing step repaints the strokes in progress over
// the content picture; the end step records the finished stroke into it. A drawing message may stand
// for several strokes drawn at the same time (the queue merges them); the first one leads.
class FActionTraceDrawer : public FActionNormalDrawer {
public:
    explicit FActionTraceDrawer(DrawerContext* painter);

    void doingWithMessage(const KIVDrawerMessagePtr& message) override;

private:
    using Traces = std::vector<std::shared_ptr<FActionDrawTrace>>;
    // One row per id, in registration order: the word its debug line names and the step it runs
    // (none: claimed only).
    struct Step {
        int id;
        const char* log = nullptr;
        void (FActionTraceDrawer::*run)(const Traces&) = nullptr;
    };
    [[nodiscard]] static const std::vector<Step>& steps();

    void doingWithDrawTraceMessage(const Traces& traces);
    void doingWithDrawTraceEnd(const Traces& traces);
    void doingWithDrawTraceUndo(const Traces& traces);
    void doingWithDrawTraceRedo(const Traces& traces);
    void doingWithTraceDrawADDNameLabelMessage(const Traces& traces);
};
