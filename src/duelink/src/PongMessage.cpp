/*
 * Gives the pong message a defaulted constructor and destructor, defined out of line.
 */
#include "PongMessage.hpp"

PongMessage::PongMessage() = default;

PongMessage::~PongMessage() = default;
