#pragma once

#include <string>

// Thrown with the rejected value; the catcher composes the user's message.
class InvalidAiIdException {
public:
    explicit InvalidAiIdException(const std::string& id) : id(id) {}

    std::string getId() const { return id; }

private:
    std::string id;
};
