#pragma once

#include <stdexcept>
#include <string>

// Thrown when a plug-in library cannot be loaded; what() names the path and
// the dynamic loader's reason.
class PluginLoadException : public std::runtime_error {
public:
    PluginLoadException(const std::string& path, const std::string& reason);

    const std::string& path() const noexcept { return path_; }
    const std::string& reason() const noexcept { return reason_; }

private:
    std::string path_;
    std::string reason_;
};
