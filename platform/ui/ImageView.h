#pragma once

#include "platform/ui/Image.h"
#include "platform/ui/View.h"

namespace pf {

// Shows an image by its content mode (scale to fill by default). Takes no touches unless
// interaction is switched on.
class ImageView : public View {
public:
    ImageView();
    explicit ImageView(const Rect& frame);
    // Sized to the image.
    explicit ImageView(std::shared_ptr<Image> image);

    const std::shared_ptr<Image>& image() const { return image_; }
    void setImage(const std::shared_ptr<Image>& image);
    void setImage(std::shared_ptr<Image>&& image);
    const std::shared_ptr<Image>& highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(std::shared_ptr<Image> image);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    // The image shown now (highlighted image while highlighted, if any).
    std::shared_ptr<Image> displayedImage() const;

    // How buttons show an image for a state they have no image for.
    enum class Adjustment { None, Darken, Lighten };
    Adjustment adjustment() const { return adjustment_; }
    void setAdjustment(Adjustment adjustment);

    Size sizeThatFits(Size size) const override;
    void draw(cairo_t* cr, const Rect& bounds, double opacity) override;
    // An image larger than the bounds may stick out by its content mode.
    Rect drawingExtent(const Rect& bounds) const override;
    // Where the image lands in bounds for the content mode.
    static Rect imageRectForContentMode(ContentMode mode, Size imageSize, const Rect& bounds);

private:
    std::shared_ptr<Image> image_;
    std::shared_ptr<Image> highlightedImage_;
    bool highlighted_ = false;
    Adjustment adjustment_ = Adjustment::None;
};

} // namespace pf
