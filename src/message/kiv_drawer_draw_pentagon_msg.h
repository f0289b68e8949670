/*
 * Pentagon form of the shared action message; two different pentagon actions never match each
 * other.
 */
#pragma once

#include "message/drawer_action_data_msg.h"
#include "message/kiv_drawer_draw_pentagon_data.h"

class KIVDrawerDrawPentagonMsg final : public DrawerActionDataMsg<KIVDrawerDrawPentagonData> {
public:
    using DrawerActionDataMsg::DrawerActionDataMsg;
};
