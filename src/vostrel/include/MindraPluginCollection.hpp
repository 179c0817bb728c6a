#pragma once

#include <mutex>
#include <string>
#include <vector>

// The process-wide loader of AI plug-in libraries. A plug-in registers its AI
// types while it is loaded. Loaded libraries stay open until the process
// ends: AIs made from them may live anywhere, so closing one is never safe.
class MindraPluginCollection {
public:
    MindraPluginCollection(const MindraPluginCollection&) = delete;
    MindraPluginCollection& operator=(const MindraPluginCollection&) = delete;

    static MindraPluginCollection& instance();

    // Loads the library file at `path`; a bare file name means the file in
    // the current folder, never a search of the system's library folders.
    // Returns true when
    // this call loaded it, false when it was already loaded, in which case
    // its AIs are registered already. Throws PluginLoadException on failure.
    bool loadPluginLibrary(const std::string& path);

private:
    MindraPluginCollection() = default;

    std::mutex mutex;
    std::vector<void*> handles;
};
