#pragma once

#include <QImage>
#include <QPainter>
#include <memory>

// One retained layer of the painter. The "picture" is a cached premultiplied image: replaying the
// old picture into a new recording keeps its pixels, so adding one graphic costs the graphic alone.
// A layer is at least 1 x 1 pixel, since painting on an empty image fails.
class FSimpleDrawLayer {
public:
    FSimpleDrawLayer(double width, double height, double devicePixelRatio = 1.0);
    ~FSimpleDrawLayer();
    FSimpleDrawLayer(const FSimpleDrawLayer&) = delete;
    FSimpleDrawLayer& operator=(const FSimpleDrawLayer&) = delete;

    // Starts a new recording: the layer is cleared unless `shouldAddRecord` and a picture exists (a
    // recording still open counts as finished), in which case it starts from the old picture. The canvas stays valid until the next
    // getCanvas or getImage of this layer.
    QPainter& getCanvas(bool shouldAddRecord = true);
    // Ends the recording in progress (starting one from the old picture when none ever was) and
    // returns the picture.
    const QImage& getImage();
    // The next recording uses the new size.
    void resizeLayer(double width, double height);

    [[nodiscard]] bool isRecording() const { return canvas != nullptr; }
    // Whether a layer made with these arguments would be this one's size.
    [[nodiscard]] bool sameGeometry(double w, double h, double devicePixelRatio) const;

    [[nodiscard]] double devicePixelRatio() const { return dpr; }
    // Whether the layer holds a picture (or an open recording) at its current size: one that a
    // screen may go on showing while a new one is painted.
    [[nodiscard]] bool holdsPicture() const;

    double width;
    double height;

private:
    void ensureImage();
    [[nodiscard]] QSize pixelSize() const;

    double dpr;
    std::unique_ptr<QPainter> canvas;
    QImage picture;
    bool hasPicture = false;
};

using FSimpleDrawLayerPtr = std::shared_ptr<FSimpleDrawLayer>;
