/*
 * Builds the fixtures for whole-board tests. ScratchResources makes a temporary folder named after
 * the process id and a per-process counter. It fills the folder with symbolic links to each
 * top-level entry of the folder named by PAWNFARE_RESOURCES, and lets a test swap files or add
 * themes. install() points the main bundle at the folder and resets the cached containers and the
 * image cache; the destructor repeats those resets only after an install, then deletes the folder.
 * BoardTest creates the controller and roots its view in the headless harness. KeyWindowBoardTest
 * first records a previous run in the defaults, then hosts the board in a 768x1024 key window.
 */
#include "tests/game/BoardTestSupport.h"
#include "game/support/TextFormat.h"

#include "game/board/PlayerRecord.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Image.h"
#include "shared/FMSDCont.h"
#include "shared/SDC.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string builtResources() {
    // An unset variable yields an empty path.
    const char* path = std::getenv("PAWNFARE_RESOURCES");
    return path ? path : "";
}

} // namespace

ScratchResources::ScratchResources() {
    // The counter, with the pid, gives each instance its own folder; for example, the second
    // instance in process 4242 gets pawnfare-res-4242-2.
    static int counter = 0;
    path_ = (fs::temp_directory_path() /
             TextFormat::concat("pawnfare-res-", ::getpid(), "-", ++counter))
                .string();
    // Clears anything left at this path, such as a folder from an earlier process that had the
    // same pid.
    fs::remove_all(path_);
    fs::create_directories(path_);
    // The entries are linked rather than copied, so replaceFile can drop one name without touching
    // the built folder.
    for (const auto& entry : fs::directory_iterator(builtResources())) {
        fs::create_symlink(entry.path(), fs::path(path_) / entry.path().filename());
    }
}

ScratchResources::~ScratchResources() {
    // Resets run only if install() ran, so a folder that was never installed leaves the global
    // bundle and caches alone; they are reset before the files are deleted.
    if (installed_) {
        pf::Bundle::resetMainForTesting();
        FMSDCont::resetForTesting();
        SDC::resetForTesting();
        pf::Image::clearNamedCache();
    }
    fs::remove_all(path_);
}

void ScratchResources::replaceFile(const std::string& name, const std::string& text) {
    const fs::path target = fs::path(path_) / name;
    // Removing first replaces the link with a real file, because writing through a symlink would
    // change the built resource it points to; for "" the name simply stays absent.
    fs::remove(target);
    if (!text.empty()) {
        std::ofstream(target) << text;
    }
}

void ScratchResources::addThemeLike(const std::string& name, const std::string& themePlist) {
    const fs::path bundle = fs::path(path_) / (name + ".theme.bundle");
    fs::create_directories(bundle);
    for (const auto& entry :
         fs::directory_iterator(fs::path(builtResources()) / "classic.theme.bundle")) {
        // Every entry of classic's bundle except theme.plist is linked, so the new theme shares
        // classic's images and differs only in its own theme list.
        if (entry.path().filename() != "theme.plist") {
            fs::create_symlink(entry.path(), bundle / entry.path().filename());
        }
    }
    // An empty themePlist still creates the file, just empty.
    std::ofstream(bundle / "theme.plist") << themePlist;
}

void ScratchResources::install() {
    // The bundle path is set first, so each cache reset below rebuilds from this folder on its
    // next use.
    pf::Bundle::setMainResourcePathForTesting(path_);
    // The container keeps the resource folder it found first.
    FMSDCont::resetForTesting();
    SDC::resetForTesting();
    pf::Image::clearNamedCache();
    // Tells the destructor that the global state must be restored.
    installed_ = true;
}

BoardTest::BoardTest() = default;

BoardTest::~BoardTest() {
    // Only a loaded view is detached, since calling view() on an unloaded controller would load
    // it.
    if (controller && controller->isViewLoaded()) {
        controller->view()->removeFromSuperview();
    }
    controller.reset();
}

PawnfareViewController& BoardTest::build() {
    // Each call makes a new controller; asking for view() runs loadView, so the board exists when
    // build returns.
    controller = std::make_shared<PawnfareViewController>();
    harness.setRoot(controller->view());
    return *controller;
}

PawnfareViewController& BoardTest::buildShowingTheme(ScratchResources& resources,
                                                     const std::string& name,
                                                     const std::string& themePlist) {
    // The order matters: the theme must be in the folder before install, and install must come
    // before build so the controller loads from this folder; setTheme and reloadTheme then re-skin
    // the built board.
    resources.addThemeLike(name, themePlist);
    resources.install();
    build();
    SDC::setTheme(name);
    controller->reloadTheme();
    return *controller;
}

PawnfareViewController& KeyWindowBoardTest::buildInKeyWindow() {
    // Set before build so the controller finds that the program has run before and opens no
    // settings screen.
    pf::UserDefaults::standard().setBool(true, "runAlready");
    build();
    window = std::make_shared<pf::Window>(pf::Rect{0, 0, 768, 1024});
    window->setRootViewController(controller);
    window->makeKeyAndVisible();
    return *controller;
}

void KeyWindowBoardTest::seat(int number, bool human) {
    // Writes into the controller's own record, then updatePlayerView redraws that seat from it.
    PlayerRecord* record = controller->player(number);
    record->isActive = true;
    record->isHuman = human;
    controller->updatePlayerView(number);
}
