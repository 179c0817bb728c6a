#pragma once

#include "InvalidAiNameException.hpp"

#include <string>

// The name of an AI: any text that is not only white space, kept unchanged.
class AiName {
public:
    explicit AiName(const std::string& name);

    static bool isValidAiName(const std::string& name);

    std::string toString() const;

    bool operator==(const AiName& other) const;
    bool operator!=(const AiName& other) const;

private:
    std::string name;
};
