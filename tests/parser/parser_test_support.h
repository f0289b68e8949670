/*
 * Gives the parser tests one known board to start from. Set-up resets the global data manager
 * before filling in sizes and user, and stops the clock; tear-down undoes both so that no test
 * sees another's state. The static helpers then build pages and graphics on top of that board.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>

#include "action/f_action_type.h"
#include "graphic/f_graphic.h"
#include "graphic/f_graphic_manager.h"
#include "graphic/f_graphic_type.h"
#include "model/f_global_data_manager.h"
#include "model/f_userinfo.h"
#include "page/f_page.h"
#include "page/f_page_manager.h"
#include "page/interface/f_on_page_listener.h"
#include "platform/json_qstring.h"
#include "platform/wb_clock.h"
#include "support/test_board.h"
#include "support/test_support.h"

namespace parsertest {

// Throws on malformed text, so use it for valid JSON, even when the record itself is meant to be
// bad.
inline ordered_json J(const std::string& text) { return ordered_json::parse(text); }

// Fresh board model with a local user "1001" on a 1600 x 900 drawer and a 3840 x 2160 whiteboard.
class ParserTest : public ::testing::Test {
protected:
    void SetUp() override {
        GlobalDataManager::resetForTest();
        FActionType::initialize();
        FGraphicType::initialize();
        auto& gdm = GlobalDataManager::instance();
        gdm.drawerWidth = 1600;
        gdm.drawerHeight = 900;
        gdm.boardWidth = 3840;
        gdm.boardHeight = 2160;
        gdm.currentUserInfo = FUserInfo::create("1001", FRoleType::owner, "Ann");
        // Saved records that take the current time can now be compared as fixed text.
        WbClock::setFixedForTest(1700000012345);
    }
    void TearDown() override {
        WbClock::resetForTest();
        GlobalDataManager::resetForTest();
    }

    static FPagePtr page(const QString& id = QStringLiteral("p1")) {
        FPagePtr p = FPage::create();
        p->id = id;
        return p;
    }
    template <typename G>
    static std::shared_ptr<G> add(const FPagePtr& p, const QString& gid) {
        // Files the graphic straight on the page without an action, so the page's history does not
        // grow.
        auto g = std::make_shared<G>();
        g->gid = gid;
        g->curWidth = 3840;
        g->curHeight = 2160;
        p->graphicManager->addGraphic(g);
        return g;
    }
};

using testsupport::SelectionListener;

}  // namespace parsertest
