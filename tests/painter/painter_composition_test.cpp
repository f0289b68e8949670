#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <cmath>
#include <vector>

#include "action/f_action_draw_trace.h"
#include "graphic/f_graphic_trace.h"
#include "graphic/pen/pen_point.h"
#include "message/f_simple_drawer_msg.h"
#include "message/kiv_drawer_draw_trace_msg.h"
#include "message/kiv_drawer_message_type.h"
#include "message/kiv_page_msg.h"
#include "message/queue/f_simple_message_queue.h"
#include "model/f_global_data_manager.h"
#include "painter/custom_painter/empty_bg_drawable.h"
#include "painter/custom_painter/f_page_path_bitmap_drawable.h"
#include "painter_test_support.h"
#include "support/recording_drawer.h"
#include "support/test_support.h"

using namespace paintertest;

namespace {

using testsupport::kRed;
using testsupport::kBlue;
using testsupport::kGreen;
constexpr QRgb kNone = 0x00000000;

class PainterCompositionTest : public ::testing::Test {
protected:
    void SetUp() override { GlobalDataManager::resetForTest(); }
    void TearDown() override { GlobalDataManager::resetForTest(); }
};

FGraphicListRef drawingList(const FPagePtr& page) { return FActionNormalDrawer::drawingListOf(page); }

// A rig whose page background is one plain colour, transparent by default, so that the pixels
// away from the graphics are known.
struct PlainRig : PainterRig {
    explicit PlainRig(QColor colour = Qt::transparent) {
        auto bg = std::make_shared<EmptyBgDrawable>();
        bg->bgColor = colour;
        page->setBackground(bg);
        drain();
    }
};

void post(PainterRig& rig, FDrawerType step, FGraphicPtr live, FGraphicListRef graphics,
          bool isDelete = false, FGraphicListRef overlay = nullptr) {
    rig.screen.setupRectList({}, step, std::move(live), QPainter::CompositionMode_Source, false,
                             overlay ? overlay : FRedrawModel::emptyList(), std::move(graphics), rig.page,
                             isDelete);
}

// Every re-recording step must give the pixels of a full redraw of the page as it now stands, on a
// transparent background as on an opaque one. A graphic recorded into the
// content and then deleted must be gone in both cases.
TEST_F(PainterCompositionTest, ReRecordingStepsMatchAFullRedrawAndDropDeletedGraphics) {
    struct Case {
        const char* name;
        FDrawerType step;
        int liveType;  // 0: no live graphic
        bool isDelete;
    };
    const std::vector<Case> cases = {
        {"end delete", FDrawerType::end, 0, true},
        {"end eraser area", FDrawerType::end, FGraphicType::typePathRect, false},
        {"undo", FDrawerType::undo, 0, false},
        {"undo delete", FDrawerType::undo, 0, true},
        {"redo", FDrawerType::redo, 0, false},
        {"redo trace", FDrawerType::redo, FGraphicType::typeTrace, false},
        {"redo delete", FDrawerType::redo, 0, true},
        {"invalidate", FDrawerType::invalidate, 0, false},
        {"reCreate", FDrawerType::reCreate, FGraphicType::typePathRect, false},
        {"selected", FDrawerType::selected, 0, false},
        {"copy", FDrawerType::copy, 0, false},
    };
    for (const bool opaque : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (opaque ? " opaque" : " transparent"));
            PlainRig rig(opaque ? QColor(Qt::green) : QColor(Qt::transparent));
            auto deleted = box(QRectF(10, 10, 30, 30), Qt::red);
            auto kept = box(QRectF(50, 10, 30, 30), Qt::blue);
            auto front = box(QRectF(60, 20, 30, 30), Qt::red);  // over `kept`: z order must survive
            rig.add(deleted);
            rig.add(kept);
            rig.add(front);
            rig.drain();
            const QImage before = rig.fullRedraw();
            ASSERT_EQ(before.pixel(20, 20), kRed);

            deleted->visible = false;
            FGraphicPtr live;
            if (c.liveType != 0) live = box(QRectF(150, 60, 10, 10), Qt::black, c.liveType);
            post(rig, c.step, live, drawingList(rig.page), c.isDelete);
            const QImage frame = rig.frame();
            const QImage content = rig.painter.getContentLayer()->getImage();
            const QImage full = rig.fullRedraw();

            const QRgb bg = opaque ? kGreen : kNone;
            EXPECT_EQ(frame.pixel(20, 20), bg);
            EXPECT_EQ(content.pixel(20, 20), bg);
            EXPECT_EQ(frame.pixel(55, 15), kBlue);
            EXPECT_EQ(frame.pixel(70, 30), kRed);
            for (const QPoint p : {QPoint(20, 20), QPoint(55, 15), QPoint(70, 30), QPoint(120, 80)}) {
                EXPECT_EQ(frame.pixel(p), full.pixel(p)) << p.x() << "," << p.y();
            }
        }
    }
}

