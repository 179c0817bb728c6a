#pragma once

// Base of every protocol message. The kind of a message is its dynamic type.
class OthelloMessage {
public:
    OthelloMessage() = default;
    OthelloMessage(const OthelloMessage&) = default;
    OthelloMessage& operator=(const OthelloMessage&) = default;
    virtual ~OthelloMessage();
};
