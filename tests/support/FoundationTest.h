#pragma once

#include "tests/support/ManualRunLoop.h"
#include "tests/support/TempXdgFolders.h"

#include <gtest/gtest.h>

namespace pf::test {

// Base fixture: temporary XDG folders and user defaults, and a manual-clock
// main run loop. The loop goes before the folders, so pending defaults writes
// still land in the temporary folder.
class FoundationTest : public ::testing::Test {
protected:
    void advance(double seconds) { runLoop.advance(seconds); }
    void runUntilIdle() { runLoop.runUntilIdle(); }
    double now() const { return runLoop.now(); }

    TempXdgFolders xdg;
    ManualRunLoop runLoop;
};

} // namespace pf::test
