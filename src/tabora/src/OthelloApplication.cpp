#include "OthelloApplication.hpp"

#include "Connection.hpp"
#include "MindraPluginCollection.hpp"
#include "OthelloWindow.hpp"
#include "SingleGame.hpp"

#include <QApplication>

#include <chrono>
#include <string>

namespace {

// How long the end of the run waits for each kind of thread that may outlive the window.
constexpr std::chrono::seconds exitWait{10};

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
    static_cast<void>(SingleGame::waitForGameThreads(exitWait));
    // The server connection's workers, and a client released on its own
    // thread, run on detached threads that must not outlive the teardown.
    static_cast<void>(Connection::waitForDetachedThreads(exitWait));
}
