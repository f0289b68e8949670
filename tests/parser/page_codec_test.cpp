/*
 * Checks the page entry codec in both directions: saved pages are compared as JSON text, and
 * hand-written entries are loaded and their backgrounds inspected. The fixture runs the base
 * set-up first and then swaps the loader's image repository for a recorder, which the test and the
 * loader share. A picture background therefore leaves a URL in the list but never gets its
 * picture.
 */
#include "model/f_constants.h"
#include "painter/custom_painter/dot_drawable.h"
#include "painter/custom_painter/empty_bg_drawable.h"
#include "painter/custom_painter/f_page_path_bitmap_drawable.h"
#include "painter/custom_painter/grid_drawable.h"
#include "parser/f_simple_loader4_remote.h"
#include "parser/f_simple_saver4_remote.h"
#include "parser_test_support.h"

using namespace parsertest;

namespace {

// Records every download asked for; answers nothing.
class RecordingDownloader : public WhiteboardImageDownloader {
public:
    QStringList urls;
    // The callback is dropped uncalled, so a picture background stays waiting for the whole test.
    void downloadWhiteboardImage(const QString& url, const QString&, Callback) override { urls << url; }
};

class PageCodecTest : public ParserTest {
protected:
    FSimpleSaver4Remote saver;
    FSimpleLoader4Remote loader;
    std::shared_ptr<RecordingDownloader> downloads = std::make_shared<RecordingDownloader>();

    void SetUp() override {
        ParserTest::SetUp();
        loader.repository = downloads;
    }
};

TEST_F(PageCodecTest, PageEntryTexts) {
    FPagePtr p = page("p_1");
    // Compared as dumped text, so key order and number form count as well as the values.
    EXPECT_EQ(saver.savePageEntry(*p).dump(),
              R"({"id":"p_1","bmmem":124416000,"bcmem":0,"bgt":8,"bg":{"dc":"#0CE4E7EA","c":"#FF565657"}})");
    p->bgDrawable = std::make_shared<EmptyBgDrawable>();
    EXPECT_EQ(saver.savePageEntry(*p).dump(), R"({"id":"p_1","bmmem":124416000,"bcmem":0,"bgt":9,"bg":{"c":"#FF565657"}})");
    auto picture = std::make_shared<FPagePathBitmapDrawable>();
    picture->imageUrl = "https://host/img/bg.png";
    // The local path must stay on this machine: the expected text below has the image URL alone.
    picture->localPath = "/tmp/secret.png";
    p->bgDrawable = picture;
    EXPECT_EQ(saver.savePageEntry(*p).dump(),
              R"({"id":"p_1","bmmem":124416000,"bcmem":0,"bgt":99,"bg":{"p":"https://host/img/bg.png","c":"#00000000"}})");
}

TEST_F(PageCodecTest, PagesFromEntries) {
    const FPagePtr dots = loader.load(J(R"({"id":"a","bgt":8,"bg":{"dc":"#0CE4E7EA","c":"#FF565657"}})"));
    const auto dot = std::dynamic_pointer_cast<DotDrawable>(dots->bgDrawable);
    ASSERT_TRUE(dot);
    EXPECT_EQ(dot->bgColor.rgba(), 0xFF565657);
    // Colour text is alpha first: "#0CE4E7EA" gives alpha 0x0C.
    EXPECT_EQ(dot->bgDotColor.rgba(), 0x0CE4E7EAu);

    // Type 5 also loads as an empty background, although the saver writes such a background as 9.
    EXPECT_TRUE(std::dynamic_pointer_cast<EmptyBgDrawable>(loader.load(J(R"({"id":"a","bgt":5,"bg":{}})"))->bgDrawable));
    // A colour may be a number too: 4294967295 is 0xFFFFFFFF, opaque white. The absent line colour
    // keeps the drawable's default.
    const FPagePtr grid = loader.load(J(R"({"id":"a","bgt":3,"bg":{"c":4294967295}})"));
    const auto g = std::dynamic_pointer_cast<GridDrawable>(grid->bgDrawable);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->bgColor.rgba(), 0xFFFFFFFF);
    EXPECT_EQ(g->getLineColor(), GridDrawable().getLineColor());

    const FPagePtr plain = loader.load(J(R"({"id":"only","bmmem":5,"bcmem":6})"));
    EXPECT_EQ(plain->id, "only");
    EXPECT_EQ(plain->bmmem, 5);
    EXPECT_EQ(plain->bcmem, 6);
    EXPECT_TRUE(std::dynamic_pointer_cast<DotDrawable>(plain->bgDrawable));
    EXPECT_EQ(loader.load(J(R"({"id":"only"})"))->bmmem, 124416000);
    EXPECT_TRUE(std::dynamic_pointer_cast<DotDrawable>(loader.load(J(R"({"id":"a","bgt":4})"))->bgDrawable));
    // An id that is absent or not text yields no page at all, unlike an absent background or size,
    // which gets a default.
    EXPECT_FALSE(loader.load(J(R"({"bgt":8})")));
    EXPECT_FALSE(loader.load(J(R"({"id":3})")));
}

TEST_F(PageCodecTest, PictureBackgroundsDownloadOnlyWebAddresses) {
    const FPagePtr p = loader.load(J(R"({"id":"a","bgt":99,"bg":{"p":"https://host/bg.png"}})"));
    // Not set until the picture is there.
    EXPECT_TRUE(std::dynamic_pointer_cast<DotDrawable>(p->bgDrawable));
    EXPECT_EQ(downloads->urls, QStringList{"https://host/bg.png"});
    const auto picture = std::dynamic_pointer_cast<FPagePathBitmapDrawable>(
        loader.bgLoaders.at(99)->load(J(R"({"p":"http://h/x.png"})")));
    EXPECT_EQ(picture->bgColor.rgba(), DefaultBgColors::DarkBgColor().rgba());

    // The loads above have already asked for downloads, so the list starts again from empty.
    downloads->urls.clear();
    for (const char* url : {"", "file:///etc/passwd", "data:image/png;base64,AAAA", "ftp://h/x.png", "/tmp/x.png",
                            "http://"}) {
        ordered_json entry = J(R"({"id":"a","bgt":99,"bg":{}})");
        entry["bg"]["p"] = url;
        (void)loader.load(entry);
    }
    EXPECT_TRUE(downloads->urls.isEmpty()) << downloads->urls.join(", ").toStdString();
}

}  // namespace
