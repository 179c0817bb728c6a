/*
 * Turns one line of protocol text into a message object by recursive descent over tokens. The
 * Scanner cuts the line into keywords, digit runs, quoted strings and @-prefixed usernames, and it
 * always holds one token of lookahead. Each parse function checks the current token with expect,
 * copies its text into a value, then advances. parseMessage dispatches on the first keyword, and
 * parse then requires the end of input. Malformed text ends in an OthelloMessageParseException
 * thrown at the first token that does not fit.
 */
#include "OthelloMessageParser.hpp"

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
#include "OthelloMessageParseException.hpp"
#include "OthelloMessageTokenType.hpp"
#include "PingMessage.hpp"
#include "PongMessage.hpp"
#include "UnsupportedProtocolVersionMessage.hpp"
#include "WelcomeUserMessage.hpp"

#include <array>
#include <cstdint>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using Type = OthelloMessageTokenType;

struct OthelloMessageToken {
    // Starts as any type other than END_OF_INPUT, so the Scanner's first advanceToken, which
    // refuses to move past the end, is allowed to run.
    Type type = Type::AI_AVAILABLE;
    std::string text;
};

// Looked up by exact match after scanWord has read every uppercase letter and underscore in a row,
// so GAME_START never matches the front of GAME_STARTED. A word missing from this table is
// rejected rather than read as anything else.
constexpr std::array<std::pair<std::string_view, Type>, 16> KEYWORDS{{
    {"AI_AVAILABLE", Type::AI_AVAILABLE},
    {"AI_UNAVAILABLE", Type::AI_UNAVAILABLE},
    {"BLACK", Type::BLACK},
    {"DUPLICATE", Type::DUPLICATE},
    {"GAME_ABANDONED", Type::GAME_ABANDONED},
    {"GAME_ENDED", Type::GAME_ENDED},
    {"GAME_MOVE", Type::GAME_MOVE},
    {"GAME_REQUEST", Type::GAME_REQUEST},
    {"GAME_START", Type::GAME_START},
    {"GAME_STARTED", Type::GAME_STARTED},
    {"OTHELLO_HELLO", Type::OTHELLO_HELLO},
    {"PING", Type::PING},
    {"PONG", Type::PONG},
    {"UNSUPPORTED_PROTOCOL_VERSION", Type::UNSUPPORTED_PROTOCOL_VERSION},
    {"WELCOME", Type::WELCOME},
    {"WHITE", Type::WHITE},
}};

