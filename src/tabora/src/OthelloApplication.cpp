#include "OthelloApplication.hpp"

#include "MindraPluginCollection.hpp"
#include "OthelloWindow.hpp"
#include "SingleGame.hpp"

#include <QApplication>

#include <chrono>
#include <string>

namespace {

void loadPlugins(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        MindraPluginCollection::instance().loadPluginLibrary(std::string(argv[i]));
    }
}

} // namespace

void OthelloApplication::run(int argc, char** argv)
{
    // Qt removes its own options from argv and lowers argc.
    QApplication application(argc, argv);
    loadPlugins(argc, argv);

    {
        // The window goes before the application object.
        OthelloWindow window;
        window.show();
        static_cast<void>(QApplication::exec());
    }
    // The window's games are stopped now, but a game thread may still be inside
    // an AI's move; it must end before the process unloads the AIs' code.
    static_cast<void>(SingleGame::waitForGameThreads(std::chrono::seconds(10)));
}
