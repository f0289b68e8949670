// The board repaints only the bound of an edit (undo, delete, move), so a pixel a graphic paints
// outside its bound stays on screen until a full redraw, and a banded full redraw cuts it off. These
// tests paint each kind of graphic at every width the tools offer and as a hairline, on drawers of
// several sizes, on sharp, thin, rotated and scaled shapes, and look for painted pixels outside the
// bound rounded out to whole pixels. The painter's own 4 px margin is not counted: it is there for
// the graphics that meet an area, not to hide a bound that is too small.

#include <gtest/gtest.h>

#include <QImage>
#include <QList>
#include <QPainter>
#include <QPainterPathStroker>
#include <QString>
#include <cmath>
#include <functional>
#include <optional>
#include <random>
#include <vector>

#include "graphic/f_graphic_arrow_line.h"
#include "graphic/f_graphic_capsule.h"
#include "graphic/f_graphic_circle.h"
#include "graphic/f_graphic_dash_line.h"
#include "graphic/f_graphic_hexagon.h"
#include "graphic/f_graphic_line.h"
#include "graphic/f_graphic_name_label.h"
#include "graphic/f_graphic_pentagon.h"
#include "graphic/f_graphic_quadrilateral.h"
#include "graphic/f_graphic_round_rect.h"
#include "graphic/f_graphic_selected.h"
#include "graphic/f_graphic_shapes_fixture.h"
#include "graphic/f_graphic_text.h"
#include "graphic/f_graphic_trace.h"
#include "graphic/f_graphic_triangle.h"
#include "graphic/shape_geometry.h"
#include "platform/wb_matrix.h"

namespace {

// The outline widths of the pen and shape tools (s, sm, m, ml, l), the hairline a record of no
// width gives, and the text tool's font sizes.
constexpr double kToolWidths[] = {2, 3, 4, 5, 6, 0};
constexpr double kToolFontSizes[] = {20, 24, 28, 32};
// Drawers of the 1600 x 900 board's size, half and a quarter of it: size ratios 1, 0.5 and 0.25,
// where outlines are thin and antialiasing reaches farthest past them. Shapes are given in board
// pixels.
constexpr int kDrawerWidths[] = {1600, 800, 400};
// Random shapes per kind, width and drawer, on top of the fixed sharp ones.
#ifdef WB_SANITIZE_BUILD
constexpr int kRandomRounds = 4;
#else
constexpr int kRandomRounds = 16;
#endif
// How far around the bound the picture looks for stray pixels; more than any escape could reach
// at these widths and scales.
constexpr int kProbe = 96;

using Rng = std::mt19937;

double uniform(Rng& rng, double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }

QString describe(const std::vector<QPointF>& pixels) {
    QString out;
    for (const QPointF& p : pixels)
        out += QStringLiteral("(%1, %2) ").arg(p.x(), 0, 'f', 1).arg(p.y(), 0, 'f', 1);
    return out.trimmed();
}

// A random move that rotates and scales (unevenly) about `centre`, as the select tool does.
glm::dmat4 randomMove(Rng& rng, QPointF centre, double maxScale = 2.5) {
    const double a = uniform(rng, -M_PI, M_PI);
    const double sx = uniform(rng, 0.3, maxScale);
    const double sy = uniform(rng, 0.3, maxScale);
    return WbMatrix::translation(centre.x(), centre.y()) * WbMatrix::rotation(a) * WbMatrix::scaling(sx, sy) *
           WbMatrix::translation(-centre.x(), -centre.y());
}

// A graphic ready to paint and a line saying what it is, for the failure message.
struct Made {
    FGraphicPtr graphic;
    QString what;
};

struct Kind {
    const char* name;
    // Fixed shapes first (round < fixedRounds), random ones after.
    int fixedRounds;
    std::function<Made(Rng&, int round, double width)> make;
    // The sizes the tools offer for the kind, each passed to make: widths, font sizes, or a
    // single unused one for the graphics of a fixed look.
    const double* widths = kToolWidths;
    int widthCount = 6;
    const char* sizeName = "width";
};

class GraphicBoundCoverageTest : public ShapeGraphicTest {
protected:
    struct Escape {
        int pixelsOut = 0;
        int farthest = 0;  // whole pixels past the bound
        QString first;
    };