// Finished graphics recorded into the content are painted together at its next read, many of them
// in pieces on several threads: the picture is the one a full redraw paints, and a full redraw
// that comes first paints them once, not twice.
TEST_F(PainterCompositionTest, RecordedGraphicsJoinTheContentAsAFullRedrawPaintsThem) {
    const auto strokes = [](PainterRig& rig, int count) {
        std::vector<FGraphicPtr> made;
        for (int k = 0; k < count; ++k) {
            auto t = std::make_shared<FGraphicTrace>();
            t->gid = QStringLiteral("s%1").arg(k);
            t->setPen(PenType::NORMALPEN);
            t->setPenColor(k % 2 ? QColor(255, 0, 0) : QColor(0, 0, 255));
            t->alpha = 160;
            t->setPenSize(3);
            t->setCanvasSize(200, 100);
            QList<PenPoint> points;
            // Steep and overlapping, so they cross the pieces' edges and each other.
            for (int i = 0; i < 20; ++i) {
                const double x = 10 + (k * 37) % 170 + 8 * std::sin(i * 0.5 + k);
                points.append(PenPoint(QPointF(x / 200.0, (5 + (k * 13) % 20 + i * 3.5) / 100.0), 1000 + 16 * i, 0.5));
            }
            t->setPointList(points);
            t->setTransformedPointList();
            rig.add(t);
            made.push_back(t);
        }
        return made;
    };
    for (const int count : {5, 60}) {
        SCOPED_TRACE(count);
        PlainRig rig(Qt::white);
        rig.fullRedraw();
        const QImage blank = rig.painter.getContentLayer()->getImage().copy();
        rig.painter.recordIntoContent(strokes(rig, count));
        const QImage recorded = rig.painter.getContentLayer()->getImage().copy();
        ASSERT_FALSE(recorded == blank);
        rig.fullRedraw();
        EXPECT_TRUE(rig.painter.getContentLayer()->getImage() == recorded);

        PlainRig again(Qt::white);
        again.fullRedraw();
        again.painter.recordIntoContent(strokes(again, count));
        again.fullRedraw();
        EXPECT_TRUE(again.painter.getContentLayer()->getImage() == recorded);
    }
}

