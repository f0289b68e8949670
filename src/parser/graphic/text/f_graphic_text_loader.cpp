/*
 * Reads the text record into optionals, then builds the text and applies the values that were
 * present. A key that throws ends the load before any graphic exists.
 */
#include "parser/graphic/text/f_graphic_text_loader.h"

#include "graphic/f_graphic_text.h"
#include "parser/record_error.h"
#include "parser/record_read.h"

FGraphicPtr FGraphicTextLoader::loadChildToGraphic4Remote(const ordered_json& record) const {
    const auto canvas = readCanvasSize(record);
    std::optional<QString> content;
    if (const auto* v = RecordRead::find(record, "g_text")) {
        content = RecordRead::textForm(*v);
        // Qt's text measuring gives up on such texts, and nobody types them.
        if (content->size() > RecordRead::kMaxTextLength) throw RecordError("\"g_text\" is too long");
    }
    const auto fontSize = readSize(record, "g_fontsize");
    std::optional<QColor> color;
    if (const auto* v = RecordRead::find(record, "g_color")) {
        (void)RecordRead::textOf(*v, "g_color");  // refuses a colour that is not text
        color = RecordRead::colorOf(*v, "g_color");
    }
    std::optional<QPointF> position;
    // A position needs both coordinates; with one missing, neither is read and the new text keeps
    // its default place.
    if (RecordRead::has(record, "g_p_x") && RecordRead::has(record, "g_p_y")) {
        position = QPointF(RecordRead::coordinateOf(RecordRead::numberOf(record["g_p_x"], "g_p_x"), "g_p_x"),
                           RecordRead::coordinateOf(RecordRead::numberOf(record["g_p_y"], "g_p_y"), "g_p_y"));
    }
    auto text = std::make_shared<FGraphicText>();
    if (canvas) text->setCanvasSize(canvas->first, canvas->second);
    if (content) text->text = *content;
    if (fontSize) text->fontSize = *fontSize;
    // rgba() packs the alpha along with the colour channels, whereas rgb() would give an opaque
    // value.
    if (color) text->color = color->rgba();
    if (position) text->setPosition(position->x(), position->y());
    return text;
}
