/*
 * Checks the conversion between graphic objects and their JSON records in both directions. The
 * fixture's save picks a saver by the graphic's type and its load picks a loader by the record's
 * type, so the tests run the same lookup for every kind. A load can end in three ways that the
 * tests keep apart: a graphic, a null pointer for an unusable point count, or a RecordError for a
 * malformed value. Many comparisons use the dumped text, which makes key order and number form
 * part of what is checked.
 */
#include <cmath>
#include <functional>
#include <random>
#include <regex>

#include "graphic/f_graphic_arrow_line.h"
#include "graphic/f_graphic_capsule.h"
#include "graphic/f_graphic_circle.h"
#include "graphic/f_graphic_hexagon.h"
#include "graphic/f_graphic_line.h"
#include "graphic/f_graphic_pentagon.h"
#include "graphic/f_graphic_quadrilateral.h"
#include "graphic/f_graphic_text.h"
#include "graphic/f_graphic_trace.h"
#include "graphic/f_graphic_triangle.h"
#include "parser/f_parser_utils.h"
#include "parser/f_simple_loader4_remote.h"
#include "parser/f_simple_saver4_remote.h"
#include "parser/record_error.h"
#include "parser_test_support.h"
#include "platform/wb_matrix.h"

using namespace parsertest;

namespace {

class GraphicCodecTest : public ParserTest {
protected:
    FSimpleSaver4Remote saver;
    FSimpleLoader4Remote loader;

    ordered_json save(const FGraphicPtr& g) const {
        auto s = saver.getGraphicSaver(g->getType());
        EXPECT_TRUE(s);
        return s->save4Remote(g).value();
    }
    // The record must hold a numeric "type", because it is read before any loader is chosen. Null
    // is a valid result here and is left to the caller to judge.
    FGraphicPtr load(const ordered_json& record) const {
        auto l = loader.getGraphicLoader(record.at("type").get<int>());
        EXPECT_TRUE(l);
        return l->load4Remote(record);
    }
    // A complete, visible line record that tests alter one key at a time, so that a different
    // result can be traced to that key.
    static ordered_json lineRecord() {
        return J(R"({"id":"g1","transform":null,"type":9,"delete":1,"props":{"index":3},"nl_p_x":0.25,
                     "nl_p_y":0.4,"curWidth":3840,"curHeight":2160,"pc":"#3366CC","ps":4.0,"pps":[0.1,0.2],
                     "ppe":[0.5,0.25],"pt":9})");
    }
};

TEST_F(GraphicCodecTest, LineRecordIsWrittenKeyForKeyAndReadBack) {
    auto line = std::make_shared<FGraphicLine>();
    line->gid = "g1";
    line->curWidth = 3840;
    line->curHeight = 2160;
    line->setStrokeSize(4.0);
    line->setStrokeColor(QColor(0x33, 0x66, 0xCC));
    line->points = {QPointF(0.1, 0.2), QPointF(0.5, 0.25)};
    // The text pins key order and number kinds: a size of 4.0 must keep its decimal point and 3840
    // must not gain one. The props come from the graphic itself, so their content is not fixed
    // here.
    const std::string expected = R"({"id":"g1","transform":null,"type":9,"delete":1,"props":)" +
                                 line->getProps().dump() +
                                 R"(,"nl_p_x":0.0,"nl_p_y":0.0,"curWidth":3840,"curHeight":2160,)"
                                 R"("pc":"#3366CC","ps":4.0,"pps":[0.1,0.2],"ppe":[0.5,0.25],"pt":9})";
    EXPECT_EQ(save(line).dump(), expected);

    const auto back = std::dynamic_pointer_cast<FGraphicLine>(load(J(expected)));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->gid, "g1");
    // QPointF compares with a small tolerance, unlike the exact comparison of the stroke size
    // below.
    EXPECT_EQ(back->points[0], QPointF(0.1, 0.2));
    EXPECT_EQ(back->points[1], QPointF(0.5, 0.25));
    EXPECT_EQ(back->getStrokeColor().rgba(), QColor(0x33, 0x66, 0xCC).rgba());
    EXPECT_EQ(back->baseStrokeSize, 4.0);
    EXPECT_EQ(back->curWidth, 3840);
    // "delete":1 means visible, and a null transform leaves the matrix unset instead of making it
    // an identity.
    EXPECT_TRUE(back->visible);
    EXPECT_FALSE(back->transformMatrix);
}

