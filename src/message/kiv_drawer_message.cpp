/*
 * Default behaviour for messages that carry no action and merge without taking anything over.
 */
#include "message/kiv_drawer_message.h"

std::shared_ptr<FAction> KIVDrawerMessage::getAction() const { return nullptr; }

void KIVDrawerMessage::combine(const KIVDrawerMessage& /*other*/) {}
