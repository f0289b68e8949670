#pragma once

#include <QPointF>
#include <memory>
#include <optional>

#include "action/f_action.h"
#include "action/f_action_type.h"
#include "graphic/f_graphic_name_label.h"
#include "graphic/f_graphic_text.h"

// Places one text graphic and ends itself within start. The text tool fills the graphic, files it
// and calls start with {"start": position} (a std::map<QString, QPointF>, as the dragged shapes
// take, or an ordered_json map whose "start" is {"x", "y"}); a peer's or the history's text comes
// through async. The text drawer calls updateEnd, updateUndo and updateRedo for 249, 250, 251.
class FActionDrawText : public FAction {
public:
    explicit FActionDrawText(const std::shared_ptr<FPage>& page);

    FGraphicTextPtr graphic;
    FGraphicNameLabelPtr nameLabel;

    [[nodiscard]] int getType() const override { return FActionType::action_recognize_text; }

    // A KIVDrawerDrawTextMsg of the type for this action, isRemote from the author; built and
    // logged always, posted only while the page has a painter.
    void sendKIVDrawerMessage(int messageType);

    // The graphic's bound (not widened), or none without a graphic.
    std::optional<DirtyRect> updateEnd() override;
    // Hides the graphic.
    std::optional<DirtyRect> updateUndo() override;
    // Shows the graphic.
    std::optional<DirtyRect> updateRedo() override;

protected:
    void onStart(const FActionArg& arg) override;
    void onEnd(const FActionArg& arg) override;
    void onUndo() override;
    void onRedo() override;
    void onAsync(const FActionArg& arg) override;

private:
    // Files a label for the author at `at` (relative units) unless one exists; false when none.
    bool ensureNameLabel(QPointF at, bool visible);
    [[nodiscard]] static std::optional<QPointF> startPointOf(const FActionArg& arg);
};

using FActionDrawTextPtr = std::shared_ptr<FActionDrawText>;