// Every kind written, read and written again gives the same record.
TEST_F(GraphicCodecTest, EveryKindSurvivesARoundTrip) {
    // Each maker sets only the geometry and style of its kind; the loop below adds the fields
    // common to all of them.
    const std::vector<std::function<FGraphicPtr()>> makers = {
        [] {
            auto t = std::make_shared<FGraphicTrace>();
            t->setPen(PenType::NORMALPEN);
            t->setPenSize(3.0);
            t->setPenColor(QColor(255, 0, 0));
            // One point is given without a pressure and one with 0.5, so both point forms go
            // through the record.
            t->setPointList({PenPoint(QPointF(0.1, 0.2)), PenPoint(QPointF(0.3, 0.4), 0, 0.5)});
            t->setTransformedPointList();
            return t;
        },
        [] {
            auto a = std::make_shared<FGraphicArrowLine>();
            a->setStrokeSize(2.0);
            a->lineType = LineType::HOLLOW_DOUBLE;
            a->setPathPoint(0, QPointF(0.1, 0.1));
            a->setPathPoint(1, QPointF(0.6, 0.7));
            return a;
        },
        [] {
            auto c = std::make_shared<FGraphicCircle>();
            c->setStrokeSize(5.0);
            c->setShapeType(1);
            c->setCircle(0.1, 0.5, 0.4);
            return c;
        },
        [] {
            auto c = std::make_shared<FGraphicCapsule>();
            c->setStrokeSize(3.0);
            c->setCapsuleRect(QRectF(QPointF(0.1, 0.2), QPointF(0.4, 0.3)));
            return c;
        },
        [] {
            auto h = std::make_shared<FGraphicHexagon>();
            h->setPathPoint({0.1, 0.1}, {0.2, 0.1}, {0.3, 0.2}, {0.2, 0.3}, {0.1, 0.3}, {0.05, 0.2});
            return h;
        },
        [] {
            auto t = std::make_shared<FGraphicTriangle>();
            t->setTrianglePoint({0.1, 0.1}, {0.3, 0.1}, {0.2, 0.3});
            return t;
        },
        [] {
            auto q = std::make_shared<FGraphicQuadrilateral>();
            q->setShapeType(2);
            q->setQuadrilateralPoint({0.1, 0.1}, {0.3, 0.1}, {0.3, 0.3}, {0.1, 0.3});
            return q;
        },
        [] {
            auto p = std::make_shared<FGraphicPentagon>();
            p->setPentagonPoints({0.2, 0.1}, {0.3, 0.2}, {0.25, 0.3}, {0.15, 0.3}, {0.1, 0.2});
            return p;
        },
        [] {
            auto t = std::make_shared<FGraphicText>();
            // The non-ASCII characters check that text passes unchanged through the UTF-8 of the
            // dumped record.
            t->text = QStringLiteral("Hello 你好");
            t->fontSize = 0.02;
            t->color = 0xFF102030;
            t->setPosition(0.3, 0.4);
            return t;
        },
    };
    for (const auto& make : makers) {
        FGraphicPtr g = make();
        g->gid = "g_7";
        g->curWidth = 3840;
        g->curHeight = 2160;
        g->visible = false;
        // The identity gives the graphic a matrix to start from, and the translation then leaves
        // 10 and 20 in its last column.
        g->setTransformMatrix(glm::dmat4(1.0));
        g->transform(WbMatrix::translation(10, 20));
        const ordered_json first = save(g);
        SCOPED_TRACE(first.dump());
        const FGraphicPtr back = load(J(first.dump()));  // as a peer reads it: from text
        ASSERT_TRUE(back);
        EXPECT_EQ(back->getType(), g->getType());
        EXPECT_FALSE(back->visible);
        ASSERT_TRUE(back->transformMatrix);
        // glm indexes by column first, so [3][0] is the horizontal translation.
        EXPECT_DOUBLE_EQ((*back->transformMatrix)[3][0], 10.0);
        // Comparing text covers what the saver writes; a field it left out both times would still
        // match.
        EXPECT_EQ(save(back).dump(), first.dump());
    }
}

