/*
 * Holds the process-wide sizes and derives the drawing scale and canvas sizes from them. The
 * fields are public, so both calculations read them afresh on each call and must cope with zero or
 * negative sizes. Only the two drawer setters emit drawerSizeChanged; direct writes and a reset
 * are silent.
 */
#include "model/f_global_data_manager.h"

#include <cmath>

#include "model/f_userinfo.h"
#include "platform/wb_log.h"

GlobalDataManager& GlobalDataManager::instance() {
    static GlobalDataManager manager;
    return manager;
}

void GlobalDataManager::resetForTest() { instance().resetFields(); }

void GlobalDataManager::resetFields() {
    drawerWidth = 1600;
    drawerHeight = 900;
    boardWidth = 3840;
    boardHeight = 2160;
    canvasOffsetX = 0.0;
    canvasOffsetY = 0.0;
    currentUserInfo.reset();
    remoteSizeChanged = false;
    isInfinity = false;
    lastGoodSizeRadio_ = 1.0;
}

void GlobalDataManager::setDrawerWidth(int width) {
    drawerWidth = width;
    emit drawerSizeChanged();
}

void GlobalDataManager::setDrawerHeight(int height) {
    drawerHeight = height;
    emit drawerSizeChanged();
}

double GlobalDataManager::getSizeRadio() {
    if (isInfinity) {
        return 1.0;
    }
    if (drawerWidth <= 0 || drawerHeight <= 0 || boardWidth <= 0 || boardHeight <= 0) {
        // A zero size (an empty window, a peer's "ws_w": 0) would give 0 or infinite widths.
        return lastGoodSizeRadio_;
    }
    const double dw = drawerWidth;
    const double dh = drawerHeight;
    const double bw = boardWidth;
    const double bh = boardHeight;
    // The side that fits tighter decides. A 1600 x 800 drawer (2.0) is wider in shape than a 3840
    // x 2160 board (1.78), so the height gives 800 / 2160, about 0.37.
    const double ratio = (dw / dh > bw / bh) ? dh / bh : dw / bw;
    // Written only when it changes: band painters on worker threads read the ratio at once.
    if (std::isfinite(ratio) && ratio > 0.0 && ratio != lastGoodSizeRadio_) {
        lastGoodSizeRadio_ = ratio;
    }
    return lastGoodSizeRadio_;
}

QSizeF GlobalDataManager::canvasSizeFor(int curWidth, int curHeight) const {
    const double dw = std::max(drawerWidth, 0);
    const double dh = std::max(drawerHeight, 0);
    if (!isInfinity) {
        return {dw, dh};
    }
    // For example, drawer width 1600, curWidth 1920 and board width 3840 give 800. The product is
    // widened first because it can exceed a 32-bit int.
    const double w =
        boardWidth > 0 ? static_cast<double>(static_cast<qint64>(dw) * curWidth) / boardWidth : dw;
    const double h =
        boardHeight > 0 ? static_cast<double>(static_cast<qint64>(dh) * curHeight) / boardHeight : dh;
    return {std::max(w, 0.0), std::max(h, 0.0)};
}
