/*
 * Turns a seed into a list of board operations, carries them out on a fresh RandomBoard and
 * compares pictures pixel by pixel. runSeeds() takes the list from generate() or parse(), and
 * failureOf() passes each Op to RandomBoard::run() and ends with undoAndRedoEverything(). When
 * that reports a failure, shrink() calls failureOf() again and again with fewer steps. This works
 * only because a sequence repeats exactly: the clock is set by hand, ids come from a counter, and
 * the choices come from the seed or from the numbers in the Op.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "action/f_action_app_generator.h"
#include "action/f_action_clear_all.h"
#include "action/f_action_copy.h"
#include "action/f_action_delete.h"
#include "action/f_action_draw_text.h"
#include "action/f_action_draw_trace.h"
#include "action/f_action_manager.h"
#include "action/f_action_modify_graphic.h"
#include "action/f_action_rect_erasure.h"
#include "action/f_action_transform_graphic.h"
#include "action/f_action_type.h"
#include "action/f_user_action_queue.h"
#include "action/shape_drawing_action.h"
#include "graphic/closed_shape_graphic.h"
#include "graphic/f_graphic_app_generator.h"
#include "graphic/f_graphic_manager.h"
#include "graphic/f_graphic_text.h"
#include "graphic/f_graphic_trace.h"
#include "graphic/f_graphic_type.h"
#include "graphic/name_label_checker.h"
#include "message/kiv_drawer_message_type.h"
#include "model/f_global_data_manager.h"
#include "model/f_userinfo.h"
#include "painter/painter_test_support.h"
#include "platform/wb_clock.h"
#include "platform/wb_matrix.h"

// Seeded runs of real actions by three authors (the local user and two peers) on one page with a
// painter. After every step the screen, as the incremental repaints left it, must equal a full redraw
// of the page by a second painter; an author's undo or redo may only change graphics that author
// touched; undoing everything empties the page and redoing everything gives the same picture back.
// A failing run prints its seed and a shortened sequence that still fails.
//
// WB_RANDOM_SEEDS=N runs N seeds (WB_RANDOM_STEPS the steps of each), WB_RANDOM_SEED=S only seed S.

using namespace paintertest;

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;
constexpr qint64 kStartMs = 1'700'000'000'000;
// Used both to write the failure and, in kindOf(), to recognise it.
constexpr const char* kShownUndone = "is shown although its creation is undone";

enum class OpKind {
    trace,
    shape,
    text,
    transform,
    modify,
    copy,
    remove,
    erase,
    clearAll,
    undo,
    redo,
    // Must stay last: parse() tries the kinds from 0 up to this one.
    expire
};

// These words are also the replay format, so parse() understands a step only as it is spelled
// here: remove is "delete" and expire is "expireLabels".
const char* nameOf(OpKind k) {
    switch (k) {
        case OpKind::trace:
            return "trace";
        case OpKind::shape:
            return "shape";
        case OpKind::text:
            return "text";
        case OpKind::transform:
            return "transform";
        case OpKind::modify:
            return "modify";
        case OpKind::copy:
            return "copy";
        case OpKind::remove:
            return "delete";
        case OpKind::erase:
            return "erase";
        case OpKind::clearAll:
            return "clearAll";
        case OpKind::undo:
            return "undo";
        case OpKind::redo:
            return "redo";
        case OpKind::expire:
            return "expireLabels";
    }
    return "?";
}

// One step: its kind, its author (0 local, 1 and 2 peers) and parameters of its own, so that a step
// means the same when steps before it are dropped while shrinking.
struct Op {
    OpKind kind;
    // An index into RandomBoard::authors, so 0 to 2.
    int author;
    // Raw 32-bit values; each kind reduces them with % where it uses them, so any value is valid.
    std::uint32_t p[4];
};

std::string describe(const Op& op) {
    std::ostringstream out;
    out << nameOf(op.kind) << "(author " << op.author << "; " << op.p[0] << ", " << op.p[1] << ", " << op.p[2]
        << ", " << op.p[3] << ")";
    return out.str();
}

// Reads steps written as describe() writes them, one per line or separated by '|', so that a printed
// sequence can be run again (WB_RANDOM_REPLAY).
std::vector<Op> parse(const std::string& text) {
    std::vector<Op> ops;
    std::string item;
    std::istringstream in(text);
    // One '|' anywhere makes it the separator for the whole text; line breaks then count as
    // blanks.
    const char separator = text.find('|') != std::string::npos ? '|' : '\n';
    while (std::getline(in, item, separator)) {
        for (char& c : item) {
            // "undo(author 1; 5, 6, 7, 8)" becomes the words undo author 1 5 6 7 8, and authorWord
            // only swallows "author".
            if (c == '(' || c == ')' || c == ',' || c == ';') c = ' ';
        }
        std::istringstream words(item);
        std::string name, authorWord;
        Op op{OpKind::trace, 0, {0, 0, 0, 0}};
        // Lines of another form are skipped, so the headings of a failure report may be pasted
        // along with the steps.
        if (!(words >> name >> authorWord >> op.author >> op.p[0] >> op.p[1] >> op.p[2] >> op.p[3])) continue;
        bool known = false;
        for (int k = 0; k <= static_cast<int>(OpKind::expire); ++k) {
            if (name == nameOf(static_cast<OpKind>(k))) {
                op.kind = static_cast<OpKind>(k);
                known = true;
            }
        }
        if (known) ops.push_back(op);
    }
    return ops;
}

std::vector<Op> generate(std::uint32_t seed, int steps) {
    // mt19937 gives the same numbers everywhere, while the standard distributions may differ
    // between libraries; the plain % below keeps the result the same too.
    std::mt19937 rng(seed);
    struct Weight {
        OpKind kind;
        int weight;
    };
    // The weights add up to 99, so a trace comes up in about 20 of 99 steps.
    static const Weight weights[] = {
        {OpKind::trace, 20},   {OpKind::shape, 12}, {OpKind::text, 6},   {OpKind::transform, 10},
        {OpKind::modify, 6},   {OpKind::copy, 5},   {OpKind::remove, 6}, {OpKind::erase, 5},
        {OpKind::clearAll, 3}, {OpKind::undo, 14},  {OpKind::redo, 8},   {OpKind::expire, 4},
    };
    int total = 0;
    for (const auto& w : weights) total += w.weight;
    std::vector<Op> ops;
    for (int i = 0; i < steps; ++i) {
        // For example 35: less 20 for trace is 15, less 12 for shape is 3, and 3 is under the 6 of
        // text.
        int pick = static_cast<int>(rng() % static_cast<std::uint32_t>(total));
        OpKind kind = OpKind::trace;
        for (const auto& w : weights) {
            if (pick < w.weight) {
                kind = w.kind;
                break;
            }
            pick -= w.weight;
        }
        const auto word = [&] { return static_cast<uint32_t>(rng()); };
        // A braced list is evaluated from left to right, so the order of the draws is fixed. Each
        // step draws six numbers whatever its kind, so a run with more steps begins with the same
        // ones.
        Op op{kind, static_cast<int>(rng() % 3), {word(), word(), word(), word()}};
        // The eraser works on the local user's strokes only; a peer's erasure arrives as its result.
        if (kind == OpKind::erase) op.author = 0;
        ops.push_back(op);
    }
    return ops;
}

// What an author can see changing on a graphic.
struct GraphicState {
    bool visible;
    int l, t, r, b;
    bool operator==(const GraphicState&) const = default;
};

class RandomBoard {
public:
    RandomBoard() {
        testsupport::resetBoardModel();
        // Fixed before the authors and the rig are made, so that nothing of them starts from the
        // real time.
        WbClock::setFixedForTest(now);
        auto& gdm = GlobalDataManager::instance();
        gdm.isInfinity = false;
        gdm.boardWidth = kWidth;
        gdm.boardHeight = kHeight;
        authors = {FUserInfo::create("u_local", FRoleType::owner, "Local"),
                   FUserInfo::create("u_peer1", FRoleType::participant, "Peer One", true),
                   FUserInfo::create("u_peer2", FRoleType::participant, "Peer Two", true)};
        gdm.currentUserInfo = authors[0];
        compared = std::make_unique<ComparedRig>(QSizeF(kWidth, kHeight));
        rig = compared->rig.get();
        settle();
    }
    ~RandomBoard() {
        // Needs the rig, which goes with `compared` on the next line; `rig` dangles from then on.
        // The global state is reset last, because shrinking can make hundreds of boards in one
        // process.
        rig->page->graphicManager->clearAllNameLabel();
        compared.reset();
        WbClock::resetForTest();
        GlobalDataManager::resetForTest();
    }
    RandomBoard(const RandomBoard&) = delete;
    RandomBoard& operator=(const RandomBoard&) = delete;

    // Runs one step and checks the picture; the first failure is returned, none when all holds.
    std::optional<std::string> run(const Op& op) {
        // Each step lies 40 ms after the last one, apart from what expire adds.
        now += 40;
        WbClock::setFixedForTest(now);
        const auto before = snapshot();
        const int author = op.author;
        const bool history = op.kind == OpKind::undo || op.kind == OpKind::redo;
        if (auto failure = apply(op)) return describe(op) + ": " + *failure;
        rig->drain();
        if (auto shown = shownWithoutCreation()) return describe(op) + ": " + *shown;
        if (auto failure = settleAndCompare(describe(op))) return failure;
        const auto after = snapshot();
        for (const auto& [gid, state] : after) {
            const auto it = before.find(gid);
            // A graphic that is new counts as changed, as does one whose visibility or rounded
            // bounds differ. Colour is not part of the state, so recolouring alone does not count.
            const bool changed = it == before.end() || !(it->second == state);
            if (!changed) continue;
            auto& who = touched[gid];
            // Say author 1 draws a graphic and author 2 moves it: `touched` holds 1 and 2, so an
            // undo by either may change it, but one by author 0 may not. An empty set means that
            // no change was recorded yet and accuses nobody.
            if (history && !who.empty() && !who.count(author)) {
                std::ostringstream out;
                out << describe(op) << " changed " << gid.toStdString() << ", which only author(s)";
                for (int a : who) out << " " << a;
                out << " touched";
                return out.str();
            }
            who.insert(author);
        }
        // Finds graphics that left the list altogether, which the loop over `after` cannot see.
        for (const auto& [gid, state] : before) {
            if (!after.count(gid) && history && !touched[gid].count(author)) {
                return describe(op) + " removed " + gid.toStdString() + ", which another author touched";
            }
        }
        return std::nullopt;
    }

    // Undoes every author's history, checks the page is empty, then redoes what was undone in the
    // order it was first done and checks the picture came back. The undos go newest first across
    // authors, or, with `anyOrder`, in a random interleaving of the authors.
    std::optional<std::string> undoAndRedoEverything(std::uint32_t seed, bool anyOrder, bool checkOutcome) {
        // The labels are taken off before `done` is drawn and again at the end, so that the two
        // pictures differ only by what the history did.
        clearLabels();
        if (auto failure = settleAndCompare("clearing the labels")) return failure;
        const QImage done = fullRedraw();
        // Derived from the seed, so running the same steps again gives the same interleaving.
        std::mt19937 rng(seed ^ 0x9e3779b9u);
        int undone[3] = {0, 0, 0};
        // The guard ends the loop should an undo leave the list as it was.
        for (int guard = 0; guard < 10000; ++guard) {
            std::vector<int> candidates;
            int newest = -1;
            // Below the first number handed out, 0, so that action can be chosen too.
            long newestSeq = -1;
            for (int a = 0; a < 3; ++a) {
                const auto* q = queueOf(a);
                if (!q || q->undoList.empty()) continue;
                candidates.push_back(a);
                // The back of undoList is the author's next action to undo, and `sequence` puts
                // the actions of different authors in one order.
                const long seq = sequence[q->undoList.back().get()];
                if (seq > newestSeq) {
                    newest = a;
                    newestSeq = seq;
                }
            }
            if (candidates.empty()) break;
            const int a = anyOrder ? candidates[rng() % candidates.size()] : newest;
            undo(a);
            ++undone[a];
            rig->drain();
            if (auto shown = shownWithoutCreation()) return "undoing everything: " + *shown;
            if (auto failure = settleAndCompare("undoing everything, author " + std::to_string(a))) {
                return failure;
            }
        }
        // Hidden graphics may remain in the list; an empty page means that none but labels is
        // visible.
        for (const auto& g : rig->graphics().drawingList) {
            if (checkOutcome && g->visible && g->kind != FGraphic::kindNameLabel) {
                return "after undoing everything " + g->gid.toStdString() + " is still shown";
            }
        }
        for (int guard = 0; guard < 10000; ++guard) {
            int best = -1;
            long bestSeq = 0;
            for (int a = 0; a < 3; ++a) {
                const auto* q = queueOf(a);
                // Only as many redos as there were undos here. What the run itself had left undone
                // may still wait in redoList, and `done` does not show it.
                if (!q || q->redoList.empty() || undone[a] == 0) continue;
                const long seq = sequence[q->redoList.front().get()];
                // The oldest first, so a graphic exists again before later actions work on it.
                if (best < 0 || seq < bestSeq) {
                    best = a;
                    bestSeq = seq;
                }
            }
            if (best < 0) break;
            redo(best);
            --undone[best];
            if (auto failure = settleAndCompare("redoing everything, author " + std::to_string(best))) {
                return failure;
            }
        }
        clearLabels();
        if (auto failure = settleAndCompare("clearing the labels after redoing")) return failure;
        if (const auto diff = checkOutcome ? difference(done, fullRedraw()) : std::nullopt) {
            return "redoing everything did not give the picture back: " + *diff;
        }
        return std::nullopt;
    }

private:
    // Owns the rig and also supplies the full redraw to compare with.
    std::unique_ptr<ComparedRig> compared;
    PainterRig* rig = nullptr;  // the compared one's
    std::vector<FUserInfoPtr> authors;
    // By gid, the authors whose steps changed the graphic so far.
    std::map<QString, std::set<int>> touched;
    // The action that made each graphic, with its author.
    std::map<QString, std::pair<FActionPtr, int>> creators;
    // Numbers the actions in the order they were made, over all authors. make() writes the entry
    // anew, so an address used again does not keep an old number.
    std::map<const FAction*, long> sequence;
    long nextSequence = 0;
    qint64 now = kStartMs;
    // One counter for every prefix: a first trace is trace_1 and its action a_2.
    int nextId = 0;

    FGraphicManager& graphics() { return rig->graphics(); }

    // A graphic shown although the action that made it is undone: the history's fault across
    // authors, which every later comparison would only repeat.
    std::optional<std::string> shownWithoutCreation() {
        for (const auto& g : graphics().drawingList) {
            if (!g->visible || g->kind == FGraphic::kindNameLabel) continue;
            const auto it = creators.find(g->gid);
            // Not recorded as made by a step, so there is no creation to look up.
            if (it == creators.end()) continue;
            // An action is applied as long as it stands in its author's undoList; an author
            // without a queue has none applied.
            const auto* q = queueOf(it->second.second);
            const bool applied =
                q && std::find(q->undoList.begin(), q->undoList.end(), it->second.first) != q->undoList.end();
            if (!applied) return g->gid.toStdString() + " " + kShownUndone;
        }
        return std::nullopt;
    }
    FPagePtr page() { return rig->page; }

    QString newId(const char* prefix) {
        return QStringLiteral("%1_%2").arg(QLatin1String(prefix)).arg(++nextId);
    }

    // Makes an action through the application's own generator and records its place in the order.
    // Null when the generated action is not an A; it then gets no number.
    template <class A>
    std::shared_ptr<A> make(int code, int author) {
        auto action = std::dynamic_pointer_cast<A>(
            FActionAppGenerator::generateActionWithUserInfo(page(), code, authors[author]));
        if (action) {
            action->id = newId("a");
            sequence[action.get()] = nextSequence++;
        }
        return action;
    }

    FUserActionQueue* queueOf(int author) {
        return page()->actionManager->findQueue(authors[author]->veskNumber);
    }

    // Gives 0 up to just under 1: 12345 becomes 0.2345, and point() turns that into 0.26105 of the
    // width.
    static double unit(std::uint32_t v) { return (v % 10000) / 10000.0; }
    // A relative point well inside the board.
    static QPointF point(std::uint32_t a, std::uint32_t b) {
        return QPointF(0.05 + 0.9 * unit(a), 0.05 + 0.9 * unit(b));
    }

    // The visible, non-label graphics, in z order.
    QList<FGraphicPtr> targets() {
        QList<FGraphicPtr> list;
        for (const auto& g : graphics().drawingList) {
            if (g->visible && g->kind != FGraphic::kindNameLabel) list.append(g);
        }
        return list;
    }
    QList<FGraphicPtr> pick(std::uint32_t v, std::uint32_t count) {
        const auto all = targets();
        QList<FGraphicPtr> chosen;
        if (all.isEmpty()) return chosen;
        // One graphic or two. With ten on the page and v = 25 the indexes are 5 and, seven
        // further, 2. With seven or one on the page both are the same and contains() keeps it
        // single.
        const int n = 1 + static_cast<int>(count % 2);
        for (int i = 0; i < n; ++i) {
            const auto& g = all[static_cast<int>((v + i * 7) % all.size())];
            if (!chosen.contains(g)) chosen.append(g);
        }
        return chosen;
    }

    std::map<QString, GraphicState> snapshot() {
        std::map<QString, GraphicState> states;
        for (const auto& g : graphics().drawingList) {
            if (g->kind == FGraphic::kindNameLabel) continue;
            const DirtyRect b = g->getBound();
            // Infinite or NaN bounds, for which lround gives no defined result, become one fixed
            // number and so compare equal.
            const auto round = [](double v) {
                return std::isfinite(v) ? static_cast<int>(std::lround(v)) : -99999;
            };
            states[g->gid] = {g->visible, round(b.left), round(b.top), round(b.right), round(b.bottom)};
        }
        return states;
    }

    // Carries out one step with a real action. A step that finds nothing to work on does nothing
    // and counts as passed, so a list stays valid when the steps that made its graphics are
    // dropped. Only the drag in transform reports a failure itself.
    std::optional<std::string> apply(const Op& op) {
        const int a = op.author;
        const auto& p = op.p;
        switch (op.kind) {
            case OpKind::trace:
                drawTrace(a, p);
                return std::nullopt;
            case OpKind::shape:
                drawShape(a, p);
                return std::nullopt;
            case OpKind::text:
                drawText(a, p);
                return std::nullopt;
            case OpKind::transform: {
                const auto chosen = pick(p[0], p[1]);
                if (chosen.isEmpty()) return std::nullopt;
                auto t = make<FActionTransformGraphic>(FActionType::action_transformgraphic, a);
                t->graphics = chosen;
                t->transType = TransformType::translate;
                t->start();
                const int steps = 1 + static_cast<int>(p[2] % 3);
                for (int i = 0; i < steps; ++i) {
                    // Each drag step is -20 to 20 by -15 to 15: p[3] = 45 gives 45 % 41 - 20 = -16
                    // to the side.
                    t->doing(WbMatrix::translation(static_cast<double>(p[3] % 41) - 20,
                                                   static_cast<double>(p[2] % 31) - 15));
                    // A single graphic dragged is shown exactly as a full redraw would show it.
                    if (chosen.size() == 1) {
                        if (auto failure = settleAndCompare("drag step " + std::to_string(i + 1)))
                            return failure;
                    } else {
                        // With two graphics the picture during the drag is painted but not
                        // compared; run() compares it after end().
                        rig->drain();
                    }
                }
                t->end();
                return std::nullopt;
            }
            case OpKind::modify: {
                const auto chosen = pick(p[0], p[1]);
                if (chosen.isEmpty()) return std::nullopt;
                auto m = make<FActionModifyGraphic>(FActionType::action_modifygraphic, a);
                m->graphics = chosen;
                m->start();
                static const QColor colours[] = {Qt::red, Qt::blue, QColor(0, 160, 0), QColor(255, 128, 0)};
                m->doing(m->applyColorToGraphics(colours[p[2] % 4]));
                m->end();
                return std::nullopt;
            }
            case OpKind::copy: {
                const auto chosen = pick(p[0], p[1]);
                if (chosen.isEmpty()) return std::nullopt;
                auto c = make<FActionCopy>(FActionType::action_copy, a);
                c->setCopyList(chosen);
                if (c->copies.isEmpty()) return std::nullopt;
                const double dx = 10 + p[2] % 30;
                const double dy = 10 + p[3] % 30;
                for (const auto& copy : c->copies) {
                    // The copies get ids of the test's own and are put down in `creators`, so
                    // their creation can be checked like that of a drawn graphic.
                    copy->gid = newId("copy");
                    creators[copy->gid] = {c, a};
                    copy->transform(WbMatrix::translation(dx, dy));
                    copy->transformEnd();
                }
                // The same shift as a share of the board: dx = 20 is 20 / 400 = 0.05. It agrees
                // with the translation applied to the copies above.
                c->offsetRatio = QPointF(dx / kWidth, dy / kHeight);
                c->start();
                c->end();
                return std::nullopt;
            }
            case OpKind::remove: {
                const auto chosen = pick(p[0], p[1]);
                if (chosen.isEmpty()) return std::nullopt;
                auto d = make<FActionDelete>(FActionType::action_delete, a);
                d->graphics = chosen;
                d->start();
                d->doing();
                d->end();
                return std::nullopt;
            }
            case OpKind::erase: {
                auto e = make<FActionRectErasure>(FActionType::action_recterasure, a);
                QPointF at(20 + p[0] % (kWidth - 40), 20 + p[1] % (kHeight - 40));
                e->start(at);
                rig->drain();
                const int steps = 2 + static_cast<int>(p[2] % 5);
                for (int i = 0; i < steps; ++i) {
                    // Always 8 down, so a long path may leave the board: 279 + 6 * 8 = 327 of 300.
                    at += QPointF(static_cast<double>(p[3] % 21) - 10, 8);
                    e->doing(at);
                    rig->drain();
                }
                e->end();
                return std::nullopt;
            }
            case OpKind::clearAll: {
                auto c = make<FActionClearAll>(FActionType::action_clearall, a);
                c->clearType = FClearAllEnum::fromCode(static_cast<int>(p[0] % 3));
                c->start();
                c->doing();
                c->end();
                return std::nullopt;
            }
            case OpKind::undo:
                undo(a);
                return std::nullopt;
            case OpKind::redo:
                redo(a);
                return std::nullopt;
            case OpKind::expire: {
                now += 4000;
                WbClock::setFixedForTest(now);
                // Runs the checker by hand once the clock has moved on 4 seconds, in place of
                // waiting for it.
                if (graphics().nameLabelChecker && graphics().nameLabelChecker->isRunning) {
                    graphics().nameLabelChecker->_run();
                }
                return std::nullopt;
            }
        }
        return std::nullopt;
    }

    void undo(int a) {
        // The local user's history goes through undoAction(); a peer's goes by user and action id,
        // and names the last action in that peer's list. A peer with an empty list is passed over.
        if (a == 0) {
            (void)page()->actionManager->undoAction();
            return;
        }
        auto* q = queueOf(a);
        if (!q || q->undoList.empty()) return;
        (void)page()->actionManager->undoActionWithUserId(authors[a]->veskNumber, q->undoList.back()->id);
    }
    void redo(int a) {
        if (a == 0) {
            (void)page()->actionManager->redoAction();
            return;
        }
        // The counterpart of undo(): the front of redoList is the next to come back.
        auto* q = queueOf(a);
        if (!q || q->redoList.empty()) return;
        (void)page()->actionManager->redoActionWithUserId(authors[a]->veskNumber, q->redoList.front()->id);
    }

    void drawTrace(int a, const std::uint32_t* p) {
        auto trace = std::make_shared<FGraphicTrace>();
        trace->gid = newId("trace");
        trace->userInfo = authors[a];
        trace->setCanvasSize(kWidth, kHeight);
        trace->setPen(p[3] % 2 ? PenType::NORMALPEN : PenType::FUNTAINPEN);
        static const QColor colours[] = {Qt::black, QColor(200, 0, 0), QColor(0, 0, 200)};
        trace->setPenColor(colours[p[2] % 3]);
        trace->setPenSize(2 + p[2] % 7);
        trace->kind = FGraphic::kindInProgress;
        graphics().addGraphic(trace);
        auto action = make<FActionDrawTrace>(FActionType::action_normal_trace, a);
        action->graphic = trace;
        creators[trace->gid] = {action, a};
        QPointF at = point(p[0], p[1]);
        qint64 t = now;
        action->start(PenPoint(at, t));
        const int steps = 3 + static_cast<int>(p[3] % 8);
        // The pen moves -10 to 10 pixels each way per point, written as a share of the board; the
        // loop adds another 0.01 of the width, 4 pixels, to the right.
        const QPointF step((static_cast<double>(p[2] % 21) - 10) / 400,
                           (static_cast<double>(p[3] % 21) - 10) / 300);
        for (int i = 0; i < steps; ++i) {
            at += step + QPointF(0.01, 0.0);
            t += 20;
            action->doing(PenPoint(at, t));
            // Painting after every second point makes one repaint cover more than one new point.
            if (i % 2) rig->drain();
        }
        action->end();
    }

    void drawShape(int a, const std::uint32_t* p) {
        const bool circle = p[3] % 2;
        auto shape = std::dynamic_pointer_cast<ClosedShapeGraphic>(FGraphicAppGenerator::generateGraphic(
            circle ? FGraphicType::typeCircle : FGraphicType::typeQuadrilateral));
        if (!shape) return;
        shape->gid = newId(circle ? "circle" : "rect");
        shape->userInfo = authors[a];
        shape->setCanvasSize(kWidth, kHeight);
        shape->setStrokeSize(2 + p[2] % 5);
        shape->setStrokeColor(p[2] % 2 ? QColor(Qt::black) : QColor(0, 120, 200));
        graphics().addGraphic(shape);
        auto action = make<ShapeDrawingAction>(
            circle ? FActionType::action_drawcircle : FActionType::action_drawrect, a);
        if (!action) return;
        action->graphic = shape;
        creators[shape->gid] = {action, a};
        const QPointF start = point(p[0], p[1]);
        // The size is 0.05 to 0.25 of the board each way. From a start near 0.95 the shape may
        // reach past the edge, to almost 1.2.
        const QPointF end = start + QPointF(0.05 + unit(p[2]) * 0.2, 0.05 + unit(p[3]) * 0.2);
        action->start(FShapeDragPoints{{"start", start}, {"end", start}});
        // Half the size is painted first, so the final shape has to replace one already on the
        // screen.
        action->doing(FShapeDragPoints{{"end", (start + end) / 2}});
        rig->drain();
        action->doing(FShapeDragPoints{{"end", end}});
        action->end();
    }

    void drawText(int a, const std::uint32_t* p) {
        auto text = std::dynamic_pointer_cast<FGraphicText>(
            FGraphicAppGenerator::generateGraphic(FGraphicType::typeText));
        if (!text) return;
        text->gid = newId("text");
        text->userInfo = authors[a];
        text->setCanvasSize(kWidth, kHeight);
        text->modify({{"text", p[2] % 2 ? "Hello" : "画板 text"}, {"color", "#202020"}, {"fontSize", 0.05}});
        graphics().addGraphic(text);
        auto action = make<FActionDrawText>(FActionType::action_recognize_text, a);
        if (!action) return;
        action->graphic = text;
        creators[text->gid] = {action, a};
        action->start(std::map<QString, QPointF>{{QStringLiteral("start"), point(p[0], p[1])}});
    }

    void clearLabels() {
        graphics().clearAllNameLabel();
        rig->screen.setupRedrawCallback();
    }

    // Handles every waiting message and paints until no repaint is pending, then compares what the
    // screen shows (the last frame and a plain repaint with nothing pending) with a full redraw.
    std::optional<std::string> settleAndCompare(const std::string& step) {
        // First, because frame() on the next line paints again and `last` is to show what the
        // incremental repaints left.
        const QImage last = settle();
        const QImage plain = rig->frame();
        const QImage full = fullRedraw();
        // WB_RANDOM_DUMP=dir saves the pictures of the last comparison, to look at a failure.
        if (const char* dir = std::getenv("WB_RANDOM_DUMP"); dir && *dir) {
            last.save(QString::fromLocal8Bit(dir) + "/screen.png");
            plain.save(QString::fromLocal8Bit(dir) + "/repaint.png");
            full.save(QString::fromLocal8Bit(dir) + "/full.png");
            for (const auto& task : rig->screen.tasks) {
                std::fprintf(stderr, "task %s:", FDrawerTypes::name(task.drawerType).toUtf8().constData());
                for (const auto& r : task.dirtyRects) {
                    std::fprintf(stderr, " (%.0f %.0f %.0f %.0f)", r.left, r.top, r.right, r.bottom);
                }
                std::fprintf(stderr, "\n");
            }
        }
        if (const auto diff = difference(last, full))
            return step + ": the screen differs from a full redraw: " + *diff;
        if (const auto diff = difference(plain, full)) {
            return step + ": a repaint with nothing pending differs from a full redraw: " + *diff;
        }
        return std::nullopt;
    }

    QImage settle() { return rig->settle(); }

    QImage fullRedraw() { return compared->fullRedraw(); }

    // Pixels that differ at all: a partial repaint paints exactly what a full redraw paints.
    static std::optional<std::string> difference(const QImage& a, const QImage& b) {
        // pixel() must not be asked for points outside the image, so other sizes end the
        // comparison here.
        if (a.size() != b.size()) return std::string("sizes differ");
        QRect box;
        int count = 0;
        int most = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                const QRgb pa = a.pixel(x, y);
                const QRgb pb = b.pixel(x, y);
                if (pa == pb) continue;
                most = std::max({most, std::abs(qRed(pa) - qRed(pb)), std::abs(qGreen(pa) - qGreen(pb)),
                                 std::abs(qBlue(pa) - qBlue(pb)), std::abs(qAlpha(pa) - qAlpha(pb))});
                ++count;
                // An empty QRect united with a pixel is that pixel. Differences at (3, 4) and (10,
                // 6) give 2 pixels in 8 x 3 at (3, 4).
                box = box.united(QRect(x, y, 1, 1));
            }
        }
        if (count == 0) return std::nullopt;
        std::ostringstream out;
        out << count << " pixels in " << box.width() << " x " << box.height() << " at (" << box.x() << ", "
            << box.y() << "), up to " << most << " levels";
        return out.str();
    }
};

// The first failure of a sequence, or none.
std::optional<std::string> failureOf(const std::vector<Op>& ops, std::uint32_t seed, bool anyOrder,
                                     bool checkOutcome) {
    RandomBoard board;
    for (std::size_t i = 0; i < ops.size(); ++i) {
        if (auto failure = board.run(ops[i])) return "step " + std::to_string(i + 1) + ": " + *failure;
    }
    return board.undoAndRedoEverything(seed, anyOrder, checkOutcome);
}

// The kind of a failure, so that shrinking keeps the failure it started from.
std::string kindOf(const std::string& failure) {
    // Pixel counts, ids and step numbers change when steps are dropped, so failures are compared
    // by these phrases. They must match the texts built above; a text with none of them is its own
    // kind.
    for (const char* kind : {kShownUndone, "differs from a full redraw", "only author",
                             "another author touched", "is still shown", "did not give the picture back"}) {
        if (failure.find(kind) != std::string::npos) return kind;
    }
    return failure;
}

// Drops steps while the sequence still fails the same way, bounded so a long run shrinks in
// reasonable time.
std::vector<Op> shrink(std::vector<Op> ops, std::uint32_t seed, bool anyOrder, bool checkOutcome,
                       const std::string& kind) {
    int budget = 400;
    // Eight steps are tried with pieces of 4, 2 and 1; large pieces first drop much with few runs.
    for (std::size_t chunk = std::max<std::size_t>(1, ops.size() / 2); chunk >= 1 && budget > 0; chunk /= 2) {
        for (std::size_t start = 0; start < ops.size() && budget > 0;) {
            std::vector<Op> shorter(ops.begin(), ops.begin() + static_cast<long>(start));
            const std::size_t end = std::min(ops.size(), start + chunk);
            shorter.insert(shorter.end(), ops.begin() + static_cast<long>(end), ops.end());
            --budget;
            if (const auto f = failureOf(shorter, seed, anyOrder, checkOutcome); f && kindOf(*f) == kind) {
                // `start` stays: the steps after the dropped piece have moved into its place.
                // `ops` is only ever replaced by a list that failed, so the result still fails the
                // same way.
                ops = std::move(shorter);
            } else {
                start += chunk;
            }
        }
        if (chunk == 1) break;
    }
    return ops;
}

int envInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    // Unset and empty both give the fallback; text that is no number reads as 0.
    return v && *v ? std::atoi(v) : fallback;
}

#ifdef WB_SANITIZE_BUILD
// 240 steps in all in place of 3000, as sanitizers slow each step down.
constexpr int kDefaultSeeds = 4;
constexpr int kDefaultSteps = 60;
#else
constexpr int kDefaultSeeds = 20;
constexpr int kDefaultSteps = 150;
#endif

void runSeeds(bool anyOrder, bool checkOutcome) {
    const int seeds = envInt("WB_RANDOM_SEEDS", kDefaultSeeds);
    const int steps = envInt("WB_RANDOM_STEPS", kDefaultSteps);
    const int only = envInt("WB_RANDOM_SEED", -1);
    int failures = 0;
    // Three failures are enough, since each may cost 400 runs to shorten.
    for (int s = 0; s < seeds && failures < 3; ++s) {
        // Without WB_RANDOM_SEED the seeds are 1000, 1001 and so on. -1 means none was given, so 0
        // can be asked for.
        const auto seed = static_cast<std::uint32_t>(only >= 0 ? only : 1000 + s);
        const char* replay = std::getenv("WB_RANDOM_REPLAY");
        // A replayed list ignores the seed for its steps, but the seed still decides the order of
        // undoing with anyOrder, so give WB_RANDOM_SEED along with it. Without it the same list
        // may run once for each seed.
        const auto ops = replay && *replay ? parse(replay) : generate(seed, steps);
        const auto failure = failureOf(ops, seed, anyOrder, checkOutcome);
        if (!failure) {
            if (only >= 0) break;
            continue;
        }
        ++failures;
        const bool dumping = std::getenv("WB_RANDOM_DUMP") != nullptr;
        // No shrinking while dumping: more runs would overwrite the saved pictures.
        const auto shortest = dumping ? ops : shrink(ops, seed, anyOrder, checkOutcome, kindOf(*failure));
        std::ostringstream out;
        out << "seed " << seed << " failed: " << *failure << "\nshortened to " << shortest.size()
            << " steps:";
        for (const Op& op : shortest) out << "\n  " << describe(op);
        // Run again because the shortened list may fail with other details than the first failure.
        if (const auto again = dumping ? failure : failureOf(shortest, seed, anyOrder, checkOutcome)) {
            out << "\nwhich fails with: " << *again;
        }
        ADD_FAILURE() << out.str();
        if (only >= 0) break;
    }
}

// Every step, and every undo and redo of the whole history afterwards, shows what a full redraw
// shows, and no author's undo or redo changes what only others touched.
TEST(RandomBoardTest, IncrementalRepaintsMatchAFullRedrawAndHistoriesStayPerAuthor) {
    // Undoes newest first and leaves out the checks that the page ends empty and the picture comes
    // back.
    runSeeds(false, false);
}

// Undoing everything, in any interleaving of the authors, must also empty the page, and redoing it
// give the picture back: a graphic is shown only while its creation is applied and nothing applied
// hides it.
TEST(RandomBoardTest, UndoingEverythingInAnyOrderEmptiesThePageAndRedoingRestoresIt) { runSeeds(true, true); }

}  // namespace
