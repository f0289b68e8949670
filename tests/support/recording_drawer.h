/*
 * Stands in for a real drawer in tests: messages are kept in the order they arrive, and a test can
 * hook in behaviour of its own as each one comes.
 */
#pragma once

#include <functional>
#include <initializer_list>
#include <vector>

#include "message/kiv_drawer_message.h"
#include "painter/f_action_drawer/f_action_normal_drawer.h"

namespace testsupport {

// A drawer that records the messages it is handed and can run a reaction for each.
class RecordingDrawer : public FActionNormalDrawer {
public:
    RecordingDrawer(DrawerContext* painter, std::initializer_list<int> ids) : FActionNormalDrawer(painter) {
        handledTypes.assign(ids.begin(), ids.end());
    }

    std::vector<KIVDrawerMessagePtr> handled;
    std::function<void(const KIVDrawerMessagePtr&)> reaction;

    void doingWithMessage(const KIVDrawerMessagePtr& message) override {
        // Stored before the reaction runs, so a reaction finds its own message last in `handled`,
        // and messages it causes in turn are listed after it.
        handled.push_back(message);
        if (reaction) {
            reaction(message);
        }
    }

    [[nodiscard]] std::vector<int> handledIds() const {
        std::vector<int> ids;
        for (const auto& m : handled) {
            ids.push_back(m->messageType);
        }
        return ids;
    }
};

}  // namespace testsupport