TEST_F(GraphicCodecTest, VisibleOnlyForAnIntegerAboveZero) {
    // Read from text: a parsed 0 is an unsigned number, which a value built in code never is.
    const std::vector<std::pair<const char*, bool>> rows = {
        {"0", false},    {"1", true},     {"2", true},  {"18446744073709551615", true},
        {"-1", false},   {"1.0", false},  {"\"1\"", false}, {"null", false}};
    for (const auto& [value, visible] : rows) {
        std::string text = lineRecord().dump();
        // The 10 is the length of "delete":1 with its quotes, and the search relies on the compact
        // dump having no space after the colon. Editing the text lets the parser choose the number
        // kind.
        text.replace(text.find("\"delete\":1"), 10, std::string("\"delete\":") + value);
        EXPECT_EQ(load(J(text))->visible, visible) << value;
    }
    ordered_json r = lineRecord();
    // A missing key counts as hidden, just like 0.
    r.erase("delete");
    EXPECT_FALSE(load(r)->visible);
}

TEST_F(GraphicCodecTest, TransformForms) {
    struct Row {
        ordered_json transform;
        std::optional<std::array<double, 6>> expected;  // a, b, c, d, tx, ty
    };
    // Four numbers leave the translation at zero and numbers past the sixth are ignored. Null, or
    // an array wrapped in a string, counts as no transform, and the graphic still loads.
    const std::vector<Row> rows = {
        {J("[1,0,0,1,100,50]"), std::array<double, 6>{1, 0, 0, 1, 100, 50}},
        {J("[2,0,0,2]"), std::array<double, 6>{2, 0, 0, 2, 0, 0}},
        {J("[1,0,0,1,5,6,7,8]"), std::array<double, 6>{1, 0, 0, 1, 5, 6}},
        {nullptr, std::nullopt},
        {"[1,0,0,1,5,6]", std::nullopt},
        // A collapsed matrix would flatten the graphic beyond any undo: treated as absent.
        {J("[]"), std::nullopt},
        {J("[0,0,0,0,5,5]"), std::nullopt},
    };
    for (const auto& row : rows) {
        ordered_json r = lineRecord();
        r["transform"] = row.transform;
        const auto g = std::dynamic_pointer_cast<FGraphicLine>(load(r));
        ASSERT_TRUE(g) << row.transform.dump();
        ASSERT_EQ(g->transformMatrix.has_value(), row.expected.has_value()) << row.transform.dump();
        if (!row.expected) continue;
        EXPECT_EQ(ParserUtils::matrixToFloatArray(*g->transformMatrix),
                  std::vector<double>(row.expected->begin(), row.expected->end()));
    }
    // Baked into the transformed geometry.
    ordered_json r = lineRecord();
    // The translation is in pixels while points are fractions of the canvas. The first point moves
    // from (0.1, 0.2) to (0.2, 0.3), so 160 by 90 pixels is a tenth of each side: the canvas in
    // use is 1600 by 900, not the record's 3840 by 2160.
    r["transform"] = J("[1,0,0,1,160,90]");
    const auto g = std::dynamic_pointer_cast<FGraphicLine>(load(r));
    EXPECT_NEAR(g->transformedPoints[0].x(), 0.2, 1e-12);
    EXPECT_NEAR(g->transformedPoints[0].y(), 0.3, 1e-12);

    // A non-number among the entries raises, whereas a transform of the wrong overall form is
    // merely treated as absent.
    r["transform"] = J(R"([1,0,"x",1,5,6])");
    EXPECT_THROW((void)load(r), RecordError);
}

TEST_F(GraphicCodecTest, MatrixAndPenPointTruncationTowardZero) {
    glm::dmat4 m(1.0);
    // The thirteenth decimal is a 9, so rounding would end both values in 013. The negative one
    // also tells a cut toward zero from a floor, which would give 013 as well.
    m[3][0] = 0.1234567890129;
    m[3][1] = -0.1234567890129;
    const auto six = ParserUtils::matrixToFloatArray(m);
    EXPECT_EQ(ordered_json(six).dump(), "[1.0,0.0,0.0,1.0,0.123456789012,-0.123456789012]");
    // Distinct values show the layout: the first two numbers fill column 0, the next two column 1,
    // and the last two the translation column.
    glm::dmat4 expected(1.0);
    expected[0][0] = 1;
    expected[0][1] = 2;
    expected[1][0] = 3;
    expected[1][1] = 4;
    expected[3][0] = 5;
    expected[3][1] = 6;
    EXPECT_EQ(ParserUtils::floatArray2Matrix({1, 2, 3, 4, 5, 6}), expected);

    // Coordinates are cut to four decimals, so 0.987654 becomes 0.9876, not 0.9877. A third number
    // is written for pressure 1.0 but left out both for 0.0 and for no pressure.
    const QList<PenPoint> points = {PenPoint(QPointF(0.123456, 0.987654), 0, 1.0),
                                    PenPoint(QPointF(0.123456, -0.987654), 0, 0.0),
                                    PenPoint(QPointF(0.5, 0.5), 0, std::nullopt)};
    EXPECT_EQ(ParserUtils::penPoint2FloatArray(points).dump(), "[[0.1234,0.9876,1.0],[0.1234,-0.9876],[0.5,0.5]]");
}

