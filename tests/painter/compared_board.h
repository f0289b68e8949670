#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <memory>

#include "graphic/f_graphic_trace.h"
#include "model/f_global_data_manager.h"
#include "model/f_userinfo.h"
#include "painter_test_support.h"
#include "support/test_support.h"

namespace paintertest {

// A board of kWidth x kHeight on white, its user the owner, the screen keeping its pixels as a
// window does, and a second painter for the full redraws to compare with.
struct ComparedBoard {
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 120;

    ComparedBoard() {
        testsupport::resetBoardModel();
        auto& gdm = GlobalDataManager::instance();
        gdm.isInfinity = false;
        gdm.boardWidth = kWidth;
        gdm.boardHeight = kHeight;
        me = FUserInfo::create("u_local", FRoleType::owner, "Local");
        gdm.currentUserInfo = me;
        compared = std::make_unique<ComparedRig>(QSizeF(kWidth, kHeight));
        rig = compared->rig.get();
    }
    ~ComparedBoard() {
        compared.reset();
        GlobalDataManager::resetForTest();
    }
    ComparedBoard(const ComparedBoard&) = delete;
    ComparedBoard& operator=(const ComparedBoard&) = delete;

    QImage content() { return rig->painter.getContentLayer()->getImage().copy(); }
    // The content picture and the screen, each as a full redraw of the page paints it.
    void expectFullRedraw(const QImage& screen) {
        EXPECT_EQ(differingPixels(screen, compared->fullRedraw()), 0) << "the screen";
        EXPECT_EQ(differingPixels(content(), compared->reference.getContentLayer()->getImage()), 0)
            << "the content picture";
    }

    FUserInfoPtr me;
    std::unique_ptr<ComparedRig> compared;
    PainterRig* rig = nullptr;  // the compared one's
};

// A page of translucent strokes (a graphic painted twice shows darker), painted once on screen.
struct TranslucentBoard : ComparedBoard {
    explicit TranslucentBoard(int strokes) {
        for (int k = 0; k < strokes; ++k) {
            auto t = std::make_shared<FGraphicTrace>();
            t->gid = QStringLiteral("t%1").arg(k);
            t->userInfo = me;
            t->setCanvasSize(kWidth, kHeight);
            t->setPenColor(k % 2 ? QColor(200, 0, 0) : QColor(0, 0, 200));
            t->setPenSize(2 + k % 3);
            t->alpha = 120;
            const double x = 10 + (k * 37) % 170, y = 10 + (k * 13) % 90;
            t->setPointList({PenPoint(QPointF(x / kWidth, y / kHeight), 0),
                             PenPoint(QPointF((x + 12) / kWidth, (y + 9) / kHeight), 16)});
            t->setTransformedPointList();
            rig->add(t);
            boardStrokes.append(t);
        }
        rig->screen.setupRedrawCallback();
        rig->settle();
    }

    // The strokes the board began with, in drawing order.
    QList<FGraphicPtr> boardStrokes;
};

}  // namespace paintertest
