/*
 * Makes, updates, measures and paints the name tag. initialNameLabel asks the manager for a free
 * slot and a colour, passes every value through modify and files the label hidden; show makes it
 * visible and stamps the time. Painting and measuring both go through getBound, which fits the tag
 * into screenRect and writes the shift back into anchor, so even a const query can move the tag.
 * The text layout behind those measurements is cached until the name changes.
 */
#include "graphic/f_graphic_name_label.h"

#include <stdexcept>

#include "graphic/f_graphic_app_generator.h"
#include "graphic/f_graphic_manager.h"
#include "graphic/f_graphic_type.h"
#include "model/color_text.h"
#include "model/f_global_data_manager.h"
#include "model/f_userinfo.h"
#include "model/utils.h"
#include "page/f_page.h"
#include "platform/wb_log.h"
#include "platform/wb_paint.h"
#include "platform/wb_text_layout.h"

namespace {

// A point whose pixels would not be finite is no point: its bounds would poison every union.
std::optional<QPointF> usable(double x, double y) {
    if (!Utils::isUsableRelative(x) || !Utils::isUsableRelative(y)) return std::nullopt;
    return QPointF(x, y);
}

// Coordinates must be JSON numbers: a numeric string, a missing key or an array that is not
// exactly two long yields nothing, which modify turns into an exception.
std::optional<QPointF> pointFromJson(const ordered_json& v) {
    if (v.is_object()) {
        const auto x = v.find("x");
        const auto y = v.find("y");
        if (x != v.end() && y != v.end() && x->is_number() && y->is_number()) {
            return usable(x->get<double>(), y->get<double>());
        }
    } else if (v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number()) {
        return usable(v[0].get<double>(), v[1].get<double>());
    }
    return std::nullopt;
}

}  // namespace

FGraphicNameLabel::FGraphicNameLabel() { kind = kindNameLabel; }

FGraphicNameLabelPtr FGraphicNameLabel::initialNameLabel(QPointF start,
                                                         const std::shared_ptr<FUserInfo>& user,
                                                         const std::shared_ptr<FPage>& page) {
    if (!user || user->isCacheMsg) {
        return nullptr;
    }
    if (!page || !page->graphicManager) {
        WbLog::log(QStringLiteral("initialNameLabel: no page or graphic manager, no label"));
        return nullptr;
    }
    FGraphicManager& manager = *page->graphicManager;
    // Asked only after the checks above, because the manager counts every call as a request: a
    // cached user or a missing page must not use up the user's slot.
    if (!manager.canBeCreateNameLabel(*user)) {
        return nullptr;
    }
    auto label = std::dynamic_pointer_cast<FGraphicNameLabel>(
        FGraphicAppGenerator::generateGraphic(FGraphicType::typeNameLabel));
    if (!label) {
        return nullptr;
    }
    label->userInfo = user->authorRecord();
    label->kind = kindNameLabel;
    QString color = manager.getNextColor(user->veskNumber);
    // modify throws on text that does not parse as a colour, so an empty answer is replaced before
    // it gets there.
    if (color.isEmpty()) {
        color = QStringLiteral("#077DFF");
    }
    ordered_json props = ordered_json::object();
    props["name"] = user->nickName;
    props["color"] = color;
    props["start"] = {{"x", start.x()}, {"y", start.y()}};
    props["ts"] = Utils::getCurrentTS();
    // Going through modify checks the start point and scales it to pixels: (0.5, 0.25) on a 1920 x
    // 1080 drawer puts the anchor at (960, 270). An unusable point throws here, before the label
    // is filed, so the manager never holds a half-made one.
    label->modify(props);
    label->visible = false;
    const GlobalDataManager& gdm = GlobalDataManager::instance();
    label->screenRect = QRectF(0.0, 0.0, gdm.drawerWidth, gdm.drawerHeight);
    manager.addGraphic(label);
    return label;
}

std::optional<DirtyRect> FGraphicNameLabel::visibleLabelsBound(const FGraphicManager& manager) {
    std::optional<DirtyRect> area;
    // Measuring refits each visible label, so anchors may move here although the manager is const.
    for (const FGraphicPtr& g : manager.nameLabels) {
        if (g && g->visible) {
            area = uniteDirty(area, g->getBound());
        }
    }
    return area;
}

QString FGraphicNameLabel::cutName(const QString& name) {
    if (name.size() <= kMaxNameLength) {
        return name;
    }
    qsizetype cut = kMaxNameLength;
    // With a surrogate pair at indexes 15 and 16, a cut at 16 would keep only its first half, so
    // 15 units are kept.
    if (name.at(cut - 1).isHighSurrogate() && name.at(cut).isLowSurrogate()) {
        --cut;
    }
    return name.left(cut);
}

