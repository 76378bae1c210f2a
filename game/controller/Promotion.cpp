#include "game/controller/PawnfareViewController.h"

#include "platform/foundation/RunLoop.h"
#include "promotion/Promoleaf.h"
#include "promotion/PromoleafSDCont.h"
#include "shared/SDC.h"

namespace {

// Call-backs of the controller that reach it only while it lives.
template <typename Work> auto whileAlive(PawnfareViewController& controller, Work work) {
    std::weak_ptr<int> alive = controller.promoleafLifetime;
    PawnfareViewController* target = &controller;
    return [alive, target, work](auto&&... args) {
        if (alive.lock()) {
            work(*target, std::forward<decltype(args)>(args)...);
        }
    };
}

} // namespace

void PawnfareViewController::promoleafSendRequestWithAfterClosed(bool afterClosed) {
    if (!promoleaf) {
        // The controller answers as the page's delegate once it can hand out a weak self.
        promoleaf = Promoleaf::initWithDelegate({});
    }
    promoleaf->sendPromoleafRequestwithSuccessFailureCalledAfterClosed(
        whileAlive(*this,
                   [afterClosed](PawnfareViewController& self, Promoleaf& page) {
                       self.onPromoleafResponse(page, afterClosed);
                   }),
        whileAlive(*this, [](PawnfareViewController& self,
                             const std::string& error) { self.onPromoleafFailure(error); }),
        afterClosed);
}

void PawnfareViewController::onPromoleafResponse(Promoleaf& page, bool afterClosed) {
    std::shared_ptr<Promoleaf> held = std::static_pointer_cast<Promoleaf>(page.shared_from_this());
    pf::RunLoop::main().post(whileAlive(*this, [held, afterClosed](PawnfareViewController& self) {
        self.PromoleafProcessReponse(*held, !afterClosed);
    }));
}

// A failed request leaves the button as it was.
void PawnfareViewController::onPromoleafFailure(const std::string&) {}

void PawnfareViewController::PromoleafProcessReponse(Promoleaf& page, bool answersStartRequest) {
    if (page.isOpen() || !promoleafButton) {
        return;
    }
    const uint32_t mode = page.PLbuttonMode();
    if (mode == 0) {
        promoleafButton->setHidden(true);
        return;
    }
    const char* picture = mode == 2 || mode == 4 ? "promo.leaf.glow.png" : "promo.leaf.png";
    const auto& response = page.lastResponse();
    // Opening by itself is for the first answer only: never again once the page
    // has been seen, and never twice.
    if (response && response->contains("autoOpenPromoleaf") && answersStartRequest &&
        !promoleafVisited && !promoleafOpenPending) {
        promoleafOpenPending = true;
        pf::RunLoop::main().performAfter(0.5, whileAlive(*this, [](PawnfareViewController& self) {
                                             self.promoleafOpenPending = false;
                                             if (!self.promoleafVisited) {
                                                 self.promoleafButtonAction();
                                             }
                                         }));
    }
    showThemePicture(promoleafButton, picture);
    promoleafButton->setHidden(false);
}

void PawnfareViewController::promoleafButtonAction() {
    PromoleafSDCont::setLastOrientation(interfaceOrientation());
    // Without a page address there is nothing to show, and no overlay may sit on the board.
    if (!promoleaf || !promoleaf->hasPageAddress() || !isViewLoaded()) {
        return;
    }
    promoleaf->setDelegate(std::static_pointer_cast<PawnfareViewController>(shared_from_this()));
    pf::View& board = *view();
    if (promoleaf->superview() == &board) {
        board.bringSubviewToFront(promoleaf.get());
    } else {
        board.addSubview(promoleaf);
    }
    promoleafVisited = true;
    promoleaf->show();
}

void PawnfareViewController::PromoleafClosed(Promoleaf& page) {
    promoleafSendRequestWithAfterClosed(true);
    page.removeFromSuperview();
}