// A peer that reads a record and writes it again (forwarding, re-seeding a session) sends what it
// got: the truncation of points and matrices cuts once, and zero has no sign.
TEST_F(GraphicCodecTest, RecordsWrittenAgainComeOutUnchanged) {
    // Cutting -0.00001 to four decimals gives negative zero, which would print as -0.0 unless its
    // sign is dropped.
    EXPECT_EQ(ParserUtils::penPoint2FloatArray(QList<PenPoint>{PenPoint(QPointF(-0.00001, -0.0), 0, std::nullopt)}).dump(),
              "[[0.0,0.0]]");
    glm::dmat4 tiny(1.0);
    // Lies below the twelfth decimal that matrices keep, so it too is cut to a zero that must lose
    // its sign.
    tiny[1][0] = -1e-13;
    tiny[3][1] = -0.0;
    EXPECT_EQ(ordered_json(ParserUtils::matrixToFloatArray(tiny)).dump(), "[1.0,0.0,0.0,1.0,0.0,0.0]");

    // A fixed seed makes a failing case repeatable with the same standard library; the
    // distributions may differ between libraries.
    std::mt19937 random(20261216);
    // The range passes 0 and 1 on both sides to include points off the canvas.
    std::uniform_real_distribution<double> unit(-0.2, 1.2);
    std::uniform_real_distribution<double> angle(-M_PI, M_PI);
    std::uniform_real_distribution<double> pixels(-2000.0, 2000.0);
    std::uniform_int_distribution<int> units(-20000, 20000);
    // The closing comma or bracket keeps values such as -0.05 from matching.
    const std::regex negativeZero(R"(-0\.0[,\]])");
    for (int i = 0; i < 300; ++i) {
        auto trace = std::make_shared<FGraphicTrace>();
        trace->gid = "t";
        trace->curWidth = 3840;
        trace->curHeight = 2160;
        trace->setPenSize(3.0);
        QList<PenPoint> points;
        for (int k = 0; k < 40; ++k) {
            // Points as the pointer makes them, as a record already cut them, and tiny negatives.
            const auto coordinate = [&]() -> double {
                // Values like 0.1234 are the delicate ones: scaled by 10,000 they can land just
                // under the whole number, and a plain cut would lose a unit in the last place on
                // every pass. The default case stays within 0.00002 of zero, so it is always cut
                // to zero.
                switch (k % 3) {
                    case 0: return unit(random);
                    case 1: return units(random) / 1e4;
                    default: return -units(random) * 1e-9;
                }
            };
            points.append(PenPoint(QPointF(coordinate(), coordinate())));
        }
        trace->setPointList(points);
        trace->setTransformedPointList();
        // Every fifth trace turns by exactly minus pi, whose sine is about -1.2e-16 in floating
        // point instead of zero. That leaves tiny matrix entries which have to be written as 0.0.
        trace->setTransformMatrix(WbMatrix::translation(pixels(random), pixels(random)) *
                                  WbMatrix::rotation(i % 5 == 0 ? -M_PI : angle(random)));
        const std::string first = save(trace).dump();
        ASSERT_FALSE(std::regex_search(first, negativeZero)) << first;
        std::string text = first;
        for (int hop = 0; hop < 2; ++hop) {
            text = save(load(J(text))).dump();
            // Each pass is compared with the first record, not with the previous pass, so slow
            // drift cannot go unnoticed.
            ASSERT_EQ(text, first) << "after " << hop + 1 << " forwards";
        }
    }
}