void FGraphicNameLabel::modify(const ordered_json& props) {
    if (!props.is_object()) {
        return;
    }
    // Values are gathered here and assigned at the end: a throw on a late key such as "ts" leaves
    // the earlier ones unapplied too. A key that is absent keeps its present value.
    std::optional<QColor> newColor;
    std::optional<QString> newName;
    std::optional<QPointF> newStart;
    std::optional<qint64> newTs;
    if (const auto it = props.find("color"); it != props.end()) {
        if (it->is_string()) {
            newColor = ColorText::parse(it->get<QString>());
        }
        // Catches both a value that is not a string and a string that does not parse.
        if (!newColor) {
            throw std::invalid_argument("name label \"color\" is not colour text: " + Utils::describeValue(*it));
        }
    }
    if (const auto it = props.find("name"); it != props.end()) {
        newName = it->is_string() ? it->get<QString>() : QString::fromStdString(Utils::describeValue(*it, 200));
    }
    if (const auto it = props.find("start"); it != props.end()) {
        newStart = pointFromJson(*it);
        if (!newStart) {
            throw std::invalid_argument("name label \"start\" is not a point: " + Utils::describeValue(*it));
        }
    }
    if (const auto it = props.find("ts"); it != props.end()) {
        if (!it->is_number_integer()) {
            throw std::invalid_argument("name label \"ts\" is not an integer: " + Utils::describeValue(*it));
        }
        newTs = Utils::_convertNumber<qint64>(*it);
    }
    if (newColor) labelColor = *newColor;
    if (newName) name = *newName;
    if (newStart) setPosition(newStart->x(), newStart->y());
    if (newTs) ts = *newTs;
}

void FGraphicNameLabel::setPosition(double x, double y) {
    const GlobalDataManager& gdm = GlobalDataManager::instance();
    // Scaled with the drawer size at the time of the call; the anchor then stays in pixels, and
    // fitToCanvas has to rescale it when the canvas changes.
    anchor = QPointF(x * gdm.drawerWidth, y * gdm.drawerHeight);
}

void FGraphicNameLabel::show() {
    // A label shown again starts afresh: a clear-all that once hid it (and let it go from its list)
    // must not hold it hidden at some later unhide.
    clearHiders();
    creationApplied = true;
    visible = true;
    ts = Utils::getCurrentTS();
}

const WbTextLayout& FGraphicNameLabel::layout() const {
    // Keyed by the full name, so assigning `name` directly is enough to refresh the layout. The
    // font size is constant and the colour is given at paint time, so neither needs to be part of
    // the key.
    if (!laidOut || laidOutName != name) {
        laidOut.emplace(cutName(name), kFontPixelSize);
        laidOutName = name;
    }
    return *laidOut;
}

void FGraphicNameLabel::fitToCanvas(QSizeF from, QSizeF to) {
    // An empty old canvas would divide by zero, so the anchor then stays as it is. Otherwise each
    // axis scales alone: (300, 100) on 1000 x 500 becomes (600, 200) on 2000 x 1000.
    if (from.width() > 0 && from.height() > 0) {
        anchor = QPointF(anchor.x() * to.width() / from.width(), anchor.y() * to.height() / from.height());
    }
    if (screenRect) screenRect = QRectF(QPointF(0, 0), to);
}

QRectF FGraphicNameLabel::unfittedRect() const {
    const WbTextLayout& text = layout();
    const double w = text.width() + 2 * kMarginX;
    const double h = text.height() + 2 * kMarginY;
    // The rectangle grows left and up from the anchor: text of 60 x 14 makes a 92 x 24 tag, and an
    // anchor at (200, 100) puts its top left at (108, 76).
    return QRectF(anchor.x() - w, anchor.y() - h, w, h);
}

DirtyRect FGraphicNameLabel::getBound() const {
    QRectF r = unfittedRect();
    if (screenRect) {
        const QRectF& s = *screenRect;
        // Left and top win over right and bottom: a tag larger than the screen shows its start,
        // and stays there when measured again instead of flipping to the other edge.
        double dx = 0.0;
        if (r.left() < s.left() || r.width() > s.width()) {
            dx = s.left() - r.left();
        } else if (r.right() > s.right()) {
            dx = s.right() - r.right();
        }
        double dy = 0.0;
        if (r.top() < s.top() || r.height() > s.height()) {
            dy = s.top() - r.top();
        } else if (r.bottom() > s.bottom()) {
            dy = s.bottom() - r.bottom();
        }
        // The anchor takes the same shift as the rectangle, which makes a second measure a no-op:
        // a 92 wide tag anchored at x = 50 starts at -42, moves by 42 to an anchor of 92, and next
        // time starts at 0.
        anchor += QPointF(dx, dy);
        r.translate(dx, dy);
    }
    return DirtyRect::fromRect(r);
}

void FGraphicNameLabel::onDraw(QPainter& canvas) {
    isDrawn = true;
    const QRectF bound = getBound().toRectF();
    // A frame that repaints another part of the canvas: nothing of the tag would reach it.
    if (canvas.hasClipping() && !canvas.clipBoundingRect().intersects(bound.adjusted(-2, -2, 2, 2))) return;
    QColor fill = labelColor;
    // The tag is painted opaque even when the colour text carried an alpha, so the white name
    // keeps a solid ground.
    fill.setAlpha(255);
    WbPaint::fill(fill).drawRoundRect(canvas, bound, kCornerRadius, kCornerRadius);
    layout().paint(canvas, QPointF(bound.left() + kMarginX, bound.top() + kMarginY), Qt::white);
}

void FGraphicNameLabel::snapShot(QPainter& canvas) { onDraw(canvas); }
