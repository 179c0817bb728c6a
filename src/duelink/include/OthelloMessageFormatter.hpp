#pragma once

#include <string>

class OthelloMessage;

// Writes a message as the text of its protocol line, without CR LF.
// Keeps no state, so one formatter may be used from several threads at once.
class OthelloMessageFormatter {
public:
    // A message of no known kind gives the empty text.
    std::string format(const OthelloMessage& message);
};
