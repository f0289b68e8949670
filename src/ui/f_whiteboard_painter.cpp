#include "ui/f_whiteboard_painter.h"

#include "action/f_action.h"
#include "action/f_action_manager.h"
#include "message/f_simple_drawer_msg.h"
#include "message/kiv_drawer_message_type.h"
#include "message/kiv_drawer_send_action_msg.h"
#include "message/queue/f_simple_message_queue.h"
#include "model/f_global_data_manager.h"
#include "model/f_userinfo.h"
#include "page/f_page.h"
#include "page/f_page_manager.h"
#include "painter/f_action_drawer/f_action_normal_drawer.h"
#include "platform/wb_log.h"
#include "ui/f_whiteboard_status_interface.h"

FWhiteBoardPainter::FWhiteBoardPainter() { makeDrawers(); }

FWhiteBoardPainter::~FWhiteBoardPainter() = default;

void FWhiteBoardPainter::setWhiteboardStatus(FWhiteBoardStatusInterface* status) {
    whiteboardStatus = status;
    messageQueue = std::make_unique<FSimpleMessageQueue>(this);
    messageQueue->startReading();
}

void FWhiteBoardPainter::onStart() {}

void FWhiteBoardPainter::requestDraw(const KIVDrawerMessagePtr& message) {
    if (messageQueue) {
        messageQueue->addToQueue(message);
    }
}

void FWhiteBoardPainter::updateClearItemStatus() {
    requestDraw(std::make_shared<FSimpleDrawerMsg>(KIVDrawerMessageType::update_clear_item_status));
}

void FWhiteBoardPainter::updateUndoRedoItemStatus() {
    requestDraw(std::make_shared<FSimpleDrawerMsg>(KIVDrawerMessageType::update_undo_redo_item_status));
}

void FWhiteBoardPainter::updateUndoRedoItemStatusByForce() {
    requestDraw(
        std::make_shared<FSimpleDrawerMsg>(KIVDrawerMessageType::update_undo_redo_item_status_by_force));
}

void FWhiteBoardPainter::addDrawer(std::unique_ptr<FActionNormalDrawer> drawer) {
    if (drawer) {
        drawers.push_back(std::move(drawer));
    }
}

std::shared_ptr<FPageManager> FWhiteBoardPainter::getPageManager() const {
    return whiteboardStatus ? whiteboardStatus->getPageManager() : nullptr;
}

std::shared_ptr<FPage> FWhiteBoardPainter::getCurrentPage() const {
    const auto manager = getPageManager();
    return manager ? manager->getActivePage() : nullptr;
}

bool FWhiteBoardPainter::onDoingMessage(const KIVDrawerMessagePtr& message) {
    if (!message) {
        return false;
    }
    for (const auto& drawer : drawers) {
        if (drawer->handles(message->messageType)) {
            drawer->doingWithMessage(message);
            return true;
        }
    }
    const auto currentUser = GlobalDataManager::instance().currentUserInfo;
    switch (message->messageType) {
        case KIVDrawerMessageType::update_graphic:
            doingWithUpdateGraphic(*message);
            return true;
        case KIVDrawerMessageType::send_remote_action:
            doingWithSendAction(*message);
            return true;
        case KIVDrawerMessageType::update_clear_item_status:
            if (const auto page = getCurrentPage(); page && page->actionManager) {
                page->actionManager->updateClearItemStatus();
            }
            return true;
        case KIVDrawerMessageType::update_undo_redo_item_status:
            if (const auto page = getCurrentPage(); page && page->actionManager && currentUser) {
                page->actionManager->updateActionStatus(currentUser->veskNumber);
            }
            return true;
        case KIVDrawerMessageType::update_undo_redo_item_status_by_force:
            if (const auto page = getCurrentPage(); page && page->actionManager && currentUser) {
                page->actionManager->forceUpdateActionStatus();
            }
            return true;
        default:
            WbLog::log(QStringLiteral("---f no drawer for message ") +
                       KIVDrawerMessageType::nameOf(message->messageType) + QStringLiteral(", dropped"));
            return false;
    }
}

void FWhiteBoardPainter::doingWithUpdateGraphic(const KIVDrawerMessage& message) {
    const auto* simple = dynamic_cast<const FSimpleDrawerMsg*>(&message);
    if (simple == nullptr) {
        return;
    }
    const auto* data = std::get_if<std::shared_ptr<KIVUpdateGraphicData>>(&simple->data);
    if (data == nullptr || !*data) {
        return;
    }
    for (const auto& action : (*data)->actions) {
        if (action) {
            action->release();
        }
    }
}

void FWhiteBoardPainter::doingWithSendAction(const KIVDrawerMessage& message) {
    const auto* send = dynamic_cast<const KIVDrawerSendActionMsg*>(&message);
    if (send == nullptr || !send->getData().action) {
        return;
    }
    const auto& action = send->getData().action;
    // The action's own page, not the one selected now: a page switch between posting and handling
    // must neither lose the action nor send it under another page.
    const auto page = action->getPage();
    if (!page || !page->actionManager) {
        WbLog::log(QStringLiteral("---f send_remote_action: the action's page is gone, not sent: ") +
                   action->id);
        return;
    }
    page->actionManager->sendAction2Remote(action);
}
