#pragma once

#include "graphic/f_graphic.h"
#include "platform/json_qstring.h"

// Reads a graphic record into a new graphic (not added to any page, without author). A value of
// the wrong kind raises RecordError; a record that cannot make its graphic gives none.
class FGraphicLoader {
public:
    virtual ~FGraphicLoader() = default;

    [[nodiscard]] FGraphicPtr load4Remote(const ordered_json& record) const;
    // Builds the kind's graphic from the kind's keys and the canvas size.
    [[nodiscard]] virtual FGraphicPtr loadChildToGraphic4Remote(const ordered_json& record) const = 0;

protected:
    // "curWidth" and "curHeight" together (one without the other is an error); sides outside
    // 1..100000 are logged and ignored. The size to apply, or none.
    [[nodiscard]] static std::optional<std::pair<int, int>> readCanvasSize(const ordered_json& record);
    // A number read like "ps": the text form as a finite decimal number.
    [[nodiscard]] static std::optional<double> readDecimal(const ordered_json& record, const char* key);
    // "ps", "cr", "g_fontsize": read like "ps"; a negative size other than -1 (never set) raises.
    [[nodiscard]] static std::optional<double> readSize(const ordered_json& record, const char* key);
    // "pc": the text form as record colour text.
    [[nodiscard]] static std::optional<QColor> readColor(const ordered_json& record, const char* key);
    // "pt" of the closed shapes: an integer.
    [[nodiscard]] static std::optional<int> readInt(const ordered_json& record, const char* key);
};
