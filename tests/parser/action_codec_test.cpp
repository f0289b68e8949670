/*
 * Checks that actions written as JSON records by the remote savers come back whole from the remote
 * loaders, and how the loaders answer records that are incomplete or malformed. The round-trip
 * tests build an action on one page, write it, read it into a second page holding the same ids and
 * write it again, comparing the texts. The other tests hand literal records to the loaders and
 * look at the action, at the page, or at both. A loader resolves graphic ids against the page it
 * is given and may hide, add or recolour graphics there, so a page carries the effects of earlier
 * loads. A bad record ends in one of three ways: an action without the unreadable part, a null
 * action, or a RecordError.
 */
#include <cmath>
#include <functional>
#include <random>
#include <regex>

#include "action/f_action_clear_all.h"
#include "action/f_action_copy.h"
#include "action/f_action_delete.h"
#include "action/f_action_draw_arrow_line.h"
#include "action/f_action_draw_capsule.h"
#include "action/f_action_draw_circle.h"
#include "action/f_action_draw_hexagon.h"
#include "action/f_action_draw_line.h"
#include "action/f_action_draw_parallelogram.h"
#include "action/f_action_draw_pentagon.h"
#include "action/f_action_draw_rect.h"
#include "action/f_action_draw_rhombus.h"
#include "action/f_action_draw_text.h"
#include "action/f_action_draw_trace.h"
#include "action/f_action_draw_triangle.h"
#include "action/f_action_modify_graphic.h"
#include "action/f_action_rect_erasure.h"
#include "action/f_action_redo4_remote.h"
#include "action/f_action_transform_graphic.h"
#include "action/f_action_undo4_remote.h"
#include "graphic/f_graphic_arrow_line.h"
#include "graphic/f_graphic_capsule.h"
#include "graphic/f_graphic_circle.h"
#include "graphic/f_graphic_hexagon.h"
#include "graphic/f_graphic_line.h"
#include "graphic/f_graphic_name_label.h"
#include "graphic/f_graphic_pentagon.h"
#include "graphic/f_graphic_quadrilateral.h"
#include "graphic/f_graphic_text.h"
#include "graphic/f_graphic_trace.h"
#include "graphic/f_graphic_triangle.h"
#include "parser/f_simple_loader4_remote.h"
#include "parser/f_simple_saver4_remote.h"
#include "parser/record_error.h"
#include "parser_test_support.h"
#include "platform/wb_matrix.h"

using namespace parsertest;

namespace {

// Each test gets its own saver, loader and author. The helpers build pages with known ids and
// finished actions with fixed values, so that expected texts can be written out in full.
class ActionCodecTest : public ParserTest {
protected:
    // Holds the savers by action type; save() goes through its actionManagerSaver, and the last
    // test calls two of them directly.
    FSimpleSaver4Remote saver;
    FSimpleLoader4Remote loader;
    // As a peer's author reads back: remote, from a cached message.
    FUserInfoPtr author = [] {
        // The last argument makes the user remote. The round trip expects isRemoteMode again on
        // the author read back from the record.
        auto u = FUserInfo::create("2002", FRoleType::participant, "Bob", true);
        u->isCacheMsg = true;
        return u;
    }();

    // A page holding one graphic of every kind, "g_<type>", and a name label for the line.
    FPagePtr board() {
        // Every call makes a separate page with the same ids, so a record written from one board
        // resolves on another without the two sharing graphics.
        FPagePtr p = page();
        add<FGraphicTrace>(p, "g_1");
        auto line = add<FGraphicLine>(p, "g_9");
        // The copy test counts on these relative points: a shift of 0.1 and 0.2 takes the first
        // one from (0.1, 0.1) to (0.2, 0.3).
        line->points = {QPointF(0.1, 0.1), QPointF(0.2, 0.2)};
        add<FGraphicCircle>(p, "g_12");
        add<FGraphicArrowLine>(p, "g_13");
        add<FGraphicTriangle>(p, "g_14");
        add<FGraphicHexagon>(p, "g_15");
        add<FGraphicQuadrilateral>(p, "g_16");
        add<FGraphicText>(p, "g_30");
        add<FGraphicPentagon>(p, "g_43");
        add<FGraphicCapsule>(p, "g_45");
        auto label = std::make_shared<FGraphicNameLabel>();
        label->gid = "label_9";
        // Ties the label to the line. Clearing g_9 takes label_9 with it through this id, even
        // when the record does not name the label.
        label->targetGid = "g_9";
        p->graphicManager->addGraphic(label);
        return p;
    }
    // Gives null for an id the page does not hold, which the tests use to show that nothing was
    // added.
    static FGraphicPtr gr(const FPagePtr& p, const QString& gid) { return p->graphicManager->getGraphicById(gid); }