// Steps that only draw over the content leave the content layer as it was, and their cost does not
// depend on the page: the live graphic and the lists of the model are drawn over one image.
TEST_F(PainterCompositionTest, LiveStepsDrawOverTheContentWithoutRecordingIntoIt) {
    PlainRig rig;
    auto finished = box(QRectF(10, 10, 20, 20), Qt::red);
    rig.add(finished);
    // The page's name labels are painted over every frame, whatever its step.
    auto label = box(QRectF(150, 10, 20, 20), Qt::green);
    label->kind = FGraphic::kindNameLabel;
    rig.add(label);
    rig.fullRedraw();

    struct Case {
        const char* name;
        FDrawerType step;
        int liveType;
        QRgb atFinished;  // what the frame shows where the finished graphic is
        QRgb atLive;
    };
    const std::vector<Case> cases = {
        {"trace doing", FDrawerType::doing, FGraphicType::typeTrace, kRed, kBlue},
        {"trace end", FDrawerType::end, FGraphicType::typeTrace, kRed, kBlue},
        {"shape doing", FDrawerType::doing, FGraphicType::typeQuadrilateral, kRed, kBlue},
        {"start", FDrawerType::start, FGraphicType::typeQuadrilateral, kRed, kBlue},
        {"addName", FDrawerType::addName, FGraphicType::typeQuadrilateral, kRed, kNone},
        // The eraser shape shows the background and the model's graphics, not the old content.
        {"eraser doing", FDrawerType::doing, FGraphicType::typeRoundRect, kNone, kBlue},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto live = box(QRectF(100, 10, 20, 20), Qt::blue, c.liveType);
        // Strokes in progress come as the graphics list, labels as the overlay.
        auto graphics = std::make_shared<const QList<FGraphicPtr>>(QList<FGraphicPtr>{live});
        auto overlay = FActionNormalDrawer::nameLabelsOf(rig.page);
        const bool listLive =
            c.liveType == FGraphicType::typeTrace || c.liveType == FGraphicType::typeRoundRect;
        post(rig, c.step, live, listLive ? graphics : FRedrawModel::emptyList(), false, overlay);
        const QImage frame = rig.frame();
        EXPECT_EQ(frame.pixel(20, 20), c.atFinished);
        EXPECT_EQ(frame.pixel(110, 20), c.atLive);
        EXPECT_EQ(frame.pixel(160, 20), kGreen);
        const QImage& content = rig.painter.getContentLayer()->getImage();
        EXPECT_EQ(content.pixel(20, 20), kRed);
        EXPECT_EQ(content.pixel(110, 20), kNone);
        EXPECT_EQ(content.pixel(160, 20), kNone) << "labels never enter the content";
    }
    // Neither flags nor a model: the content and the labels.
    const QImage plain = rig.frame();
    EXPECT_EQ(plain.pixel(20, 20), kRed);
    EXPECT_EQ(plain.pixel(110, 20), kNone);
    EXPECT_EQ(plain.pixel(160, 20), kGreen);
}

TEST_F(PainterCompositionTest, FirstPaintResizesCentresAndSetsTheDrawerSize) {
    testsupport::FakeScreen screen;
    screen.canvasSize = QSizeF(1600, 900);
    screen.windowSize = QSizeF(1920, 1080);
    screen.pageManager = std::make_shared<FPageManager>(1920, 1080);
    FWhiteBoardPainter painter;
    painter.setWhiteboardStatus(&screen);
    // No flag at all: the painter's own canvas size is still zero, so this is a resize paint.
    screen.frame(painter);
    const auto& data = GlobalDataManager::instance();
    EXPECT_EQ(data.drawerWidth, 1600);
    EXPECT_EQ(data.drawerHeight, 900);
    EXPECT_DOUBLE_EQ(data.canvasOffsetX, 160);
    EXPECT_DOUBLE_EQ(data.canvasOffsetY, 90);
    EXPECT_EQ(painter.canvasSize, QSizeF(1600, 900));
    EXPECT_EQ(screen.selectionStops, 1);
    ASSERT_TRUE(painter.contentLayer);
    EXPECT_EQ(painter.getContentLayer()->getImage().size(), QSize(1600, 900));
}

