#pragma once

#include <string>

// Thrown with the rejected value; the catcher composes the user's message.
class InvalidGameIdException {
public:
    explicit InvalidGameIdException(const std::string& id) : id(id) {}

    std::string getId() const { return id; }

private:
    std::string id;
};