    // value() throws when the saver answers nullopt, so a kind that cannot be written fails the
    // test here and not in a later comparison.
    ordered_json save(const FActionPtr& a) const {
        return saver.actionManagerSaver->getActionSaver(a->getType())->save4Remote(a).value();
    }
    // The loader is chosen by the record's own "type", and at() throws if that key is absent. The
    // result is null when the loader refuses the record without raising.
    FActionPtr load(const FPagePtr& p, const ordered_json& record) const {
        return loader.actionManagerLoader->getActionLoader(record.at("type").get<int>())->load4Remote(p, record);
    }
    // An ended action with a fixed id and the shared author. The kind's own fields are left to the
    // caller, which must set them before saving.
    template <class A>
    std::shared_ptr<A> make(const FPagePtr& p) {
        auto a = std::make_shared<A>(p);
        a->id = "a_1";
        a->state = FAction::kStateEnded;
        a->userInfo = author;
        return a;
    }
    // Returns a maker, not an action: the graphic is looked up when the maker runs, on the page it
    // is given. The cast yields null if gid names a graphic of another class, so G must match what
    // board() stored under that id.
    template <class A, class G>
    std::function<FActionPtr(const FPagePtr&)> drawing(const QString& gid) {
        return [this, gid](const FPagePtr& p) {
            auto a = make<A>(p);
            a->graphic = std::dynamic_pointer_cast<G>(gr(p, gid));
            return a;
        };
    }
};

TEST_F(ActionCodecTest, EveryKindSurvivesARoundTrip) {
    // Makers take the page as a parameter because each one runs on its own new board. Rect,
    // parallelogram and rhombus share g_16, since all three draw an FGraphicQuadrilateral.
    std::vector<std::function<FActionPtr(const FPagePtr&)>> makers = {
        drawing<FActionDrawTrace, FGraphicTrace>("g_1"),
        drawing<FActionDrawLine, FGraphicLine>("g_9"),
        drawing<FActionDrawArrowLine, FGraphicArrowLine>("g_13"),
        drawing<FActionDrawCircle, FGraphicCircle>("g_12"),
        drawing<FActionDrawRect, FGraphicQuadrilateral>("g_16"),
        drawing<FActionDrawTriangle, FGraphicTriangle>("g_14"),
        drawing<FActionDrawHexagon, FGraphicHexagon>("g_15"),
        drawing<FActionDrawParallelogram, FGraphicQuadrilateral>("g_16"),
        drawing<FActionDrawPentagon, FGraphicPentagon>("g_43"),
        drawing<FActionDrawRhombus, FGraphicQuadrilateral>("g_16"),
        drawing<FActionDrawCapsule, FGraphicCapsule>("g_45"),
        drawing<FActionDrawText, FGraphicText>("g_30"),
        [this](const FPagePtr& p) {
            auto a = make<FActionRectErasure>(p);
            // This stroke exists on the writing page alone. The reading board has no g_new, so the
            // loader has to build it from the record for the second text to match.
            auto stroke = std::make_shared<FGraphicTrace>();
            stroke->gid = "g_new";
            stroke->setPointList({PenPoint(QPointF(0.4, 0.4))});
            p->graphicManager->addGraphic(stroke);
            // A stroke new to the page stands beside g_12, which the reading board already holds,
            // so both cases pass through the created list.
            a->createdGraphics = {stroke, gr(p, "g_12")};
            a->erasedGraphics = {gr(p, "g_1")};
            return a;
        },
        [this](const FPagePtr& p) {
            auto a = make<FActionClearAll>(p);
            a->graphics = {gr(p, "g_9"), gr(p, "label_9")};
            a->clearType = FClearAllEnum::otherType;
            return a;
        },
        [this](const FPagePtr& p) {
            auto a = make<FActionTransformGraphic>(p);
            a->graphics = {gr(p, "g_9"), gr(p, "g_12")};
            // The scaling applies first and the translation after it, so the shift stays 800 by
            // 225. In the opposite order it would be doubled to 1600 by 450.
            a->totalMatrix = WbMatrix::translation(800, 225) * WbMatrix::scaling(2, 2);
            a->transType = TransformType::scale;
            return a;
        },
        [this](const FPagePtr& p) {
            auto a = make<FActionDelete>(p);
            a->graphics = {gr(p, "g_9"), gr(p, "g_30")};
            return a;
        },
        [this](const FPagePtr& p) {
            auto a = make<FActionCopy>(p);
            a->offsetRatio = QPointF(0.03125, 0.05);
            auto copy = gr(p, "g_9")->clone();
            // The id carries its source: the part before "_c_" is g_9, which the loader finds on
            // its own page and clones. The copy is not added to the writing page, as the saver
            // works from the action's list.
            copy->gid = "g_9_c_656667_12";
            a->copies = {copy};
            return a;
        },
        [this](const FPagePtr& p) {
            auto a = make<FActionModifyGraphic>(p);
            a->graphics = {gr(p, "g_9")};
            a->originalProps = J(R"({"g_9":{"color":"#000000"}})");
            a->modifiedProps = J(R"({"g_9":{"color":"#00BF50"}})");
            return a;
        },
        [this](const FPagePtr& p) {
            auto a = make<FActionUndo4Remote>(p);
            a->undoActionId = "a_0";
            return a;
        },
        [this](const FPagePtr& p) {
            auto a = make<FActionRedo4Remote>(p);
            a->redoActionId = "a_0";
            return a;
        },
    };
    // Twelve drawing kinds and eight others. A maker lost from the list would otherwise go
    // unnoticed, as the loop would just run fewer times.
    ASSERT_EQ(makers.size(), 20u);
    for (const auto& makeAction : makers) {
        const FActionPtr original = makeAction(board());
        const ordered_json first = save(original);
        SCOPED_TRACE(first.dump());
        // Loading needs a board of its own: the maker may have changed the first one, as the
        // erasure maker does by adding g_new.
        const FPagePtr target = board();
        const FActionPtr back = load(target, first);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->getType(), original->getType());
        EXPECT_EQ(back->id, "a_1");
        EXPECT_EQ(back->state, FAction::kStateEnded);
        ASSERT_TRUE(back->userInfo);
        EXPECT_EQ(back->userInfo->veskNumber, "2002");
        EXPECT_EQ(back->userInfo->roleType, FRoleType::participant);
        EXPECT_EQ(back->userInfo->nickName, "Bob");
        EXPECT_TRUE(back->userInfo->isRemoteMode);
        EXPECT_TRUE(back->sendToRemote);
        EXPECT_EQ(back->getPage(), target);
        // Comparing the second text with the first covers the fields special to each kind, which
        // the checks above do not read. ordered_json keeps insertion order, so a change in key
        // order fails as well.
        EXPECT_EQ(save(back).dump(), first.dump());
    }
}

// Pins the exact text, including key order and number format, which a round trip cannot do: a
// saver and loader that changed together would still agree with each other.
TEST_F(ActionCodecTest, TransformAndCopyRecordTexts) {
    const FPagePtr p = board();
    auto t = make<FActionTransformGraphic>(p);
    t->graphics = {gr(p, "g_9")};
    // The record holds the shift as a share of the drawer: 800 / 1600 = 0.5 and 225 / 900 = 0.25.
    // The curWidth and curHeight written beside it play no part in that division.
    t->totalMatrix = WbMatrix::translation(800, 225);
    t->transType = TransformType::translate;
    const std::string user = author->toMap().dump();
    EXPECT_EQ(save(t).dump(), R"({"id":"a_1","type":7,"state":2,"a_u_info":)" + user +
                                  R"(,"curWidth":3840,"curHeight":2160,"g_id_list":["g_9"],)"
                                  R"("m_list":[1.0,0.0,0.0,1.0,0.5,0.25],"m_last_list":[1.0,0.0,0.0,1.0,0.5,0.25],)"
                                  R"("g_trans_type":0})");
    // An identity matrix is written by leaving out both "m_list" and "m_last_list". The loader
    // reads an absent list as identity, so nothing is lost.
    t->totalMatrix = glm::dmat4(1.0);
    EXPECT_EQ(save(t).dump(), R"({"id":"a_1","type":7,"state":2,"a_u_info":)" + user +
                                  R"(,"curWidth":3840,"curHeight":2160,"g_id_list":["g_9"],"g_trans_type":0})");

    auto c = make<FActionCopy>(p);
    c->offsetRatio = QPointF(0.03125, 0.05);
    auto copy = gr(p, "g_9")->clone();
    copy->gid = "g_9_c_656667_12";
    c->copies = {copy};
    // A missing author is written as an explicit null and not left out. The loader tells the two
    // apart: null gives an empty author, an absent key gives none.
    c->userInfo = nullptr;
    EXPECT_EQ(save(c).dump(), R"({"id":"a_1","type":9,"state":2,"a_u_info":null,"curWidth":3840.0,)"
                              R"("curHeight":2160.0,"offset_ratio_x":0.03125,"offset_ratio_y":0.05,)"
                              R"("g_cp":["g_9_c_656667_12"]})");
    EXPECT_EQ(c->boardSize, QSizeF(3840, 2160));
}

// The shift is divided by the drawer size on writing and multiplied back on reading, so rounding
// could alter a last digit at each hop. The texts must match exactly, with no tolerance, for
// records to stay stable as they are passed on.
TEST_F(ActionCodecTest, TransformRecordsForwardedByAPeerComeOutUnchanged) {
    // A fixed seed repeats the same matrices on every run, so a failure can be reproduced.
    std::mt19937 random(20261216);
    std::uniform_real_distribution<double> angle(-M_PI, M_PI);
    std::uniform_real_distribution<double> factor(0.2, 5.0);
    std::uniform_real_distribution<double> shift(-1600.0, 1600.0);
    // Matches a whole entry of -0.0 by requiring the comma or bracket after it. A real value such
    // as -0.05 is let through, because a 5 follows the "-0.0".
    const std::regex negativeZero(R"(-0\.0[,\]])");
    for (int i = 0; i < 1200; ++i) {
        auto t = make<FActionTransformGraphic>(board());
        glm::dmat4 m = WbMatrix::translation(shift(random), shift(random));
        // Every third matrix has no rotation. Of the rest, multiples of 7 turn by exactly half a
        // turn, where the sine is a tiny non-zero number whose sign follows the angle: i = 7 gives
        // +pi and i = 14 gives -pi. Such values are the likeliest to round to a negative zero.
        if (i % 3 != 0) m = m * WbMatrix::rotation(i % 7 == 0 ? M_PI * (i % 2 ? 1 : -1) : angle(random));
        // Scaling goes with even i and rotation depends on i % 3, so all four combinations of the
        // two occur.
        if (i % 2 == 0) m = m * WbMatrix::scaling(factor(random), factor(random));
        t->totalMatrix = m;
        t->transType = TransformType::rotate;
        const std::string first = save(t).dump();
        ASSERT_FALSE(std::regex_search(first, negativeZero)) << first;
        // A peer reads the text, files the action and sends it on (twice, to be sure).
        std::string text = first;
        for (int hop = 0; hop < 2; ++hop) {
            // Each hop reads the text the hop before wrote, into a new board, so a small drift
            // would add up and show.
            const FActionPtr back = load(board(), J(text));
            ASSERT_TRUE(back) << text;
            text = save(back).dump();
            ASSERT_EQ(text, first) << "after " << hop + 1 << " forwards";
        }
    }
}

// An unknown id and a wrong one are treated differently. For a line, a missing graphic gives a
// null action, while an id of another kind of graphic, or one that is not a string, raises.
TEST_F(ActionCodecTest, DrawingKindsResolveTheirGraphic) {
    const FPagePtr p = board();
    const auto line = [](const char* gid) {
        ordered_json r = J(R"({"id":"a","type":14,"state":2})");
        r["gid"] = gid;
        return r;
    };
    const auto action = std::dynamic_pointer_cast<FActionDrawLine>(load(p, line("g_9")));
    ASSERT_TRUE(action);
    EXPECT_EQ(action->graphic, gr(p, "g_9"));
    EXPECT_FALSE(action->userInfo);  // no "a_u_info"
    EXPECT_FALSE(load(p, line("g_missing")));
    EXPECT_THROW((void)load(p, line("g_12")), RecordError);
    EXPECT_THROW((void)load(p, J(R"({"id":"a","type":14,"gid":5})")), RecordError);

    // A trace is more lenient than a line: with a null id, the id of a line or an unknown id, the
    // action still loads and just has no graphic.
    for (const char* gid : {"null", "\"g_9\"", "\"g_missing\""}) {
        const auto trace = std::dynamic_pointer_cast<FActionDrawTrace>(
            load(p, J(std::string(R"({"id":"a","type":0,"gid":)") + gid + "}")));
        ASSERT_TRUE(trace) << gid;
        EXPECT_FALSE(trace->graphic) << gid;
    }
}

// A null author becomes a user object with an empty number and the owner role, so code reading the
// action has a user to look at. An author whose own id is not a string raises instead.
TEST_F(ActionCodecTest, NullAuthorRecordIsAnEmptyOwnerMarkedRemote) {
    const auto a = load(board(), J(R"({"id":"a","type":8,"a_u_info":null,"g_del":[]})"));
    ASSERT_TRUE(a->userInfo);
    EXPECT_EQ(a->userInfo->veskNumber, "");
    EXPECT_EQ(a->userInfo->roleType, FRoleType::owner);
    EXPECT_TRUE(a->userInfo->isRemoteMode);
    EXPECT_TRUE(a->userInfo->isCacheMsg);
    const auto mine = load(board(), J(R"({"id":"a","type":8,"a_u_info":{"id":"1001"}})"));
    EXPECT_FALSE(mine->userInfo->isRemoteMode);
    EXPECT_THROW((void)load(board(), J(R"({"id":"a","type":8,"a_u_info":{"id":5}})")), RecordError);
}

// "m_list" holds the two columns of the linear part and then the shift, with the shift in drawer
// shares. Lists that are short or hold odd entries are read as far as they go; an empty list or a
// matrix without an inverse refuses the record.
TEST_F(ActionCodecTest, TransformMatrixForms) {
    struct Row {
        const char* mList;
        std::optional<std::array<double, 6>> relative;  // none: refused
    };
    // In the fourth row the text is skipped and later entries move up, but just the first six
    // entries count: 1, 0, 1, 5, 6 are taken, the last place stays 0 and the 7 is not reached. The
    // last row has the columns (1, 0) and (2, 0), whose determinant is 0.
    const std::vector<Row> rows = {
        {nullptr, std::array<double, 6>{1, 0, 0, 1, 0, 0}},
        {"[2,0,0,2,0.1,0.2]", std::array<double, 6>{2, 0, 0, 2, 0.1, 0.2}},
        {"[2,0,0,2]", std::array<double, 6>{2, 0, 0, 2, 0, 0}},
        {R"([1,"x",0,1,5,6,7])", std::array<double, 6>{1, 0, 1, 5, 6, 0}},
        {"[]", std::nullopt},
        {"[1,0,2,0,0,0]", std::nullopt},
    };
    for (const auto& row : rows) {
        // The number and the unknown id are passed over, not raised on, which leaves g_9 as the
        // one graphic.
        ordered_json r = J(R"({"id":"a","type":7,"g_id_list":["g_9",5,"g_missing"],"g_trans_type":1})");
        if (row.mList) r["m_list"] = J(row.mList);
        const auto t = std::dynamic_pointer_cast<FActionTransformGraphic>(load(board(), r));
        ASSERT_EQ(t != nullptr, row.relative.has_value()) << r.dump();
        if (!t) continue;
        EXPECT_EQ(t->graphics.size(), 1);
        EXPECT_EQ(t->transType, TransformType::scale);
        // relativeMatrix keeps the record's own shares, while totalMatrix has the shift in pixels.
        // The first index is the column, so the shift stands in m[3].
        const auto& m = t->relativeMatrix;
        EXPECT_EQ((std::array<double, 6>{m[0][0], m[0][1], m[1][0], m[1][1], m[3][0], m[3][1]}), *row.relative);
    }
    // A code without a kind, a value that is no integer, or none at all: the kind none, with the
    // graphics and the matrix read as ever.
    for (const char* kind : std::vector<const char*>{"3", "7", "-1", "9223372036854775807", "\"0\"", "1.0",
                                                     "null", "[2]", nullptr}) {
        ordered_json r = J(R"({"id":"a","type":7,"g_id_list":["g_9"],"m_list":[1,0,0,1,0.1,0.1]})");
        // A null pointer leaves the key out, whereas the text "null" stores a JSON null under it.
        // The 1.0 in the list must not pass for the integer 1, which means scale.
        if (kind) r["g_trans_type"] = J(kind);
        const auto t = std::dynamic_pointer_cast<FActionTransformGraphic>(load(board(), r));
        ASSERT_TRUE(t) << r.dump();
        EXPECT_EQ(t->transType, TransformType::none) << r.dump();
        EXPECT_EQ(t->graphics.size(), 1) << r.dump();
        ASSERT_TRUE(t->totalMatrix);
        // 0.1 of the drawer width of 1600 is 160, which shows that the matrix was still applied
        // although the kind was unreadable.
        EXPECT_DOUBLE_EQ((*t->totalMatrix)[3][0], 160.0) << r.dump();
    }

    // The shift is scaled by the drawer, 0.1 * 1600 = 160 and 0.2 * 900 = 180, so a zero or
    // negative size in the record cannot spoil it. The graphic list may be absent too.
    const auto t = std::dynamic_pointer_cast<FActionTransformGraphic>(
        load(board(), J(R"({"id":"a","type":7,"m_list":[2,0,0,2,0.1,0.2],"curWidth":0,"curHeight":-5})")));
    ASSERT_TRUE(t->totalMatrix);
    EXPECT_DOUBLE_EQ((*t->totalMatrix)[0][0], 2.0);
    EXPECT_DOUBLE_EQ((*t->totalMatrix)[3][0], 160.0);
    EXPECT_DOUBLE_EQ((*t->totalMatrix)[3][1], 180.0);
    EXPECT_EQ(t->boardSize, QSizeF(3840, 2160));  // the non-positive size counts as absent
}

TEST_F(ActionCodecTest, CopyAddsMovedClonesOfNamedSources) {
    const FPagePtr p = board();
    const auto c = std::dynamic_pointer_cast<FActionCopy>(
        load(p, J(R"({"id":"a","type":9,"curWidth":3840.0,"curHeight":2160.0,"offset_ratio_x":0.1,
                      "offset_ratio_y":0.2,"g_cp":["g_9_c_656667_12","g_9","g_missing_c_1"]})")));
    // Of the three ids one yields a copy: g_9 has no copy suffix and so names no source, and the
    // source of g_missing_c_1 is not on the page.
    ASSERT_EQ(c->copies.size(), 1);
    const auto clone = std::dynamic_pointer_cast<FGraphicLine>(gr(p, "g_9_c_656667_12"));
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone, c->copies[0]);
    EXPECT_NEAR(clone->transformedPoints[0].x(), 0.2, 1e-12);  // 0.1 + 0.1 of the drawer width
    EXPECT_NEAR(clone->transformedPoints[0].y(), 0.3, 1e-12);
    EXPECT_EQ(c->boardSize, QSizeF(3840, 2160));

    // Absent offsets are no shift; a non-list "g_cp" raises before anything is added.
    const FPagePtr q = board();
    const auto unshifted = std::dynamic_pointer_cast<FActionCopy>(load(q, J(R"({"id":"a","type":9,"g_cp":["g_9_c_1"]})")));
    EXPECT_EQ(unshifted->offsetRatio, QPointF(0, 0));
    EXPECT_NEAR(std::dynamic_pointer_cast<FGraphicLine>(gr(q, "g_9_c_1"))->transformedPoints[0].x(), 0.1, 1e-12);
    // Counted after the load above, which has already added g_9_c_1. The next record names a
    // usable copy ahead of the number 7, so a loader adding copies as it reads would leave g_9_c_2
    // behind.
    const int before = static_cast<int>(q->graphicManager->drawingList.size());
    EXPECT_THROW((void)load(q, J(R"({"id":"a","type":9,"g_cp":["g_9_c_2",7]})")), RecordError);
    EXPECT_EQ(q->graphicManager->drawingList.size(), before);
    EXPECT_FALSE(gr(q, "g_9_c_2"));
}

TEST_F(ActionCodecTest, ClearAllValidatesItsTypeBeforeHiding) {
    FPagePtr p = board();
    // Clear type 5 is unknown. The ids before it are usable, so the line and its label staying
    // visible shows that the type is checked before anything is hidden.
    EXPECT_THROW((void)load(p, J(R"({"id":"a","type":2,"g_del":["g_9","g_missing"],"g_clear_type":5})")),
                 RecordError);
    EXPECT_TRUE(gr(p, "g_9")->visible);
    EXPECT_TRUE(gr(p, "label_9")->visible);

    const auto c = std::dynamic_pointer_cast<FActionClearAll>(
        load(p, J(R"({"id":"a","type":2,"g_del":["g_9","g_missing",3],"g_clear_type":0})")));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->clearType, FClearAllEnum::allType);
    // The line and its label: label_9 is not in the record but follows g_9. The unknown id and the
    // number 3 add nothing.
    EXPECT_EQ(c->graphics.size(), 2);
    EXPECT_FALSE(gr(p, "g_9")->visible);
    EXPECT_FALSE(gr(p, "label_9")->visible);
}

// Ids that name nothing cost one log line however many there are (their count and the first
// few); each graphic and label is taken once, and an empty id names no label.
TEST_F(ActionCodecTest, ClearAllLogsTheIdsThatNameNothingOnce) {
    FPagePtr p = board();
    // g_9 is named twice, and label_9 is reached both through g_9 and by its own id, so taking
    // each once must hold across both routes.
    std::string ids = R"("g_9","g_9","label_9","","g_12")";
    for (int i = 0; i < 1000; ++i) ids += ",\"gone_" + std::to_string(i) + "\"";
    testsupport::LogCapture log;
    const auto c = std::dynamic_pointer_cast<FActionClearAll>(
        load(p, J(R"({"id":"a","type":2,"g_del":[)" + ids + R"(],"g_clear_type":0})")));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->graphics, (QList<FGraphicPtr>{gr(p, "g_9"), gr(p, "label_9"), gr(p, "g_12")}));
    // The clear type does not widen the list: with the type for everything, a graphic the record
    // does not name stays visible.
    EXPECT_TRUE(gr(p, "g_1")->visible);
    QStringList missing;
    for (const QString& line : log.lines()) {
        if (line.contains(QStringLiteral("FActionClearAllLoader: no graphic"))) missing << line;
    }
    ASSERT_EQ(missing.size(), 1) << missing.join('\n').toStdString();
    // The 1001 are the empty id and the thousand gone_ ids. Five are shown, and the first of them
    // is the empty one, which is why the list seems to begin with a comma.
    EXPECT_TRUE(missing[0].contains(QStringLiteral("no graphic for 1001 ids: , gone_0, gone_1, gone_2, gone_3, ...")))
        << missing[0].toStdString();

