/*
 * Builds what() from path and reason, and keeps both for the accessors.
 */
#include "PluginLoadException.hpp"

PluginLoadException::PluginLoadException(const std::string& path, const std::string& reason)
    : std::runtime_error("cannot load AI plug-in library \"" + path + "\": " + reason)
    , path_(path)
    , reason_(reason)
{
}
