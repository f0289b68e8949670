/*
 * Feeds the committed corpus files back through the fuzz entry points as an ordinary test, and
 * holds a disabled test that regenerates seeds for the event and history targets. Both sides meet
 * at the directory name under the corpus root: the replay takes it from the target table, while
 * the writer spells it out, so the two must agree. The writer takes graphics from a prepared
 * board, wraps them in actions, runs those through the remote saver and stores the resulting JSON
 * in the byte layout each target reads.
 */
#include <QDir>
#include <QFile>
#include <functional>
#include <map>

#include "../../fuzz/fuzz_entries.h"
#include "action/f_action_clear_all.h"
#include "action/f_action_copy.h"
#include "action/f_action_delete.h"
#include "action/f_action_draw_circle.h"
#include "action/f_action_draw_line.h"
#include "action/f_action_draw_text.h"
#include "action/f_action_draw_trace.h"
#include "action/f_action_modify_graphic.h"
#include "action/f_action_rect_erasure.h"
#include "action/f_action_transform_graphic.h"
#include "action/f_action_undo4_remote.h"
#include "painter/custom_painter/grid_drawable.h"
#include "parser/f_simple_saver4_remote.h"
#include "parser_test_support.h"
#include "platform/wb_matrix.h"

using namespace parsertest;

