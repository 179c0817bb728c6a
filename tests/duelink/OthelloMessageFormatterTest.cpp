/*
 * Checks that OthelloMessageFormatter writes each message kind as its exact protocol line, and
 * that one formatter instance gives the same line when several threads call it at once. Each
 * FormatCase pairs a factory for a fresh message with the expected text. The parameterised test
 * builds the message, formats it and compares the result byte for byte. The cases fix details such
 * as quoted ids, the @ before user names, BLACK or WHITE chosen by a flag, the double blank after
 * OTHELLO_HELLO and the doubling of quotes inside names.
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

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace {

// Used bare to build ids and quoted, through QUOTED_ID, in the expected lines, because the
// formatter writes ids inside double quotes.
const std::string ID = "0123abcd-4567-89ef-0123-456789abcdef";
const std::string QUOTED_ID = "\"" + ID + "\"";

struct FormatCase {
    std::string name;
    // A factory rather than a stored message, so each test instance builds its own object and
    // FormatCase stays copyable for ValuesIn despite holding no unique_ptr.
    std::function<std::unique_ptr<OthelloMessage>()> make;
    std::string expected;
};

class OthelloMessageFormatterTest : public testing::TestWithParam<FormatCase> {};

TEST_P(OthelloMessageFormatterTest, WritesTheLineByteForByte)
{
    OthelloMessageFormatter formatter;
    const std::unique_ptr<OthelloMessage> message = GetParam().make();

    // The comparison is exact, so a missing or extra blank fails just like a wrong field.
    EXPECT_EQ(formatter.format(*message), GetParam().expected);
}

// Covers each message kind plus edge values: an empty user name written as a lone @, negative and
// largest-int game numbers, and OTHELLO_HELLO with no AI names, where nothing follows the user
// name.
const std::vector<FormatCase> FORMAT_CASES = {
    {"Ping", [] { return std::make_unique<PingMessage>(); }, "PING"},
    {"Pong", [] { return std::make_unique<PongMessage>(); }, "PONG"},
    {"PlainBaseMessage", [] { return std::make_unique<OthelloMessage>(); }, ""},
    {"AiAvailable",
     [] { return std::make_unique<AiAvailableMessage>(AiId(ID), Username("alice"), AiName("Deep Blue")); },
     "AI_AVAILABLE " + QUOTED_ID + " @alice \"Deep Blue\""},
    {"AiUnavailable", [] { return std::make_unique<AiUnavailableMessage>(AiId(ID)); }, "AI_UNAVAILABLE " + QUOTED_ID},
    {"Duplicate", [] { return std::make_unique<DuplicateUserMessage>(Username("bob")); }, "DUPLICATE @bob"},
    {"DuplicateEmptyUsername", [] { return std::make_unique<DuplicateUserMessage>(Username("")); }, "DUPLICATE @"},
    {"GameAbandoned", [] { return std::make_unique<GameAbandonedMessage>(GameId(ID)); }, "GAME_ABANDONED " + QUOTED_ID},
    {"GameEnded", [] { return std::make_unique<GameEndedMessage>(GameId(ID)); }, "GAME_ENDED " + QUOTED_ID},
    {"GameMoveColumnThenRow", [] { return std::make_unique<GameMoveMessage>(GameId(ID), 2, 5); },
     "GAME_MOVE " + QUOTED_ID + " 2 5"},
    {"GameRequestBlack",
     [] {
         // The bool true selects BLACK; the white case below differs only in that flag.
         return std::make_unique<GameRequestMessage>(GameId(ID), AiName("Greedy"), true, Username("carol"),
                                                     AiName("Random"));
     },
     "GAME_REQUEST " + QUOTED_ID + " \"Greedy\" BLACK @carol \"Random\""},
    {"GameRequestWhite",
     [] {
         return std::make_unique<GameRequestMessage>(GameId(ID), AiName("Greedy"), false, Username("carol"),
                                                     AiName("Random"));
     },
     "GAME_REQUEST " + QUOTED_ID + " \"Greedy\" WHITE @carol \"Random\""},
    {"GameStartBlack",
     [] { return std::make_unique<GameStartMessage>(0, AiId(ID), true, Username("dave"), AiName("Human")); },
     "GAME_START 0 " + QUOTED_ID + " BLACK @dave \"Human\""},
    {"GameStartWhiteNegativeNumber",
     [] { return std::make_unique<GameStartMessage>(-12, AiId(ID), false, Username("dave"), AiName("Human")); },
     "GAME_START -12 " + QUOTED_ID + " WHITE @dave \"Human\""},
    {"GameStarted", [] { return std::make_unique<GameStartedMessage>(2147483647, GameId(ID)); },
     "GAME_STARTED 2147483647 " + QUOTED_ID},
    {"HelloWithoutAiNames",
     [] { return std::make_unique<OthelloHelloMessage>(ProtocolVersion(2), Username("erin"), std::vector<AiName>{}); },
     "OTHELLO_HELLO  2 @erin"},
    {"HelloWithTwoAiNamesInOrder",
     [] {
         return std::make_unique<OthelloHelloMessage>(ProtocolVersion(2), Username("erin"),
                                                      std::vector<AiName>{AiName("Zed"), AiName("Alpha")});
     },
     "OTHELLO_HELLO  2 @erin \"Zed\" \"Alpha\""},
    {"UnsupportedProtocolVersion",
     [] { return std::make_unique<UnsupportedProtocolVersionMessage>(ProtocolVersion(17)); },
     "UNSUPPORTED_PROTOCOL_VERSION 17"},
    {"Welcome", [] { return std::make_unique<WelcomeUserMessage>(Username("user_1")); }, "WELCOME @user_1"},
    // Only a double quote is doubled; a backslash, LF and high bytes pass unchanged.
    {"QuoteInNameDoubled", [] { return std::make_unique<AiAvailableMessage>(AiId(ID), Username("a"), AiName("a\"b")); },
     "AI_AVAILABLE " + QUOTED_ID + " @a \"a\"\"b\""},
    {"BackslashAndControlBytesUnchanged",
     [] { return std::make_unique<AiAvailableMessage>(AiId(ID), Username("a"), AiName("a\\b\n\xe2\x82\xac")); },
     "AI_AVAILABLE " + QUOTED_ID + " @a \"a\\b\n\xe2\x82\xac\""},
};

// The name lambda makes each FormatCase name the test's suffix, so names must stay unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(AllKinds, OthelloMessageFormatterTest, testing::ValuesIn(FORMAT_CASES),
                         [](const testing::TestParamInfo<FormatCase>& info) { return info.param.name; });

// The client formats from its GUI, I/O and keep-alive threads through one formatter.
TEST(OthelloMessageFormatterSharedTest, OneFormatterServesSeveralThreadsAtOnce)
{
    // One shared instance, captured by reference in every task, is what this test exercises.
    OthelloMessageFormatter formatter;
    // A quote in the AI name makes every call take the quote-doubling path as well.
    const OthelloHelloMessage hello(ProtocolVersion(2), Username("erin"), std::vector<AiName>{AiName("A\"B")});
    const std::string expected = "OTHELLO_HELLO  2 @erin \"A\"\"B\"";

    std::vector<std::future<bool>> results;
    // Four tasks of 2000 rounds each; std::launch::async puts each task on its own thread so the
    // calls overlap.
    for (int thread = 0; thread < 4; ++thread) {
        results.push_back(std::async(std::launch::async, [&formatter, &hello, &expected] {
            bool allEqual = true;
            for (int round = 0; round < 2000; ++round) {
                // Once a mismatch is seen, && skips format for the remaining rounds and the result
                // stays false.
                allEqual = allEqual && formatter.format(hello) == expected;
            }
            return allEqual;
        }));
    }

    for (auto& result : results) {
        // get waits for each task, so all threads finish before formatter, hello and expected go
        // out of scope.
        EXPECT_TRUE(result.get());
    }
}

} // namespace
