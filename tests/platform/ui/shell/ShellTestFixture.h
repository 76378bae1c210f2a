/*
 * Gives shell tests a fixture that clears the shared application, alert, animation, device and
 * screen state before and after each test. It shows a key window with a root controller and feeds
 * taps and drags straight to a touch dispatcher in canvas points. Time moves only when a test runs
 * or advances the manual run loop.
 */
#pragma once

#include "platform/ui/AlertPresenter.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TouchDispatcher.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/ManualRunLoop.h"

#include <gtest/gtest.h>

#include <memory>

namespace pf::test {

// A key window on a manual-clock run loop, with touches fed in canvas points.
class ShellTest : public ::testing::Test {
protected:
    ShellTest() { resetShell(); }
    ~ShellTest() override {
        // The dispatcher lets go of the window before the window is released, and only then is the
        // shared state cleared for the next test.
        dispatcher.setRootView(nullptr);
        window.reset();
        resetShell();
    }

    static void resetShell() {
        AlertPresenter::resetSharedForTesting();
        Application::resetSharedForTesting();
        Animation::resetForTesting();
        Device::resetFacts();
        Screen::resetFacts();
    }

    // A visible key window showing root (a plain controller when none is given).
    Window& showWindow(std::shared_ptr<ViewController> root = nullptr) {
        window = std::make_shared<Window>();
        window->setRootViewController(root ? root : std::make_shared<ViewController>());
        window->makeKeyAndVisible();
        dispatcher.setRootView(window);
        return *window;
    }

    void tap(Point canvas, int id = 1) {
        dispatcher.touchBegan(id, canvas);
        dispatcher.touchEnded(id, canvas);
    }

    void drag(Point from, Point to, int steps = 8, int id = 1) {
        dispatcher.touchBegan(id, from);
        // Moves go to from + (to - from) * i / steps for i = 1..steps, so the last one lands
        // exactly on to. With steps 8 the first move is an eighth of the way, and steps of 0 or
        // less send no moves at all, only began and ended.
        for (int i = 1; i <= steps; ++i) {
            const double t = static_cast<double>(i) / steps;
            dispatcher.touchMoved(id, from + (to - from) * t);
        }
        dispatcher.touchEnded(id, to);
    }

    // The canvas point at the centre of a view.
    static Point centreOf(const View& view) {
        return view.convertPointToView(view.bounds().center(), nullptr);
    }

    void runUntilIdle() { loop.runUntilIdle(); }
    void advance(double seconds) { loop.advance(seconds); }

    ManualRunLoop loop;
    std::shared_ptr<Window> window;
    TouchDispatcher dispatcher;
};

} // namespace pf::test
