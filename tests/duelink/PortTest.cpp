/*
 * Checks that Port accepts every number from 0 to 65535, that ports compare equal by number, and
 * that a number outside that range throws InvalidPortException carrying the number.
 */
#include "Port.hpp"

#include <gtest/gtest.h>

namespace {

TEST(PortTest, AcceptsTheWholeRangeIncludingZero)
{
    EXPECT_EQ(Port(0).getPortNumber(), 0);
    EXPECT_EQ(Port(65535).getPortNumber(), 65535);
    EXPECT_EQ(Port(80), Port(80));
    EXPECT_NE(Port(80), Port(81));
}

TEST(PortTest, RejectsNumbersOutsideTheRangeWithTheNumber)
{
    // -1 and 65536 sit just past each end of the accepted range.
    for (const int number : {-1, 65536}) {
        try {
            Port port(number);
            ADD_FAILURE() << "accepted " << number;
        } catch (const InvalidPortException& exception) {
            EXPECT_EQ(exception.getPortNumber(), number);
        }
    }
}

} // namespace
