/*
 * Checks that OthelloMessageParser reads protocol lines into typed messages and rejects bad ones
 * with either a precise reason or the value type's own exception. Accepted lines are formatted
 * back into canonical text, so one string comparison covers both the kind and all fields. Rejected
 * lines are compared by the reason string of OthelloMessageParseException. A round-trip test
 * formats one message of each kind and checks that parsing that line gives equal fields through
 * sameMessage. A seeded random test feeds mixed fragments and bytes and checks that only the
 * expected exception types escape.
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
#include "OthelloMessageFormatter.hpp"
#include "OthelloMessageParseException.hpp"
#include "OthelloMessageTokenType.hpp"
#include "PingMessage.hpp"
#include "PongMessage.hpp"
#include "UnsupportedProtocolVersionMessage.hpp"
#include "WelcomeUserMessage.hpp"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using namespace std::string_literals;

const std::string ID = "0123abcd-4567-89ef-0123-456789abcdef";
const std::string QUOTED_ID = "\"" + ID + "\"";

// Returns the parse exception's reason, or the marker "(accepted)" when the line parses; any other
// exception type escapes and fails the calling test.
std::string reasonOf(const std::string& line)
{
    OthelloMessageParser parser;
    try {
        parser.parse(line);
    } catch (const OthelloMessageParseException& e) {
        return e.getReason();
    }
    return "(accepted)";
}

// The formatter's text is a faithful picture of a message whose names hold
// no double quote, so it serves to compare kind and every field at once.
std::string reformat(const std::string& line)
{
    OthelloMessageParser parser;
    OthelloMessageFormatter formatter;
    // A parse exception thrown here escapes, so a bad accept case fails with that error rather
    // than with a string mismatch.
    return formatter.format(*parser.parse(line));
}

TEST(OthelloMessageParserTest, TokenTypesAreNumberedAlphabetically)
{
    // Pins the numeric values of seven enumerators, so any change to the enum's order that moves
    // one of them fails here.
    EXPECT_EQ(static_cast<int>(OthelloMessageTokenType::AI_AVAILABLE), 0);
    EXPECT_EQ(static_cast<int>(OthelloMessageTokenType::END_OF_INPUT), 4);
    EXPECT_EQ(static_cast<int>(OthelloMessageTokenType::GAME_STARTED), 10);
    EXPECT_EQ(static_cast<int>(OthelloMessageTokenType::INTEGER), 11);
    EXPECT_EQ(static_cast<int>(OthelloMessageTokenType::STRING), 15);
    EXPECT_EQ(static_cast<int>(OthelloMessageTokenType::USERNAME), 17);
    EXPECT_EQ(static_cast<int>(OthelloMessageTokenType::WHITE), 19);
}

struct AcceptCase {
    std::string name;
    std::string line;
    // The formatter's rendering of the parsed message, not the input line: blanks are normalised,
    // leading zeros dropped, and a missing hello version appears as 1.
    std::string canonical;
};

class OthelloMessageParserAcceptTest : public testing::TestWithParam<AcceptCase> {};

TEST_P(OthelloMessageParserAcceptTest, ReadsTheMessage)
{
    EXPECT_EQ(reformat(GetParam().line), GetParam().canonical);
}

// Lines that must parse, each with its canonical form. Leading and trailing blanks are skipped,
// and a keyword or closing quote may run straight into digits. "PING\0x"s keeps its embedded NUL
// in the std::string, and the parser stops reading there. An escaped quote comes back doubled
// because the formatter doubles quotes.
INSTANTIATE_TEST_SUITE_P(
    Lines, OthelloMessageParserAcceptTest,
    testing::Values(
        AcceptCase{"Ping", "PING", "PING"}, AcceptCase{"PingTrailingBlanks", "PING   ", "PING"},
        AcceptCase{"PingLeadingBlanks", "   PING", "PING"}, AcceptCase{"NulEndsTheLine", "PING\0x"s, "PING"},
        AcceptCase{"Pong", "PONG", "PONG"}, AcceptCase{"Welcome", "WELCOME @user1", "WELCOME @user1"},
        AcceptCase{"Duplicate", "DUPLICATE   @Bob_2", "DUPLICATE @Bob_2"},
        AcceptCase{"LeadingZeros", "UNSUPPORTED_PROTOCOL_VERSION 007", "UNSUPPORTED_PROTOCOL_VERSION 7"},
        AcceptCase{"KeywordRunsIntoDigits", "UNSUPPORTED_PROTOCOL_VERSION3", "UNSUPPORTED_PROTOCOL_VERSION 3"},
        AcceptCase{"StringRunsIntoDigits", "GAME_MOVE" + QUOTED_ID + "3 4", "GAME_MOVE " + QUOTED_ID + " 3 4"},
        AcceptCase{"AiAvailableKeepsBlanksInName", "AI_AVAILABLE " + QUOTED_ID + " @alice \"  Deep  Blue \"",
                   "AI_AVAILABLE " + QUOTED_ID + " @alice \"  Deep  Blue \""},
        AcceptCase{"IdWithTail", "AI_UNAVAILABLE \"" + ID + "xyz\"", "AI_UNAVAILABLE \"" + ID + "xyz\""},
        AcceptCase{"GameAbandoned", "GAME_ABANDONED " + QUOTED_ID, "GAME_ABANDONED " + QUOTED_ID},
        AcceptCase{"GameEnded", "GAME_ENDED " + QUOTED_ID, "GAME_ENDED " + QUOTED_ID},
        AcceptCase{"GameRequestBlack", "GAME_REQUEST " + QUOTED_ID + " \"Greedy\" BLACK @carol \"Random\"",
                   "GAME_REQUEST " + QUOTED_ID + " \"Greedy\" BLACK @carol \"Random\""},
        AcceptCase{"GameStartWhite", "GAME_START 4 " + QUOTED_ID + " WHITE @dave \"Human\"",
                   "GAME_START 4 " + QUOTED_ID + " WHITE @dave \"Human\""},
        AcceptCase{"GameStartedLargestNumber", "GAME_STARTED 2147483647 " + QUOTED_ID,
                   "GAME_STARTED 2147483647 " + QUOTED_ID},
        AcceptCase{"HelloTwoNames", "OTHELLO_HELLO  2 @erin \"A\" \"B\"", "OTHELLO_HELLO  2 @erin \"A\" \"B\""},
        AcceptCase{"HelloWithoutVersionIsVersionOne", "OTHELLO_HELLO @erin \"A\"", "OTHELLO_HELLO  1 @erin \"A\""},
        AcceptCase{"HelloWithoutNames", "OTHELLO_HELLO 2 @erin", "OTHELLO_HELLO  2 @erin"},
        // Escapes: an escaped quote or backslash stands for itself; any
        // other escape keeps both characters.
        AcceptCase{"EscapedQuoteDoesNotEndLiteral", "AI_AVAILABLE " + QUOTED_ID + " @a \"x\\\"y\"",
                   "AI_AVAILABLE " + QUOTED_ID + " @a \"x\"\"y\""},
        AcceptCase{"EscapedBackslashIsOneBackslash", "AI_AVAILABLE " + QUOTED_ID + " @a \"x\\\\y\"",
                   "AI_AVAILABLE " + QUOTED_ID + " @a \"x\\y\""},
        AcceptCase{"OtherEscapeKeepsBothCharacters", "AI_AVAILABLE " + QUOTED_ID + " @a \"x\\ny\"",
                   "AI_AVAILABLE " + QUOTED_ID + " @a \"x\\ny\""}),
    [](const testing::TestParamInfo<AcceptCase>& info) { return info.param.name; });

TEST(OthelloMessageParserTest, GameMoveReadsColumnThenRow)
{
    OthelloMessageParser parser;

    // The two integers are read in order as x then y, so 3 becomes x and 4 becomes y.
    const std::unique_ptr<OthelloMessage> message = parser.parse("GAME_MOVE " + QUOTED_ID + " 3 4");

    const auto* move = dynamic_cast<const GameMoveMessage*>(message.get());
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->getGameId(), GameId(ID));
    EXPECT_EQ(move->getX(), 3);
    EXPECT_EQ(move->getY(), 4);
}

TEST(OthelloMessageParserTest, HelloKeepsVersionUserAndNamesInOrder)
{
    OthelloMessageParser parser;

    const std::unique_ptr<OthelloMessage> message = parser.parse("OTHELLO_HELLO  2 @erin \"Zed\" \"Alpha\"");

    const auto* hello = dynamic_cast<const OthelloHelloMessage*>(message.get());
    ASSERT_NE(hello, nullptr);
    EXPECT_EQ(hello->getProtocolVersion(), ProtocolVersion(2));
    EXPECT_EQ(hello->getUsername(), Username("erin"));
    // The names keep their input order; they are not sorted.
    EXPECT_EQ(hello->getAiNames(), (std::vector<AiName>{AiName("Zed"), AiName("Alpha")}));
}

struct RejectCase {
    std::string name;
    std::string line;
    // The exception's reason text, compared exactly, including quotes and colon.
    std::string reason;
};

class OthelloMessageParserRejectTest : public testing::TestWithParam<RejectCase> {};

TEST_P(OthelloMessageParserRejectTest, GivesTheReason)
{
    EXPECT_EQ(reasonOf(GetParam().line), GetParam().reason);
}

// Lines that must fail and their exact reasons. A wrong first token gives "Unexpected token 'x'"
// with no colon, a wrong later token gives "Unexpected token: 'x'", and the end of input shows as
// ''. A string token shows its contents without quotes, and a username without its @. An
// upper-case word that is no keyword gives "Unrecognized token" without quotes. Lower case, a tab,
// an LF or a byte above 127 gives "Invalid character", and faults inside a string literal are
// prefixed "Scan error: ".
INSTANTIATE_TEST_SUITE_P(
    Lines, OthelloMessageParserRejectTest,
    testing::Values(
        RejectCase{"EmptyLine", "", "Unexpected token ''"}, RejectCase{"BlankLine", "    ", "Unexpected token ''"},
        RejectCase{"ColourFirst", "BLACK", "Unexpected token 'BLACK'"},
        RejectCase{"IntegerFirst", "42", "Unexpected token '42'"},
        RejectCase{"StringFirst", "\"PING\"", "Unexpected token 'PING'"},
        RejectCase{"UsernameFirst", "@bob", "Unexpected token 'bob'"},
        RejectCase{"NulFirst", "\0PING"s, "Unexpected token ''"},
        RejectCase{"TwoMessages", "PING PONG", "Unexpected token: 'PONG'"},
        RejectCase{"ExtraUsername", "WELCOME @bob @carol", "Unexpected token: 'carol'"},
        RejectCase{"LowerCaseAfterKeyword", "PING x", "Invalid character: 'x'"},
        RejectCase{"LowerCaseKeyword", "ping", "Invalid character: 'p'"},
        RejectCase{"Tab", "PING\t", "Invalid character: '\t'"},
        RejectCase{"LineFeedFirst", "\nPING", "Invalid character: '\n'"},
        RejectCase{"HighByte", "PING \xff", "Invalid character: '\xff'"},
        RejectCase{"LongerWord", "PINGS", "Unrecognized token: PINGS"},
        RejectCase{"UsernameWithoutAt", "WELCOME user1", "Invalid character: 'u'"},
        RejectCase{"LoneAt", "WELCOME @", "Invalid username: @"},
        RejectCase{"AtThenHyphen", "WELCOME @-x", "Invalid username: @"},
        RejectCase{"CharacterAfterUsername", "WELCOME @user1!", "Invalid character: '!'"},
        RejectCase{"MinusSign", "UNSUPPORTED_PROTOCOL_VERSION -1", "Invalid character: '-'"},
        RejectCase{"MissingVersion", "UNSUPPORTED_PROTOCOL_VERSION", "Unexpected token: ''"},
        RejectCase{"MoveWithOneInteger", "GAME_MOVE " + QUOTED_ID + " 3", "Unexpected token: ''"},
        RejectCase{"ColourNoKeyword", "GAME_START 1 " + QUOTED_ID + " GREEN @x \"n\"", "Unrecognized token: GREEN"},
        RejectCase{"UsernameForColour", "GAME_REQUEST " + QUOTED_ID + " \"n\" @bob @x \"n\"",
                   "Unexpected token: 'bob'"},
        RejectCase{"HelloWithoutUsername", "OTHELLO_HELLO 2 \"A\"", "Unexpected token: 'A'"},
        RejectCase{"UnterminatedString", "AI_UNAVAILABLE \"" + ID, "Scan error: unterminated string literal"},
        RejectCase{"NulInsideString", "AI_UNAVAILABLE \"ab\0cd\""s, "Scan error: unterminated string literal"},
        RejectCase{"BackslashAtEnd", "AI_UNAVAILABLE \"ab\\", "Scan error: incomplete escape sequence in string"},
        RejectCase{"EscapedClosingQuote", "AI_UNAVAILABLE \"ab\\\"", "Scan error: unterminated string literal"},
        // A doubled quote, as the writer produces it, ends one literal and begins another.
        RejectCase{"DoubledQuoteSplitsLiteral", "AI_UNAVAILABLE \"" + ID + "\"\"x\"", "Unexpected token: 'x'"}),
    [](const testing::TestParamInfo<RejectCase>& info) { return info.param.name; });

TEST(OthelloMessageParserTest, InvalidValuesPassTheirOwnExceptions)
{
    OthelloMessageParser parser;

    // Bad values surface as the value types' own exceptions, not wrapped in
    // OthelloMessageParseException: an AiId with upper-case hex, an empty or all-blank AiName,
    // protocol version 0, and integers beyond int range, which give std::out_of_range.
    EXPECT_THROW(parser.parse("AI_UNAVAILABLE \"0123ABCD-4567-89ef-0123-456789abcdef\""), InvalidAiIdException);
    EXPECT_THROW(parser.parse("GAME_ENDED \"not-an-id\""), InvalidGameIdException);
    EXPECT_THROW(parser.parse("OTHELLO_HELLO 2 @erin \"A\" \"\""), InvalidAiNameException);
    EXPECT_THROW(parser.parse("GAME_REQUEST " + QUOTED_ID + " \"  \" BLACK @x \"n\""), InvalidAiNameException);
    EXPECT_THROW(parser.parse("UNSUPPORTED_PROTOCOL_VERSION 0"), InvalidProtocolVersionException);
    EXPECT_THROW(parser.parse("OTHELLO_HELLO 0 @erin"), InvalidProtocolVersionException);
    // 2147483648 is one more than 2147483647, the value GameStartedLargestNumber accepts.
    EXPECT_THROW(parser.parse("UNSUPPORTED_PROTOCOL_VERSION 2147483648"), std::out_of_range);
    EXPECT_THROW(parser.parse("GAME_MOVE " + QUOTED_ID + " 3 99999999999999999999999"), std::out_of_range);
}

TEST(OthelloMessageParserTest, RejectedValueCarriesTheWholeText)
{
    OthelloMessageParser parser;
    try {
        parser.parse("GAME_ABANDONED \"bad id\"");
        FAIL() << "accepted";
    } catch (const InvalidGameIdException& e) {
        // The id comes back as the literal's contents without its quotes, including the inner
        // blank.
        EXPECT_EQ(e.getId(), "bad id");
    }
}

TEST(OthelloMessageParserTest, InvalidValueIsReportedBeforeScanErrorAfterIt)
{
    OthelloMessageParser parser;

    // The id is checked as soon as its literal is read, before the scanner reaches the x, which
    // would otherwise give an Invalid character reason.
    EXPECT_THROW(parser.parse("GAME_ENDED \"bad\" x"), InvalidGameIdException);
}

// Field-by-field equality of two messages of any kind.
bool sameMessage(const OthelloMessage& a, const OthelloMessage& b)
{
    // Equal dynamic types are checked first, so the reference dynamic_cast of b in each branch
    // below cannot throw std::bad_cast.
    if (typeid(a) != typeid(b)) {
        return false;
    }
    if (const auto* x = dynamic_cast<const AiAvailableMessage*>(&a)) {
        const auto& y = dynamic_cast<const AiAvailableMessage&>(b);
        return x->getAiId() == y.getAiId() && x->getUsername() == y.getUsername() && x->getAiName() == y.getAiName();
    }
    if (const auto* x = dynamic_cast<const AiUnavailableMessage*>(&a)) {
        return x->getAiId() == dynamic_cast<const AiUnavailableMessage&>(b).getAiId();
    }
    if (const auto* x = dynamic_cast<const DuplicateUserMessage*>(&a)) {
        return x->getUsername() == dynamic_cast<const DuplicateUserMessage&>(b).getUsername();
    }
    if (const auto* x = dynamic_cast<const GameAbandonedMessage*>(&a)) {
        return x->getGameId() == dynamic_cast<const GameAbandonedMessage&>(b).getGameId();
    }
    if (const auto* x = dynamic_cast<const GameEndedMessage*>(&a)) {
        return x->getGameId() == dynamic_cast<const GameEndedMessage&>(b).getGameId();
    }
    if (const auto* x = dynamic_cast<const GameMoveMessage*>(&a)) {
        const auto& y = dynamic_cast<const GameMoveMessage&>(b);
        return x->getGameId() == y.getGameId() && x->getX() == y.getX() && x->getY() == y.getY();
    }
    if (const auto* x = dynamic_cast<const GameRequestMessage*>(&a)) {
        const auto& y = dynamic_cast<const GameRequestMessage&>(b);
        return x->getGameId() == y.getGameId() && x->getAiName() == y.getAiName() && x->isBlack() == y.isBlack()
            && x->getOpponentUsername() == y.getOpponentUsername() && x->getOpponentAiName() == y.getOpponentAiName();
    }
    if (const auto* x = dynamic_cast<const GameStartMessage*>(&a)) {
        const auto& y = dynamic_cast<const GameStartMessage&>(b);
        return x->getGameNumber() == y.getGameNumber() && x->getAiId() == y.getAiId() && x->isBlack() == y.isBlack()
            && x->getOpponentUsername() == y.getOpponentUsername() && x->getOpponentAiName() == y.getOpponentAiName();
    }
    if (const auto* x = dynamic_cast<const GameStartedMessage*>(&a)) {
        const auto& y = dynamic_cast<const GameStartedMessage&>(b);
        return x->getGameNumber() == y.getGameNumber() && x->getGameId() == y.getGameId();
    }
    if (const auto* x = dynamic_cast<const OthelloHelloMessage*>(&a)) {
        const auto& y = dynamic_cast<const OthelloHelloMessage&>(b);
        return x->getProtocolVersion() == y.getProtocolVersion() && x->getUsername() == y.getUsername()
            && x->getAiNames() == y.getAiNames();
    }
    if (const auto* x = dynamic_cast<const UnsupportedProtocolVersionMessage*>(&a)) {
        return x->getProtocolVersion()
            == dynamic_cast<const UnsupportedProtocolVersionMessage&>(b).getProtocolVersion();
    }
    if (const auto* x = dynamic_cast<const WelcomeUserMessage*>(&a)) {
        return x->getUsername() == dynamic_cast<const WelcomeUserMessage&>(b).getUsername();
    }
    return true; // PING and PONG have no fields
}

TEST(OthelloMessageParserTest, ReadsBackEveryKindThatTheFormatterWrites)
{
    // A second valid id, so not every message in the round trip carries the same one.
    const std::string otherId = "ffffffff-0000-1111-2222-333333333333";
    // Names with blanks, tabs, LF and bytes above 127, but no quote or backslash.
    const AiName oddName("\t Mini\nmax \xc3\xa9 ");
    // Names hold no quote and no backslash. The formatter doubles a quote, which the parser reads
    // as two literals, and it writes a backslash unchanged, which the parser reads as an escape.
    std::vector<std::unique_ptr<OthelloMessage>> messages;
    messages.push_back(std::make_unique<AiAvailableMessage>(AiId(ID), Username("alice"), oddName));
    // An id followed by extra text is accepted, as in the IdWithTail case.
    messages.push_back(std::make_unique<AiUnavailableMessage>(AiId(ID + "tail")));
    // The empty user name is left out: it is written as a lone "@", which the
    // reader rejects.
    messages.push_back(std::make_unique<DuplicateUserMessage>(Username("d")));
    messages.push_back(std::make_unique<GameAbandonedMessage>(GameId(otherId)));
    messages.push_back(std::make_unique<GameEndedMessage>(GameId(ID)));
    messages.push_back(std::make_unique<GameMoveMessage>(GameId(ID), 0, 7));
    messages.push_back(
        std::make_unique<GameRequestMessage>(GameId(ID), AiName("Greedy"), true, Username("B_0b"), oddName));
    messages.push_back(
        std::make_unique<GameRequestMessage>(GameId(otherId), oddName, false, Username("x"), AiName("y")));
    // The two GAME_START messages together cover the largest int, zero and both colour flags.
    messages.push_back(std::make_unique<GameStartMessage>(2147483647, AiId(ID), false, Username("c"), AiName("Z")));
    messages.push_back(std::make_unique<GameStartMessage>(0, AiId(otherId), true, Username("c"), oddName));
    messages.push_back(std::make_unique<GameStartedMessage>(12, GameId(ID)));
    messages.push_back(std::make_unique<OthelloHelloMessage>(ProtocolVersion(2), Username("erin"),
                                                             std::vector<AiName>{oddName, AiName("B"), AiName("A")}));
    messages.push_back(
        std::make_unique<OthelloHelloMessage>(ProtocolVersion(1), Username("erin"), std::vector<AiName>{}));
    messages.push_back(std::make_unique<PingMessage>());
    messages.push_back(std::make_unique<PongMessage>());
    messages.push_back(std::make_unique<UnsupportedProtocolVersionMessage>(ProtocolVersion(2147483647)));
    messages.push_back(std::make_unique<WelcomeUserMessage>(Username("user_1")));

    OthelloMessageFormatter formatter;
    OthelloMessageParser parser;
    for (const auto& message : messages) {
        const std::string line = formatter.format(*message);
        // Adds the formatted line to any failure reported in this iteration.
        SCOPED_TRACE(line);
        const std::unique_ptr<OthelloMessage> reread = parser.parse(line);
        // ASSERT ends the test here, so sameMessage never dereferences a null result.
        ASSERT_NE(reread, nullptr);
        EXPECT_TRUE(sameMessage(*message, *reread));
    }
}

// Random lines, built from protocol fragments and stray bytes, must each give
// a message or one of the documented exceptions.
TEST(OthelloMessageParserTest, SurvivesRandomLines)
{
    // Keywords, blanks, an unbalanced quote, a lone backslash, a lone @, an out-of-range integer
    // and a NUL, so random joins produce valid messages as well as many kinds of error.
    const std::array<std::string, 27> fragments = {"AI_AVAILABLE",
                                                   "AI_UNAVAILABLE",
                                                   "BLACK",
                                                   "DUPLICATE",
                                                   "GAME_ABANDONED",
                                                   "GAME_ENDED",
                                                   "GAME_MOVE",
                                                   "GAME_REQUEST",
                                                   "GAME_START",
                                                   "GAME_STARTED",
                                                   "OTHELLO_HELLO",
                                                   "PING",
                                                   "PONG",
                                                   "UNSUPPORTED_PROTOCOL_VERSION",
                                                   "WELCOME",
                                                   "WHITE",
                                                   " ",
                                                   "\"",
                                                   "\\",
                                                   "@",
                                                   "@bob",
                                                   QUOTED_ID,
                                                   "\"Greedy\"",
                                                   "7",
                                                   "2147483648",
                                                   "\0"s,
                                                   "ZZ"};
    // A fixed seed gives every run the same 20000 lines, so a failure can be reproduced.
    std::mt19937 random(20240611);
    // A count of zero gives an empty line, which must be rejected like any other bad line.
    std::uniform_int_distribution<int> pieceCount(0, 12);
    // Values 0 to 26 pick a fragment; each of the four values 27 to 30 appends one random byte
    // from 0 to 255 instead.
    std::uniform_int_distribution<std::size_t> pick(0, fragments.size() + 3);
    std::uniform_int_distribution<int> byte(0, 255);
    OthelloMessageParser parser;
    OthelloMessageFormatter formatter;
    int accepted = 0;

    for (int round = 0; round < 20000; ++round) {
        std::string line;
        for (int piece = pieceCount(random); piece > 0; --piece) {
            const std::size_t choice = pick(random);
            line += choice < fragments.size() ? fragments[choice] : std::string(1, static_cast<char>(byte(random)));
        }
        try {
            const std::unique_ptr<OthelloMessage> message = parser.parse(line);
            ASSERT_NE(message, nullptr) << line;
            // An accepted message must format to a non-empty line, so the parser must not return a
            // kind that formats to nothing, as the plain base message does.
            EXPECT_FALSE(formatter.format(*message).empty()) << line;
            ++accepted;
        } catch (const OthelloMessageParseException&) {
        } catch (const InvalidAiIdException&) {
        } catch (const InvalidGameIdException&) {
        } catch (const InvalidAiNameException&) {
        } catch (const InvalidProtocolVersionException&) {
        } catch (const std::out_of_range&) {
        } catch (...) {
            // Any other exception type escaping parse or format fails the test and reports the
            // line that caused it.
            FAIL() << "undocumented exception for line: " << line;
        }
    }
    // The fragments must reach the message parsers, not only the scanner.
    EXPECT_GT(accepted, 0);
}

} // namespace
