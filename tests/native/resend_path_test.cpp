// A record sent again (a peer that lost its link before the server's acknowledgement, or a master
// lost before its replica had the record) reaches a board twice: through the real library, port
// reader and remote loader, the board keeps one stroke, in the history, live and in an increment.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <memory>

#include "action/f_action_manager.h"
#include "action/f_action_type.h"
#include "graphic/f_graphic_manager.h"
#include "graphic/f_graphic_type.h"
#include "mars/mars_connection.h"
#include "mars/mars_port_reader.h"
#include "model/f_global_data_manager.h"
#include "model/f_userinfo.h"
#include "native_test_support.h"
#include "page/f_page.h"
#include "page/f_page_manager.h"
#include "parser/f_simple_loader4_remote.h"
#include "platform/port_registry.h"

namespace {

std::string lineEnvelope(const std::string& actionId, const std::string& gid) {
    return R"({"a":{"id":")" + actionId +
           R"(","type":14,"state":2,"a_u_info":{"id":"2002","roleType":2,"isRemoteMode":false,"nickName":"Bob",)"
           R"("isCacheMsg":false},"gid":")" +
           gid + R"("},"g":{"id":")" + gid +
           R"(","transform":null,"type":9,"delete":1,"props":{"index":0},"nl_p_x":0.1,"nl_p_y":0.1,)"
           R"("curWidth":3840,"curHeight":2160,"pc":"#000000","ps":3.0,"pps":[0.1,0.1],"ppe":[0.2,0.2],"pt":9},)"
           R"("ts":1,"a_cp_id":"p1"})";
}

}  // namespace

TEST(ResendPath, ARecordDeliveredTwiceIsOneStrokeOnTheBoard) {
    nativetest::Server redis;
    if (!redis.start()) GTEST_SKIP() << "redis-server not available";
    GlobalDataManager::resetForTest();
    FActionType::initialize();
    FGraphicType::initialize();
    auto& gdm = GlobalDataManager::instance();
    gdm.drawerWidth = 1600;
    gdm.drawerHeight = 900;
    gdm.currentUserInfo = FUserInfo::create("1001", FRoleType::participant, "Ann");

    const QString log = "wb:{rp}:log";
    // Sent again under a sequence number of its own (the library hands over a record the log holds
    // twice under the same number once; the board skips an action it already has whatever came).
    int seq = 0;
    auto resent = [&](const std::string& actionId, const std::string& gid) {
        for (int i = 0; i < 2; ++i)
            redis.cli({"XADD", log, "*", "from", "peer", "seq", QString::number(++seq), "kind",
                       "syncActionData", "json", QString::fromStdString(lineEnvelope(actionId, gid))});
    };
    redis.cli({"SET", "wb:{rp}:status", R"({"cp":0,"pd":[{"id":"p1"}],"ts":1})"});
    resent("A1", "g1");

    FSimpleLoader4Remote loader;
    int increments = 0, lives = 0;
    QObject receiver;
    const int32_t port = PortRegistry::instance().open(&receiver, [&](PortMessage& m) {
        if (auto* b = std::get_if<PortBytes>(&m)) {
            auto history = MarsPortReader::readHistory(b->data);
            if (!history) return;
            if (history->fetchType == 0) {
                loader.loadDataFromServer(history->status, history->envelopes);
            } else {
                loader.loadIncrementDataFromServer(history->status, history->envelopes, loader.fPageManager);
                ++increments;
            }
        } else if (auto* e = std::get_if<PortEvent>(&m); e && e->kind == "syncActionData") {
            loader.loadDataForAsync(MarsPortReader::readEvent(*e).object, loader.fPageManager, true);
            ++lives;
        }
    });
    qputenv("TAVRIN_MARS_LIBRARY", (nativetest::buildDir() + "/libTavrinMars.so").toUtf8());
    auto mars = std::make_unique<MarsConnection>();
    mars->initializeQuorApi(const_cast<QuorApi*>(PortRegistry::api()));
    mars->registerPort(port);
    mars->setInfo("A", "1001", 1, "rp", "2002", QString("127.0.0.1:%1").arg(redis.port));
    mars->startConnection();

    auto page = [&] { return loader.fPageManager ? loader.fPageManager->getPageById("p1") : FPagePtr(); };
    auto strokes = [&] { return page() ? int(page()->actionManager->getActions().size()) : -1; };
    ASSERT_TRUE(testsupport::waitUntil([&] { return strokes() == 1; }));
    EXPECT_TRUE(page()->graphicManager->getGraphicById("g1"));

    resent("A2", "g2");
    ASSERT_TRUE(testsupport::waitUntil([&] { return lives == 2; }));
    EXPECT_EQ(strokes(), 2);

    // While the board is cut off, the peer's record goes in twice; the increment brings both.
    redis.cli({"CONFIG", "SET", "requirepass", "cut"});
    redis.password = "cut";
    redis.cli({"CLIENT", "KILL", "TYPE", "normal"});
    redis.cli({"CLIENT", "KILL", "TYPE", "pubsub"});
    testsupport::waitUntil([] { return false; }, 300);
    resent("A3", "g3");
    redis.cli({"CONFIG", "SET", "requirepass", ""});
    redis.password.clear();
    mars->makesureLonglinkConnected();
    ASSERT_TRUE(testsupport::waitUntil([&] { return increments == 1; }, 10000));
    EXPECT_EQ(strokes(), 3);
    EXPECT_TRUE(page()->graphicManager->getGraphicById("g3"));

    mars->endConnection();
    testsupport::waitUntil([] { return false; }, 200);
    PortRegistry::instance().close(port);
    GlobalDataManager::resetForTest();
}
