/*
 * Checks Username's text form, its character rule and its case-sensitive equality; an invalid name
 * throws InvalidUsernameException carrying the entire text given.
 */
#include "Username.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(UsernameTest, TextFormIsAtFollowedByTheName)
{
    // An empty name is accepted and prints as the bare at sign.
    EXPECT_EQ(Username("").toString(), "@");
    EXPECT_EQ(Username("Ada_Lovelace_1815").toString(), "@Ada_Lovelace_1815");
}

TEST(UsernameTest, RejectsAnyOtherCharacterWithTheWholeName)
{
    for (const char* text : {"ada-lovelace", "ada ", "\xc3\xa9mile", "a@b"}) {
        try {
            Username name(text);
            ADD_FAILURE() << "accepted " << text;
        } catch (const InvalidUsernameException& exception) {
            EXPECT_EQ(exception.getUsernameText(), text);
        }
    }
}

TEST(UsernameTest, ValidCharactersAreAsciiLettersDigitsAndUnderscore)
{
    int valid = 0;
    // Every one of the 256 char values is tried, including those negative as a signed char, so any
    // extra accepted byte changes the count of 63.
    for (int c = 0; c < 256; ++c) {
        valid += Username::isValidUsernameChar(static_cast<char>(c)) ? 1 : 0;
    }
    EXPECT_EQ(valid, 26 + 26 + 10 + 1);
    EXPECT_TRUE(Username::isValidUsernameChar('_'));
    EXPECT_FALSE(Username::isValidUsernameChar('-'));
}

TEST(UsernameTest, LetterCaseMatters)
{
    EXPECT_EQ(Username("ada"), Username("ada"));
    EXPECT_NE(Username("ada"), Username("Ada"));
}

} // namespace