TEST_F(GraphicCodecTest, RecordColourReader) {
    // Six digits get full alpha, while eight digits bring their own in front. The short form is
    // not expanded as in CSS: FFF is simply the number 0xFFF, which leaves alpha at zero.
    const std::vector<std::pair<QString, QRgb>> good = {{"#FF8000", 0xFFFF8000}, {"0x80FF0000", 0x80FF0000},
                                                        {"#ff8000", 0xFFFF8000}, {"##FF8000", 0xFFFF8000},
                                                        {"FFF", 0x00000FFF}};
    for (const auto& [text, argb] : good) EXPECT_EQ(ParserUtils::hexStringToColor(text).rgba(), argb) << text.toStdString();
    for (const QString& bad : {QString(""), QString("#GG0000")}) {
        // The helper raises std::invalid_argument when called directly, while the malformed-record
        // test expects RecordError from a load.
        EXPECT_THROW((void)ParserUtils::hexStringToColor(bad), std::invalid_argument) << bad.toStdString();
    }
}

TEST_F(GraphicCodecTest, PolygonPointCounts) {
    // Builds a record whose points lie at (0.1, 0.05), (0.2, 0.1), (0.3, 0.15) and so on. A count
    // of -1 leaves the key out, which differs from an empty list.
    const auto shape = [](int type, const char* key, int count) {
        ordered_json r = J(R"({"id":"s","type":0,"delete":1,"ps":3.0,"pc":"#000000","pt":0})");
        r["type"] = type;
        if (count >= 0) {
            ordered_json list = ordered_json::array();
            for (int i = 0; i < count; ++i) list.push_back({0.1 * (i + 1), 0.05 * (i + 1)});
            r[key] = list;
        }
        return r;
    };
    struct Row {
        int type;
        const char* key;
        int count;
        bool built;
    };
    // Type 16 refuses both a missing list and a fifth point, while type 14 refuses two points but
    // accepts four. Types 15 and 45 are built even when points are missing. A refusal here is a
    // null result, not an exception.
    const std::vector<Row> rows = {{43, "pp", 4, false}, {43, "pp", 5, true},   {16, "rect", -1, false},
                                   {16, "rect", 4, true}, {16, "rect", 5, false}, {14, "pp", 2, false},
                                   {14, "pp", 4, true},   {15, "pp", 5, true},    {45, "rect", 3, true}};
    for (const auto& row : rows) {
        EXPECT_EQ(load(shape(row.type, row.key, row.count)) != nullptr, row.built) << row.type << " " << row.count;
    }
    const auto tri = std::dynamic_pointer_cast<FGraphicTriangle>(load(shape(14, "pp", 4)));
    // The fourth point is dropped and the first three are kept in order.
    EXPECT_EQ(tri->points.size(), 3u);
    EXPECT_EQ(tri->points[2], QPointF(0.3, 0.15));
    const auto hex = std::dynamic_pointer_cast<FGraphicHexagon>(load(shape(15, "pp", 5)));
    // With five points none are used: the corners stay at the origin instead of being partly
    // filled.
    for (const QPointF& p : hex->points) EXPECT_EQ(p, QPointF(0, 0));
}

TEST_F(GraphicCodecTest, TraceColourPropsAndPoints) {
    ordered_json r = J(R"({"id":"t","type":1,"delete":1,"pc":"#FF0000","ps":4.0,"pt":2,
                           "props":{"index":3,"color":"#00FF00","alpha":127},
                           "points":[[0.1,0.2],[0.3],"x",[0.5,0.6,0.7]]})");
    auto t = std::dynamic_pointer_cast<FGraphicTrace>(load(r));
    ASSERT_TRUE(t);
    // "pc" wins over the colour in props, yet alpha still comes from props. rgb() ignores alpha,
    // which is why it is checked separately.
    EXPECT_EQ(t->getPenColor().rgb(), QColor(255, 0, 0).rgb());
    EXPECT_EQ(t->alpha, 127);
    EXPECT_TRUE(t->hasBezierPen());
    // Four entries give three points: of the two malformed ones in the middle, one is dropped and
    // the other becomes a point at the origin with pressure 1.0. Code that matches points to
    // entries by index cannot rely on equal counts.
    ASSERT_EQ(t->points.size(), 3);
    EXPECT_EQ(t->points[0].point, QPointF(0.1, 0.2));
    EXPECT_EQ(t->points[1].point, QPointF(0, 0));
    EXPECT_EQ(t->points[1].pressure, 1.0);
    EXPECT_EQ(t->points[2].pressure, 0.7);

    // Without "pc" the colour falls back to props, and that path needs alpha too: removing it
    // below makes the load fail.
    r.erase("pc");
    t = std::dynamic_pointer_cast<FGraphicTrace>(load(r));
    EXPECT_EQ(t->getPenColor().rgb(), QColor(0, 255, 0).rgb());
    EXPECT_EQ(t->alpha, 127);

    r["props"].erase("alpha");
    EXPECT_THROW((void)load(r), RecordError);
}

