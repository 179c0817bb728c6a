/*
 * Turns a message object into one line of protocol text, with no line end: the keyword, then the
 * fields separated by single blanks. The concrete type is found by trying a dynamic_cast to each
 * known message type in turn, and the first match writes its fields. Free-text identifiers and
 * names go through safeQuote. Usernames, numbers, protocol versions and colour words are written
 * bare.
 */
#include "OthelloMessageFormatter.hpp"

#include "AiAvailableMessage.hpp"
#include "AiUnavailableMessage.hpp"
#include "DuplicateUserMessage.hpp"
#include "GameAbandonedMessage.hpp"
#include "GameEndedMessage.hpp"
#include "GameMoveMessage.hpp"
#include "GameRequestMessage.hpp"
#include "GameStartMessage.hpp"
#include "GameStartedMessage.hpp"
#include "OthelloHelloMessage.hpp"
#include "PingMessage.hpp"
#include "PongMessage.hpp"
#include "UnsupportedProtocolVersionMessage.hpp"
#include "WelcomeUserMessage.hpp"

namespace {

// A double quote inside is doubled; every other byte passes unchanged.
std::string safeQuote(const std::string& s)
{
    std::string quoted;
    // Two bytes more than the input covers the surrounding quotes, and each doubled quote grows
    // the string past that. For example, ab"c becomes "ab""c", seven bytes.
    quoted.reserve(s.size() + 2);
    quoted += '"';
    for (const char c : s) {
        if (c == '"') {
            quoted += '"';
        }
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

const char* colour(bool isBlack)
{
    // Only the flag decides the word, so false always gives WHITE.
    return isBlack ? "BLACK" : "WHITE";
}

} // namespace

std::string OthelloMessageFormatter::format(const OthelloMessage& message)
{
    // A message of none of the listed types falls through every branch, and the result is then an
    // empty string.
    std::string text;
    if (const auto* m = dynamic_cast<const AiAvailableMessage*>(&message)) {
        text += "AI_AVAILABLE ";
        text += safeQuote(m->getAiId().toString());
        text += ' ';
        text += m->getUsername().toString();
        text += ' ';
        text += safeQuote(m->getAiName().toString());
    } else if (const auto* m = dynamic_cast<const AiUnavailableMessage*>(&message)) {
        text += "AI_UNAVAILABLE ";
        text += safeQuote(m->getAiId().toString());
    } else if (const auto* m = dynamic_cast<const DuplicateUserMessage*>(&message)) {
        text += "DUPLICATE ";
        text += m->getUsername().toString();
    } else if (const auto* m = dynamic_cast<const GameAbandonedMessage*>(&message)) {
        text += "GAME_ABANDONED ";
        text += safeQuote(m->getGameId().toString());
    } else if (const auto* m = dynamic_cast<const GameEndedMessage*>(&message)) {
        text += "GAME_ENDED ";
        text += safeQuote(m->getGameId().toString());
    } else if (const auto* m = dynamic_cast<const GameMoveMessage*>(&message)) {
        // Fields are game id, x, then y. For example, a move in game g7 at x 3, y 4 gives
        // GAME_MOVE "g7" 3 4.
        text += "GAME_MOVE ";
        text += safeQuote(m->getGameId().toString());
        text += ' ';
        text += std::to_string(m->getX());
        text += ' ';
        text += std::to_string(m->getY());
    } else if (const auto* m = dynamic_cast<const GameRequestMessage*>(&message)) {
        // Field order is game id, this side's AI name, colour, opponent username, opponent AI
        // name.
        text += "GAME_REQUEST ";
        text += safeQuote(m->getGameId().toString());
        text += ' ';
        text += safeQuote(m->getAiName().toString());
        text += ' ';
        text += colour(m->isBlack());
        text += ' ';
        text += m->getOpponentUsername().toString();
        text += ' ';
        text += safeQuote(m->getOpponentAiName().toString());
    } else if (const auto* m = dynamic_cast<const GameStartMessage*>(&message)) {
        text += "GAME_START ";
        text += std::to_string(m->getGameNumber());
        text += ' ';
        text += safeQuote(m->getAiId().toString());
        text += ' ';
        text += colour(m->isBlack());
        text += ' ';
        text += m->getOpponentUsername().toString();
        text += ' ';
        text += safeQuote(m->getOpponentAiName().toString());
    } else if (const auto* m = dynamic_cast<const GameStartedMessage*>(&message)) {
        text += "GAME_STARTED ";
        text += std::to_string(m->getGameNumber());
        text += ' ';
        text += safeQuote(m->getGameId().toString());
    } else if (const auto* m = dynamic_cast<const OthelloHelloMessage*>(&message)) {
        // The keyword is followed by two blanks.
        text += "OTHELLO_HELLO  ";
        text += m->getProtocolVersion().toString();
        text += ' ';
        text += m->getUsername().toString();
        // Each AI name is its own quoted field, so with an empty list the line ends right after
        // the username.
        for (const AiName& name : m->getAiNames()) {
            text += ' ';
            text += safeQuote(name.toString());
        }
    } else if (dynamic_cast<const PingMessage*>(&message) != nullptr) {
        // Ping and pong carry no fields, so only the type is tested and the keyword alone is
        // written.
        text += "PING";
    } else if (dynamic_cast<const PongMessage*>(&message) != nullptr) {
        text += "PONG";
    } else if (const auto* m = dynamic_cast<const UnsupportedProtocolVersionMessage*>(&message)) {
        text += "UNSUPPORTED_PROTOCOL_VERSION ";
        text += m->getProtocolVersion().toString();
    } else if (const auto* m = dynamic_cast<const WelcomeUserMessage*>(&message)) {
        text += "WELCOME ";
        text += m->getUsername().toString();
    }
    return text;
}
