/*
 * Turns a board layout into the text of two XML property lists and stores them on disk.
 * writeCircle emits one circle as a dict and is shared by circleArrayPlist, which writes one flat
 * array with the move-aside size, and yardArraysPlist, which writes an array of per-seat arrays
 * without it. Each builds the whole document in a string stream and returns it, and writeTextFile
 * then stores that string.
 */
#include "tools/boardgen/BoardPlistWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace pf::boardgen {

namespace {

constexpr const char* header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                               "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                               "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                               "<plist version=\"1.0\">\n";

// Only '&', '<' and '>' are replaced, which is enough for text inside an element; quotes pass
// through unchanged.
std::string escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

void writeCircle(std::ostringstream& out, const BoardCircle& circle, bool withAside,
                 const std::string& indent) {
    // Writes a key and its integer value one tab deeper than the dict, so nesting depth is set
    // only by the indent passed in.
    auto integer = [&](const char* key, int value) {
        out << indent << "\t<key>" << key << "</key>\n"
            << indent << "\t<integer>" << value << "</integer>\n";
    };
    // Keys go out in sorted order (arrayIndex, moveAside.*, name, rotation, x, y), so any new key
    // must be inserted at its sorted place to keep the output stable.
    out << indent << "<dict>\n";
    integer("arrayIndex", circle.arrayIndex);
    // Yard slots are written without the move-aside size; only entries in the circle array carry
    // it.
    if (withAside) {
        integer("moveAside.height", circle.asideHeight);
        integer("moveAside.width", circle.asideWidth);
    }
    out << indent << "\t<key>name</key>\n"
        << indent << "\t<string>" << escaped(circle.name) << "</string>\n";
    integer("rotation", circle.rotation);
    integer("x", circle.x);
    integer("y", circle.y);
    out << indent << "</dict>\n";
}

} // namespace

std::string circleArrayPlist(const BoardLayout& layout) {
    std::ostringstream out;
    out << header << "<array>\n";
    for (const auto& circle : layout.circles) {
        // One tab puts each dict directly inside the top-level array.
        writeCircle(out, circle, true, "\t");
    }
    out << "</array>\n</plist>\n";
    return out.str();
}

std::string yardArraysPlist(const BoardLayout& layout) {
    std::ostringstream out;
    out << header << "<array>\n";
    for (const auto& yard : layout.yards) {
        // Each seat becomes a nested array and its slots get two tabs; an empty seat still writes
        // an empty array, so positions match seat order.
        out << "\t<array>\n";
        for (const auto& circle : yard) {
            writeCircle(out, circle, false, "\t\t");
        }
        out << "\t</array>\n";
    }
    out << "</array>\n</plist>\n";
    return out.str();
}

bool writeTextFile(const std::string& path, const std::string& text, std::string& error) {
    // Writing to path plus ".tmp" and renaming afterwards means path is only replaced once the
    // whole text has been written and closed.
    const std::string temporary = path + ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file << text;
        file.close();
        // Checking after close() also catches errors that appear only when the buffered text is
        // flushed.
        if (!file) {
            error = "cannot write " + temporary;
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot rename " + temporary + " to " + path + ": " + std::strerror(errno);
        // The temporary file is removed so a failed rename leaves nothing behind, and errno is
        // read for the message before that call.
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace pf::boardgen