namespace {

// WB_SOURCE_DIR must expand to a string literal, because it is joined to the rest of the path at
// compile time.
const QString kCorpus = QStringLiteral(WB_SOURCE_DIR "/fuzz/corpus");

// Each key is both a corpus directory name and the label shown in failures. A target without an
// entry here is not replayed, even if its directory holds files.
const std::map<QString, std::function<void(std::string_view)>>& targets() {
    static const std::map<QString, std::function<void(std::string_view)>> t = {
        {"fuzz_port_event", fuzzentries::portEvent},
        {"fuzz_port_history", fuzzentries::portHistory},
        {"fuzz_host_frame", fuzzentries::hostFrame},
        {"fuzz_host_command", fuzzentries::hostCommand},
    };
    return t;
}

class FuzzCorpusTest : public ParserTest {};

// Every committed input (the seeds and each input that ever crashed a target) goes through its
// target again in the normal suite.
TEST_F(FuzzCorpusTest, EveryCommittedInputRunsCleanly) {
    int inputs = 0;
    for (const auto& [name, run] : targets()) {
        const QDir dir(kCorpus + "/" + name);
        // A missing directory gives an empty list rather than an error, so a wrong path shows up
        // only through the count checked at the end.
        for (const QString& file : dir.entryList(QDir::Files)) {
            QFile f(dir.filePath(file));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
            const QByteArray bytes = f.readAll();
            SCOPED_TRACE((name + "/" + file).toStdString());
            // The length is passed explicitly because history inputs contain NUL bytes; building
            // the view from the pointer alone would stop at the first one.
            run(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
            ++inputs;
        }
    }
    // The total covers all targets together, so at least 21 files are needed but no minimum is set
    // per directory.
    EXPECT_GT(inputs, 20);
}

// Writes the seed corpora from the savers: run with --gtest_also_run_disabled_tests after a change
// of the record forms.
TEST_F(FuzzCorpusTest, DISABLED_WriteSeeds) {
    fuzzentries::prepareBoard();
    FSimpleSaver4Remote saver;
    // Overwrites a file of the same name and leaves others in place, so inputs stored under other
    // names survive a rerun. The assertion returns from this lambda only: a failed open fails the
    // test, yet the remaining seeds are still attempted.
    const auto writeBytes = [](const QString& target, const QString& name, const QByteArray& bytes) {
        QDir().mkpath(kCorpus + "/" + target);
        QFile f(kCorpus + "/" + target + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    // A native event: its kind's index in the event target's table, then its text.
    const auto writeEvent = [&](char kind, const QString& name, const ordered_json& record) {
        // The kind is the digit character, not a raw byte value: a canvas size event starts with
        // '2', directly followed by the opening brace of its JSON.
        writeBytes("fuzz_port_event", name + ".json", kind + QByteArray::fromStdString(record.dump()));
    };
    // A history record: the update text and the sync texts, NUL-separated.
    const auto writeHistory = [&](const QString& name, const std::vector<ordered_json>& texts) {
        QByteArray bytes;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            // The separator goes between texts only, so three texts carry two NULs. JSON escapes
            // control characters inside strings, so a NUL cannot occur within a text.
            if (i > 0) bytes.append('\0');
            bytes.append(QByteArray::fromStdString(texts[i].dump()));
        }
        writeBytes("fuzz_port_history", name, bytes);
    };
    // Wraps a bare graphic record in an action envelope and copies the record's id into the
    // action's gid so that both name the same graphic.
    const auto writeGraphic = [&](const QString& name, const ordered_json& record) {
        ordered_json envelope = J(R"({"a":{"id":"G","type":14,"state":2,)"
                                  R"("a_u_info":{"id":"2002","roleType":2,"nickName":"Bob"}},"ts":1,"a_cp_id":"p1"})");
        envelope["a"]["gid"] = record.value("id", "x");
        envelope["g"] = record;
        writeEvent('0', "graphic_" + name, envelope);
    };
    const auto manager = fuzzentries::boardWithGraphics();
    const FPagePtr p = manager->pages[0];
    const auto g = [&](const char* gid) { return p->graphicManager->getGraphicById(gid); };
    const auto user = FUserInfo::create("2002", FRoleType::participant, "Bob");
    // Fills in the common action fields on the shared object itself; the returned pointer refers
    // to that same action, now through the base type.
    const auto stamp = [&](const FActionPtr& a, const char* id) {
        a->id = id;
        a->state = FAction::kStateEnded;
        a->userInfo = user;
        return a;
    };

    // The order matters: these actions follow the status in the history, and later code picks
    // entries by index.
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
        // With glm's column vectors the right factor acts first, so this rotates and then
        // translates.
        m->totalMatrix = WbMatrix::translation(160, 90) * WbMatrix::rotation(0.5);
        m->transType = TransformType::rotate;
        actions.emplace_back("transform", stamp(m, "A5"));
        auto d = std::make_shared<FActionDelete>(p);
        d->graphics = {g("g2")};
        actions.emplace_back("delete", stamp(d, "A6"));
        auto cp = std::make_shared<FActionCopy>(p);
        cp->offsetRatio = QPointF(0.03125, 0.05);
        auto clone = g("g1")->clone();
        // The copy gets its own gid, otherwise its record would name the source graphic g1.
        clone->gid = "g1_c_656667_12";
        cp->copies = {clone};
        actions.emplace_back("copy", stamp(cp, "A7"));
        auto md = std::make_shared<FActionModifyGraphic>(p);
        md->graphics = {g("g1"), g("g4")};
        // Both property sets are keyed by gid. The alpha of g1 appears only in the modified set,
        // so the seed also covers a property with no original value.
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
        // Refers to the transform action by its id text alone, so this must change together with
        // the A5 stamp above.
        u->undoActionId = "A5";
        actions.emplace_back("undo", stamp(u, "A11"));
    }
    std::vector<ordered_json> history;
    // Must be set before the status is saved, since that record, history[0], is reused below as
    // the grid status seed.
    p->bgDrawable = std::make_shared<GridDrawable>();
    history.push_back(saver.saveWBStatus4Remote(manager));
    for (const auto& [name, action] : actions) {
        const ordered_json envelope = saver.saveAction4Remote(action, 1700000012345);
        writeEvent('0', "action_" + name, envelope);
        history.push_back(envelope);
    }
    writeHistory("history", history);
    // An empty object stands where the status belongs, followed by the line action (index 1) and
    // the transform action (index 5).
    writeHistory("empty_status", {ordered_json::object(), history[1], history[5]});
    writeEvent('1', "status_grid_and_dots", history[0]);
    writeEvent('1', "status_reorder",
          J(R"({"cp":1,"pd":[{"id":"p3"},{"id":"p1","bgt":99,"bg":{"p":"https://h/x.png","c":"#00000000"}},)"
            R"({"id":"p9","bgt":11,"bg":{"lc":"#FF000000","c":"#FF565657"}}],"ts":5})"));
    writeEvent('2', "size_canvas_size", saver.saveWBCanvasSize4Remote(1920, 1080, 1));
    for (const char* gid : {"g1", "g2", "g3", "g4"}) {
        const FGraphicPtr graphic = g(gid);
        // The file name comes from the type, so two graphics of one type would overwrite each
        // other's seed.
        writeGraphic(QStringLiteral("type_%1.json").arg(graphic->getType()),
              saver.getGraphicSaver(graphic->getType())->save4Remote(graphic).value());
    }
    // This and the following records are written by hand instead of being saved from the board.
    // This one alone carries a transform; the others leave the key out.
    writeGraphic("type_14.json", J(R"({"id":"t","transform":[1,0,0,1,5,5],"type":14,"delete":1,"props":{},)"
                                              R"("ps":3.0,"pc":"#000000","pp":[[0.1,0.1],[0.3,0.1],[0.2,0.3]],"pt":1})"));
    writeGraphic("type_15.json", J(R"({"id":"h","type":15,"delete":1,"pc":"#000000","ps":3.0,)"
                                              R"("pp":[[0.1,0.1],[0.2,0.1],[0.3,0.2],[0.2,0.3],[0.1,0.3],[0.05,0.2]],"pt":0})"));
    writeGraphic("type_16.json", J(R"({"id":"q","type":16,"delete":1,"ps":3.0,"pc":"#000000",)"
                                              R"("rect":[[0.1,0.1],[0.3,0.1],[0.3,0.3],[0.1,0.3]],"pt":2})"));
    writeGraphic("type_43.json", J(R"({"id":"p","type":43,"delete":1,"ps":3.0,"pc":"#000000",)"
                                              R"("pp":[[0.2,0.1],[0.3,0.2],[0.25,0.3],[0.15,0.3],[0.1,0.2]],"pt":0})"));
    writeGraphic("type_45.json", J(R"({"id":"c","type":45,"delete":1,"pc":"#000000","ps":3.0,)"
                                              R"("rect":[[0.1,0.2],[0.4,0.2],[0.4,0.3],[0.1,0.3]],"pt":0})"));
    writeGraphic("type_13.json", J(R"({"id":"a","type":13,"delete":1,"pc":"#3366CC","ps":4.0,)"
                                              R"("pps":[0.1,0.2],"ppe":[0.5,0.25],"pt":13,"plt":2})"));
    manager->release();
}

}  // namespace
