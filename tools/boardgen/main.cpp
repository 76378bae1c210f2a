// boardgen: makes the board lists krogci.plist and krogciStart.plist from a board description.
//   boardgen DESCRIPTION OUTPUT_FOLDER

#include "tools/boardgen/BoardDescription.h"
#include "tools/boardgen/BoardLayout.h"
#include "tools/boardgen/BoardPlistWriter.h"

#include <fstream>
#include <iostream>

int main(int argc, char** argv) {
    using namespace pf::boardgen;
    // Exit code 2 marks wrong usage; every later failure returns 1.
    if (argc != 3) {
        std::cerr << "usage: boardgen DESCRIPTION OUTPUT_FOLDER\n";
        return 2;
    }
    const std::string source = argv[1];
    const std::string folder = argv[2];
    std::ifstream in(source);
    if (!in) {
        std::cerr << "boardgen: cannot read " << source << "\n";
        return 1;
    }
    // One error string is shared by every step, and each step fills it only when it fails, so the
    // message printed is always the one from the step that stopped.
    std::string error;
    const auto description = parseBoardDescription(in, error);
    if (!description) {
        std::cerr << source << ": " << error << "\n";
        return 1;
    }
    const auto layout = buildBoardLayout(*description, error);
    // Short-circuiting skips the check when no layout was built, and a layout that fails the check
    // is never written.
    if (!layout || !checkBoardLayout(*layout, error)) {
        std::cerr << source << ": " << error << "\n";
        return 1;
    }
    // The circle list is written first; if the yard list then fails, the new krogci.plist stays in
    // place.
    if (!writeTextFile(folder + "/krogci.plist", circleArrayPlist(*layout), error) ||
        !writeTextFile(folder + "/krogciStart.plist", yardArraysPlist(*layout), error)) {
        std::cerr << "boardgen: " << error << "\n";
        return 1;
    }
    return 0;
}
