#pragma once

#include "platform/ui/Image.h"
#include "platform/ui/ScaledImageCache.h"

#include <litehtml.h>
#include <litehtml/url.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace pf {

// Paints litehtml documents with cairo and pango, measures their text and keeps the
// images the page names. Fetching is left to the owner: the container only lists the
// image addresses it was asked for (http and https ones) and draws those it was given.
class HtmlContainer : public litehtml::document_container {
public:
    // The document's base for relative addresses, and the size of the visible area.
    HtmlContainer(std::string baseURL, int clientWidth, int clientHeight);
    virtual ~HtmlContainer();
    HtmlContainer(const HtmlContainer&) = delete;
    HtmlContainer& operator=(const HtmlContainer&) = delete;

    // The user-agent stylesheet every document starts from.
    static litehtml::context& context();
    // Most images one page may ask for.
    static constexpr size_t kMaxImages = 32;

    // Absolute form of an address in the page ("" for nothing usable).
    std::string resolve(const std::string& address) const;
    const std::string& baseURL() const { return baseURL_; }
    const std::string& caption() const { return caption_; }
    void setClientSize(int width, int height);

    // Image addresses asked for and not yet given, in the order they were asked.
    std::vector<std::string> takeRequestedImages();
    void setImage(const std::string& url, std::shared_ptr<Image> image);
    // The target of the last anchor clicked, resolved; cleared by reading.
    std::string takeClickedAnchor();
    // Asked at each text measured while a layout is built: once it gives true, text is no
    // longer measured (the layout is being abandoned) and stopped() tells so.
    void setStopCondition(std::function<bool()> stop) { stop_ = std::move(stop); }
    bool stopped() const { return stopped_; }
    // Drawing into cr stops early, each draw call doing nothing, once *abandoned is set
    // (from any thread). The flag must outlive cr.
    static void stopDrawingWhen(cairo_t* cr, const std::atomic<bool>* abandoned);
    // Draw calls so far made on a thread other than the drawing worker's (the main thread
    // should never draw a page).
    static int drawsOffTheDrawingThread();
    // Most bytes of the background pictures kept scaled to the sizes they are drawn at.
    static constexpr size_t kMaxScaledImageBytes = 16u << 20;

    // litehtml::document_container
    litehtml::uint_ptr create_font(const litehtml::tchar_t* faceName, int size, int weight,
                                   litehtml::font_style italic, unsigned int decoration,
                                   litehtml::font_metrics* fm) override;
    void delete_font(litehtml::uint_ptr hFont) override;
    int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) override;
    void draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr hFont,
                   litehtml::web_color color, const litehtml::position& pos) override;
    int pt_to_px(int pt) const override;
    int get_default_font_size() const override;
    const litehtml::tchar_t* get_default_font_name() const override;
    void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override;
    void load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl,
                    bool redraw_on_ready) override;
    void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl,
                        litehtml::size& sz) override;
    void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override;
    void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders,
                      const litehtml::position& draw_pos, bool root) override;
    void set_caption(const litehtml::tchar_t* caption) override;
    void set_base_url(const litehtml::tchar_t* base_url) override;
    void link(const std::shared_ptr<litehtml::document>& doc,
              const litehtml::element::ptr& el) override;
    void on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr& el) override;
    void set_cursor(const litehtml::tchar_t* cursor) override;
    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override;
    void import_css(litehtml::tstring& text, const litehtml::tstring& url,
                    litehtml::tstring& baseurl) override;
    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses& bdr_radius,
                  bool valid_x, bool valid_y) override;
    void del_clip() override;
    void get_client_rect(litehtml::position& client) const override;
    std::shared_ptr<litehtml::element>
    create_element(const litehtml::tchar_t* tag_name, const litehtml::string_map& attributes,
                   const std::shared_ptr<litehtml::document>& doc) override;
    void get_media_features(litehtml::media_features& media) const override;
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override;

private:
    struct Font;
    struct Clip {
        litehtml::position box;
        litehtml::border_radiuses radius;
    };

    std::string resolveAgainst(const std::string& address, const std::string& base) const;
    const Image* imageFor(const std::string& src, const std::string& base) const;
    void applyClips(void* cr) const;
    // Fills area (user space of cr) with image drawn into tile, repeated along the axes
    // asked; the picture is scaled once to the tile's size in pixels for all its tiles.
    void fillWithImage(cairo_t* cr, const Image& image, const Rect& tile, const Rect& area,
                       bool repeatX, bool repeatY);

    std::string documentURL_;
    std::string baseURL_;
    std::string caption_;
    int clientWidth_;
    int clientHeight_;
    std::vector<Clip> clips_;
    std::set<std::string> askedImages_;
    std::vector<std::string> requestedImages_;
    std::map<std::string, std::shared_ptr<Image>> images_;
    std::unique_ptr<ScaledImageCache> scaledImages_;
    std::string clickedAnchor_;
    std::function<bool()> stop_;
    bool stopped_ = false;
};

} // namespace pf
