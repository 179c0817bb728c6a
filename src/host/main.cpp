#include "OthelloApplication.hpp"

#include <exception>
#include <iostream>

// The desktop program: every argument after Qt's own options names an AI
// plug-in library to load before the main window opens.
int main(int argc, char** argv)
{
    try {
        OthelloApplication application;
        application.run(argc, argv);
    } catch (const std::exception& error) {
        std::cerr << "tilvane: " << error.what() << '\n';
        return 1;
    } catch (...) {
        std::cerr << "tilvane: stopped by an unknown error while starting\n";
        return 1;
    }
    return 0;
}
