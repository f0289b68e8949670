// A snapshot of the page on screen may take the screen's content picture instead of painting the
// page again: only when the two are the same pixels. The page is built as people build one (strokes,
// shapes, a peer's text, an erased part, a moved selection, an undo) over each kind of background,
// and after every step the content picture is compared with the painted export.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "graphic/f_graphic_manager.h"
#include "model/f_global_data_manager.h"
#include "page/f_page.h"
#include "painter/custom_painter/coordinate_grid_drawable.h"
#include "painter/custom_painter/dot_drawable.h"
#include "painter/custom_painter/empty_bg_drawable.h"
#include "painter/custom_painter/english_drawable.h"
#include "painter/custom_painter/f_page_path_bitmap_drawable.h"
#include "shape_rig.h"
#include "ui/banded_canvas_painter.h"
#include "ui/f_whiteboard_painter.h"

namespace {

using Kind = PointerEvent::Kind;

struct SnapRig : screentest::ShapeRig {
    qint64 t = 1000;

    void command(const char* type, const char* message = "{}") {
        state().onHostCommand(QString::fromLatin1(type), QString::fromLatin1(message));
        frames();
    }
    // A drag between canvas fractions; without `up` the pointer stays down.
    void drag(QPointF from, QPointF to, bool up = true) {
        send(Kind::down, at(from.x(), from.y()), 1, t += 20);
        for (int i = 1; i <= 4; ++i) {
            send(Kind::move, at(from.x() + (to.x() - from.x()) * i / 4, from.y() + (to.y() - from.y()) * i / 4),
                 1, t += 20);
            frames();
        }
        if (up) send(Kind::up, at(to.x(), to.y()), 1, t += 20);
        frames();
    }
    void lasso(const std::vector<QPointF>& loop) {
        send(Kind::down, at(loop[0].x(), loop[0].y()), 1, t += 20);
        for (std::size_t i = 1; i < loop.size(); ++i) send(Kind::move, at(loop[i].x(), loop[i].y()), 1, t += 20);
        send(Kind::up, at(loop.back().x(), loop.back().y()), 1, t += 20);
        frames();
    }
    void peerText() {
        const std::string page = state().currentPage->id.toStdString();
        const auto envelope = ordered_json::parse(
            R"({"a":{"id":"a_text","type":67,"state":2,"a_u_info":{"id":"2002","roleType":2,"isRemoteMode":false,)"
            R"("nickName":"Bob","isCacheMsg":false},"gid":"g_text"},"g":{"id":"g_text","transform":null,"type":30,)"
            R"("delete":1,"props":{"index":0},"nl_p_x":0.3,"nl_p_y":0.7,"curWidth":800,"curHeight":450,)"
            R"("g_text":"Snapshot 文字","g_color":"#20A040","g_fontsize":0.05,"g_p_x":0.3,"g_p_y":0.7,"pt":30},)"
            R"("ts":1700000000000,"a_cp_id":")" +
            page + R"("})");
        ASSERT_TRUE(state().remoteRecords.loadDataForAsync);
        state().remoteRecords.loadDataForAsync(envelope, true);
        frames();
    }
    QSize drawerSize() const {
        const auto& d = GlobalDataManager::instance();
        return {d.drawerWidth, d.drawerHeight};
    }
    std::optional<QImage> content() {
        frames();
        return state().whiteboardPainter->contentAsExport(state().currentPage, drawerSize());
    }
    // What the export paints when it cannot take the content.
    QImage painted() {
        const FPage::GraphicsPainter inPieces = [](QPainter& canvas, const QList<FGraphicPtr>& graphics) {
            BandedCanvasPainter::paint(canvas, graphics);
        };
        return state().currentPage->snapShotToImage(drawerSize().width(), drawerSize().height(), std::nullopt,
                                                    inPieces);
    }
    // `changes`: the step shows on the page (so that it is really compared).
    void expectContentIsExport(const char* step, bool changes = true) {
        const auto shown = content();
        ASSERT_TRUE(shown) << step << ": the content picture was refused";
        const QImage export_ = painted();
        EXPECT_EQ(differing(shown->convertToFormat(QImage::Format_ARGB32_Premultiplied), export_), 0) << step;
        if (changes && !last.isNull()) EXPECT_GT(differing(export_, last), 0) << step << " changed nothing";
        last = export_;
    }
    QImage last;
};

QString writtenPicture(const QTemporaryDir& dir) {
    QImage picture(64, 40, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qRgba(x * 4, y * 6, 200, 255));
    const QString path = dir.filePath(QStringLiteral("bg.png"));
    picture.save(path);
    return path;
}

