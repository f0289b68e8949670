#pragma once

#include <initializer_list>
#include <vector>

#include "painter/f_action_drawer/f_action_normal_drawer.h"

// A drawer whose ids and steps come from one table: each row is an id and the step of the drawer D
// it runs; a row without a step claims the id only, so that no later drawer handles it. The ids are
// the drawer's handledTypes, in table order.
template <class D>
class StepTableDrawer : public FActionNormalDrawer {
public:
    using Step = void (D::*)(const KIVDrawerMessagePtr&);
    struct Row {
        int id;
        Step step = nullptr;
    };

    StepTableDrawer(DrawerContext* painter, std::initializer_list<Row> rows)
        : FActionNormalDrawer(painter), table(rows) {
        for (const Row& row : table) handledTypes.push_back(row.id);
    }

    void doingWithMessage(const KIVDrawerMessagePtr& message) override {
        if (!message) return;
        for (const Row& row : table) {
            if (row.id != message->messageType) continue;
            if (row.step) (static_cast<D*>(this)->*row.step)(message);
            return;
        }
    }

private:
    std::vector<Row> table;
};
