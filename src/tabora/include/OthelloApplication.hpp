#pragma once

// Entry point of the desktop program: loads the AI plug-ins named on the
// command line, shows the main window and runs the event loop until it closes.
class OthelloApplication {
public:
    // Every argument after the program name that Qt does not take for itself
    // is the path of an AI plug-in library. A plug-in that cannot be loaded
    // ends the call with the loader's exception before any window opens.
    void run(int argc, char** argv);
};
