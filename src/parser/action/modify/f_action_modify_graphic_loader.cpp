#include "parser/action/modify/f_action_modify_graphic_loader.h"

#include <algorithm>
#include <QDebug>
#include <cmath>
#include <map>

#include "action/f_action_modify_graphic.h"
#include "graphic/f_graphic_app_generator.h"
#include "graphic/f_graphic_text.h"
#include "parser/record_error.h"
#include "parser/record_read.h"

namespace {
// Property maps by gid, or none (printed) when a value is not a property map.
std::optional<ordered_json> propsByGid(const ordered_json& value, const char* what) {
    if (FActionModifyGraphic::isPropsByGid(value)) return value;
    qDebug().noquote() << QString::fromLatin1(what) + QStringLiteral("value is not a map of property maps");
    return std::nullopt;
}

// Opacity and font size within what the graphics paint: a peer's 300 or a font a thousand canvases
// high must not reach the painter.
void clampProps(ordered_json& byGid) {
    for (auto& entry : byGid.items()) {
        ordered_json& props = entry.value();
        if (auto a = props.find("alpha"); a != props.end() && a->is_number()) {
            const double v = a->get<double>();
            *a = std::isfinite(v) ? static_cast<int>(std::clamp(v, 0.0, 255.0)) : 255;
        }
        if (auto f = props.find("fontSize"); f != props.end() && f->is_number()) {
            const double v = f->get<double>();
            if (!std::isfinite(v)) {
                props.erase(f);
            } else {
                *f = std::clamp(v, 0.0, FGraphicText::kMaxFontSizeFraction);
            }
        }
    }
}
// Raises when a graphic would refuse its property map. The map is tried on a blank graphic of the
// same class, so every graphic's values are known good before the first one changes.
void checkProps(const QList<FGraphicPtr>& graphics, const ordered_json& byGid, const char* key) {
    const auto& creators = FGraphicAppGenerator::instance()._graphicGenerator.creators;
    std::map<int, FGraphicPtr> blanks;
    const FActionModifyGraphic::PropsIndex index = FActionModifyGraphic::indexByGid(byGid);
    for (const FGraphicPtr& g : graphics) {
        const ordered_json* props = index.value(g->gid);
        if (!props) continue;
        FGraphicPtr& blank = blanks[g->getType()];
        if (!blank) {
            const auto creator = creators.find(g->getType());
            if (creator == creators.end()) continue;
            blank = creator->second();
            if (!blank) continue;
        }
        try {
            blank->modify(*props);
        } catch (const std::exception& e) {
            throw RecordError(std::string("\"") + key + "\" holds a map that " + g->gid.toStdString() +
                              " refuses: " + e.what());
        }
    }
}
}  // namespace

FActionPtr FActionModifyGraphicLoader::loadChildToAction(const ordered_json& record, const FPagePtr& page) const {
    const QList<FGraphicPtr> graphics = graphicsOfList(record, "g_modify", page, true);
    std::optional<ordered_json> original;
    if (const auto* o = RecordRead::find(record, "g_o_map"); o && o->is_object()) {
        original = propsByGid(*o, "Failed to parse originMap: ");
    }
    std::optional<ordered_json> modified;
    if (const auto* m = RecordRead::find(record, "g_m_map"); m && m->is_object()) {
        modified = propsByGid(*m, "Failed to parse modifyMap: ");
        if (modified) clampProps(*modified);
    }
    if (original) checkProps(graphics, *original, "g_o_map");
    if (modified) checkProps(graphics, *modified, "g_m_map");
    auto action = std::make_shared<FActionModifyGraphic>(page);
    attach(*action, page);
    action->userInfo = fetchUserInfoData(record);
    action->graphics = graphics;
    if (original) action->originalProps = std::move(*original);
    if (modified) action->setToModifiedMap(std::move(*modified));
    action->refreshAfterLoadData();
    return action;
}

FActionPtr FActionModifyGraphicLoader::loadChildToAction4Remote(const ordered_json& record,
                                                                const FPagePtr& page) const {
    return loadChildToAction(record, page);
}