    // Paints the graphic into a transparent picture of its bound grown by kProbe and returns the
    // painted pixels that lie outside the bound; none when every painted pixel is inside it.
    static std::optional<Escape> escapeOf(FGraphic& g) {
        // The bound as an edit measures it: after the graphic was brought up to date, before the
        // paint that shows it.
        g.prepareToPaint();
        const DirtyRect bound = g.getBound();
        const QRect inside = bound.toRectF().toAlignedRect();
        const QRect probe = inside.adjusted(-kProbe, -kProbe, kProbe, kProbe);
        QImage img(probe.size(), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        {
            QPainter p(&img);
            p.translate(-probe.left(), -probe.top());
            g.draw(p);
        }
        Escape e;
        for (int y = 0; y < img.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            const int py = probe.top() + y;
            for (int x = 0; x < img.width(); ++x) {
                if (qAlpha(row[x]) == 0) continue;
                const int px = probe.left() + x;
                const int out = std::max(
                    {inside.left() - px, px - inside.right(), inside.top() - py, py - inside.bottom(), 0});
                if (out == 0) continue;
                if (e.pixelsOut == 0) {
                    e.first = QStringLiteral("pixel (%1, %2) alpha %3, bound (%4, %5, %6, %7)")
                                  .arg(px)
                                  .arg(py)
                                  .arg(qAlpha(row[x]))
                                  .arg(bound.left)
                                  .arg(bound.top)
                                  .arg(bound.right)
                                  .arg(bound.bottom);
                }
                ++e.pixelsOut;
                e.farthest = std::max(e.farthest, out);
            }
        }
        if (e.pixelsOut == 0) return std::nullopt;
        return e;
    }

    // Every case of the kind; one failure per kind with the first escape and the farthest one.
    static void expectCovered(const Kind& kind, unsigned seed) {
        Rng rng(seed);
        int failed = 0, cases = 0, farthest = 0;
        QString first;
        for (const int drawerWidth : kDrawerWidths) {
            setBoard(drawerWidth, drawerWidth * 9 / 16, 1600, 900);
            for (int i = 0; i < kind.widthCount; ++i) {
                const double width = kind.widths[i];
                for (int round = 0; round < kind.fixedRounds + kRandomRounds; ++round) {
                    Made m = kind.make(rng, round, width);
                    ++cases;
                    const auto e = escapeOf(*m.graphic);
                    if (!e) continue;
                    if (failed++ == 0) {
                        first = QStringLiteral("drawer %1, %2 %3, %4: %5")
                                    .arg(drawerWidth)
                                    .arg(QString::fromUtf8(kind.sizeName))
                                    .arg(width)
                                    .arg(m.what, e->first);
                    }
                    farthest = std::max(farthest, e->farthest);
                }
            }
        }
        EXPECT_EQ(failed, 0) << kind.name << ": " << failed << " of " << cases
                             << " cases paint outside the bound, up to " << farthest
                             << " px; first: " << first.toStdString();
    }
};

// ---- polygons ----

template <class Polygon>
Made polygon(Rng& rng, double width, const std::vector<QPointF>& pixels, bool move) {
    auto g = std::make_shared<Polygon>();
    g->setStrokeSize(width);
    std::vector<QPointF> relative;
    for (const QPointF& p : pixels) relative.push_back(QPointF(p.x() / 1600.0, p.y() / 900.0));
    g->writeVertices(relative);
    static constexpr FShapeTransparentType types[] = {FShapeTransparentType::fullyTransparent,
                                                      FShapeTransparentType::semiTransparent,
                                                      FShapeTransparentType::solid};
    g->transparentType = types[std::uniform_int_distribution<int>(0, 2)(rng)];
    QString what = describe(pixels);
    if (move) {
        g->transform(randomMove(rng, QPointF(400, 300)));
        g->transformEnd();
        what += QStringLiteral(" moved");
    }
    return {g, what};
}

// Vertices of a random outline: thin slivers (long and a few pixels across, every corner sharp)
// and free shapes.
std::vector<QPointF> randomOutline(Rng& rng, int n) {
    const QPointF c(uniform(rng, 300, 500), uniform(rng, 200, 400));
    const double length = uniform(rng, 20, 200);
    const double across = rng() % 2 ? uniform(rng, 0.5, 8) : uniform(rng, 20, 200);
    const double a = uniform(rng, -M_PI, M_PI);
    std::vector<QPointF> out;
    for (int i = 0; i < n; ++i) {
        const double u = uniform(rng, -length, length), v = uniform(rng, -across, across);
        out.emplace_back(c.x() + u * std::cos(a) - v * std::sin(a),
                         c.y() + u * std::sin(a) + v * std::cos(a));
    }
    return out;
}

template <class Polygon>
Kind polygonKind(const char* name, int n, std::vector<std::vector<QPointF>> fixed) {
    const int fixedCount = static_cast<int>(fixed.size());
    return {name, 2 * fixedCount, [n, fixed = std::move(fixed)](Rng& rng, int round, double width) {
                const int f = static_cast<int>(fixed.size());
                // Each fixed shape as it is and moved, then random ones, every third one moved.
                if (round < 2 * f) return polygon<Polygon>(rng, width, fixed[round / 2], round % 2 == 1);
                return polygon<Polygon>(rng, width, randomOutline(rng, n), round % 3 == 2);
            }};
}

std::vector<Kind> polygonKinds() {
    return {
        polygonKind<FGraphicTriangle>("triangle", 3,
                                      {{{100, 100}, {300, 110}, {100, 118}},    // acute tip
                                       {{100, 100}, {300, 101}, {200, 100.5}},  // nearly flat
                                       {{200, 100}, {300, 300}, {100, 300}}}),
        polygonKind<FGraphicQuadrilateral>(
            "quadrilateral", 4,
            {{{100, 105}, {110, 105}, {190, 100}, {180, 100}},      // sliver parallelogram
             {{100, 102.5}, {145, 100}, {190, 102.5}, {145, 105}},  // thin rhombus
             {{100, 100}, {300, 100}, {300, 200}, {100, 200}}}),
        polygonKind<FGraphicPentagon>("pentagon", 5,
                                      {{{100, 100}, {300, 102}, {110, 104}, {290, 106}, {100, 108}},
                                       {{200, 100}, {295, 169}, {259, 281}, {141, 281}, {105, 169}}}),
        polygonKind<FGraphicHexagon>(
            "hexagon", 6,
            {{{100, 101}, {190, 100}, {195, 101}, {190, 102}, {100, 101.5}, {95, 101}},
             {{100, 100}, {200, 100}, {250, 200}, {200, 300}, {100, 300}, {50, 200}}}),
    };
}

// The reach the polygon bounds grow by, against the outline the toolkit strokes: it holds the join
// at every angle, cut miters included, and is no larger than the join, so blunt corners keep the
// bound they had.
TEST(MiterReachTest, HoldsTheStrokedJoinAndNoMore) {
    for (const double width : kToolWidths) {
        if (width <= 0) continue;  // a hairline has no joins
        for (const double degrees :
             {0.0, 0.5, 2.0, 7.0, 14.0, 14.5, 20.0, 29.0, 45.0, 60.0, 90.0, 120.0, 179.0, 180.0}) {
            const double a = degrees * M_PI / 180.0;
            const QPointF vertex(0, 0), in(1000, 0), out(1000 * std::cos(a), 1000 * std::sin(a));
            QPainterPath v;
            v.moveTo(in);
            v.lineTo(vertex);
            v.lineTo(out);
            QPainterPathStroker stroker;
            stroker.setWidth(width);
            stroker.setCapStyle(Qt::FlatCap);
            stroker.setJoinStyle(Qt::MiterJoin);
            stroker.setMiterLimit(4);
            const QPainterPath outline = stroker.createStroke(v);
            // The farthest outline point near the vertex (the caps lie 1000 away).
            double farthest = 0;
            for (int i = 0; i < outline.elementCount(); ++i) {
                const QPointF p = outline.elementAt(i);
                const double d = std::hypot(p.x(), p.y());
                if (d < 500) farthest = std::max(farthest, d);
            }
            const double reach = ShapeGeometry::miterReach(vertex - in, out - vertex, width, 4);
            EXPECT_GE(reach, farthest - 1e-6) << "width " << width << ", " << degrees << " degrees";
            EXPECT_LE(reach, farthest + 1e-3 * width) << "width " << width << ", " << degrees << " degrees";
        }
    }
    // An edge of no length gives no direction: the farthest any join can reach.
    EXPECT_DOUBLE_EQ(ShapeGeometry::miterReach(QPointF(0, 0), QPointF(1, 0), 2, 4), 2 * std::sqrt(16.25));
}

TEST_F(GraphicBoundCoverageTest, PolygonJoinsStayInsideTheBound) {
    unsigned seed = 11;
    for (const Kind& kind : polygonKinds()) expectCovered(kind, seed++);
}

// ---- round outlines and segments ----

Kind circleKind() {
    return {"circle", 0, [](Rng& rng, int round, double width) {
                auto g = std::make_shared<FGraphicCircle>();
                g->setStrokeSize(width);
                const double r = uniform(rng, 1, 120), cx = uniform(rng, 300, 500),
                             cy = uniform(rng, 200, 400);
                g->setCircle(r / 900.0, cx / 1600.0, cy / 900.0);
                g->transparentType = round % 2 ? FShapeTransparentType::semiTransparent
                                               : FShapeTransparentType::fullyTransparent;
                QString what = QStringLiteral("radius %1 at (%2, %3)").arg(r).arg(cx).arg(cy);
                if (round % 3 != 0) {
                    g->transform(randomMove(rng, QPointF(cx, cy), 3.0));
                    g->transformEnd();
                    what += QStringLiteral(" moved");
                }
                return Made{g, what};
            }};
}

Kind capsuleKind() {
    return {"capsule", 0, [](Rng& rng, int round, double width) {
                auto g = std::make_shared<FGraphicCapsule>();
                g->setStrokeSize(width);
                const double w = uniform(rng, 1, 200),
                             h = round % 2 ? uniform(rng, 0.5, 6) : uniform(rng, 1, 200);
                const double x = uniform(rng, 300, 500), y = uniform(rng, 200, 400);
                g->setCapsuleRect(QRectF(x / 1600.0, y / 900.0, w / 1600.0, h / 900.0));
                QString what = QStringLiteral("%1 x %2 at (%3, %4)").arg(w).arg(h).arg(x).arg(y);
                if (round % 3 != 0) {
                    g->transform(randomMove(rng, QPointF(x, y)));
                    g->transformEnd();
                    what += QStringLiteral(" moved");
                }
                return Made{g, what};
            }};
}

template <class Segment>
void placeSegment(Segment& g, QPointF a, QPointF b) {
    g.points = {QPointF(a.x() / 1600.0, a.y() / 900.0), QPointF(b.x() / 1600.0, b.y() / 900.0)};
    g.transformedPoints = g.points;
}

// End points of a random segment; a short one may be shorter than its heads, or a single point.
std::pair<QPointF, QPointF> randomEnds(Rng& rng, bool shortOne) {
    const QPointF a(uniform(rng, 300, 500), uniform(rng, 200, 400));
    const double length = shortOne ? uniform(rng, 0, 12) : uniform(rng, 12, 250);
    const double t = uniform(rng, -M_PI, M_PI);
    return {a, a + length * QPointF(std::cos(t), std::sin(t))};
}

Kind lineKind() {
    return {"line", 1, [](Rng& rng, int round, double width) {
                auto g = std::make_shared<FGraphicLine>();
                g->setStrokeColor(Qt::black);
                g->setStrokeSize(width);
                auto [a, b] = round == 0 ? std::pair{QPointF(400, 300), QPointF(400, 300)}
                                         : randomEnds(rng, round % 4 == 3);
                placeSegment(*g, a, b);
                QString what = describe({a, b});
                if (round % 3 == 2) {
                    g->transform(randomMove(rng, a));
                    g->transformEnd();
                    what += QStringLiteral(" moved");
                }
                return Made{g, what};
            }};
}

Kind arrowKind() {
    return {
        "arrow", 0, [](Rng& rng, int round, double width) {
            auto g = std::make_shared<FGraphicArrowLine>();
            g->setStrokeColor(Qt::black);
            g->setStrokeSize(width);
            static constexpr LineType types[] = {LineType::SOLID_SINGLE, LineType::SOLID_DOUBLE,
                                                 LineType::HOLLOW_SINGLE, LineType::HOLLOW_DOUBLE};
            g->lineType = types[round % 4];
            auto [a, b] = randomEnds(rng, round >= 4 && round < 8);
            placeSegment(*g, a, b);
            QString what = QStringLiteral("type %1 ").arg(static_cast<int>(g->lineType)) + describe({a, b});
            if (round % 3 == 2) {
                g->transform(randomMove(rng, a));
                g->transformEnd();
                what += QStringLiteral(" moved");
            }
            return Made{g, what};
        }};
}

TEST_F(GraphicBoundCoverageTest, RoundOutlinesSegmentsAndArrowHeadsStayInsideTheBound) {
    unsigned seed = 23;
    for (const Kind& kind : {circleKind(), capsuleKind(), lineKind(), arrowKind()})
        expectCovered(kind, seed++);
}

// ---- pen strokes ----

Kind traceKind(const char* name, PenType pen) {
    return {name, 1, [pen](Rng& rng, int round, double width) {
                auto g = std::make_shared<FGraphicTrace>();
                g->setCanvasSize(1600, 900);
                g->setPen(pen);
                g->setPenColor(Qt::black);
                g->setPenSize(width);
                // Zigzags with turns back on themselves, at uneven speeds (the fountain pen's width
                // follows the speed); the first is a single dot.
                const int n = round == 0 ? 1 : static_cast<int>(uniform(rng, 2, 40));
                QPointF p(uniform(rng, 300, 500), uniform(rng, 200, 400));
                QList<PenPoint> points;
                std::vector<QPointF> pixels;
                qint64 t = 0;
                for (int i = 0; i < n; ++i) {
                    points.append(PenPoint(QPointF(p.x() / 1600.0, p.y() / 900.0), t));
                    pixels.push_back(p);
                    const double step = uniform(rng, 0, 60), a = uniform(rng, -M_PI, M_PI);
                    p += step * QPointF(std::cos(a), std::sin(a));
                    t += static_cast<qint64>(uniform(rng, 1, 40));
                }
                g->setPointList(points);
                g->setTransformedPointList();
                QString what =
                    QStringLiteral("%1 points from (%2, %3)").arg(n).arg(pixels[0].x()).arg(pixels[0].y());
                if (round % 3 == 2) {
                    g->transform(randomMove(rng, pixels[0]));
                    g->transformEnd();
                    what += QStringLiteral(" moved");
                }
                return Made{g, what};
            }};
}

TEST_F(GraphicBoundCoverageTest, PenStrokesStayInsideTheBound) {
    expectCovered(traceKind("bezier pen", PenType::NORMALPEN), 31);
    expectCovered(traceKind("fountain pen", PenType::FOUNTAINPEN_WITHSPEED), 32);
}

// ---- text, labels and the tools' own graphics ----
// (The eraser's swept area paints transparent pixels behind the others: nothing to look for.)

// Descenders, ascenders, accents above capitals, overhanging italics-like glyphs and CJK.
const QString kSamples[] = {QStringLiteral("jagged fjord gy"),       QString::fromUtf8("ÅÉÎ Ölçü Ţ"),
                            QString::fromUtf8("白板 第二行\n|[]{}"), QStringLiteral("f\nW\n\nj"),
                            QStringLiteral("ffi ///\\\\\\ yyy"),     QString::fromUtf8("Ŵ ŷ ǰ ȷ ∫∑√ ")};

Kind textKind() {
    return {"text",
            0,
            [](Rng& rng, int round, double size) {
                auto g = std::make_shared<FGraphicText>();
                const QString& s = kSamples[static_cast<size_t>(round) % std::size(kSamples)];
                const QPointF at(uniform(rng, 300, 500), uniform(rng, 200, 400));
                // The text tool's size over the drawer height, as the text gesture stores it.
                g->modify({{"text", s}, {"fontSize", size / 900.0}, {"color", "#000000"}});
                g->setPosition(at.x() / 1600.0, at.y() / 900.0);
                QString what = QStringLiteral("\"%1\" at (%2, %3)").arg(s).arg(at.x()).arg(at.y());
                if (round % 3 == 2) {
                    g->transform(randomMove(rng, at, 2.0));
                    g->transformEnd();
                    what += QStringLiteral(" moved");
                }
                return Made{g, what};
            },
            kToolFontSizes,
            4,
            "font size"};
}

constexpr double kOneSize[] = {0};

Kind nameLabelKind() {
    return {
        "name label",
        0,
        [](Rng& rng, int round, double) {
            auto g = std::make_shared<FGraphicNameLabel>();
            const QString names[] = {QStringLiteral("jay gypsy"), QString::fromUtf8("王小明"),
                                     QString::fromUtf8("Ångström ÿ"),
                                     QStringLiteral("a very long name that is cut")};
            g->name = names[round % 4];
            g->labelColor = QColor(7, 125, 255);
            g->screenRect = QRectF(0, 0, 1600, 900);
            // Some near the screen's edges, where the tag is pushed back inside.
            g->anchor = round % 2 ? QPointF(uniform(rng, 0, 1600), uniform(rng, 0, 900))
                                  : QPointF(uniform(rng, 200, 1400), uniform(rng, 100, 800));
            g->visible = true;
            return Made{g, g->name + QStringLiteral(" at (%1, %2)").arg(g->anchor.x()).arg(g->anchor.y())};
        },
        kOneSize,
        1,
        "size"};
}

Kind selectionFrameKind() {
    return {"selection frame",
            0,
            [](Rng& rng, int round, double) {
                auto g = std::make_shared<FGraphicSelected>();
                if (round % 2) g->setCircleRadius();
                if (round % 4 >= 2) {
                    QImage knob(24, 24, QImage::Format_ARGB32_Premultiplied);
                    knob.fill(Qt::blue);
                    g->setRotationHandleBitmap(knob, 24);
                }
                const double x = uniform(rng, 300, 500), y = uniform(rng, 200, 400);
                const double w = uniform(rng, 1, 200), h = uniform(rng, 1, 200);
                g->setSelectedRect(DirtyRect(x, y, x + w, y + h));
                QString what = QStringLiteral("%1 x %2 at (%3, %4)").arg(w).arg(h).arg(x).arg(y);
                if (round % 3 == 2) {
                    g->transform(randomMove(rng, QPointF(x, y), 1.5));
                    g->transformEnd();
                    what += QStringLiteral(" moved");
                }
                return Made{g, what};
            },
            kOneSize,
            1,
            "size"};
}

Kind lassoKind() {
    return {"lasso",
            0,
            [](Rng& rng, int, double) {
                auto g = std::make_shared<FGraphicDashLine>();
                QPointF p(uniform(rng, 300, 500), uniform(rng, 200, 400));
                std::vector<QPointF> pixels{p};
                g->moveTo(p);
                const int n = static_cast<int>(uniform(rng, 1, 30));
                for (int i = 0; i < n; ++i) {
                    const double a = uniform(rng, -M_PI, M_PI);
                    p += uniform(rng, 0, 50) * QPointF(std::cos(a), std::sin(a));
                    pixels.push_back(p);
                    g->line2(p);
                }
                return Made{g, describe(pixels)};
            },
            kOneSize,
            1,
            "size"};
}

Kind eraserRectKind() {
    return {"eraser rectangle",
            0,
            [](Rng& rng, int, double) {
                auto g = std::make_shared<FGraphicRoundRect>();
                const QRectF r(uniform(rng, 300, 500), uniform(rng, 200, 400), uniform(rng, 1, 80),
                               uniform(rng, 1, 80));
                g->setRect(r);
                return Made{g, describe({r.topLeft(), r.bottomRight()})};
            },
            kOneSize,
            1,
            "size"};
}

TEST_F(GraphicBoundCoverageTest, TextLabelsAndToolGraphicsStayInsideTheBound) {
    unsigned seed = 41;
    for (const Kind& kind :
         {textKind(), nameLabelKind(), selectionFrameKind(), lassoKind(), eraserRectKind()})
        expectCovered(kind, seed++);
}

}  // namespace
