/*
 * Builds a windowless host: a compositor of the main screen's size, at the given scale or at the
 * screen's scale when that is zero or less, and a touch dispatcher over the same root.
 */
#include "platform/render/HeadlessHost.h"

#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

namespace pf {

HeadlessHost::HeadlessHost(std::shared_ptr<View> root, double scale)
    : root_(std::move(root)),
      compositor_(Screen::main().bounds().size, scale > 0 ? scale : Screen::main().scale()),
      dispatcher_(root_) {
    // Setting the root forces the first render to be full.
    compositor_.setRootView(root_);
}

bool HeadlessHost::renderToPNG(const std::string& path) {
    return compositor_.writePNG(path);
}

bool HeadlessHost::renderViewToPNG(View& view, const std::string& path, double scale) {
    const auto image = Image::fromView(view, scale, false);
    return image && image->writePNG(path);
}

} // namespace pf
