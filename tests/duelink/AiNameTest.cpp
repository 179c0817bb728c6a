/*
 * Checks AiName's rule and value behaviour: a text made only of white space, or empty, is refused
 * both by the static isValidAiName and by the constructor, which throws InvalidAiNameException
 * holding the text as given; a valid name keeps its spaces; and names compare byte by byte.
 */
#include "AiName.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(AiNameTest, RejectsEmptyAndWhitespaceOnlyNames)
{
    // The last text holds tab, newline, vertical tab, form feed, carriage return and space, the
    // six characters isspace accepts in the C locale.
    for (const std::string& text : {std::string(), std::string("   "), std::string("\t\n\v\f\r ")}) {
        EXPECT_FALSE(AiName::isValidAiName(text));
        try {
            AiName name(text);
            ADD_FAILURE() << "accepted a white-space name";
        } catch (const InvalidAiNameException& exception) {
            EXPECT_EQ(exception.getName(), text);
        }
    }
}

TEST(AiNameTest, KeepsAValidNameUntrimmed)
{
    EXPECT_EQ(AiName(" x ").toString(), " x ");
}

TEST(AiNameTest, TreatsOnlyPosixSpaceAsWhiteSpace)
{
    // No-break space in Latin-1 and a lone high byte are not white space.
    EXPECT_TRUE(AiName::isValidAiName("\xa0"));
    EXPECT_TRUE(AiName::isValidAiName(" \x85 "));
    EXPECT_TRUE(AiName::isValidAiName(std::string(1, '\0')));
}

TEST(AiNameTest, ComparesByteForByte)
{
    EXPECT_EQ(AiName("Greedy"), AiName("Greedy"));
    EXPECT_NE(AiName("Greedy"), AiName("greedy"));
    EXPECT_NE(AiName("Greedy"), AiName("Greedy "));
}

} // namespace
