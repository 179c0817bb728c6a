/*
 * Checks that ProtocolVersion refuses numbers below one with InvalidProtocolVersionException
 * holding the number, orders versions by number through all six comparison operators, and prints
 * as a plain decimal.
 */
#include "ProtocolVersion.hpp"

#include <gtest/gtest.h>

namespace {

TEST(ProtocolVersionTest, RejectsVersionsBelowOne)
{
    for (const int number : {0, -5}) {
        try {
            ProtocolVersion version(number);
            ADD_FAILURE() << "accepted " << number;
        } catch (const InvalidProtocolVersionException& exception) {
            EXPECT_EQ(exception.getVersionNumber(), number);
        }
    }
}

TEST(ProtocolVersionTest, OrdersByNumberAndPrintsDecimal)
{
    const ProtocolVersion one(1);
    const ProtocolVersion two(2);

    EXPECT_TRUE(one < two && one <= two && two > one && two >= one && one != two);
    // Equal versions must satisfy both non-strict comparisons as well as equality.
    EXPECT_TRUE(two <= ProtocolVersion(2) && two >= ProtocolVersion(2) && two == ProtocolVersion(2));
    EXPECT_EQ(two.toString(), "2");
    EXPECT_EQ(ProtocolVersion(120).toString(), "120");
}

} // namespace
