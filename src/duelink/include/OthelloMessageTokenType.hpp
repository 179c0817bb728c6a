#pragma once

// The kinds of token in a protocol line, in alphabetical order.
enum class OthelloMessageTokenType {
    AI_AVAILABLE = 0,
    AI_UNAVAILABLE = 1,
    BLACK = 2,
    DUPLICATE = 3,
    END_OF_INPUT = 4,
    GAME_ABANDONED = 5,
    GAME_ENDED = 6,
    GAME_MOVE = 7,
    GAME_REQUEST = 8,
    GAME_START = 9,
    GAME_STARTED = 10,
    INTEGER = 11,
    OTHELLO_HELLO = 12,
    PING = 13,
    PONG = 14,
    STRING = 15,
    UNSUPPORTED_PROTOCOL_VERSION = 16,
    USERNAME = 17,
    WELCOME = 18,
    WHITE = 19,
};