    // One id that names nothing is named alone.
    log.clear();
    (void)load(board(), J(R"({"id":"b","type":2,"g_del":["g_9","gone"],"g_clear_type":0})"));
    EXPECT_TRUE(log.contains(QStringLiteral("FActionClearAllLoader: no graphic gone")));
}

TEST_F(ActionCodecTest, ErasureReadsEveryStrokeBeforeChangingThePage) {
    FPagePtr p = board();
    // The first stroke is readable and the second has a number for an id. Neither s1 nor the
    // hiding of g_9 may remain from a record that raises halfway through.
    EXPECT_THROW((void)load(p, J(R"({"id":"a","type":1,"g_create":[{"id":"s1","type":1},{"id":7}],"g_del":["g_9"]})")),
                 RecordError);
    EXPECT_TRUE(gr(p, "g_9")->visible);
    EXPECT_FALSE(gr(p, "s1"));

    const auto e = std::dynamic_pointer_cast<FActionRectErasure>(load(p, J(R"({"id":"a","type":1,"g_create":[],"g_del":["g_9"]})")));
    // Erasing hides the graphic and leaves it on the page, where its id still finds it. The label
    // is not gathered along with it, unlike in a clear-all.
    EXPECT_FALSE(gr(p, "g_9")->visible);
    EXPECT_EQ(e->erasedGraphics.size(), 1);
    EXPECT_TRUE(e->createdGraphics.isEmpty());
}

