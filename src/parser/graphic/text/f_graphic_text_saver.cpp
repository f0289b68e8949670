/*
 * Adds a text's content, colour, font size and position to the record, with the text type code
 * under "pt".
 */
#include "parser/graphic/text/f_graphic_text_saver.h"

#include "graphic/f_graphic_text.h"
#include "graphic/f_graphic_type.h"
#include "model/color_text.h"

std::optional<ordered_json> FGraphicTextSaver::saveChildToString(ordered_json record,
                                                                 const FGraphicPtr& graphic) const {
    const auto text = std::dynamic_pointer_cast<FGraphicText>(graphic);
    if (!text) return std::nullopt;
    record["g_text"] = text->text;
    // fromRgba keeps the alpha of the packed colour, which the plain QColor(QRgb) constructor
    // ignores.
    record["g_color"] = ColorText::toGraphicText(QColor::fromRgba(text->color));
    record["g_fontsize"] = text->fontSize;
    record["g_p_x"] = text->x;
    record["g_p_y"] = text->y;
    record["pt"] = FGraphicType::typeText;
    return record;
}
