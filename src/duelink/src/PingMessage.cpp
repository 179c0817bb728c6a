/*
 * Gives the ping message a defaulted constructor and destructor, defined out of line.
 */
#include "PingMessage.hpp"

PingMessage::PingMessage() = default;

PingMessage::~PingMessage() = default;