// The screen has its size before the painter is attached: the layers it makes then and the
// background painted into them have one size, so the first frame shows the whole background.
TEST_F(PainterCompositionTest, APainterAttachedToASizedScreenPaintsTheWholeBackgroundFirst) {
    for (bool frameResizes : {true, false}) {
        SCOPED_TRACE(frameResizes ? "first frame a resize" : "first frame a full redraw");
        testsupport::FakeScreen screen;
        screen.canvasSize = QSizeF(320, 180);
        screen.windowSize = QSizeF(400, 240);
        screen.pageManager = std::make_shared<FPageManager>(1920, 1080);
        const auto page = FPage::create();
        screen.pageManager->addPage(page);
        screen.pageManager->selectPage(0);
        ASSERT_TRUE(page->bgDrawable);
        FWhiteBoardPainter painter;
        page->setPainter(&painter);
        painter.setWhiteboardStatus(&screen);
        if (frameResizes) {
            screen.redraws.requestResize();
        } else {
            screen.redraws.requestFullRedraw();
        }
        const QImage first = screen.frame(painter);
        QImage expected(first.size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        {
            QPainter p(&expected);
            page->bgDrawable->draw(p, screen.canvasSize);
        }
        ASSERT_EQ(first.size(), QSize(320, 180));
        int differing = 0;
        for (int y = 0; y < first.height(); ++y)
            for (int x = 0; x < first.width(); ++x) differing += first.pixel(x, y) != expected.pixel(x, y);
        EXPECT_EQ(differing, 0);
        EXPECT_EQ(painter.bgLayer->getImage().size(), QSize(320, 180));
        page->setPainter(nullptr);
    }
}

// A resize of the same size keeps the content as recorded; with the remote-size flag set the
// layers are rebuilt from the page and the flag is cleared.
TEST_F(PainterCompositionTest, SameSizeResizeKeepsTheLayersUnlessTheRemoteSizeChanged) {
    PainterRig rig;
    auto unrecorded = box(QRectF(10, 10, 20, 20), Qt::red);
    rig.add(unrecorded);  // in the page, not yet in the content
    rig.screen.redraws.requestResize();
    EXPECT_NE(rig.frame().pixel(20, 20), kRed) << "the page's background only";
    GlobalDataManager::instance().remoteSizeChanged = true;
    rig.screen.redraws.requestResize();
    EXPECT_EQ(rig.frame().pixel(20, 20), kRed);
    EXPECT_FALSE(GlobalDataManager::instance().remoteSizeChanged);
    // A full-redraw request and a resize before one frame: the frame is both.
    auto later = box(QRectF(50, 10, 20, 20), Qt::blue);
    rig.add(later);
    rig.screen.redraws.requestFullRedraw();
    rig.screen.redraws.requestResize();
    EXPECT_EQ(rig.frame().pixel(60, 20), kBlue);
}

TEST_F(PainterCompositionTest, OnInfiniteBoardTheResizeRefitsThroughTheScreen) {
    GlobalDataManager::instance().isInfinity = true;
    PainterRig rig;
    EXPECT_EQ(rig.screen.allTransforms, 1);
}

TEST_F(PainterCompositionTest, AnIdADrawerRegisteredNeverReachesThePaintersOwnHandling) {
    PainterRig rig;
    auto drawer = std::make_unique<testsupport::RecordingDrawer>(
        &rig.painter, std::initializer_list<int>{KIVDrawerMessageType::redraw});
    auto* seen = drawer.get();
    rig.painter.addDrawer(std::move(drawer));
    const int before = rig.screen.redrawRequests;
    rig.painter.onDoingMessage(std::make_shared<FSimpleDrawerMsg>(KIVDrawerMessageType::redraw));
    EXPECT_EQ(seen->handled.size(), 1u);
    EXPECT_EQ(rig.screen.redrawRequests, before);
    // Without such a drawer, each of the full-redraw ids asks the screen for one.
    for (const int id : {KIVDrawerMessageType::first_draw, KIVDrawerMessageType::enter_draw}) {
        rig.painter.onDoingMessage(std::make_shared<FSimpleDrawerMsg>(id));
    }
    EXPECT_EQ(rig.screen.redrawRequests, before + 2);
    // A page-manager swap: the layers follow the canvas size, then everything is redrawn.
    rig.painter.getContentLayer()->resizeLayer(10, 10);
    rig.painter.relayoutDrawer();
    rig.drain();
    EXPECT_EQ(rig.screen.redrawRequests, before + 3);
    EXPECT_EQ(rig.painter.getContentLayer()->width, 200);
}

TEST_F(PainterCompositionTest, PageResetEmptiesThePageAndRedrawsItInFull) {
    PlainRig rig;
    auto g = box(QRectF(10, 10, 20, 20), Qt::red);
    rig.add(g);
    rig.fullRedraw();
    const int before = rig.screen.redrawRequests;
    rig.painter.requestDraw(std::make_shared<FSimpleDrawerMsg>(KIVDrawerMessageType::page_reset, rig.page));
    rig.drain();
    EXPECT_TRUE(rig.graphics().drawingList.isEmpty());
    EXPECT_EQ(rig.screen.redrawRequests, before + 1);
    EXPECT_EQ(rig.frame().pixel(20, 20), kNone);
}

TEST_F(PainterCompositionTest, BackgroundChangeRedrawsOnlyWithAGraphicManager) {
    PainterRig rig;
    auto bg = std::make_shared<EmptyBgDrawable>();
    bg->bgColor = QColor(Qt::green);
    rig.page->setBackground(bg);
    const int before = rig.screen.redrawRequests;
    rig.drain();
    EXPECT_EQ(rig.screen.redrawRequests, before + 1);
    EXPECT_EQ(rig.frame().pixel(5, 5), kGreen);
    // The board rectangle becomes the first dirty generation.
    ASSERT_EQ(rig.painter.dirtyRects1.size(), 1u);
    EXPECT_EQ(rig.painter.dirtyRects1.front(), DirtyRect(0, 0, 200, 100));

    rig.page->graphicManager.reset();
    rig.painter.onDoingMessage(std::make_shared<FSimpleDrawerMsg>(KIVDrawerMessageType::bg_changed));
    EXPECT_EQ(rig.screen.redrawRequests, before + 1);
}

// The page on screen changes: the old one gives up the painter (even though it was never
// reloaded, like the start-up page), the new one takes it and is loaded, and all is redrawn.
TEST_F(PainterCompositionTest, PageChangeMovesThePainterAndRedrawsTheNewPage) {
    PainterRig rig;
    auto other = FPage::create();
    auto g = box(QRectF(10, 10, 20, 20), Qt::red);
    other->graphicManager->addGraphic(g);
    rig.screen.pageManager->addPage(other);
    rig.screen.pageManager->selectPage(1);
    auto data = std::make_shared<PageChangeData>();
    data->oldPage = rig.page;
    data->newPage = other;
    rig.painter.requestDraw(std::make_shared<KIVPageMsg>(KIVDrawerMessageType::fpage_change, data));
    rig.drain();
    EXPECT_EQ(rig.page->painter, nullptr);
    EXPECT_EQ(other->painter, &rig.painter);
    EXPECT_TRUE(other->isLoaded);
    EXPECT_EQ(rig.frame().pixel(20, 20), kRed);
}

// A picture background set on the page on screen is decoded after the call, asks for its own
// redraw, and then fills the background layer (fitted: 20 x 10 on 200 x 100 covers it all). Off
// screen it is kept undecoded until its page is loaded, and announces nothing.
TEST_F(PainterCompositionTest, PictureBackgroundOfThePageOnScreenIsDrawnOnceDecoded) {
    QTemporaryDir dir;
    QImage red(20, 10, QImage::Format_ARGB32);
    red.fill(Qt::red);
    const QString file = dir.filePath(QStringLiteral("bg.png"));
    ASSERT_TRUE(red.save(file));

    for (const QString& path : {file, QStringLiteral("assets/images/selected_rotate.png")}) {
        SCOPED_TRACE(path.toStdString());
        PainterRig rig;
        auto picture = std::make_shared<FPagePathBitmapDrawable>();
        picture->localPath = path;
        // Counted from before the change: the queue may already hand out the decoded picture's
        // message while the test waits for the decode.
        const int before = rig.screen.redrawRequests;
        rig.page->setBackground(picture);
        ASSERT_TRUE(testsupport::waitUntil([&] { return picture->image.has_value(); }));
        rig.drain();
        EXPECT_EQ(rig.screen.redrawRequests, before + 1);
        const QImage frame = rig.frame();
        if (path == file) {
            EXPECT_EQ(frame.pixel(100, 50), kRed);
            EXPECT_EQ(frame.pixel(2, 2), kRed);
        } else {
            EXPECT_NE(frame, QImage(frame.size(), frame.format()));
        }
    }

    // Off screen only the path is kept: a decode under way would be dropped, and none starts.
    PainterRig rig;
    auto off = FPage::create();
    auto picture = std::make_shared<FPagePathBitmapDrawable>();
    picture->localPath = file;
    off->setBackground(picture);
    EXPECT_TRUE(picture->isUnloaded);
    EXPECT_FALSE(picture->image);
    off->reload();
    ASSERT_TRUE(testsupport::waitUntil([&] { return picture->image.has_value(); }));
    EXPECT_EQ(picture->painter, nullptr);
    EXPECT_TRUE(rig.painter.messageQueue->queue.empty());
}

// A real stroke through its drawer on a transparent background: ended into the
// content, undone away, redone back under the graphic drawn after it.
TEST_F(PainterCompositionTest, StrokeEndUndoRedoThroughTheTraceDrawer) {
    // Pen widths are in whiteboard pixels: make them canvas pixels.
    GlobalDataManager::instance().boardWidth = 200;
    GlobalDataManager::instance().boardHeight = 100;
    PlainRig rig;
    auto trace = std::make_shared<FGraphicTrace>();
    trace->gid = QStringLiteral("t1");
    trace->setCanvasSize(200, 100);
    trace->setPen(PenType::NORMALPEN);
    trace->setPenColor(Qt::black);
    trace->setPenSize(6);
    QList<PenPoint> points;
    for (int i = 0; i <= 8; ++i) points.append(PenPoint(QPointF(0.1 + i * 0.1, 0.2), 1000 + i * 20));
    trace->setPointList(points);
    trace->kind = FGraphic::kindInProgress;
    rig.add(trace);
    auto action = std::make_shared<FActionDrawTrace>(rig.page);
    action->graphic = trace;
    const auto send = [&](int type) {
        rig.painter.requestDraw(std::make_shared<KIVDrawerDrawTraceMsg>(type, action));
        rig.drain();
        return rig.frame();
    };
    const auto inked = [](const QImage& image, int x, int y) { return qAlpha(image.pixel(x, y)) > 200; };

    const QImage ended = send(KIVDrawerMessageType::drawtrace_end);
    EXPECT_TRUE(inked(ended, 40, 20));
    EXPECT_TRUE(inked(rig.painter.getContentLayer()->getImage(), 40, 20));

    rig.add(box(QRectF(90, 10, 20, 20), Qt::red));  // above the stroke
    rig.fullRedraw();
    const QImage undone = send(KIVDrawerMessageType::drawtrace_undo);
    EXPECT_FALSE(inked(undone, 40, 20));
    EXPECT_EQ(undone.pixel(100, 20), kRed);

    const QImage redone = send(KIVDrawerMessageType::drawtrace_redo);
    EXPECT_TRUE(inked(redone, 40, 20));
    EXPECT_EQ(redone.pixel(100, 20), kRed);
    const QImage full = rig.fullRedraw();
    for (const QPoint p : {QPoint(40, 20), QPoint(100, 20), QPoint(150, 60)}) {
        EXPECT_EQ(redone.pixel(p), full.pixel(p)) << p.x() << "," << p.y();
    }
}

TEST_F(PainterCompositionTest, StepNamesInTheRepaintLog) {
    testsupport::LogCapture log;
    PainterRig rig;
    post(rig, FDrawerType::undo, nullptr, drawingList(rig.page));
    rig.frame();
    post(rig, FDrawerType::copy, nullptr, drawingList(rig.page));
    rig.frame();
    EXPECT_TRUE(log.contains(QStringLiteral("---f whiteboard painter redraw undo")));
    EXPECT_TRUE(log.contains(QStringLiteral("---f whiteboard painter redraw FDrawerType.copy")));
}

}  // namespace
