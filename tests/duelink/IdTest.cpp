/*
 * Runs one typed suite over AiId and GameId, which share one format: a lowercase, dash-separated
 * text of 36 characters. The format is checked both by the static isValidId and by the
 * constructor, which throws the type's own exception holding the rejected text unchanged. Only the
 * first 36 characters are examined and the whole text is kept, so a longer text is accepted and
 * compares unequal to its prefix.
 */
#include "AiId.hpp"
#include "GameId.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// AiId and GameId share one rule; each is checked against the same table.
template <typename Id> struct IdTraits;

// Maps each id type to the exception its constructor throws, so the shared test can catch the
// right one.
template <> struct IdTraits<AiId> {
    using Exception = InvalidAiIdException;
};

template <> struct IdTraits<GameId> {
    using Exception = InvalidGameIdException;
};

template <typename Id> class IdTest : public testing::Test {
};

using IdTypes = testing::Types<AiId, GameId>;
TYPED_TEST_SUITE(IdTest, IdTypes);

const std::string NIL_ID = "00000000-0000-0000-0000-000000000000";

TYPED_TEST(IdTest, AcceptsLowercaseUuids)
{
    for (const std::string& text : {NIL_ID, std::string("0123abcd-ef01-2345-6789-abcdef012345")}) {
        EXPECT_TRUE(TypeParam::isValidId(text)) << text;
        EXPECT_EQ(TypeParam(text).toString(), text);
    }
}

TYPED_TEST(IdTest, KeepsTheUnexaminedTailOfALongerText)
{
    const std::string text = "0123abcd-ef01-2345-6789-abcdef012345xyz";

    EXPECT_EQ(TypeParam(text).toString(), text);
}

TYPED_TEST(IdTest, RejectsMalformedTextsWithTheTextUnchanged)
{
    const std::string invalidTexts[] = {
        "",
        "0123ABCD-ef01-2345-6789-abcdef012345", // upper-case digit
        "0123abc-def01-2345-6789-abcdef012345", // dash one position early
        "0123abcd-ef01-2345-6789-abcdef01234", // 35 characters
        "0123abcd-ef01-2345-6789-abcdef01234g",
        "0123abcd ef01-2345-6789-abcdef012345",
        std::string("0123abcd-ef01-2345-6789-abcdef01234\0", 36),
    };
    for (const auto& text : invalidTexts) {
        EXPECT_FALSE(TypeParam::isValidId(text)) << text;
        try {
            TypeParam id(text);
            ADD_FAILURE() << "accepted " << text;
        } catch (const typename IdTraits<TypeParam>::Exception& exception) {
            EXPECT_EQ(exception.getId(), text);
        }
    }
}

TYPED_TEST(IdTest, ComparesTextsByteForByte)
{
    const TypeParam first(NIL_ID);
    const TypeParam copy = first;
    const TypeParam longer(NIL_ID + "0");

    EXPECT_EQ(copy, first);
    EXPECT_FALSE(copy != first);
    EXPECT_NE(longer, first);
}

} // namespace
