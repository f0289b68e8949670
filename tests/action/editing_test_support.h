/*
 * Gives editing tests a board that they can fill with simple rectangle graphics and run real
 * action kinds against. A box stores its geometry in relative units and converts to pixels when
 * its bounds or hits are asked for. Actions come from the shared factory with an author attached,
 * the local user unless a test names another. The fixture therefore resets the factory and the
 * global data before it builds each board, and destroys the board before the final data reset.
 */
#pragma once

#include <gtest/gtest.h>

#include <QLineF>
#include <QPainterPath>
#include <QRectF>
#include <memory>
#include <stdexcept>

#include "action/action_test_support.h"
#include "action/f_action_app_generator.h"
#include "graphic/f_graphic.h"
#include "graphic/f_graphic_manager.h"
#include "model/color_text.h"
#include "model/f_global_data_manager.h"
#include "model/f_userinfo.h"
#include "platform/wb_matrix.h"

namespace editingtest {

// A rectangle graphic in relative units with a colour property: enough geometry for selecting,
// transforming, recolouring, copying and deleting. `type` lets it stand for a text (30).
class Box : public FGraphic {
public:
    Box(QRectF relative, int type = 16) : rel(relative), baked(relative), code(type) {}

    // Transforms leave this unchanged and start from it, so calling transformEnd() twice with one
    // matrix gives the same result as calling it once.
    QRectF rel;    // as drawn
    // Bounds and hit tests read this one; it equals rel until a transform is baked in.
    QRectF baked;  // after transformEnd
    int code;
    QString color = QStringLiteral("#000000");
    // Set to false to make clone() return null, for tests of a graphic that cannot be copied.
    bool cloneable = true;

    [[nodiscard]] int getType() const override { return code; }
    void onDraw(QPainter&) override {}
    [[nodiscard]] DirtyRect getBound() const override { return DirtyRect::fromRect(pixelRect()); }
    [[nodiscard]] QRectF pixelRect() const {
        return QRectF(toPixel(baked.topLeft()), toPixel(baked.bottomRight()));
    }
    // The matrix works in pixels, so the rectangle is converted, mapped and converted back. On a
    // 1000 pixel width, a shift by 100 pixels takes a left edge of 0.2 to 0.3. Without a matrix
    // the identity applies and baked returns to rel.
    void transformEnd() override {
        const glm::dmat4 m = transformMatrix.value_or(glm::dmat4(1.0));
        const QRectF px = WbMatrix::mapRect(m, QRectF(toPixel(rel.topLeft()), toPixel(rel.bottomRight())));
        baked = QRectF(toRelative(px.topLeft()), toRelative(px.bottomRight()));
    }
    [[nodiscard]] bool intersect(QPointF a, QPointF b) const override {
        const QRectF r = pixelRect();
        // Needed for a segment that lies wholly inside the box and so crosses no edge.
        if (r.contains(a) || r.contains(b)) return true;
        const QLineF seg(a, b);
        const QLineF edges[] = {{r.topLeft(), r.topRight()},
                                {r.topRight(), r.bottomRight()},
                                {r.bottomRight(), r.bottomLeft()},
                                {r.bottomLeft(), r.topLeft()}};
        for (const QLineF& e : edges) {
            // Bounded means that the crossing lies on both segments, not merely on the endless
            // lines through them.
            if (seg.intersects(e, nullptr) == QLineF::BoundedIntersection) return true;
        }
        return false;
    }
    // Tests corners only: one corner inside the path is enough, while a path that passes between
    // the corners does not count.
    [[nodiscard]] bool intersectPath(const QPainterPath& path) const override {
        const QRectF r = pixelRect();
        return path.contains(r.topLeft()) || path.contains(r.topRight()) || path.contains(r.bottomLeft()) ||
               path.contains(r.bottomRight());
    }
    [[nodiscard]] ordered_json getProps() const override {
        ordered_json props = FGraphic::getProps();
        props["color"] = color;
        return props;
    }
    void modify(const ordered_json& props) override {
        // Validate everything first: a refused map changes nothing.
        const auto newIndex = readIndexProp(props);
        // Stays empty when the map has no colour, which leaves the current one in place.
        std::optional<QString> newColor;
        if (const auto it = props.find("color"); it != props.end()) {
            // The type is checked first, so the value is read as text only when it is a string.
            if (!it->is_string() || !ColorText::parse(it->get<QString>())) {
                throw std::invalid_argument("bad colour");
            }
            newColor = it->get<QString>();
        }
        if (newIndex) index = *newIndex;
        if (newColor) color = *newColor;
    }
    // The copy starts with cloneable set to true, as that flag is not carried over.
    [[nodiscard]] FGraphicPtr clone() const override {
        if (!cloneable) return nullptr;
        auto copy = std::make_shared<Box>(rel, code);
        copyBaseTo(*copy);
        // Has to be copied separately, because the constructor sets it to rel and a baked
        // transform would be lost.
        copy->baked = baked;
        copy->color = color;
        return copy;
    }
};

// A name-label stand-in for the lists (kind 3, no geometry).
class Label : public FGraphic {
public:
    [[nodiscard]] int getType() const override { return 42; }
    void onDraw(QPainter&) override {}
    [[nodiscard]] DirtyRect getBound() const override { return {1, 1, 2, 2}; }
};

// Relative units of drawer pixel (x, y) on the editing board's 1000 x 1000 drawer.
inline QPointF rel(double x, double y) { return {x / 1000, y / 1000}; }

// A board with a local user "me" on a 1000 x 1000 drawer.
struct EditingBoard : actiontest::Board {
    EditingBoard()
        : Board(testsupport::BoardBuilder()
                    .drawerSize(QSize(1000, 1000))
                    .localAuthor(FUserInfo::create("me", FRoleType::owner, "Me"))) {}

