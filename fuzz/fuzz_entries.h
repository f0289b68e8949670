#pragma once

// What each fuzz target feeds with one input, shared with the regression test that replays every
// committed input in the normal test suite.

#include <QImage>
#include <QPainter>
#include <string_view>
#include <vector>

#include "action/f_action_manager.h"
#include "action/f_action_type.h"
#include "graphic/f_graphic_circle.h"
#include "graphic/f_graphic_line.h"
#include "graphic/f_graphic_manager.h"
#include "graphic/f_graphic_name_label.h"
#include "graphic/f_graphic_text.h"
#include "graphic/f_graphic_trace.h"
#include "graphic/f_graphic_type.h"
#include "model/f_global_data_manager.h"
#include "model/f_userinfo.h"
#include "page/f_page.h"
#include "page/f_page_manager.h"
#include "parser/f_simple_loader4_remote.h"
#include "parser/page/f_simple_page_saver.h"
#include "parser/record_error.h"
#include "parser/record_text.h"

namespace fuzzentries {

inline void prepareBoard() {
    FActionType::initialize();
    FGraphicType::initialize();
    auto& gdm = GlobalDataManager::instance();
    if (!gdm.currentUserInfo) gdm.currentUserInfo = FUserInfo::create("1001", FRoleType::owner, "Ann");
}

// Pages "p1" (with a line, a circle, a stroke, a text and a name label) and "p2", "p1" selected.
inline std::shared_ptr<FPageManager> boardWithGraphics() {
    auto manager = std::make_shared<FPageManager>(1600, 900);
    for (const char* id : {"p1", "p2"}) {
        FPagePtr page = FPage::create();
        page->id = id;
        page->actionManager->delegate = manager;
        manager->addPage(page);
    }
    const FPagePtr p = manager->pages[0];
    auto line = std::make_shared<FGraphicLine>();
    line->gid = "g1";
    line->points = {QPointF(0.1, 0.1), QPointF(0.3, 0.2)};
    auto circle = std::make_shared<FGraphicCircle>();
    circle->gid = "g2";
    circle->setCircle(0.1, 0.5, 0.5);
    auto trace = std::make_shared<FGraphicTrace>();
    trace->gid = "g3";
    trace->setPointList({PenPoint(QPointF(0.2, 0.2)), PenPoint(QPointF(0.25, 0.3))});
    auto text = std::make_shared<FGraphicText>();
    text->gid = "g4";
    text->text = "hi";
    text->fontSize = 0.02;
    auto label = std::make_shared<FGraphicNameLabel>();
    label->gid = "l1";
    label->targetGid = "g1";
    for (const FGraphicPtr& g : std::vector<FGraphicPtr>{line, circle, trace, text, label}) {
        p->graphicManager->addGraphic(g);
    }
    manager->selectPage(0);
    return manager;
}

// Inputs longer than this are not records a peer sends; they only slow the fuzzer down.
inline constexpr std::size_t kMaxInput = 64 * 1024;

// One envelope, or a list of up to 16 applied in turn, live and then within an increment.
inline void liveEnvelope(std::string_view text) {
    static FSimpleLoader4Remote loader;
    const auto record = RecordText::parse(text);
    if (!record) return;
    const auto manager = boardWithGraphics();
    std::vector<ordered_json> envelopes;
    if (record->is_array()) {
        for (const auto& e : *record) {
            if (envelopes.size() < 16) envelopes.push_back(e);
        }
    } else {
        envelopes.push_back(*record);
    }
    for (const auto& e : envelopes) loader.loadDataForAsync(e, manager, true);
    for (const auto& e : envelopes) loader.loadDataForAsync(e, manager, false);
    manager->release();
}

// [status, envelope, ...] or {"status": ..., "envelopes": [...]}.
inline void fullHistory(std::string_view text) {
    const auto record = RecordText::parse(text);
    if (!record) return;
    FSimpleLoader4Remote loader;
    ordered_json status = ordered_json::object();
    std::vector<ordered_json> envelopes;
    if (record->is_array() && !record->empty()) {
        status = (*record)[0];
        for (std::size_t i = 1; i < record->size() && i < 64; ++i) envelopes.push_back((*record)[i]);
    } else if (record->is_object()) {
        status = record->value("status", ordered_json::object());
        if (const auto it = record->find("envelopes"); it != record->end() && it->is_array()) {
            for (const auto& e : *it) {
                if (envelopes.size() < 64) envelopes.push_back(e);
            }
        }
    }
    loader.loadDataFromServer(status, envelopes);
    loader.loadIncrementDataFromServer(status, envelopes, loader.fPageManager);
    loader.fPageManager->release();
}

// One status record on a board with three pages, then the same record with a newer time stamp.
inline void statusRecord(std::string_view text) {
    const auto record = RecordText::parse(text);
    if (!record) return;
    FSimpleLoader4Remote loader;
    const auto manager = boardWithGraphics();
    FPagePtr extra = FPage::create();
    extra->id = "p3";
    manager->addPage(extra);
    loader.loadDataForWBStatus(*record, manager);
    loader.latestStatusTs = -1;
    loader.loadDataForWBStatus(*record, manager);
    (void)FSimpleLoader4Remote::readCanvasSize(*record);
    manager->release();
}

// A graphic record through every graphic loader; what loads is measured, painted and written again.
inline void graphicRecord(std::string_view text) {
    static FSimpleLoader4Remote loader;
    static FSimplePageSaver saver;
    const auto record = RecordText::parse(text);
    if (!record) return;
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    for (const auto& [type, graphicLoader] : loader.graphicLoaders) {
        FGraphicPtr graphic;
        try {
            graphic = graphicLoader->load4Remote(*record);
        } catch (const RecordError&) {
            continue;
        } catch (const std::invalid_argument&) {
            continue;
        }
        if (!graphic) continue;
        (void)graphic->getBound();
        {
            QPainter painter(&image);
            graphic->draw(painter);
        }
        if (const auto s = saver.getGraphicSaver(type)) (void)s->save4Remote(graphic);
    }
}

}  // namespace fuzzentries
