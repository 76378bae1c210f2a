#pragma once

#include <string>
#include <vector>

namespace pf::test {

// Pages that once froze or crashed the web view: nesting past the layout engine's stack,
// tables and text past its memory, style sheets it matches against every element, and
// pictures too large to keep. `images` is how many of a page's <img> name "/big/N.png".
struct HostilePage {
    std::string name;
    std::string html;
    int images = 0;
};

// The corpus at full size (what once froze or crashed the program; each page within the
// 4 MiB body cap); `rows` sets the long table's length.
std::vector<HostilePage> hostilePages(int rows = 60000);

// `piece` written `count` times over.
std::string repeated(const std::string& piece, int count);

// Pictures a page names under this path are served as one pixel (solidPng(1, 1)).
inline constexpr const char* kTinyImagePrefix = "/tiny/";

// A PNG of one colour, width x height pixels.
std::string solidPng(int width, int height);

// The process's resident set now and at its peak since the last resetPeakRss(), in bytes.
size_t currentRss();
size_t peakRss();
void resetPeakRss();

} // namespace pf::test
