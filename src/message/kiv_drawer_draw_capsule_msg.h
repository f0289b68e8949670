/*
 * Gives capsule actions a message class of their own, so the base's typeid test keeps them apart.
 */
#pragma once

#include "message/drawer_action_data_msg.h"
#include "message/kiv_drawer_draw_capsule_data.h"

class KIVDrawerDrawCapsuleMsg final : public DrawerActionDataMsg<KIVDrawerDrawCapsuleData> {
public:
    using DrawerActionDataMsg::DrawerActionDataMsg;
};
