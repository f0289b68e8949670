#pragma once

#include <optional>

#include "action/f_action.h"
#include "platform/json_qstring.h"

// Writes the action record: "id", "type", "state", "a_u_info", then the kind's keys.
class FActionSaver {
public:
    virtual ~FActionSaver() = default;

    [[nodiscard]] std::optional<ordered_json> save4Remote(const FActionPtr& action) const;
    // Adds the kind's keys to the record.
    [[nodiscard]] virtual std::optional<ordered_json> saveChildToString4Remote(ordered_json record,
                                                                               const FActionPtr& action) const = 0;

protected:
    // The gids of a graphic list, in order.
    template <typename List>
    [[nodiscard]] static ordered_json gidList(const List& graphics) {
        ordered_json out = ordered_json::array();
        for (const auto& g : graphics) {
            if (g) out.push_back(g->gid);
        }
        return out;
    }
};