bool isWordChar(char c)
{
    // Only uppercase letters and underscores count, so a lowercase letter cannot begin a token and
    // is rejected as an invalid character.
    return (c >= 'A' && c <= 'Z') || c == '_';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Cuts a line into tokens; always holds the next token the parser has not consumed.
class Scanner {
public:
    // index starts at -1 so the first advanceChar lands on byte 0, and the first token is scanned
    // at once, so a bad first token throws from the constructor. The text is held by reference and
    // must outlive the scanner.
    explicit Scanner(const std::string& text) : text(text), index(-1), nextChar('\0')
    {
        advanceChar();
        advanceToken();
    }

    void advanceToken()
    {
        // Reaching this means a parse step advanced without first checking that the current token
        // was the one it wanted.
        if (token_.type == Type::END_OF_INPUT) {
            throw OthelloMessageParseException("Scan error: advanced past END_OF_INPUT");
        }
        token_.text.clear();
        // Only the space byte separates tokens, and none is required between them: a tab is an
        // invalid character, while GAME_MOVE"g"3 4 scans as four tokens.
        while (nextChar == ' ') {
            advanceChar();
        }
        if (nextChar == '\0') {
            token_.type = Type::END_OF_INPUT;
        } else if (isWordChar(nextChar)) {
            scanWord();
        } else if (nextChar == '"') {
            scanString();
        } else if (isDigit(nextChar)) {
            // Digits only with no sign, so a minus is rejected as an invalid character. The
            // numeric value is taken later by parseInt or parseProtocolVersion.
            while (isDigit(nextChar)) {
                token_.text += nextChar;
                advanceChar();
            }
            token_.type = Type::INTEGER;
        } else if (nextChar == '@') {
            // The @ itself is dropped, so @bob gives the token text bob. Which bytes may follow is
            // decided by Username.
            advanceChar();
            while (Username::isValidUsernameChar(nextChar)) {
                token_.text += nextChar;
                advanceChar();
            }
            if (token_.text.empty()) {
                throw OthelloMessageParseException("Invalid username: @");
            }
            token_.type = Type::USERNAME;
        } else {
            throw OthelloMessageParseException(std::string("Invalid character: '") + nextChar + "'");
        }
    }

    const OthelloMessageToken& token() const { return token_; }

private:
    // A NUL byte reads like the end of the line, so nothing after it is looked at.
    // A line beyond the reach of the 32-bit index is cut there instead of
    // letting the index overflow.
    void advanceChar()
    {
        if (index == std::numeric_limits<std::int32_t>::max()) {
            nextChar = '\0';
            return;
        }
        ++index;
        nextChar = static_cast<std::size_t>(index) < text.size() ? text[static_cast<std::size_t>(index)] : '\0';
    }

    void scanWord()
    {
        // The whole run is read before the table is consulted. For example, PINGX is one word and
        // fails as unrecognized, and it is not read as PING followed by X.
        while (isWordChar(nextChar)) {
            token_.text += nextChar;
            advanceChar();
        }
        for (const auto& [word, type] : KEYWORDS) {
            if (token_.text == word) {
                token_.type = type;
                return;
            }
        }
        throw OthelloMessageParseException("Unrecognized token: " + token_.text);
    }

    void scanString()
    {
        // Skips the opening quote; the token text gets only what lies between the quotes.
        advanceChar();
        while (nextChar != '"') {
            if (nextChar == '\0') {
                throw OthelloMessageParseException("Scan error: unterminated string literal");
            }
            if (nextChar == '\\') {
                advanceChar();
                if (nextChar == '\0') {
                    throw OthelloMessageParseException("Scan error: incomplete escape sequence in string");
                }
                // An escaped backslash or double quote stands for that one
                // character, as a server quoting C-style would mean it. Any
                // other escape keeps both characters, so a name with a lone
                // backslash, which our own writer sends unescaped, reads
                // back as it was written.
                if (nextChar != '\\' && nextChar != '"') {
                    token_.text += '\\';
                }
                token_.text += nextChar;
                advanceChar();
                continue;
            }
            token_.text += nextChar;
            advanceChar();
        }
        // Steps past the closing quote so the next token starts after it. A pair of quotes with
        // nothing between gives a STRING token with empty text.
        advanceChar();
        token_.type = Type::STRING;
    }

    const std::string& text;
    std::int32_t index;
    char nextChar;
    OthelloMessageToken token_;
};

void expect(Scanner& scanner, Type type)
{
    // Only checks; advancing is left to the caller. The text is empty at the end of input, so a
    // line that stops early yields Unexpected token: ''.
    if (scanner.token().type != type) {
        throw OthelloMessageParseException("Unexpected token: '" + scanner.token().text + "'");
    }
}

void requireEndOfInput(Scanner& scanner)
{
    // Called once a message is complete. For example, with PING PONG, parsePing leaves PONG
    // current and this throws.
    expect(scanner, Type::END_OF_INPUT);
}

AiId parseAiId(Scanner& scanner)
{
    expect(scanner, Type::STRING);
    // Built before advancing, because advanceToken clears the token text that token() refers to.
    AiId value(scanner.token().text);
    scanner.advanceToken();
    return value;
}

GameId parseGameId(Scanner& scanner)
{
    expect(scanner, Type::STRING);
    GameId value(scanner.token().text);
    scanner.advanceToken();
    return value;
}

AiName parseAiName(Scanner& scanner)
{
    expect(scanner, Type::STRING);
    AiName value(scanner.token().text);
    scanner.advanceToken();
    return value;
}

Username parseUsername(Scanner& scanner)
{
    expect(scanner, Type::USERNAME);
    Username value(scanner.token().text);
    scanner.advanceToken();
    return value;
}

// std::stoi throws std::out_of_range above 2147483647; the token holds
// digits only, so it cannot fail otherwise.
int parseInt(Scanner& scanner)
{
    expect(scanner, Type::INTEGER);
    const int value = std::stoi(scanner.token().text, nullptr, 10);
    scanner.advanceToken();
    return value;
}

ProtocolVersion parseProtocolVersion(Scanner& scanner)
{
    expect(scanner, Type::INTEGER);
    // Converted the same way as parseInt, so it has the same upper limit and the same exception
    // above it.
    ProtocolVersion value(std::stoi(scanner.token().text, nullptr, 10));
    scanner.advanceToken();
    return value;
}

bool parseColour(Scanner& scanner)
{
    // Either colour word is accepted. Any other token reaches expect, which always throws there
    // because the type is not BLACK, so the error names the token found.
    bool isBlack = false;
    if (scanner.token().type == Type::BLACK) {
        isBlack = true;
    } else if (scanner.token().type == Type::WHITE) {
        isBlack = false;
    } else {
        expect(scanner, Type::BLACK);
    }
    scanner.advanceToken();
    return isBlack;
}

std::unique_ptr<AiAvailableMessage> parseAiAvailable(Scanner& scanner)
{
    // Expects AI id, username, AI name in that order. For example, AI_AVAILABLE "a1" @bob "Bot"
    // gives id a1, user bob, name Bot.
    expect(scanner, Type::AI_AVAILABLE);
    scanner.advanceToken();
    AiId aiId = parseAiId(scanner);
    Username username = parseUsername(scanner);
    AiName aiName = parseAiName(scanner);
    return std::make_unique<AiAvailableMessage>(aiId, username, aiName);
}

std::unique_ptr<AiUnavailableMessage> parseAiUnavailable(Scanner& scanner)
{
    expect(scanner, Type::AI_UNAVAILABLE);
    scanner.advanceToken();
    AiId aiId = parseAiId(scanner);
    return std::make_unique<AiUnavailableMessage>(aiId);
}

std::unique_ptr<DuplicateUserMessage> parseDuplicateUser(Scanner& scanner)
{
    expect(scanner, Type::DUPLICATE);
    scanner.advanceToken();
    Username username = parseUsername(scanner);
    return std::make_unique<DuplicateUserMessage>(username);
}

std::unique_ptr<GameAbandonedMessage> parseGameAbandoned(Scanner& scanner)
{
    expect(scanner, Type::GAME_ABANDONED);
    scanner.advanceToken();
    GameId gameId = parseGameId(scanner);
    return std::make_unique<GameAbandonedMessage>(gameId);
}

std::unique_ptr<GameEndedMessage> parseGameEnded(Scanner& scanner)
{
    expect(scanner, Type::GAME_ENDED);
    scanner.advanceToken();
    GameId gameId = parseGameId(scanner);
    return std::make_unique<GameEndedMessage>(gameId);
}

std::unique_ptr<GameMoveMessage> parseGameMove(Scanner& scanner)
{
    expect(scanner, Type::GAME_MOVE);
    scanner.advanceToken();
    GameId gameId = parseGameId(scanner);
    // x comes before y. Each is a non-negative int, since the scanner reads no sign.
    const int x = parseInt(scanner);
    const int y = parseInt(scanner);
    return std::make_unique<GameMoveMessage>(gameId, x, y);
}

std::unique_ptr<GameRequestMessage> parseGameRequest(Scanner& scanner)
{
    expect(scanner, Type::GAME_REQUEST);
    scanner.advanceToken();
    GameId gameId = parseGameId(scanner);
    AiName aiName = parseAiName(scanner);
    // The colour sits between this side's AI name and the opponent's username; BLACK gives true.
    const bool isBlack = parseColour(scanner);
    Username opponentUsername = parseUsername(scanner);
    AiName opponentAiName = parseAiName(scanner);
    return std::make_unique<GameRequestMessage>(gameId, aiName, isBlack, opponentUsername, opponentAiName);
}

std::unique_ptr<GameStartMessage> parseGameStart(Scanner& scanner)
{
    // Game number first, then AI id. For example, GAME_START 2 "a1" WHITE @ann "Bot" gives game 2,
    // id a1, isBlack false, opponent ann, AI Bot.
    expect(scanner, Type::GAME_START);
    scanner.advanceToken();
    const int gameNumber = parseInt(scanner);
    AiId aiId = parseAiId(scanner);
    const bool isBlack = parseColour(scanner);
    Username opponentUsername = parseUsername(scanner);
    AiName opponentAiName = parseAiName(scanner);
    return std::make_unique<GameStartMessage>(gameNumber, aiId, isBlack, opponentUsername, opponentAiName);
}

std::unique_ptr<GameStartedMessage> parseGameStarted(Scanner& scanner)
{
    expect(scanner, Type::GAME_STARTED);
    scanner.advanceToken();
    // Unlike GAME_START, the number is followed by a game id and nothing more.
    const int gameNumber = parseInt(scanner);
    GameId gameId = parseGameId(scanner);
    return std::make_unique<GameStartedMessage>(gameNumber, gameId);
}

std::unique_ptr<OthelloHelloMessage> parseOthelloHello(Scanner& scanner)
{
    expect(scanner, Type::OTHELLO_HELLO);
    scanner.advanceToken();
    // A hello without a version comes from a client of the first version.
    ProtocolVersion protocolVersion(1);
    // Only an INTEGER right after the keyword is taken as a version. For example, OTHELLO_HELLO
    // @bob "A" "B" gives version 1, user bob, names A and B, and OTHELLO_HELLO 2 @bob gives
    // version 2 and no names.
    if (scanner.token().type == Type::INTEGER) {
        protocolVersion = parseProtocolVersion(scanner);
    }
    Username username = parseUsername(scanner);
    std::vector<AiName> aiNames;
    // Collects names up to the first token that is not a string. Any other token left there is
    // caught by requireEndOfInput in parse.
    while (scanner.token().type == Type::STRING) {
        aiNames.push_back(parseAiName(scanner));
    }
    return std::make_unique<OthelloHelloMessage>(protocolVersion, username, aiNames);
}

std::unique_ptr<PingMessage> parsePing(Scanner& scanner)
{
    expect(scanner, Type::PING);
    // Advances past the keyword so that parse then finds END_OF_INPUT for a bare PING.
    scanner.advanceToken();
    return std::make_unique<PingMessage>();
}

std::unique_ptr<PongMessage> parsePong(Scanner& scanner)
{
    expect(scanner, Type::PONG);
    scanner.advanceToken();
    return std::make_unique<PongMessage>();
}

std::unique_ptr<UnsupportedProtocolVersionMessage> parseUnsupportedProtocolVersion(Scanner& scanner)
{
    expect(scanner, Type::UNSUPPORTED_PROTOCOL_VERSION);
    scanner.advanceToken();
    // The version is required here, unlike in the hello, so UNSUPPORTED_PROTOCOL_VERSION alone
    // fails at expect.
    ProtocolVersion protocolVersion = parseProtocolVersion(scanner);
    return std::make_unique<UnsupportedProtocolVersionMessage>(protocolVersion);
}

std::unique_ptr<WelcomeUserMessage> parseWelcomeUser(Scanner& scanner)
{
    expect(scanner, Type::WELCOME);
    scanner.advanceToken();
    Username username = parseUsername(scanner);
    return std::make_unique<WelcomeUserMessage>(username);
}

std::unique_ptr<OthelloMessage> parseMessage(Scanner& scanner)
{
    // Only the first token picks the message. A line that starts with a colour word, a number, a
    // string or a username, or that is empty or all spaces, reaches the throw below.
    switch (scanner.token().type) {
    case Type::AI_AVAILABLE:
        return parseAiAvailable(scanner);
    case Type::AI_UNAVAILABLE:
        return parseAiUnavailable(scanner);
    case Type::DUPLICATE:
        return parseDuplicateUser(scanner);
    case Type::GAME_ABANDONED:
        return parseGameAbandoned(scanner);
    case Type::GAME_ENDED:
        return parseGameEnded(scanner);
    case Type::GAME_MOVE:
        return parseGameMove(scanner);
    case Type::GAME_REQUEST:
        return parseGameRequest(scanner);
    case Type::GAME_START:
        return parseGameStart(scanner);
    case Type::GAME_STARTED:
        return parseGameStarted(scanner);
    case Type::OTHELLO_HELLO:
        return parseOthelloHello(scanner);
    case Type::PING:
        return parsePing(scanner);
    case Type::PONG:
        return parsePong(scanner);
    case Type::UNSUPPORTED_PROTOCOL_VERSION:
        return parseUnsupportedProtocolVersion(scanner);
    case Type::WELCOME:
        return parseWelcomeUser(scanner);
    case Type::BLACK:
    case Type::WHITE:
    case Type::END_OF_INPUT:
    case Type::INTEGER:
    case Type::STRING:
    case Type::USERNAME:
        break;
    }
    throw OthelloMessageParseException("Unexpected token '" + scanner.token().text + "'");
}

} // namespace

std::unique_ptr<OthelloMessage> OthelloMessageParser::parse(const std::string& text)
{
    Scanner scanner(text);
    std::unique_ptr<OthelloMessage> message = parseMessage(scanner);
    // Without this step, a valid message followed by extra tokens would be accepted and the extra
    // tokens ignored.
    requireEndOfInput(scanner);
    return message;
}
