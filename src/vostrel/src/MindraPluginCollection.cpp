#include "MindraPluginCollection.hpp"

#include "PluginLoadException.hpp"

#include <dlfcn.h>

#include <algorithm>

MindraPluginCollection& MindraPluginCollection::instance()
{
    // Its destruction at exit closes no handle (see the class comment).
    static MindraPluginCollection collection;
    return collection;
}

bool MindraPluginCollection::loadPluginLibrary(const std::string& path)
{
    // dlerror's text is only meaningful right after the failing call, and
    // other loads must not interleave with it.
    const std::lock_guard lock(mutex);
    if (path.empty()) {
        throw PluginLoadException(path, "the path is empty");
    }
    // dlopen would look a name without a slash up in the system's library
    // folders and could load some other library than the file the user named.
    const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    // RTLD_NOW reports a missing symbol here rather than at a later call;
    // RTLD_GLOBAL lets the plug-in's types be seen by libraries loaded later.
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (handle == nullptr) {
        const char* reason = dlerror();
        throw PluginLoadException(path, reason != nullptr ? reason : "unknown reason");
    }
    if (std::find(handles.begin(), handles.end(), handle) != handles.end()) {
        return false;
    }
    handles.push_back(handle);
    return true;
}
