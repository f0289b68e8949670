#pragma once

#include <QObject>
#include <QSizeF>
#include <memory>

class FUserInfo;

// The process-wide board model: drawer (local canvas) size, shared whiteboard size, canvas
// offset, current user and the infinite-board flag. Owners write the plain fields directly.
class GlobalDataManager : public QObject {
    Q_OBJECT

public:
    [[nodiscard]] static GlobalDataManager& instance();
    // Back to the defaults (tests).
    static void resetForTest();

    int drawerWidth = 1600;
    int drawerHeight = 900;
    int boardWidth = 3840;
    int boardHeight = 2160;
    double canvasOffsetX = 0.0;
    double canvasOffsetY = 0.0;
    // The local user: the same object as UserManager::currentUserInfo, so in-place updates are
    // seen by both.
    std::shared_ptr<FUserInfo> currentUserInfo;
    bool remoteSizeChanged = false;
    bool isInfinity = false;

    void setDrawerWidth(int width);
    void setDrawerHeight(int height);

    // Factor from whiteboard pixels to drawer pixels: 1 on an infinite board, else the smaller
    // fit quotient. Never 0, NaN or infinite: while a size is not positive the last good value
    // is kept (1.0 before any).
    [[nodiscard]] double getSizeRadio();

    // The canvas size W x H of a graphic made against the whiteboard size curWidth x curHeight:
    // the drawer size on a bounded board; on an infinite board drawer x cur / board (products in
    // 64-bit integers). Never negative or non-finite: while the whiteboard side is not positive
    // that side is the drawer's own.
    [[nodiscard]] QSizeF canvasSizeFor(int curWidth, int curHeight) const;

signals:
    void drawerSizeChanged();

private:
    GlobalDataManager() = default;
    void resetFields();

    double lastGoodSizeRadio_ = 1.0;
};
