#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pf::imagegen {

// One image the program reads: its file name, its size in points, the SVG
// template it is drawn from and the template variables of this image.
struct ManifestEntry {
    std::string section; // "theme" or "root"
    std::string name;    // e.g. "figure.p2.png"
    int width = 0;       // points
    int height = 0;
    std::string source; // template path relative to the templates folder
    std::map<std::string, std::string> variables;
    std::optional<int> cap; // stretch cap in points, for stretchable images
    int line = 0;           // where it came from, for messages
};

// The image list, one line per image or per family of images:
//
//   [theme]
//   figure.p%d.png  40 40  tokens/figure.svg  for=seat:1-4  state=plain
//
// "for=VAR:FIRST-LAST" repeats the line with VAR set to each number and the
// number put in place of the name's "%d"; other key=value words become
// template variables ("cap" also marks the image stretchable).
class Manifest {
public:
    // Returns nothing and fills `error` when a line cannot be read.
    static std::optional<Manifest> parse(const std::string& text, std::string& error);
    static std::optional<Manifest> readFile(const std::string& path, std::string& error);

    const std::vector<ManifestEntry>& entries() const { return entries_; }
    std::vector<ManifestEntry> section(const std::string& name) const;

private:
    std::vector<ManifestEntry> entries_;
};

} // namespace pf::imagegen
