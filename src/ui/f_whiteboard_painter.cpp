#include "ui/f_whiteboard_painter.h"

#include "message/f_simple_drawer_msg.h"
#include "message/kiv_drawer_message_type.h"
#include "message/queue/f_simple_message_queue.h"
#include "painter/f_action_drawer/f_action_normal_drawer.h"
#include "platform/wb_log.h"
#include "ui/f_whiteboard_status_interface.h"

FWhiteBoardPainter::FWhiteBoardPainter() = default;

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

std::shared_ptr<FPage> FWhiteBoardPainter::getCurrentPage() const { return nullptr; }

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
    WbLog::log(QStringLiteral("---f no drawer for message ") +
               KIVDrawerMessageType::nameOf(message->messageType) + QStringLiteral(", dropped"));
    return false;
}

void FWhiteBoardPainter::doingWithUpdateGraphic(const KIVDrawerMessage&) {}

void FWhiteBoardPainter::doingWithSendAction(const KIVDrawerMessage&) {}
