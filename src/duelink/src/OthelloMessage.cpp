/*
 * Defines the message base type's destructor as defaulted.
 */
#include "OthelloMessage.hpp"

OthelloMessage::~OthelloMessage() = default;
