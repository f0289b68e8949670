/*
 * Places a text graphic in one step and keeps its author label with it. Starting reads a position,
 * moves the graphic, ends the action and then labels it; replayed text goes through onAsync
 * instead. The handlers post messages, and the drawer answers them by calling the update methods,
 * which return the area to repaint. Undo and redo therefore change visibility in updateUndo and
 * updateRedo, not when the message is posted.
 */
#include "action/f_action_draw_text.h"

#include <QString>
#include <map>

#include "message/kiv_drawer_draw_text_msg.h"
#include "message/kiv_drawer_message_type.h"
#include "model/f_userinfo.h"
#include "model/utils.h"
#include "page/f_page.h"
#include "platform/wb_log.h"

FActionDrawText::FActionDrawText(const std::shared_ptr<FPage>& page) : FAction(page) { sendToRemote = true; }

namespace {
std::optional<QPointF> usablePoint(double x, double y) {
    // Both coordinates must pass; one bad value rejects the whole point.
    if (!Utils::isUsableRelative(x) || !Utils::isUsableRelative(y)) return std::nullopt;
    return QPointF(x, y);
}
}  // namespace

std::optional<QPointF> FActionDrawText::startPointOf(const FActionArg& arg) {
    // The pointer form of any_cast gives null for another type instead of throwing, so each
    // accepted form can be tried in turn.
    if (const auto* points = std::any_cast<std::map<QString, QPointF>>(&arg)) {
        const auto it = points->find(QStringLiteral("start"));
        if (it != points->end()) return usablePoint(it->second.x(), it->second.y());
        return std::nullopt;
    }
    if (const auto* map = std::any_cast<ordered_json>(&arg)) {
        if (!map->is_object()) return std::nullopt;
        const auto it = map->find("start");
        if (it == map->end()) return std::nullopt;
        // Accepts {"x": 0.2, "y": 0.3} as well as [0.2, 0.3]. A value of the wrong shape, or with
        // an unusable coordinate, falls through to the log line below, while a missing "start"
        // returns silently.
        if (it->is_object()) {
            const auto x = it->find("x");
            const auto y = it->find("y");
            if (x != it->end() && y != it->end() && x->is_number() && y->is_number()) {
                if (const auto p = usablePoint(x->get<double>(), y->get<double>())) return p;
            }
        } else if (it->is_array() && it->size() == 2 && (*it)[0].is_number() && (*it)[1].is_number()) {
            if (const auto p = usablePoint((*it)[0].get<double>(), (*it)[1].get<double>())) return p;
        }
        WbLog::log(QStringLiteral("FActionDrawText: \"start\" is not a point: ") +
                   QString::fromStdString(Utils::describeValue(*it)));
    }
    return std::nullopt;
}

void FActionDrawText::onStart(const FActionArg& arg) {
    const auto start = startPointOf(arg);
    // Without a usable position the action is not ended either, so no message is posted.
    if (!start) return;
    if (graphic) {
        graphic->setPosition(start->x(), start->y());
        graphic->inProgress = true;
    }
    end(arg);
    if (!userInfo || userInfo->isRemoteMode || userInfo->isCacheMsg) return;
    // Taken after end, which has already shown and announced a label that existed before. The flag
    // keeps such a label from being announced twice.
    const bool made = nameLabel == nullptr;
    if (!ensureNameLabel(*start, false)) return;
    nameLabel->show();
    // The label is made after end posted its messages; without a repaint of its own it would
    // only appear with some later drawing, and an unpainted label never expires.
    if (made) sendKIVDrawerMessage(KIVDrawerMessageType::drawtext_namelabel_add);
}

void FActionDrawText::onEnd(const FActionArg&) {
    if (graphic) graphic->inProgress = false;
    sendKIVDrawerMessage(KIVDrawerMessageType::drawtext);
    // A remote author's label is not shown from here; onAsync creates it visible for that reason.
    if (!userInfo || userInfo->isRemoteMode) return;
    if (nameLabel) {
        nameLabel->show();
        sendKIVDrawerMessage(KIVDrawerMessageType::drawtext_namelabel_add);
    }
}

void FActionDrawText::onUndo() { sendKIVDrawerMessage(KIVDrawerMessageType::drawtextundo); }

void FActionDrawText::onRedo() { sendKIVDrawerMessage(KIVDrawerMessageType::drawtextredo); }

void FActionDrawText::onAsync(const FActionArg& arg) {
    // A record without its graphic still replays; it just has nothing to label.
    if (userInfo && userInfo->isRemoteMode && !nameLabel && graphic) {
        ensureNameLabel(graphic->nameLabelStartPoint, true);
    }
    onEnd(arg);
}

bool FActionDrawText::ensureNameLabel(QPointF at, bool visible) {
    if (nameLabel) return true;
    auto label = FGraphicNameLabel::initialNameLabel(at, userInfo, getPage());
    if (!label) return false;
    // Ties the label to its text by id.
    if (graphic) label->targetGid = graphic->gid;
    label->visible = visible;
    nameLabel = label;
    return true;
}

void FActionDrawText::sendKIVDrawerMessage(int messageType) {
    auto message = std::make_shared<KIVDrawerDrawTextMsg>(messageType, KIVDrawerDrawTextData{self()});
    // Without an author the message keeps its own default for isRemote.
    if (userInfo) message->isRemote = userInfo->isRemoteMode;
    WbLog::log(QStringLiteral("---f send drawer Text message : type ") +
               KIVDrawerMessageType::nameOf(messageType));
    requestDraw(message);
}

std::optional<DirtyRect> FActionDrawText::updateEnd() {
    if (!graphic) return std::nullopt;
    return graphic->getBound();
}

std::optional<DirtyRect> FActionDrawText::updateUndo() {
    if (!graphic) return std::nullopt;
    // Marks the creation as undone and keeps the graphic, so updateRedo can bring the same one
    // back. The bound is still returned, because the area it covered must be repainted.
    graphic->setCreationApplied(false);
    return graphic->getBound();
}

std::optional<DirtyRect> FActionDrawText::updateRedo() {
    if (!graphic) return std::nullopt;
    graphic->setCreationApplied(true);
    return graphic->getBound();
}
