/*
 * Puts the shared GlobalDataManager singleton into a known size before a shape test and resets it
 * afterwards, so sizes set by one test do not reach the next; its helpers paint a graphic
 * offscreen and compare the result.
 */
#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>

#include "graphic/f_graphic.h"
#include "model/f_global_data_manager.h"

// A bounded 1600 x 900 drawer against a 1600 x 900 whiteboard: size ratio 1, W = 1600, H = 900.
class ShapeGraphicTest : public ::testing::Test {
protected:
    void SetUp() override { setBoard(1600, 900, 1600, 900); }
    void TearDown() override { GlobalDataManager::resetForTest(); }

    // A test may call this again for another ratio, but rel() keeps dividing by 1600 and 900.
    static void setBoard(int drawerW, int drawerH, int boardW, int boardH) {
        auto& g = GlobalDataManager::instance();
        g.isInfinity = false;
        g.setDrawerWidth(drawerW);
        g.setDrawerHeight(drawerH);
        g.boardWidth = boardW;
        g.boardHeight = boardH;
    }

    // Relative units of a drawer pixel point.
    static QPointF rel(double x, double y) { return {x / 1600.0, y / 900.0}; }

    // Starts from a transparent image, so alpha above 0 marks painted pixels; the painter ends
    // before the image is returned.
    static QImage render(FGraphic& g, int w = 400, int h = 400) {
        QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        g.draw(p);
        p.end();
        return img;
    }
    static void expectRectNear(const DirtyRect& got, const DirtyRect& want, double tol = 1e-6) {
        EXPECT_NEAR(got.left, want.left, tol);
        EXPECT_NEAR(got.top, want.top, tol);
        EXPECT_NEAR(got.right, want.right, tol);
        EXPECT_NEAR(got.bottom, want.bottom, tol);
    }
    static int alphaAt(const QImage& img, int x, int y) { return qAlpha(img.pixel(x, y)); }
};