TEST(SnapshotContent, TheContentPictureIsThePaintedExportOverEveryBackground) {
    QTemporaryDir dir;
    const QString picturePath = writtenPicture(dir);
    struct Case {
        const char* name;
        std::function<FPageBgDrawablePtr()> make;
    };
    const Case cases[] = {
        {"dots", [] { return std::make_shared<DotDrawable>(); }},
        {"empty", [] { return std::make_shared<EmptyBgDrawable>(); }},
        {"lines", [] { return std::make_shared<EnglishDrawable>(); }},
        {"grid", [] { return std::make_shared<CoordinateGridDrawable>(); }},
        {"picture",
         [&] {
             auto picture = std::make_shared<FPagePathBitmapDrawable>();
             picture->localPath = picturePath;
             picture->bgColor = QColor(30, 30, 30);
             return picture;
         }},
        {"none", [] { return FPageBgDrawablePtr(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SnapRig r;
        r.state().currentPage->setBackground(c.make());
        if (auto* picture = dynamic_cast<FPagePathBitmapDrawable*>(r.state().currentPage->bgDrawable.get()))
            ASSERT_TRUE(testsupport::waitUntil([&] { return picture->image.has_value(); }));
        r.expectContentIsExport("background alone");
        r.command("tool_pen", R"({"color":"#FF0000","size":"l"})");
        r.drag({0.1, 0.2}, {0.9, 0.3});
        r.drag({0.2, 0.8}, {0.7, 0.25});
        r.command("tool_highlightpen", R"({"color":"#FFFF00","size":"l"})");
        r.drag({0.1, 0.5}, {0.9, 0.55});
        r.expectContentIsExport("strokes");
        r.tool("rect");
        r.drag({0.3, 0.3}, {0.45, 0.5});
        r.tool("circle");
        r.drag({0.55, 0.3}, {0.7, 0.5});
        r.expectContentIsExport("shapes");
        r.peerText();
        r.expectContentIsExport("a peer's text");
        r.command("tool_eraser");
        r.drag({0.15, 0.1}, {0.2, 0.9});
        r.expectContentIsExport("erased");
        r.command("tool_select");
        r.lasso({{0.25, 0.25}, {0.75, 0.25}, {0.75, 0.6}, {0.25, 0.6}, {0.25, 0.26}});
        r.drag({0.5, 0.4}, {0.45, 0.55});
        r.expectContentIsExport("moved, still selected");
        r.command("tool_pen", R"({"color":"#0000FF","size":"m"})");
        r.expectContentIsExport("moved", false);
        r.command("tool_undo");
        r.expectContentIsExport("undone");
    }
}

// Where the content picture is not what the export paints, the export paints.
TEST(SnapshotContent, TheContentPictureIsRefusedWhereItIsNotTheExport) {
    QTemporaryDir dir;
    const QString picturePath = writtenPicture(dir);
    SnapRig r;
    r.command("tool_pen", R"({"color":"#FF0000","size":"l"})");
    r.drag({0.1, 0.2}, {0.9, 0.3});
    ASSERT_TRUE(r.content());

    // A shape still drawn is in the drawing list, which the export paints, and painted live over
    // the content, which leaves it out. (A stroke still drawn is in neither.)
    const QImage before = r.painted();
    r.tool("rect");
    r.drag({0.3, 0.3}, {0.45, 0.5}, false);
    EXPECT_GT(screentest::ShapeRig::differing(r.painted(), before), 0) << "the export has the shape";
    EXPECT_FALSE(r.content()) << "a shape in progress";
    r.send(Kind::up, r.at(0.45, 0.5), 1, r.t += 20);
    EXPECT_TRUE(r.content()) << "the shape ended";

    // Another size than the content's, and a page not on screen.
    const QSize size = r.drawerSize();
    EXPECT_FALSE(r.state().whiteboardPainter->contentAsExport(r.state().currentPage, size + QSize(1, 0)));
    EXPECT_FALSE(r.state().whiteboardPainter->contentAsExport(FPage::create(), size));

    // A picture background exports its file: refused until the screen shows that file, and once the
    // file is gone.
    auto picture = std::make_shared<FPagePathBitmapDrawable>();
    picture->localPath = picturePath;
    r.state().currentPage->setBackground(picture);
    ASSERT_TRUE(testsupport::waitUntil([&] { return picture->image.has_value(); }));
    EXPECT_TRUE(r.content()) << "the picture shown";
    picture->localPath = dir.filePath(QStringLiteral("other.png"));
    EXPECT_FALSE(r.content()) << "another file named";
    picture->localPath = picturePath;
    ASSERT_TRUE(QFile::remove(picturePath));
    EXPECT_FALSE(r.content()) << "the file removed";
}

}  // namespace
