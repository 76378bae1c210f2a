#pragma once

#include "game/controller/PawnfareViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/HeadlessHarness.h"
#include "tests/support/ManualRunLoop.h"
#include "tests/support/TempXdgFolders.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// A resource folder made of links to the built one, which a test may change.
class ScratchResources {
public:
    ScratchResources();
    ~ScratchResources();
    ScratchResources(const ScratchResources&) = delete;
    ScratchResources& operator=(const ScratchResources&) = delete;

    const std::string& path() const { return path_; }
    // Replaces a top-level entry with a file of this text ("" removes it).
    void replaceFile(const std::string& name, const std::string& text);
    // A theme bundle sharing the images of "classic" with its own theme list.
    void addThemeLike(const std::string& name, const std::string& themePlist);
    // Makes this folder the main bundle until destroyed.
    void install();

private:
    std::string path_;
    bool installed_ = false;
};

// The whole board built by the controller on a headless screen.
class BoardTest : public ::testing::Test {
protected:
    BoardTest();
    ~BoardTest() override;

    // Builds the board (loadView runs on first view access).
    PawnfareViewController& build();
    // Installs `resources` with one more theme like "classic" but with this theme list,
    // builds the board and shows that theme on it.
    PawnfareViewController& buildShowingTheme(ScratchResources& resources, const std::string& name,
                                              const std::string& themePlist);
    void advance(double seconds) { runLoop.advance(seconds); }

    pf::test::TempXdgFolders xdg;
    pf::test::ManualRunLoop runLoop;
    pf::test::HeadlessHarness harness;
    std::shared_ptr<PawnfareViewController> controller;
};

// The board as the root of a key window of the screen's size, as the program shows it once
// it has run before.
class KeyWindowBoardTest : public BoardTest {
protected:
    // Builds the board after a first run (no settings screen) in the key window.
    PawnfareViewController& buildInKeyWindow();
    // Makes a seat play, human or computer, and shows it on its plate.
    void seat(int number, bool human);

    std::shared_ptr<pf::Window> window;
};
