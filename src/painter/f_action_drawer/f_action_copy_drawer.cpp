#include "painter/f_action_drawer/f_action_copy_drawer.h"

#include <memory>
#include <vector>

#include "action/f_action_copy.h"
#include "message/kiv_copy_msg.h"
#include "message/kiv_drawer_message_type.h"

namespace {

std::shared_ptr<FActionCopy> copyOf(const std::shared_ptr<FAction>& action) {
    return std::dynamic_pointer_cast<FActionCopy>(action);
}

}  // namespace

FActionCopyDrawer::FActionCopyDrawer(FWhiteBoardPainter* painter) : FActionNormalDrawer(painter) {
    // copy_start is claimed only; nothing posts it.
    handledTypes.insert(handledTypes.end(),
                        {KIVDrawerMessageType::copy_start, KIVDrawerMessageType::copy_end,
                         KIVDrawerMessageType::copy_undo, KIVDrawerMessageType::copy_redo});
}

void FActionCopyDrawer::doingWithMessage(const KIVDrawerMessagePtr& message) {
    if (!message) {
        return;
    }
    switch (message->messageType) {
        case KIVDrawerMessageType::copy_end:
            doingWithCopyEnd(message);
            break;
        case KIVDrawerMessageType::copy_undo:
            doingWithCopyUndo(message);
            break;
        case KIVDrawerMessageType::copy_redo:
            doingWithCopyRedo(message);
            break;
        default:
            break;
    }
}

void FActionCopyDrawer::doingWithCopyEnd(const KIVDrawerMessagePtr& message) {
    std::vector<std::shared_ptr<FAction>> actions;
    if (const auto* list = dynamic_cast<const KIVCopyMsg*>(message.get())) {
        actions = list->actions;
    } else if (const auto single = message->getAction()) {
        actions.push_back(single);
    }
    std::optional<DirtyRect> area;
    std::shared_ptr<FPage> page;
    bool first = true;
    for (const auto& entry : actions) {
        const auto action = copyOf(entry);
        if (first && entry) {
            page = entry->getPage();
            first = false;
        }
        if (action) {
            area = uniteDirty(area, action->updateEnd());
        }
    }
    area = widenByVisibleLabels(area, page);
    if (!area) {
        return;
    }
    postRect(*area, FDrawerType::copy, nullptr, false, FRedrawModel::emptyList(), drawingListOf(page), page);
}

void FActionCopyDrawer::doingWithCopyUndo(const KIVDrawerMessagePtr& message) {
    const auto action = copyOf(message->getAction());
    if (!action) {
        return;
    }
    postUndoRedo(action->updateUndo(), FDrawerType::undo, action->getPage());
}

void FActionCopyDrawer::doingWithCopyRedo(const KIVDrawerMessagePtr& message) {
    const auto action = copyOf(message->getAction());
    if (!action) {
        return;
    }
    postUndoRedo(action->updateRedo(), FDrawerType::redo, action->getPage());
}
