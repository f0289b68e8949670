#pragma once

#include <QString>
#include <memory>

#include "painter/f_action_drawer/f_action_normal_drawer.h"

class FAction;
class FGraphic;

// The steps shared by the drawers of the dragged shapes (and of the text, which has only end, undo,
// redo and name label): start and doing repaint the shape live over the content picture, end records
// it (with the visible name labels) into the content picture, undo, redo and invalidate repaint the
// page from its drawing list, and the name-label step repaints the labels over the content picture.
class ShapeActionDrawer : public FActionNormalDrawer {
public:
    // The ids of one kind; -1 for a step the kind does not have.
    struct Steps {
        int start = -1;
        int doing = -1;
        int end = -1;
        int undo = -1;
        int redo = -1;
        int invalidate = -1;
        int nameLabel = -1;
        // What the painter composes for an invalidated shape: `invalidate` rebuilds the content from
        // the drawing list, `end` shows the content picture, which never held the shape.
        FDrawerType invalidateStep = FDrawerType::invalidate;
        // Whether the invalidate update is the kind's own rather than its undo.
        bool ownInvalidateUpdate = false;
        // The kind word of the debug lines ("---fn 处理circle 消息： end 触发重绘"); none when empty.
        QString logKind;
        QString logPrefix = QStringLiteral("---fn");
        // Whether each dispatched step is logged too, and whether the undo repaint is logged.
        bool logSteps = false;
        bool logUndo = true;
    };

    ShapeActionDrawer(DrawerContext* painter, Steps steps);

    void doingWithMessage(const KIVDrawerMessagePtr& message) override;

protected:
    // The graphic and the name label of the message's action; none when the action is not of the
    // drawer's kind.
    [[nodiscard]] virtual std::shared_ptr<FGraphic> graphicOf(const FAction& action) const = 0;
    [[nodiscard]] virtual std::shared_ptr<FGraphic> nameLabelOf(const FAction& action) const = 0;
    // Whether the action is of the drawer's kind.
    [[nodiscard]] virtual bool accepts(const FAction& action) const = 0;

private:
    void doingWithDrawLineStart(FAction& action);
    void doingWithDrawLineDoing(FAction& action, bool isRemote);
    void doingWithDrawLineEnd(FAction& action);
    void doingWithDrawLineUndo(FAction& action);
    void doingWithDrawLineRedo(FAction& action);
    void doingWithDrawLineInvalidate(FAction& action);
    void doingWithTraceDrawADDNameLabelMessage(FAction& action);

    void logStep(const QString& step) const;
    void logTask(const QString& step) const;

    Steps steps;
};

// A shape drawer of the action kind A, which has the fields `graphic` and `nameLabel`; A must be
// complete wherever the drawer is constructed or destroyed.
template <class A>
class ShapeActionDrawerOf : public ShapeActionDrawer {
public:
    using ShapeActionDrawer::ShapeActionDrawer;

protected:
    [[nodiscard]] std::shared_ptr<FGraphic> graphicOf(const FAction& action) const override {
        const auto* own = dynamic_cast<const A*>(&action);
        return own ? std::shared_ptr<FGraphic>(own->graphic) : nullptr;
    }
    [[nodiscard]] std::shared_ptr<FGraphic> nameLabelOf(const FAction& action) const override {
        const auto* own = dynamic_cast<const A*>(&action);
        return own ? std::shared_ptr<FGraphic>(own->nameLabel) : nullptr;
    }
    [[nodiscard]] bool accepts(const FAction& action) const override {
        return dynamic_cast<const A*>(&action) != nullptr;
    }
};
