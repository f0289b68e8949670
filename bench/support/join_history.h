#pragma once

// The history a joining board replays in the benchmarks: 30-point strokes from another author, with
// a move every 20th envelope, a delete every 50th and a remote undo every 40th.
#include <string>
#include <vector>

#include "platform/json_qstring.h"

namespace bench {

// The envelope text of the k-th 30-point stroke, filed on page `pageId`.
[[nodiscard]] std::string strokeEnvelope(int k, const std::string& pageId);
// The first `count` envelope texts of the history (built once per count).
[[nodiscard]] const std::vector<std::string>& historyTexts(int count);
// The board status the history is joined with: one page, "p1".
[[nodiscard]] const ordered_json& historyStatus();

}  // namespace bench
