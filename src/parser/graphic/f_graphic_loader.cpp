#include "parser/graphic/f_graphic_loader.h"

#include "action/f_action_transform_graphic.h"
#include "model/utils.h"
#include "parser/f_parser_utils.h"
#include "parser/record_error.h"
#include "parser/record_read.h"
#include "platform/wb_log.h"

FGraphicPtr FGraphicLoader::load4Remote(const ordered_json& record) const {
    if (!record.is_object()) throw RecordError("graphic record is not a map");
    // The id is checked before the kind builds anything, so a bad record costs nothing.
    const auto* id = RecordRead::find(record, "id");
    if (!id) throw RecordError("graphic record without \"id\"");
    const QString gid = RecordRead::textOf(*id, "id");

    std::optional<glm::dmat4> matrix;
    if (const auto* t = RecordRead::find(record, "transform"); t && t->is_array()) {
        std::vector<double> six(6, 0.0);
        for (std::size_t i = 0; i < 6 && i < t->size(); ++i) six[i] = RecordRead::numberOf((*t)[i], "transform");
        matrix = ParserUtils::floatArray2Matrix(six);
        // A collapsed or non-finite matrix would flatten the graphic beyond any undo.
        if (!FActionTransformGraphic::isUsableMatrix(*matrix)) {
            WbLog::log(QStringLiteral("---f graphic record: unusable \"transform\" ignored for ") + gid);
            matrix.reset();
        }
    }

    FGraphicPtr graphic = loadChildToGraphic4Remote(record);
    if (!graphic) return nullptr;
    graphic->gid = gid;
    if (matrix) {
        graphic->setTransformMatrix(*matrix);
        graphic->transformEnd();
    }
    double nx = Utils::getValue<double>(record, "nl_p_x", -1.0);
    double ny = Utils::getValue<double>(record, "nl_p_y", -1.0);
    if (std::fabs(nx) > RecordRead::kMaxCoordinate) nx = -1.0;
    if (std::fabs(ny) > RecordRead::kMaxCoordinate) ny = -1.0;
    graphic->setNameLabelStartPointF(nx, ny);
    // Only an integer above 0 is visible: 1.0 is not the flag the writers send. A parsed 0 is an
    // unsigned number, so the sign of the kind says nothing about the value.
    const auto* del = RecordRead::find(record, "delete");
    graphic->visible = del && del->is_number_integer() &&
                       (del->is_number_unsigned() ? del->get<std::uint64_t>() > 0 : del->get<std::int64_t>() > 0);
    return graphic;
}

std::optional<std::pair<int, int>> FGraphicLoader::readCanvasSize(const ordered_json& record) {
    const auto* w = RecordRead::find(record, "curWidth");
    const auto* h = RecordRead::find(record, "curHeight");
    if (!w && !h) return std::nullopt;
    if (!w || !h) throw RecordError("graphic record with only one of \"curWidth\" and \"curHeight\"");
    const int width = RecordRead::intOf(*w, "curWidth");
    const int height = RecordRead::intOf(*h, "curHeight");
    if (!RecordRead::isSaneSide(width) || !RecordRead::isSaneSide(height)) {
        WbLog::log(QStringLiteral("---f graphic record: canvas size %1 x %2 ignored").arg(width).arg(height));
        return std::nullopt;
    }
    return std::make_pair(width, height);
}

std::optional<double> FGraphicLoader::readDecimal(const ordered_json& record, const char* key) {
    const auto* v = RecordRead::find(record, key);
    if (!v) return std::nullopt;
    return RecordRead::coordinateOf(RecordRead::decimalOf(*v, key), key);
}

std::optional<double> FGraphicLoader::readSize(const ordered_json& record, const char* key) {
    const auto size = readDecimal(record, key);
    // A negative width or radius paints nothing sensible and turns hit tests inside out. -1 is
    // the size of a graphic never given one, as its saver writes it, and reads back as such.
    if (size && *size < 0 && *size != -1.0) {
        throw RecordError(std::string("\"") + key + "\" is a negative size: " + RecordRead::find(record, key)->dump());
    }
    return size;
}

std::optional<QColor> FGraphicLoader::readColor(const ordered_json& record, const char* key) {
    const auto* v = RecordRead::find(record, key);
    if (!v) return std::nullopt;
    return RecordRead::colorOf(*v, key);
}

std::optional<int> FGraphicLoader::readInt(const ordered_json& record, const char* key) {
    const auto* v = RecordRead::find(record, key);
    if (!v) return std::nullopt;
    return RecordRead::intOf(*v, key);
}
