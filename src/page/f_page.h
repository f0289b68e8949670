#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QtGlobal>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "page/f_page_thumbnail.h"
#include "page/interface/f_page_bg_drawable.h"
#include "page/interface/whiteboard_image_downloader.h"

class DrawerMessageSink;
class FGraphic;
class QPainter;

class FActionManager;
class FGraphicManager;
class FPagePathBitmapDrawable;
class FPage;
using FPagePtr = std::shared_ptr<FPage>;

// One page of the board: its history, its graphics and its background. It refers to the painter
// only while it is the page on screen.
class FPage : public std::enable_shared_from_this<FPage> {
public:
    // Pages are always shared: children keep weak back references.
    [[nodiscard]] static FPagePtr create();
    ~FPage();
    FPage(const FPage&) = delete;
    FPage& operator=(const FPage&) = delete;

    QString id;
    // The page's history; its delegate is set by the page manager that takes the page.
    std::shared_ptr<FActionManager> actionManager;
    std::shared_ptr<FGraphicManager> graphicManager;
    // The painter while the page is on screen; owned by the screen state, which outlives it.
    DrawerMessageSink* painter = nullptr;
    // A dot background until another is set.
    FPageBgDrawablePtr bgDrawable;
    FPageThumbnail pageThumbnail;
    bool isLoaded = false;
    bool undoEnabled = false;
    bool redoEnabled = false;
    qint64 bmmem = 124416000;
    qint64 bcmem = 0;
    // Counts the resets asked for and done. An action whose send was posted under an older count
    // had not reached the session when the page was emptied: it goes with the page instead of
    // landing on the other boards' emptied pages (see the painter's send step).
    std::uint64_t resets = 0;

    // The page leaves the screen: the painter is always given up (also by a page that was shown
    // without ever being reloaded, such as the start-up page), so its later changes never paint
    // into the page now on screen. Background and graphics unload only when loaded.
    void unload();
    // Background and graphics reload; loaded.
    void reload();
    // The whole history and every graphic go; the background stays. Counts as a reset.
    void reset();
    // A picture background is told the painter too, so its decoded picture gets drawn.
    void setPainter(DrawerMessageSink* painter);
    // Unloads the old background. A picture background gets the painter and, on a page that is
    // loaded or on screen, is reloaded (it asks for its own redraw once decoded; a page off screen
    // decodes it when it comes on screen, so a hundred pages of pictures never hold a hundred
    // decoded pictures); any other kind asks the painter on screen for a redraw.
    void setBackground(FPageBgDrawablePtr background);
    // updateTransformMatrix then transformEnd on every graphic of the drawing list.
    void updateGraphicSizeAfterCanvasSizeChanged();
    // Every graphic of the page, hidden and in progress ones too, measured again in the pixels of
    // the drawer size now, so that the index filed next, and an undo, a redo or a label that goes
    // after a resize, repaint where the graphic is now, not where it was.
    void fitGraphicsToCanvas();
    // The page as an image of width x height: the given picture stretched over the whole page, or
    // else the background's export painting, then every graphic but the name labels, drawn at the
    // drawer size and scaled to the asked size.
    [[nodiscard]] QImage snapShotToImage(int width, int height,
                                         const std::optional<QImage>& background = std::nullopt);
    // The ground of snapShotToImage on a canvas of `size`: the picture stretched over it, or else
    // the background's export painting.
    void paintSnapShotGround(QPainter& canvas, const QSizeF& size,
                             const std::optional<QImage>& background = std::nullopt) const;
    // A picture background from a URL: downloaded into the temporary directory, then set (or, when
    // the page already has a picture background, that one takes the new path, URL and colour and
    // reloads). The file is decoded whole beside the GUI thread before it replaces anything. A
    // failed or cancelled download, a file that is not a picture the board decodes (or one above
    // its pixel limit), and an answer that a newer request of this page has overtaken leave the
    // background as it was (one log line for each failure) and call nothing.
    void setUrlBackground(const QString& url, const QColor& bgColor,
                          const std::shared_ptr<WhiteboardImageDownloader>& repository,
                          std::function<void()> completion);

private:
    FPage();

    // Counts the picture backgrounds asked for from URLs: only the newest one's answer is taken.
    quint64 urlBackgrounds = 0;

    // setBackground, given the picture of a picture background when it is already decoded.
    void replaceBackground(FPageBgDrawablePtr background, QImage decoded);
    // When the page is loaded or on screen the picture takes `decoded`, or reloads without it; else
    // it is left unloaded.
    void loadPictureWhenShown(FPagePathBitmapDrawable& picture, QImage decoded = QImage());
    // The picture decoded from the downloaded file of `url` becomes the page's background.
    void showUrlPicture(const QString& path, const QString& url, const QColor& bgColor, QImage decoded);

    // The drawer size the graphics were last fitted to (none yet: 0 x 0).
    QSizeF fittedSize;
};
