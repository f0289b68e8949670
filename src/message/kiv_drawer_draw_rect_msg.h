/*
 * Makes a distinct message class for rectangle actions, with the template's constructor and
 * matching.
 */
#pragma once

#include "message/drawer_action_data_msg.h"
#include "message/kiv_drawer_draw_rect_data.h"

class KIVDrawerDrawRectMsg final : public DrawerActionDataMsg<KIVDrawerDrawRectData> {
public:
    using DrawerActionDataMsg::DrawerActionDataMsg;
};
