#pragma once

#include <string>

// Thrown with the rejected value; the catcher composes the user's message.
class InvalidAiNameException {
public:
    explicit InvalidAiNameException(const std::string& name) : name(name) {}

    std::string getName() const { return name; }

private:
    std::string name;
};
