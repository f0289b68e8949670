#pragma once

#include "message/kiv_drawer_action_data_msg.h"
#include "message/kiv_drawer_draw_parallelogram_data.h"

class KIVDrawerDrawParallelogramMsg final : public KIVDrawerActionDataMsg<KIVDrawerDrawParallelogramData> {
public:
    using KIVDrawerActionDataMsg::KIVDrawerActionDataMsg;
};