    // A box given in pixels, filed on the page.
    std::shared_ptr<Box> box(const QString& gid, QRectF px, const FUserInfoPtr& author = nullptr,
                             int type = 16) {
        // Dividing by 1000 fits the drawer size set in the constructor: 200 pixels become 0.2.
        // Another drawer size would need another divisor.
        auto b = std::make_shared<Box>(
            QRectF(px.x() / 1000, px.y() / 1000, px.width() / 1000, px.height() / 1000), type);
        b->gid = gid;
        // The default author is a clone, so the box does not share its user object with me; an
        // author passed in is shared.
        b->userInfo = author ? author : me->clone();
        b->setCanvasSize(1920, 1080);
        page->graphicManager->addGraphic(b);
        return b;
    }

    std::shared_ptr<Label> label(const QString& gid, const QString& target,
                                 const FUserInfoPtr& author = nullptr) {
        auto l = std::make_shared<Label>();
        l->gid = gid;
        // Linked by id alone; nothing here checks that such a graphic is on the page.
        l->targetGid = target;
        l->kind = FGraphic::kindNameLabel;
        l->userInfo = author ? author : me->clone();
        page->graphicManager->addGraphic(l);
        return l;
    }

    template <class A>
    std::shared_ptr<A> make(int code, const FUserInfoPtr& author = nullptr) {
        // Gives null when the factory makes nothing for the code or makes a kind other than A.
        return std::dynamic_pointer_cast<A>(
            FActionAppGenerator::generateActionWithUserInfo(page, code, author ? author : me));
    }

    [[nodiscard]] bool inHistory(const FActionPtr& action) const {
        // Compares pointers, so another action with an equal id does not count as found.
        for (const auto& a : page->actionManager->getActions()) {
            if (a == action) return true;
        }
        return false;
    }
};

// Every test on a fresh board, with the board model and the action factory reset around it.
class EditingFixture : public ::testing::Test {
protected:
    void SetUp() override {
        GlobalDataManager::resetForTest();
        FActionAppGenerator::resetForTest();
        board = std::make_unique<EditingBoard>();
    }
    void TearDown() override {
        // The board goes first, so that it is not torn down after the global data has been reset.
        board.reset();
        GlobalDataManager::resetForTest();
    }
    std::unique_ptr<EditingBoard> board;
};

}  // namespace editingtest
