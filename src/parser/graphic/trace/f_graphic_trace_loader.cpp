/*
 * Turns a stroke record into a finished trace. Values are first read into optionals and a point
 * list, and the trace is created and filled afterwards, so a key that throws leaves no half-built
 * graphic. The colour comes from "pc" or, failing that, from "props", which must also carry an
 * alpha.
 */
#include "parser/graphic/trace/f_graphic_trace_loader.h"

#include "graphic/f_graphic_trace.h"
#include "model/color_text.h"
#include "parser/record_error.h"
#include "parser/record_read.h"

FGraphicPtr FGraphicTraceLoader::loadChildToGraphic4Remote(const ordered_json& record) const {
    // Every key is read before the trace is touched.
    const auto canvas = readCanvasSize(record);
    const auto penCode = readInt(record, "pt");
    const auto size = readSize(record, "ps");
    const auto penColor = readColor(record, "pc");

    std::optional<QColor> propsColor;
    std::optional<int> alpha;
    if (const auto* props = RecordRead::find(record, "props")) {
        if (!props->is_object()) throw RecordError("trace \"props\" is not a map");
        const auto* a = RecordRead::find(*props, "alpha");
        if (!a) throw RecordError("trace \"props\" without \"alpha\"");
        // Out-of-range alphas are clamped, not refused: 300 becomes 255 and -5 becomes 0.
        alpha = std::clamp(RecordRead::intOf(*a, "alpha"), 0, 255);
        // A colour from "pc" wins; the one in "props" is looked at when "pc" gave none, and parsed
        // if its text contains '#'.
        propsColor = penColor;
        if (!propsColor) {
            if (const auto* c = RecordRead::find(*props, "color")) {
                const QString text = RecordRead::textForm(*c);
                if (text.contains(QLatin1Char('#'))) propsColor = ColorText::parse(text);
            }
        }
    }

    QList<PenPoint> points;
    if (const auto* list = RecordRead::find(record, "points"); list && list->is_array()) {
        if (list->size() > RecordRead::kMaxPoints) throw RecordError("trace \"points\" holds too many points");
        points.reserve(static_cast<qsizetype>(list->size()));
        for (const auto& entry : *list) {
            if (!entry.is_array()) continue;
            // An entry of two values keeps the pressure set here, while a third value replaces it.
            PenPoint p(QPointF(0, 0), 0, 1.0, 1);
            if (entry.size() >= 2) {
                p.point = QPointF(RecordRead::coordinateOf(RecordRead::numberOf(entry[0], "points"), "points"),
                                  RecordRead::coordinateOf(RecordRead::numberOf(entry[1], "points"), "points"));
            }
            if (entry.size() >= 3) p.pressure = RecordRead::numberOf(entry[2], "points");
            points.append(p);
        }
    }

    auto trace = std::make_shared<FGraphicTrace>();
    if (canvas) trace->setCanvasSize(canvas->first, canvas->second);
    if (penCode) trace->setPen(PenTypes::fromInt(*penCode));
    if (size) trace->setPenSize(*size);
    if (penColor) trace->setPenColor(*penColor);
    // The alpha is applied together with a colour, so without one the trace keeps its defaults.
    if (alpha && propsColor) {
        trace->setPenColor(*propsColor);
        trace->modify(ordered_json{{"color", ColorText::toGraphicText(*propsColor)}, {"alpha", *alpha}});
    }
    // The points must be in place before the transformed list is set.
    trace->setPointList(points);
    trace->setTransformedPointList();
    // A stroke from a record is finished: it is filed and erased like a local one after pointer-up.
    trace->kind = FGraphic::kindFinishedTrace;
    return trace;
}
