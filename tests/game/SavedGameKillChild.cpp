// The real application with four computer seats, without a window, on the real
// clock, for as long as it lives: it resumes whatever game its defaults hold,
// starts a new one whenever the board is in set-up and closes each win dialog.
// The kill test runs it and kills it at random moments.

#include "game/app/AppDelegate.h"
#include "game/board/PlayerRecord.h"
#include "game/controller/PawnfareViewController.h"
#include "game/screens/WonDialog.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationHost.h"
#include "tests/support/AlertHarness.h"

#include <cstdio>
#include <memory>

namespace {

class WindowlessHost final : public pf::ApplicationHost {
public:
    bool open(pf::Application&) override { return true; }
    int runEventLoop(pf::Application&) override {
        pf::RunLoop::main().run();
        return 0;
    }
};

// What a person at the board would do next, if anything.
void act() {
    auto* delegate = dynamic_cast<AppDelegate*>(pf::Application::shared().delegate());
    if (!delegate || !delegate->rootController) {
        return;
    }
    PawnfareViewController& board = *delegate->rootController;
    if (pf::test::isShowingAlert()) {
        // The resume question and the play-on question: go on either way.
        pf::test::pressAlertButton("Yes");
        return;
    }
    if (auto dialog = board.wonDialog.lock(); dialog && !dialog->isClosing()) {
        dialog->onOkButton();
        return;
    }
    if (board.getGameState() == GameStateSetup && !board.startButton->isHidden() &&
        !board.firstViewAppear) {
        for (int seat = 1; seat <= 4; ++seat) {
            PlayerRecord& record = *board.player(seat);
            if (!record.isActive || record.isHuman) {
                record.isActive = true;
                record.isHuman = false;
                board.updatePlayerView(seat);
            }
        }
        board.startButtonClickEvent(nullptr, 64);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (!pf::Bundle::main().isValid()) {
        return 1;
    }
    auto driver = pf::RunLoop::main().scheduleTimer(0.1, true, [](pf::Timer&) { act(); });
    std::fputs("running\n", stdout);
    std::fflush(stdout);
    return pf::Application::run(argc, argv, std::make_unique<AppDelegate>(),
                                std::make_unique<WindowlessHost>());
}
