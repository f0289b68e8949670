/*
 * Ties the parallelogram payload to the shared action message, whose template supplies all its
 * behaviour.
 */
#pragma once

#include "message/drawer_action_data_msg.h"
#include "message/kiv_drawer_draw_parallelogram_data.h"

class KIVDrawerDrawParallelogramMsg final : public DrawerActionDataMsg<KIVDrawerDrawParallelogramData> {
public:
    using DrawerActionDataMsg::DrawerActionDataMsg;
};
