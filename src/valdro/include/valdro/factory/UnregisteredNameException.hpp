#pragma once

#include <string>

namespace valdro::factory {

// Thrown when no type is registered under the name asked for.
class UnregisteredNameException {
public:
    explicit UnregisteredNameException(const std::string& name) : name_(name) {}

    const std::string& name() const { return name_; }

private:
    std::string name_;
};

} // namespace valdro::factory
