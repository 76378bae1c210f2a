#pragma once

#include "game/controller/PawnfareViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/HeadlessHarness.h"
#include "tests/support/ManualRunLoop.h"
#include "tests/support/RecordingAnalyticsSink.h"
#include "tests/support/TempXdgFolders.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// The board in a key window on a headless screen, as the program shows it,
// with analytics recorded. Nothing is launched until launch() is called.
class WindowedBoardTest : public ::testing::Test {
protected:
    WindowedBoardTest();
    ~WindowedBoardTest() override;

    // Shows the controller in the window and lets its first appearance run.
    // A first run (no "runAlready") opens the settings screen.
    PawnfareViewController& launch(bool firstRun = false);
    void advance(double seconds) { runLoop.advance(seconds); }
    void runUntilIdle() { runLoop.runUntilIdle(); }

    // Tap at a canvas point; returns whether any view took it.
    bool tapAt(pf::Point canvas) { return harness.tapAt(canvas) != nullptr; }
    // The canvas point where a point of a view shows now.
    static pf::Point onCanvas(const pf::View& view, pf::Point inView);
    static pf::Point centreOnCanvas(const pf::View& view);

    // Screen views and events sent so far, as "screen:NAME" and "event:C/A/L".
    std::vector<std::string> analytics();

    pf::test::TempXdgFolders xdg;
    pf::test::ManualRunLoop runLoop;
    pf::test::HeadlessHarness harness;
    std::shared_ptr<pf::test::RecordingAnalyticsSink> sink;
    std::shared_ptr<pf::Window> window;
    std::shared_ptr<PawnfareViewController> controller;
};
