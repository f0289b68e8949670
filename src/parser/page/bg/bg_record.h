#pragma once

#include <QColor>
#include <optional>

#include "platform/json_qstring.h"

// Colour values of background records.
namespace BgRecord {
// Colour text, or an integer taken as 0xAARRGGBB (its low 32 bits). Absent, another kind of value
// or unreadable text: none (the background keeps its own default).
[[nodiscard]] std::optional<QColor> colorOf(const ordered_json& record, const char* key);
// "#AARRGGBB".
[[nodiscard]] QString textOf(const QColor& color);
}  // namespace BgRecord