TEST_F(ActionCodecTest, ModifyAppliesCheckedPropertyMaps) {
    FPagePtr p = board();
    const auto line = std::dynamic_pointer_cast<FGraphicLine>(gr(p, "g_9"));
    const QRgb before = line->getStrokeColor().rgba();
    // A property entry that is not a map is dropped, and the action still loads with nothing to
    // apply.
    const auto bad = std::dynamic_pointer_cast<FActionModifyGraphic>(
        load(p, J(R"({"id":"a","type":26,"g_modify":["g_9"],"g_m_map":{"g_9":"#FF0000"}})")));
    ASSERT_TRUE(bad);
    EXPECT_TRUE(bad->modifiedProps.empty());
    EXPECT_EQ(line->getStrokeColor().rgba(), before);

    (void)load(p, J(R"({"id":"b","type":26,"g_modify":["g_9"],"g_m_map":{"g_9":{"color":"#FF0000","alpha":300}}})"));
    EXPECT_EQ(line->getStrokeColor().rgb(), QColor(255, 0, 0).rgb());
    // An alpha of 300 is limited to 255 and does not refuse the record.
    EXPECT_EQ(line->alpha, 255);
    EXPECT_THROW((void)load(p, J(R"({"id":"c","type":26,"g_modify":"g_9"})")), RecordError);

    // One graphic's unreadable value refuses the record before any graphic changes.
    const auto circle = std::dynamic_pointer_cast<FGraphicCircle>(gr(p, "g_12"));
    // Taken after the line turned red, so that applying #00BF50 from a refused record would show
    // as a difference.
    const QRgb lineColour = line->getStrokeColor().rgba();
    const QRgb circleColour = circle->getStrokeColor().rgba();
    // The first two records give g_9 a good value before the bad one for g_12, which would
    // recolour the line if values were applied while reading. The third has its bad value in the
    // original map, so both maps are checked before the page changes.
    for (const char* maps : {R"("g_m_map":{"g_9":{"color":"#00BF50"},"g_12":{"color":"zz"}})",
                             R"("g_m_map":{"g_9":{"color":"#00BF50"},"g_12":{"index":"top"}})",
                             R"("g_o_map":{"g_12":{"color":"zz"}},"g_m_map":{"g_9":{"color":"#00BF50"}})"}) {
        EXPECT_THROW((void)load(p, J(std::string(R"({"id":"d","type":26,"g_modify":["g_9","g_12"],)") + maps + "}")),
                     RecordError)
            << maps;
        EXPECT_EQ(line->getStrokeColor().rgba(), lineColour) << maps;
        EXPECT_EQ(circle->getStrokeColor().rgba(), circleColour) << maps;
    }
}

// The record's own "id" wins over "g_undo_id"; in the redo record, which has no "id", "g_redo_id"
// takes its place. An absent target action id reads as an empty string.
TEST_F(ActionCodecTest, RemoteUndoAndRedoTargets) {
    const auto u = std::dynamic_pointer_cast<FActionUndo4Remote>(
        load(board(), J(R"({"id":"A","type":61,"g_undo_id":"B","g_undo_action_id":"C"})")));
    EXPECT_EQ(u->id, "A");
    EXPECT_EQ(u->undoActionId, "C");
    const auto r = std::dynamic_pointer_cast<FActionRedo4Remote>(load(board(), J(R"({"type":62,"g_redo_id":"B"})")));
    EXPECT_EQ(r->id, "B");
    EXPECT_EQ(r->redoActionId, "");

    // Handed an action of another class, only the undo saver answers with an empty map.
    const auto other = make<FActionDelete>(board());
    EXPECT_EQ(saver.actionManagerSaver->getActionSaver(61)->save4Remote(other), ordered_json::object());
    // Nullopt is the answer here, and the fixture's save() would throw on it, so these two savers
    // are called directly.
    EXPECT_EQ(saver.actionManagerSaver->getActionSaver(62)->save4Remote(other), std::nullopt);
}

}  // namespace
