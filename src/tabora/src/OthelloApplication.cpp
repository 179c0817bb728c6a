#include "OthelloApplication.hpp"

#include "MindraPluginCollection.hpp"
#include "OthelloWindow.hpp"

#include <QApplication>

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
    // The window's teardown has joined every game thread and the connection's workers.
}
