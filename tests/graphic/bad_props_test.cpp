// Property maps from peers' records may carry any value: a bad one is refused (thrown or ignored as
// the graphic's modify documents), changes nothing, and its message quotes only a short prefix.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>

#include "graphic/f_graphic_name_label.h"
#include "graphic/f_graphic_text.h"
#include "graphic/f_graphic_trace.h"
#include "model/f_global_data_manager.h"

namespace {

// {key: [[[...]]]} 100,000 deep, parsed as a peer's record is (copying it would itself recurse).
ordered_json deepProps(const char* key) {
    constexpr std::size_t depth = 100000;
    return ordered_json::parse(std::string("{\"") + key + "\":" + std::string(depth, '[') +
                               std::string(depth, ']') + "}");
}

bool finite(const DirtyRect& r) {
    return std::isfinite(r.left) && std::isfinite(r.top) && std::isfinite(r.right) && std::isfinite(r.bottom);
}

class BadPropsTest : public ::testing::Test {
protected:
    void SetUp() override { GlobalDataManager::resetForTest(); }
    void TearDown() override { GlobalDataManager::resetForTest(); }
};

TEST_F(BadPropsTest, DeeplyNestedValuesThrowWithAShortMessage) {
    auto text = std::make_shared<FGraphicText>();
    auto trace = std::make_shared<FGraphicTrace>();
    auto label = std::make_shared<FGraphicNameLabel>();
    struct Case {
        FGraphic* g;
        const char* key;
    };
    const Case cases[] = {{text.get(), "index"}, {trace.get(), "index"}, {trace.get(), "alpha"},
                          {label.get(), "color"}, {label.get(), "start"}, {label.get(), "ts"}};
    for (const Case& c : cases) {
        const ordered_json props = deepProps(c.key);
        try {
            c.g->modify(props);
            ADD_FAILURE() << c.key << " accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_LT(std::string(e.what()).size(), 200u) << c.key;
        }
    }
    // A name that is not text becomes its (short) JSON text.
    label->modify(deepProps("name"));
    EXPECT_LT(label->name.size(), 300);
}

TEST_F(BadPropsTest, CoordinatesNotFiniteInPixelsAreRefused) {
    auto text = std::make_shared<FGraphicText>();
    text->modify({{"text", "Hi"}, {"fontSize", 0.05}, {"x", 0.1}, {"y", 0.2}});
    const ordered_json ignored[] = {{{"x", 1e308}}, {{"y", -1e308}}, {{"fontSize", 1e308}}, {{"x", 1e200}}};
    for (const ordered_json& props : ignored) {
        text->modify(props);
        EXPECT_EQ(text->x, 0.1) << props.dump();
        EXPECT_EQ(text->y, 0.2) << props.dump();
        EXPECT_EQ(text->fontSize, 0.05) << props.dump();
        EXPECT_TRUE(finite(text->getBound())) << props.dump();
    }

    auto label = std::make_shared<FGraphicNameLabel>();
    label->name = QStringLiteral("Ann");
    label->modify({{"start", {0.5, 0.5}}});
    const QPointF anchor = label->anchor;
    const ordered_json thrown[] = {{{"start", {1e308, 0.1}}}, {{"start", {{"x", 0.1}, {"y", -1e308}}}}};
    for (const ordered_json& props : thrown) {
        EXPECT_THROW(label->modify(props), std::invalid_argument) << props.dump();
        EXPECT_EQ(label->anchor, anchor) << props.dump();
    }
}

}  // namespace
