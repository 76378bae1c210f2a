/*
 * Builds a corpus of HTML pages, each a name, a body and a count of large images. Most pages
 * repeat a short piece to extreme nesting depth or size. Also makes PNG bodies and reads the
 * process's memory use from /proc. The pages come in a fixed order on every call, and only the
 * long table's length depends on rows. Memory figures are read from /proc/self/status in bytes.
 * Calling resetPeakRss and then peakRss measures the peak of one stretch of work. Where /proc is
 * absent, the readings are 0 and the reset does nothing.
 */
#include "tests/support/HostilePages.h"

#include <cairo.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace pf::test {

// The result is reserved at its exact size; count 0 gives the empty string.
std::string repeated(const std::string& piece, int count) {
    std::string out;
    out.reserve(piece.size() * size_t(count));
    for (int i = 0; i < count; ++i) {
        out += piece;
    }
    return out;
}

namespace {

// Finds the line starting with "field:" and parses its number, which the kernel gives in kB. For
// example, "VmRSS:   1234 kB" becomes 1234 × 1024 = 1263616, because stoul skips the leading
// spaces and stops at the next one. A missing field gives 0.
size_t statusField(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        // Checks the prefix only at position 0, without searching the rest of the line.
        if (line.rfind(prefix, 0) == 0) {
            return std::stoul(line.substr(prefix.size())) * 1024; // kB
        }
    }
    return 0;
}

} // namespace

