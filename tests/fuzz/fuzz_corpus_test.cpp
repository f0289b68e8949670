/*
 * Replays stored inputs through the four fuzz targets, checks how those targets reset the board
 * and confine snapshot paths, and regenerates the stored inputs. The replay walks two folder trees
 * by target name and feeds each file's bytes to the matching entry in targets().
 * DISABLED_WriteSeeds fills the same trees: it builds actions on a sample board, turns them into
 * JSON through the savers, joins several texts with NUL bytes and adds hand-written and oversized
 * records. The two halves share folder names, file names and the input cap, so a change to one
 * side has to be carried to the other.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <cmath>
#include <functional>
#include <map>

#include "../../fuzz/fuzz_entries.h"
#include "action/f_action_clear_all.h"
#include "action/f_action_copy.h"
#include "action/f_action_delete.h"
#include "action/f_action_modify_graphic.h"
#include "action/f_action_rect_erasure.h"
#include "action/f_action_transform_graphic.h"
#include "action/f_action_undo4_remote.h"
#include "platform/wb_clock.h"
#include "platform/wb_matrix.h"
#include "support/test_support.h"

namespace {

// Seeds and found crashes, which the fuzzers start from (none longer than their inputs), and
// larger regression inputs that only the tests replay.
const QString kCorpus = QStringLiteral(WB_SOURCE_DIR "/fuzz/corpus");
// WB_SOURCE_DIR is a string literal set at build time, so the replay reads the source tree and
// DISABLED_WriteSeeds overwrites files there.
const QString kRegression = QStringLiteral(WB_SOURCE_DIR "/fuzz/regression");

// Each key is also the folder name under both roots, and writeBytes receives the same names as
// plain strings. A new target needs an entry here before its stored inputs are replayed.
const std::map<QString, std::function<void(std::string_view)>>& targets() {
    static const std::map<QString, std::function<void(std::string_view)>> t = {
        {"fuzz_port_event", fuzzentries::portEvent},
        {"fuzz_port_history", fuzzentries::portHistory},
        {"fuzz_host_frame", fuzzentries::hostFrame},
        {"fuzz_host_command", fuzzentries::hostCommand},
    };
    return t;
}

// parse throws on malformed text, so a slip in a hand-written record stops the writer before that
// record is stored.
ordered_json J(const std::string& text) { return ordered_json::parse(text); }

// Every committed input (the seeds, each input that ever crashed a target and the large cases)
// goes through its target again in the normal suite.
TEST(FuzzCorpus, EveryCommittedInputRunsCleanly) {
    fuzzentries::prepareBoard();
    int inputs = 0;
    int large = 0;
    for (const QString& root : {kCorpus, kRegression}) {
        for (const auto& [name, run] : targets()) {
            const QDir dir(root + "/" + name);
            for (const QString& file : dir.entryList(QDir::Files)) {
                QFile f(dir.filePath(file));
                ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
                const QByteArray bytes = f.readAll();
                SCOPED_TRACE((name + "/" + file).toStdString());
                if (root == kCorpus) {
                    EXPECT_LE(std::size_t(bytes.size()), fuzzentries::kMaxInput)
                        << "belongs in fuzz/regression";
                } else {
                    ++large;
                }
                // The length goes along explicitly because an input can hold NUL bytes between its
                // parts. The view points into bytes, which lives until the end of this pass.
                run(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
                ++inputs;
            }
        }
    }
    // entryList is empty for a folder that does not exist, so a wrong path would let the loops
    // above pass without running anything. These floors make that fail.
    EXPECT_GT(inputs, 30);
    EXPECT_GT(large, 8);
}

// Each input starts from the seed's board, whether the last one changed it (the seed is joined
// again) or was refused (the board is kept): what one input did never reaches the next.
TEST(FuzzCorpus, EveryInputStartsFromTheSeedBoard) {
    fuzzentries::prepareBoard();
    // The delete action that DISABLED_WriteSeeds stores for g2, the graphic circleShown looks up;
    // renaming that seed or giving it another graphic breaks this test.
    QFile f(kCorpus + "/fuzz_port_event/action_delete.json");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray deleteCircle = f.readAll();
    auto& state = fuzzentries::BoardRig::instance().state();
    // Looks the page and the circle up anew on each call, because an input may leave the board
    // with other objects. A missing page manager, page or circle counts as not shown.
    const auto circleShown = [&] {
        const FPagePtr page = state.pageManager ? state.pageManager->getPageById("p1") : nullptr;
        const FGraphicPtr circle = page ? page->graphicManager->getGraphicById("g2") : nullptr;
        return circle && circle->visible;
    };
    const std::string refused = "0{not an envelope";
    const std::string_view deleting(deleteCircle.constData(), std::size_t(deleteCircle.size()));
    fuzzentries::portEvent(refused);
    EXPECT_TRUE(circleShown());
    // Proves that the input really changes the board: without the EXPECT_FALSE below, the later
    // checks would also hold on a board no input had touched.
    fuzzentries::portEvent(deleting);
    EXPECT_FALSE(circleShown());
    // The first pass follows an input that deleted the circle, the second follows a refused one,
    // so both ways of getting back to the seed are covered.
    for (int i = 0; i < 2; ++i) {
        fuzzentries::portEvent(refused);
        EXPECT_TRUE(circleShown()) << i;
    }
    // The same through a host's undo of nothing and a history delivered by another target.
    fuzzentries::portEvent(deleting);
    fuzzentries::hostCommand("tool_undo\n");
    EXPECT_TRUE(circleShown());
    fuzzentries::portHistory("");
    fuzzentries::portEvent(refused);
    EXPECT_TRUE(circleShown());
}

// The host's snapshot paths are moved into the scratch folder before the board sees them.
TEST(FuzzCorpus, SnapshotPathsStayInsideTheScratchFolder) {
    const QString root = QStringLiteral("/tmp/scratch/snapshots");
    const QString nul(QChar(u'\0'));
    // Dot segments are dropped, not resolved: /a/./b/../c.png keeps b and becomes a/b/c.png under
    // root, where resolving would give a/c.png. A segment made of a NUL and two dots is dropped as
    // well, while a NUL inside an ordinary name stays. A relative path is placed under root like
    // an absolute one, and an empty path stays empty.
    const std::vector<std::pair<QString, QString>> cases = {
        {"/etc/passwd", root + "/etc/passwd"},    {"/../../etc/x.png", root + "/etc/x.png"},
        {"/a/./b/../c.png", root + "/a/b/c.png"}, {"//", root + "/"},
        {"/" + nul + "../x", root + "/x"},        {"/a" + nul + "b/x", root + "/a" + nul + "b/x"},
        {"rel/../x.png", root + "/rel/x.png"},    {"", ""},
    };
    for (const auto& [given, expected] : cases) {
        EXPECT_EQ(fuzzentries::pathUnder(root, given), expected) << given.toStdString();
    }
}

// A snapshot the fuzzer asks for is really written, and only inside the scratch folder.
TEST(FuzzCorpus, ASnapshotIsWrittenInsideTheScratchFolder) {
    fuzzentries::prepareBoard();
    // A random number in the name keeps a file from an earlier run from satisfying the checks.
    const QString name = QStringLiteral("wb-fuzz-probe-%1.png").arg(QRandomGenerator::global()->generate());
    const std::string input = "SnapShot\n{\"filePath\":\"/" + name.toStdString() + "\"}";
    fuzzentries::hostCommand(input);
    EXPECT_FALSE(QFileInfo::exists("/" + name));
    // Decoding the file shows that a readable picture was written, which a check for existence
    // would not.
    QImage written(fuzzentries::scratch() + "/snapshots/" + name);
    EXPECT_FALSE(written.isNull());
}

// Writes the seed corpora and the large regression inputs: run with
// --gtest_also_run_disabled_tests after a change of the record forms.
TEST(FuzzCorpus, DISABLED_WriteSeeds) {
    fuzzentries::prepareBoard();
    // This instance is shared by the whole process, so the sizes are set before any saver runs and
    // do not depend on what an earlier test left here.
    auto& gdm = GlobalDataManager::instance();
    gdm.drawerWidth = 1600;
    gdm.drawerHeight = 900;
    gdm.boardWidth = 3840;
    gdm.boardHeight = 2160;
    // A fixed time keeps whatever is stamped from the clock the same on each run, so regenerated
    // files do not differ by their timestamps. The reset at the end of the test has to stay paired
    // with it.
    WbClock::setFixedForTest(1700000012345);
    FSimpleSaver4Remote saver;
    const auto writeBytes = [](const QString& root, const QString& target, const QString& name,
                               const QByteArray& bytes) {
        QDir().mkpath(root + "/" + target);
        QFile f(root + "/" + target + "/" + name);
        // ASSERT_TRUE returns from this lambda only: the test is marked failed, but the remaining
        // files are still written. Truncate makes a shorter new seed replace a longer old one
        // completely.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    const auto joined = [](const std::vector<QByteArray>& parts) {
        // NUL goes between parts and not after the last, so two parts a and b give the three bytes
        // a, NUL, b. No part may hold a raw NUL; JSON from dump() meets this because it escapes
        // control characters.
        QByteArray bytes;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            if (i > 0) bytes.append('\0');
            bytes.append(parts[i]);
        }
        return bytes;
    };
    // A port message: its form's index in the event target's table, then its text.
    const auto message = [](char form, const QByteArray& text) { return form + text; };
    const auto writeEvent = [&](char form, const QString& name, const ordered_json& record) {
        writeBytes(kCorpus, "fuzz_port_event", name + ".json",
                   message(form, QByteArray::fromStdString(record.dump())));
    };
    // A history record: the update text and the sync texts, NUL-separated.
    const auto historyBytes = [&](const std::vector<ordered_json>& texts) {
        std::vector<QByteArray> parts;
        for (const ordered_json& t : texts) parts.push_back(QByteArray::fromStdString(t.dump()));
        return joined(parts);
    };
    const auto envelopeOf = [](const ordered_json& record, const char* page = "p1") {
        // The record's id goes into both gid and id, the latter with a G_ prefix: record j7 gives
        // action G_j7. Envelopes joined into one history thereby carry different action ids; a
        // record without an id falls back to x.
        ordered_json envelope = J(R"({"a":{"id":"G","type":14,"state":2,)"
                                  R"("a_u_info":{"id":"2002","roleType":2,"nickName":"Bob"}},"ts":1})");
        envelope["a"]["gid"] = record.value("id", "x");
        envelope["a"]["id"] = "G_" + record.value("id", "x");
        envelope["a_cp_id"] = page;
        envelope["g"] = record;
        return envelope;
    };
    const auto writeGraphic = [&](const QString& name, const ordered_json& record) {
        ordered_json envelope = envelopeOf(record);
        envelope["a"]["id"] = "G";
        writeEvent('0', "graphic_" + name, envelope);
    };
    const auto manager = fuzzentries::boardWithGraphics();
    const FPagePtr p = manager->pages[0];
    const auto g = [&](const char* gid) { return p->graphicManager->getGraphicById(gid); };
    const auto user = FUserInfo::create("2002", FRoleType::participant, "Bob");
    // Gives an action the fields common to the seeds: its id, the ended state and the user 2002.
    // It changes the caller's object, not a copy, and returns it so that the call can sit inside
    // an expression.
    const auto stamp = [&](const FActionPtr& a, const char* id) {
        a->id = id;
        a->state = FAction::kStateEnded;
        a->userInfo = user;
        return a;
    };

    // The first item becomes the file name after action_, and the position fixes the index in
    // history, where the status comes first: line is history[1] and transform history[5].
    // Inserting an action earlier shifts what empty_status picks up.
    std::vector<std::pair<QString, FActionPtr>> actions;
    {
        auto a = std::make_shared<FActionDrawLine>(p);
        a->graphic = g("g1");
        actions.emplace_back("line", stamp(a, "A1"));
        auto c = std::make_shared<FActionDrawCircle>(p);
        c->graphic = g("g2");
        actions.emplace_back("circle", stamp(c, "A2"));
        auto t = std::make_shared<FActionDrawTrace>(p);
        t->graphic = std::dynamic_pointer_cast<FGraphicTrace>(g("g3"));
        actions.emplace_back("trace", stamp(t, "A3"));
        auto x = std::make_shared<FActionDrawText>(p);
        x->graphic = std::dynamic_pointer_cast<FGraphicText>(g("g4"));
        actions.emplace_back("text", stamp(x, "A4"));
        auto m = std::make_shared<FActionTransformGraphic>(p);
        m->graphics = {g("g1"), g("g2")};
        m->totalMatrix = WbMatrix::translation(160, 90) * WbMatrix::rotation(0.5);
        m->transType = TransformType::rotate;
        actions.emplace_back("transform", stamp(m, "A5"));
        auto d = std::make_shared<FActionDelete>(p);
        d->graphics = {g("g2")};
        actions.emplace_back("delete", stamp(d, "A6"));
        auto cp = std::make_shared<FActionCopy>(p);
        cp->offsetRatio = QPointF(0.03125, 0.05);
        auto clone = g("g1")->clone();
        clone->gid = "g1_c_656667_12";
        cp->copies = {clone};
        actions.emplace_back("copy", stamp(cp, "A7"));
        auto md = std::make_shared<FActionModifyGraphic>(p);
        md->graphics = {g("g1"), g("g4")};
        md->originalProps = J(R"({"g1":{"color":"#000000"},"g4":{"fontSize":0.02}})");
        md->modifiedProps = J(R"({"g1":{"color":"#00BF50","alpha":128},"g4":{"fontSize":0.05}})");
        actions.emplace_back("modify", stamp(md, "A8"));
        auto cl = std::make_shared<FActionClearAll>(p);
        cl->graphics = {g("g1"), g("l1")};
        actions.emplace_back("clear", stamp(cl, "A9"));
        auto er = std::make_shared<FActionRectErasure>(p);
        er->createdGraphics = {g("g3")};
        er->erasedGraphics = {g("g2")};
        actions.emplace_back("erasure", stamp(er, "A10"));
        auto u = std::make_shared<FActionUndo4Remote>(p);
        u->undoActionId = "A5";
        actions.emplace_back("undo", stamp(u, "A11"));
    }
    std::vector<ordered_json> history;
    // Set before the status is saved, because history[0] is that text: it is stored again as
    // status_grid_and_dots and opens the busy and long histories further down.
    p->bgDrawable = std::make_shared<GridDrawable>();
    history.push_back(saver.saveWBStatus4Remote(manager));
    for (const auto& [name, action] : actions) {
        const ordered_json envelope = saver.saveAction4Remote(action, 1700000012345);
        writeEvent('0', "action_" + name, envelope);
        history.push_back(envelope);
    }
    writeBytes(kCorpus, "fuzz_port_history", "history", historyBytes(history));
    // Starts from an empty JSON object in place of a status. The transform in history[5] names g1
    // and g2, but only the line with g1 is sent before it, so its second graphic has no drawing
    // action in this input.
    writeBytes(kCorpus, "fuzz_port_history", "empty_status",
               historyBytes({ordered_json::object(), history[1], history[5]}));
    writeEvent('1', "status_grid_and_dots", history[0]);
    writeEvent(
        '1', "status_reorder",
        J(R"({"cp":1,"pd":[{"id":"p3"},{"id":"p1","bgt":99,"bg":{"p":"https://h/x.png","c":"#00000000"}},)"
          R"({"id":"p9","bgt":11,"bg":{"lc":"#FF000000","c":"#FF565657"}}],"ts":5})"));
    writeEvent('2', "size_canvas_size", saver.saveWBCanvasSize4Remote(1920, 1080, 1));
    // These four records come from the savers and change with them; the type_ records after them
    // are typed by hand and have to be brought in line when a record form changes.
    for (const char* gid : {"g1", "g2", "g3", "g4"}) {
        const FGraphicPtr graphic = g(gid);
        writeGraphic(QStringLiteral("type_%1").arg(graphic->getType()),
                     saver.getGraphicSaver(graphic->getType())->save4Remote(graphic).value());
    }
    writeGraphic("type_14", J(R"({"id":"t","transform":[1,0,0,1,5,5],"type":14,"delete":1,"props":{},)"
                              R"("ps":3.0,"pc":"#000000","pp":[[0.1,0.1],[0.3,0.1],[0.2,0.3]],"pt":1})"));
    writeGraphic("type_15",
                 J(R"({"id":"h","type":15,"delete":1,"pc":"#000000","ps":3.0,)"
                   R"("pp":[[0.1,0.1],[0.2,0.1],[0.3,0.2],[0.2,0.3],[0.1,0.3],[0.05,0.2]],"pt":0})"));
    writeGraphic("type_16", J(R"({"id":"q","type":16,"delete":1,"ps":3.0,"pc":"#000000",)"
                              R"("rect":[[0.1,0.1],[0.3,0.1],[0.3,0.3],[0.1,0.3]],"pt":2})"));
    writeGraphic("type_43", J(R"({"id":"p","type":43,"delete":1,"ps":3.0,"pc":"#000000",)"
                              R"("pp":[[0.2,0.1],[0.3,0.2],[0.25,0.3],[0.15,0.3],[0.1,0.2]],"pt":0})"));
    writeGraphic("type_45", J(R"({"id":"c","type":45,"delete":1,"pc":"#000000","ps":3.0,)"
                              R"("rect":[[0.1,0.2],[0.4,0.2],[0.4,0.3],[0.1,0.3]],"pt":0})"));
    writeGraphic("type_13", J(R"({"id":"a","type":13,"delete":1,"pc":"#3366CC","ps":4.0,)"
                              R"("pps":[0.1,0.2],"ppe":[0.5,0.25],"pt":13,"plt":2})"));
    // Every status code the screen acts on, one it does not, and a line of the library's log.
    writeBytes(kCorpus, "fuzz_port_event", "status_codes",
               joined({message('6', "3"), message('6', "4"), message('6', "7"), message('6', "23"),
                       message('6', "24"), message('6', "47"), message('6', "99"), message('6', "5"),
                       message('7', "[mars] connection lost: the log reader")}));
    // A peer's laser going active and inactive (the flag set on the second).
    writeBytes(kCorpus, "fuzz_port_event", "laser",
               joined({message('4', R"({"type":"Enter","is_active":true,"is_key_point":true,)"
                                    R"("position":{"x":0.5,"y":0.25},"timestamp":1700000012345})"),
                       message('4' + 8, R"({"type":"Exit","is_active":false,"is_key_point":true,)"
                                        R"("position":{"x":0.5,"y":0.25},"timestamp":1700000012400})")}));

    // Snapshots onto every kind of place in the scratch folder, one with a background picture.
    QImage picture(8, 6, QImage::Format_ARGB32);
    picture.fill(QColor(0, 128, 255));
    QByteArray png;
    QBuffer pngBuffer(&png);
    pngBuffer.open(QIODevice::WriteOnly);
    picture.save(&pngBuffer, "PNG");
    std::vector<QByteArray> snapshots;
    for (const char* path : {"/ok.png", "/dir", "/fifo", "/file.png", "/link.png", "/dangling.png",
                             "/no/such/folder/x.png", "rel.png", "/"}) {
        snapshots.push_back(QByteArray("SnapShot\n{\"filePath\":\"") + path + "\"}");
    }
    snapshots.push_back("SnapShot\n{\"filePath\":\"/bg.png\",\"bgImg\":\"" + png.toBase64() + "\"}");
    snapshots.push_back("SnapShot\n{\"filePath\":\"/bad-bg.png\",\"bgImg\":\"bm90IGEgcGljdHVyZQ==\"}");
    snapshots.push_back("SnapShot\n{\"bgImg\":\"\"}");
    writeBytes(kCorpus, "fuzz_host_command", "snapshots", joined(snapshots));

    // Seeds as large as a busy session's traffic, just under the fuzzers' input cap: the fuzzers
    // then start from inputs of the lengths they must survive, not only from short ones.
    const std::size_t kBusyBytes = fuzzentries::kMaxInput - 1024;
    const auto wave = [](int k, int points) {
        QList<PenPoint> list;
        // 37 and 61 share no factor with 100, so a hundred successive k give a hundred different
        // starting points, with x and y from 0 to 0.792. For k = 3, x is 111 % 100 / 125 = 0.088
        // and y is 183 % 100 / 125 = 0.664.
        const double x = (k * 37 % 100) / 125.0, y = (k * 61 % 100) / 125.0;
        for (int i = 0; i < points; ++i) {
            list.append(PenPoint(QPointF(x + i * 0.002, y + 0.03 * std::sin(i * 0.3 + k)), 1000 + 16 * i,
                                 0.4 + 0.5 * std::abs(std::sin(i * 0.1))));
        }
        return list;
    };
    // The k-th action of a busy session on one of the three pages: mostly strokes of 20 to 140
    // points, with lines, circles and texts, moves, deletes, colour changes and remote undos of them.
    std::vector<FGraphicPtr> drawn;
    // A call can append to drawn, and the kinds that change a graphic pick theirs by distance from
    // its end. The result therefore depends on the calls before it: callers start with drawn empty
    // and let k rise.
    const auto busyAction = [&](int k) -> FActionPtr {
        const FPagePtr page = manager->pages[std::size_t(k % 3)];
        const QString gid = QStringLiteral("b%1").arg(k);
        const QString id = QStringLiteral("B%1").arg(k);
        FActionPtr action;
        const int kind = k % 12;
        // The later kinds reach back as far as drawn[drawn.size() - 4]. With fewer than four
        // entries that unsigned subtraction would wrap round, so early steps add a stroke whatever
        // their kind.
        if (kind < 6 || drawn.size() < 4) {
            auto trace = std::make_shared<FGraphicTrace>();
            trace->gid = gid;
            trace->setPen(k % 4 == 0 ? PenType::PRESSURES : PenType::NORMALPEN);
            trace->setPenColor(QColor::fromHsv(k * 29 % 360, 200, 200));
            trace->setPenSize(2 + k % 5);
            // The count is 20 + (k * 17) % 121, since * and % bind before +: k = 7 gives 20 + 119
            // = 139 points, k = 8 gives 20 + 15 = 35.
            trace->setPointList(wave(k, 20 + k * 17 % 121));
            auto a = std::make_shared<FActionDrawTrace>(page);
            a->graphic = trace;
            action = a;
            drawn.push_back(trace);
        } else if (kind == 6) {
            auto line = std::make_shared<FGraphicLine>();
            line->gid = gid;
            line->points = {QPointF(0.1 + k % 7 * 0.1, 0.2), QPointF(0.3, 0.1 + k % 5 * 0.15)};
            auto a = std::make_shared<FActionDrawLine>(page);
            a->graphic = line;
            action = a;
            drawn.push_back(line);
        } else if (kind == 7) {
            auto circle = std::make_shared<FGraphicCircle>();
            circle->gid = gid;
            circle->setCircle(0.05 + k % 3 * 0.02, 0.2 + k % 6 * 0.1, 0.5);
            auto a = std::make_shared<FActionDrawCircle>(page);
            a->graphic = circle;
            action = a;
            drawn.push_back(circle);
        } else if (kind == 8) {
            auto text = std::make_shared<FGraphicText>();
            text->gid = gid;
            text->text = QStringLiteral("note %1: the plan for week %2").arg(k).arg(k % 52);
            text->fontSize = 0.02 + k % 3 * 0.01;
            auto a = std::make_shared<FActionDrawText>(page);
            a->graphic = text;
            action = a;
            drawn.push_back(text);
        } else if (kind == 9) {
            auto a = std::make_shared<FActionTransformGraphic>(page);
            // Counted back from the newest. In busy_session drawn holds b0 to b8 when k is 9, so
            // this moves b8, the text, and b6, the line.
            a->graphics = {drawn[drawn.size() - 1], drawn[drawn.size() - 3]};
            a->totalMatrix = WbMatrix::translation(12.0 * (k % 5), -8.0 * (k % 3));
            a->transType = TransformType::translate;
            action = a;
        } else if (kind == 10) {
            auto a = std::make_shared<FActionModifyGraphic>(page);
            a->graphics = {drawn[drawn.size() - 2]};
            const std::string gidText = drawn[drawn.size() - 2]->gid.toStdString();
            a->originalProps = ordered_json::object({{gidText, {{"color", "#000000"}}}});
            a->modifiedProps = ordered_json::object({{gidText, {{"color", "#3366CC"}, {"alpha", 200}}}});
            action = a;
        } else if (k % 24 == 11) {
            auto a = std::make_shared<FActionDelete>(page);
            a->graphics = {drawn[drawn.size() - 4]};
            action = a;
        } else {
            auto a = std::make_shared<FActionUndo4Remote>(page);
            // Kind 11 alternates: k = 11 deletes, k = 23 undoes. Two steps back from 23, 47 and so
            // on is a kind 9 step, so in busy_session the id names a move: B21 for k = 23.
            a->undoActionId = QStringLiteral("B%1").arg(k - 2);
            action = a;
        }
        return stamp(action, id.toUtf8().constData());
    };
    {
        // A history of three pages: as many envelopes as fit.
        std::vector<QByteArray> parts{QByteArray::fromStdString(history[0].dump())};
        std::size_t bytes = parts[0].size();
        // There is no end condition: the loop stops at the first envelope that would take the text
        // past kBusyBytes, and that envelope is dropped. bytes follows the length joined will
        // give, one NUL counted with each added part.
        for (int k = 0;; ++k) {
            const QByteArray e = QByteArray::fromStdString(saver.saveAction4Remote(busyAction(k), 1700000020000 + k).dump());
            if (bytes + 1 + std::size_t(e.size()) > kBusyBytes) break;
            bytes += 1 + std::size_t(e.size());
            parts.push_back(e);
        }
        writeBytes(kCorpus, "fuzz_port_history", "busy_session", joined(parts));
    }
    {
        // A peer's burst as the port delivers it: its envelopes, with status and canvas-size updates,
        // laser points and status codes among them, 64 messages.
        drawn.clear();
        std::vector<QByteArray> parts;
        std::size_t bytes = 0;
        // Stops at 64 messages or at the size limit, whichever comes first. Among k = 0 to 63 the
        // branches give 4 status updates, 4 laser points, 2 canvas sizes and 2 status codes; the
        // other 52 are actions.
        for (int k = 0; parts.size() < 64; ++k) {
            QByteArray m;
            if (k % 16 == 5) {
                m = message('1', QByteArray::fromStdString(history[0].dump()));
            } else if (k % 16 == 9) {
                m = message('4', QByteArray::fromStdString(
                                     J(R"({"type":"move","is_active":true,"is_key_point":false,"position":{"x":0.5,"y":0.25},"timestamp":1700000012345})")
                                         .dump()));
            } else if (k % 32 == 13) {
                m = message('2', QByteArray::fromStdString(saver.saveWBCanvasSize4Remote(1600 + k, 900, 1).dump()));
            } else if (k % 32 == 29) {
                m = message('6', "23");
            } else {
                m = message('0', QByteArray::fromStdString(saver.saveAction4Remote(busyAction(k), 1700000030000 + k).dump()));
            }
            if (bytes + 1 + std::size_t(m.size()) > kBusyBytes) break;
            bytes += 1 + std::size_t(m.size());
            parts.push_back(m);
        }
        writeBytes(kCorpus, "fuzz_port_event", "busy_burst", joined(parts));
    }
    {
        // A host's session of 16 commands: tools, sizes, undos and snapshots, one over a background
        // picture of a few tens of kilobytes.
        QImage grain(120, 80, QImage::Format_RGB32);
        // A fixed seed gives the same picture on each run. The random blue part, 0 to 63, keeps
        // PNG compression from shrinking it to very little; red and green end at 119 * 2 = 238 and
        // 79 * 3 = 237, within a byte.
        QRandomGenerator random(5);
        for (int y = 0; y < grain.height(); ++y)
            for (int x = 0; x < grain.width(); ++x)
                grain.setPixel(x, y, qRgb(x * 2, y * 3, int(random.bounded(64))));
        QByteArray grainPng;
        QBuffer grainBuffer(&grainPng);
        grainBuffer.open(QIODevice::WriteOnly);
        grain.save(&grainBuffer, "PNG");
        const std::vector<QByteArray> commands = {
            R"(tool_pen)" "\n" R"({"color":"#FF0000","size":"l","brush":"pressure"})",
            R"(tool_shape)" "\n" R"({"shape":"hexagon","style":"translucent","color":"#3366CC","size":"m"})",
            R"(tool_text)" "\n" R"({"color":"#000000","size":"sm"})",
            R"(tool_highlightpen)" "\n" R"({"color":"#00BF50","size":"s"})",
            "tool_eraser\n",
            R"(WindowResized)" "\n" R"({"width":1024,"height":640})",
            "tool_undo\n",
            "tool_redo\n",
            "tool_select\n",
            R"(SnapShot)" "\n" R"({"filePath":"/busy.png","bgImg":")" + grainPng.toBase64() + R"("})",
            R"(tool_clear)" "\n" R"({"clearType":"other"})",
            "tool_undo\n",
            "ChangeScreenSource\n",
            "tool_laserpen\n",
            R"(SnapShot)" "\n" R"({"filePath":"/busy-after.png"})",
            "tool_mouse\n",
        };
        writeBytes(kCorpus, "fuzz_host_command", "busy_session", joined(commands));
    }
    {
        // A host's frames over the socket, as many as fit: calls of every tool, replies' worth of ids.
        static const char* const tools[] = {"tool_pen", "tool_shape", "tool_undo", "tool_redo", "tool_eraser",
                                            "tool_select", "tool_text", "tool_mouse"};
        QByteArray session;
        // Since k starts at 1, the first frame is tool_shape, and the pen, the only tool with a
        // message, comes at k = 8, 16 and so on. Frames end in a newline instead of being joined
        // by NUL; dump() escapes newlines inside strings, so a frame stays on one line.
        for (int k = 1;; ++k) {
            const QByteArray frame =
                QByteArray::fromStdString(ordered_json{{"t", "call"},
                                                       {"id", k},
                                                       {"method", "hostCommand"},
                                                       {"args", {{"type", tools[k % 8]}, {"message", k % 8 == 0 ? R"({"color":"#FF0000","size":"m"})" : ""}}}}
                                              .dump()) +
                '\n';
            if (std::size_t(session.size() + frame.size()) > kBusyBytes) break;
            session += frame;
        }
        writeBytes(kCorpus, "fuzz_host_frame", "busy_session", session);
    }
    {
        // Frames and command messages at the limits of a frame and one past each; a line of the
        // frame target holds a list of that length, not that many members or values.
        const std::size_t entries = HostFrameCodec::maxFrameEntries;
        const std::size_t values = HostFrameCodec::maxFrameValues;
        QByteArray frames;
        for (const std::size_t n : {entries, entries + 1}) {
            frames += QByteArray::fromStdString(ordered_json{{"t", "call"},
                                                             {"id", n},
                                                             {"method", "hostCommand"},
                                                             {"args",
                                                              {{"type", "tool_pen"},
                                                               {"message", R"({"color":"#00BF50"})"},
                                                               {"l", J(testsupport::jsonOfZeros(n))}}}}
                                                    .dump()) +
                      '\n';
        }
        writeBytes(kCorpus, "fuzz_host_frame", "frame_limits", frames);
        std::vector<QByteArray> messages;
        // Three pairs, each at a limit and one past it: a list of zeros, the members of an object,
        // and the values of a whole message.
        for (const std::string& m :
             {R"({"color":"#00BF50","l":)" + testsupport::jsonOfZeros(entries) + "}",
              R"({"color":"#00BF50","l":)" + testsupport::jsonOfZeros(entries + 1) + "}", testsupport::jsonOfMembers(entries),
              testsupport::jsonOfMembers(entries + 1), testsupport::jsonOfValues(values, entries),
              testsupport::jsonOfValues(values + 1, entries)})
            messages.push_back("tool_pen\n" + QByteArray::fromStdString(m));
        writeBytes(kCorpus, "fuzz_host_command", "message_limits", joined(messages));
    }

    // Larger than a fuzzer's input: lists and texts over the record caps, a long join, a long
    // host session and a snapshot over a large background picture.
    const auto traceOf = [](const QString& gid, int points) {
        QByteArray list;
        // Alternates [0,1] and [1,0], so three points give [0,1],[1,0],[0,1]. With its comma a
        // further point costs six bytes, which keeps even a list past the length cap compact.
        for (int i = 0; i < points; ++i) list += (i ? "," : "") + QByteArray(i % 2 ? "[1,0]" : "[0,1]");
        return R"({"id":")" + gid.toUtf8() +
               R"(","type":1,"delete":1,"props":{"index":0,"color":"#FF0000","alpha":255},"pc":"#FF0000",)"
               R"("ps":6.0,"pt":2,"points":[)" +
               list + "]}";
    };
    const auto liveEnvelope = [&](const QByteArray& record) {
        ordered_json envelope = envelopeOf(J(record.toStdString()));
        envelope["a"]["type"] = 0;
        return QByteArray::fromStdString(envelope.dump());
    };
    writeBytes(kRegression, "fuzz_port_event", "list_over_cap",
               message('0', liveEnvelope(traceOf("over", int(RecordText::kMaxListLength) + 1))));
    const std::string longText(RecordText::kMaxTextLength + 1, 'w');
    ordered_json text =
        envelopeOf(J(R"({"id":"long","type":30,"delete":1,"g_text":")" + longText +
                     R"(","g_color":"#000000","g_fontsize":0.02,"g_p_x":0.1,"g_p_y":0.1,"pt":30})"));
    text["a"]["type"] = 67;
    writeBytes(kRegression, "fuzz_port_event", "text_over_cap",
               message('0', QByteArray::fromStdString(text.dump())));
    std::vector<QByteArray> join{QByteArray::fromStdString(history[0].dump())};
    // Pages take turns, so each of p1, p2 and p3 gets 500 strokes of 12 points. The gids j0 to
    // j1499 also give each envelope its own action id through envelopeOf.
    for (int k = 0; k < 1500; ++k) {
        const char* page = k % 3 == 0 ? "p1" : k % 3 == 1 ? "p2" : "p3";
        ordered_json envelope = envelopeOf(J(traceOf(QStringLiteral("j%1").arg(k), 12).toStdString()), page);
        envelope["a"]["type"] = 0;
        join.push_back(QByteArray::fromStdString(envelope.dump()));
    }
    writeBytes(kRegression, "fuzz_port_history", "long_join", joined(join));
    QByteArray session;
    const QByteArray call =
        R"({"t":"call","id":1,"method":"hostCommand","args":{"type":"tool_pen","message":""}})";
    for (int k = 0; k < 2000; ++k) {
        // The test for k % 7 comes first, so k = 5 gives a line ten bytes over kLineCap, while k =
        // 199, which fits both conditions, gives the short bad line. Valid calls follow both
        // sorts, so the replay also covers how the session goes on after them.
        session += k % 7 == 3    ? QByteArray("not a frame")
                   : k % 97 == 5 ? QByteArray(fuzzentries::SocketRig::kLineCap + 10, 'x')
                                 : call;
        session += '\n';
    }
    writeBytes(kRegression, "fuzz_host_frame", "long_session", session);
    QImage noise(256, 256, QImage::Format_RGB32);
    // Random pixels hardly compress: 256 * 256 * 3 is 196608 bytes of colour, and base64 adds a
    // third. The fixed seed repeats the same picture, and the mask below sets the top byte, which
    // RGB32 expects to be 0xFF.
    QRandomGenerator random(7);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x) noise.setPixel(x, y, random.generate() | 0xFF000000u);
    QByteArray noisePng;
    QBuffer noiseBuffer(&noisePng);
    noiseBuffer.open(QIODevice::WriteOnly);
    noise.save(&noiseBuffer, "PNG");
    writeBytes(kRegression, "fuzz_host_command", "large_background",
               "SnapShot\n{\"filePath\":\"/large.png\",\"bgImg\":\"" + noisePng.toBase64() + "\"}");
    // Comes last because busyAction and the lookups through g read the pages of manager while the
    // seeds are being built.
    manager->release();
    WbClock::resetForTest();
}

}  // namespace