TEST_F(GraphicCodecTest, MalformedValuesRaise) {
    // Absent fields are mostly tolerated, so these records stay short and the named value is what
    // raises. Canvas sizes must come as a pair of integers, and a negative size is refused as a
    // number and as text alike.
    const std::vector<std::pair<const char*, ordered_json>> rows = {
        {"curWidth without curHeight", J(R"({"id":"g","type":9,"curWidth":3840})")},
        {"canvas size as double", J(R"({"id":"g","type":9,"curWidth":3840.0,"curHeight":2160})")},
        {"circle colour as number", J(R"({"id":"g","type":12,"pc":123456})")},
        {"numeric text NaN", J(R"({"id":"g","type":9,"ps":"NaN"})")},
        {"numeric text Infinity", J(R"({"id":"g","type":12,"cx":"Infinity","cy":0.1,"cr":0.1})")},
        {"coordinate beyond range", J(R"({"id":"g","type":9,"pps":[2e6,0.1]})")},
        {"fill code 5", J(R"({"id":"g","type":14,"pt":5,"pp":[[0,0],[1,0],[0,1]]})")},
        {"id not text", J(R"({"id":7,"type":9})")},
        {"plt as double", J(R"({"id":"g","type":13,"plt":3.0})")},
        {"point entry not a number", J(R"({"id":"g","type":14,"pp":[[0,"a"],[1,0],[0,1]]})")},
        {"negative line size", J(R"({"id":"g","type":9,"ps":-100.0})")},
        {"negative trace size", J(R"({"id":"g","type":1,"ps":-3,"pt":0})")},
        {"negative size as text", J(R"({"id":"g","type":14,"ps":"-2","pp":[[0,0],[1,0],[0,1]]})")},
        {"negative radius", J(R"({"id":"g","type":12,"cx":0.5,"cy":0.5,"cr":-0.5})")},
        {"negative font size", J(R"({"id":"g","type":30,"g_fontsize":-0.02})")},
    };
    for (const auto& [what, record] : rows) EXPECT_THROW((void)load(record), RecordError) << what;

    // Any value whose text form is colour text works outside the circle; absent sizes keep defaults.
    const auto line = std::dynamic_pointer_cast<FGraphicLine>(load(J(R"({"id":"g","type":9,"pc":336699})")));
    // The number is taken by its decimal digits: 336699 becomes the text "336699", then the hex
    // pairs 33, 66 and 99 with full alpha. The circle in the rows above refuses a numeric colour.
    EXPECT_EQ(line->getStrokeColor().rgba(), 0xFF336699);
    EXPECT_EQ(line->curWidth, 0);
    const auto circle = std::dynamic_pointer_cast<FGraphicCircle>(load(J(R"({"id":"g","type":12,"cx":0.5,"cy":0.5})")));
    EXPECT_EQ(circle->radius, 0.0);
    // Centre and radius are taken together: without "cr" the given cx and cy are ignored and the
    // centre stays at zero.
    EXPECT_EQ(circle->centerX, 0.0);
}

TEST_F(GraphicCodecTest, ArrowHeadKindFromIntegerOrText) {
    // An unknown code falls back to a plain line instead of raising, unlike an unknown fill code
    // or a "plt" written as 3.0 in the test above.
    const std::vector<std::pair<ordered_json, LineType>> rows = {
        {3, LineType::HOLLOW_SINGLE}, {"3", LineType::HOLLOW_SINGLE}, {99, LineType::LINE}};
    for (const auto& [plt, kind] : rows) {
        ordered_json r = J(R"({"id":"a","type":13,"delete":1})");
        r["plt"] = plt;
        EXPECT_EQ(std::dynamic_pointer_cast<FGraphicArrowLine>(load(r))->lineType, kind) << plt.dump();
    }
}

}  // namespace