std::vector<HostilePage> hostilePages(int rows) {
    std::vector<HostilePage> pages;
    // 5000 nested tables, each holding a row and a cell, are 15000 nested elements.
    pages.push_back({"deep tables", repeated("<table><tr><td>", 5000) + "deep" +
                                        repeated("</td></tr></table>", 5000)});
    pages.push_back({"deep spans", repeated("<span>a ", 200000) + repeated("</span>", 200000)});
    pages.push_back({"deep divs", repeated("<div>", 30000) + "deep" + repeated("</div>", 30000)});
    {
        std::ostringstream table;
        table << "<table border=1>";
        // One row per `rows`, each with its number, so no two rows are identical.
        for (int r = 0; r < rows; ++r) {
            table << "<tr><td>row " << r << "</td><td>cell</td></tr>";
        }
        table << "</table>";
        pages.push_back({"long table", table.str()});
    }
    {
        std::string html = "<body>";
        for (int i = 0; i < 40; ++i) {
            html += "<img src='/big/" + std::to_string(i) + ".png'>";
        }
        // Each image is named /big/i.png for i from 0 to 39, matching the count of 40 given here.
        pages.push_back({"large images", html + "</body>", 40});
    }
    {
        std::string html = "<body>";
        const std::string sentence = "The quick brown fox jumps over the lazy dog again. ";
        // 3u << 20 is 3 MiB. Each paragraph adds about a kilobyte, so the page ends just past that
        // size.
        while (html.size() < (3u << 20)) {
            html += "<p>" + repeated(sentence, 20) + "</p>";
        }
        pages.push_back({"megabytes of text", html});
    }
    {
        std::string css = "<style>";
        // Each rule has its own class selector plus `body *`, which matches every element.
        for (int i = 0; css.size() < (3u << 20); ++i) {
            css += "div.c" + std::to_string(i) + " p > span, body * { color: #123456; }\n";
        }
        pages.push_back({"megabytes of CSS",
                         css + "</style>" + repeated("<div><p><span>x</span></p></div>", 5000)});
    }
    {
        // Every paragraph closes the one before and reopens all its bold text inside itself.
        std::string html;
        // No tag is ever closed, so each new paragraph meets all the bold elements still open.
        for (int i = 0; i < 20000; ++i) {
            html += "<p><b id=b" + std::to_string(i) + ">x";
        }
        pages.push_back({"reopened formatting", html});
    }
    pages.push_back(
        {"styled tables", "<style>.t { display: table } .c { display: table-cell }</style>" +
                              repeated("<div class=t><div class=c>", 40) + "deep" +
                              repeated("</div></div>", 40)});
    pages.push_back({"styled spans", "<style>div { display: inline }</style>" +
                                         repeated("<div>a ", 3000) + repeated("</div>", 3000)});
    pages.push_back({"misnested blocks", repeated("<b><div></b>x", 60000)});
    // Pages that passed the bounds unchanged and held the layout for minutes, or grew
    // the memory without end.
    pages.push_back({"long selector chain", "<style>span div div div div p { color: red }</style>" +
                                                repeated("<div>", 200) + "<p>x</p>" +
                                                repeated("</div>", 200)});
    pages.push_back({"spaces as entities", repeated("a&#32;", 85000)});
    pages.push_back({"tabs as entities", repeated("a&#9;", 100000)});
    pages.push_back({"text without spaces", repeated("\xE4\xB8\xAD\xE6\x96\x87", 87000)}); // CJK
    // Each cell asks to span 65535 columns and 65535 rows.
    pages.push_back({"huge table spans",
                     "<table>" + repeated("<tr><td colspan=65535 rowspan=65535>x</td></tr>", 200) +
                         "</table>"});
    // Each of the 9000 empty paragraphs gets two generated strings of 15000 words.
    pages.push_back({"generated content", "<style>p::before,p::after{content:\"" +
                                              repeated("a ", 15000) + "\"}</style>" +
                                              repeated("<p></p>", 9000)});
    pages.push_back(
        {"nested floats", repeated("<div style=\"float:left\">w ", 250) + repeated("</div>", 250)});
    pages.push_back({"combining marks", "<p>a" + repeated("\xCC\x81", 80000) + "</p>"});

    // Pages that are cheap to lay out and dear to draw.
    {
        // Each letter carries thousands of accents stacked on it.
        const std::string accents = repeated("\xCC\x81\xCC\x88\xCD\x82", 1000);
        // Four words, each a single letter carrying the whole accent run.
        pages.push_back({"stacked accents",
                         "<p style='font-size:30px'>" + repeated("a" + accents + " ", 4) + "</p>"});
    }
    {
        // A hundred boxes in one another, each tiled with a one-pixel picture.
        const std::string box = "<div style='height:100%;min-height:2000px;"
                                "background:url(" +
                                std::string(kTinyImagePrefix) + "1.png) repeat'>";
        // Each box is at least 2000 px tall and 100% of its parent, so all hundred nested boxes
        // paint large tiled areas.
        pages.push_back({"tiny tiles", "<body style='margin:0'>" + repeated(box, 100) +
                                           repeated("</div>", 100) + "</body>"});
    }
    {
        // The same boxes tiled with a large picture drawn four points wide.
        const std::string box = "<div style='height:100%;min-height:2000px;"
                                "background:url(/big/0.png) repeat;background-size:4px 4px'>";
        pages.push_back({"scaled tiles", "<body style='margin:0'>" + repeated(box, 100) +
                                             repeated("</div>", 100) + "</body>"});
    }
    // 2u << 20 bytes, 2 MiB of one word with no break opportunity.
    pages.push_back({"long word", "<p>" + std::string(2u << 20, 'x') + "</p>"});
    // (512 << 10) / 9 is 58254 copies of the 9-byte piece, about 512 KiB on one line.
    pages.push_back({"long line", "<pre>" + repeated("one line ", (512 << 10) / 9) + "</pre>"});
    return pages;
}

std::string solidPng(int width, int height) {
    // An opaque format, filled with one colour.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.2, 0.6, 0.9);
    cairo_paint(cr);
    cairo_destroy(cr);
    std::string png;
    // A captureless lambda converts to the plain function pointer cairo expects. It appends each
    // chunk of the stream to the string passed in as the closure.
    cairo_surface_write_to_png_stream(
        surface,
        [](void* closure, const unsigned char* data, unsigned int length) {
            static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
            return CAIRO_STATUS_SUCCESS;
        },
        &png);
    cairo_surface_destroy(surface);
    return png;
}

size_t currentRss() {
    return statusField("VmRSS");
}

size_t peakRss() {
    return statusField("VmHWM");
}

void resetPeakRss() {
    // Writing 5 resets the peak resident set of the process (Linux 4.0 on).
    if (FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", refs);
        std::fclose(refs);
    }
}

} // namespace pf::test
