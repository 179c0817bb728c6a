/*
 * Tests the per-base-type singleton registry that maps names to classes and builds new objects by
 * name. The singleton persists between tests, so the Animal registry is filled once on first use
 * and each test that registers anything else has a base type of its own. The tests cover listing
 * order, separate objects from repeated make calls, refusal of duplicate names or classes, and an
 * exact, case-sensitive name match.
 */
#include "valdro/factory/DynamicFactory.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>

namespace {

using valdro::factory::DynamicFactory;
using valdro::factory::UnregisteredNameException;

// The registry is one object per base type and process, so each test that
// registers uses a base type of its own.

struct EmptyBase {
    virtual ~EmptyBase() = default;
};

TEST(DynamicFactoryTest, EmptyRegistryListsNothingAndMakesNothing)
{
    const auto& factory = DynamicFactory<EmptyBase>::instance();

    EXPECT_TRUE(factory.allRegisteredTypes().empty());
    EXPECT_THROW(factory.make("Anything"), UnregisteredNameException);
    // instance hands back the same object on every call.
    EXPECT_EQ(&DynamicFactory<EmptyBase>::instance(), &factory);
}

struct Animal {
    virtual ~Animal() = default;
    virtual std::string sound() const = 0;
};

struct Cat : Animal {
    std::string sound() const override { return "meow"; }
};

struct Dog : Animal {
    std::string sound() const override { return "woof"; }
};

DynamicFactory<Animal>& animals()
{
    auto& factory = DynamicFactory<Animal>::instance();
    // Registers only when the list is empty, so whichever test runs first fills it and test order
    // does not matter; the listing test relies on Dog coming before Cat.
    if (factory.allRegisteredTypes().empty()) {
        factory.registerType<Dog>("Dog");
        factory.registerType<Cat>("Cat");
    }
    return factory;
}

TEST(DynamicFactoryTest, ListsRecordsInRegistrationOrderFromTheListItself)
{
    const auto& types = animals().allRegisteredTypes();

    ASSERT_EQ(types.size(), 2U);
    EXPECT_EQ(types[0]->name(), "Dog");
    EXPECT_EQ(types[0]->type(), typeid(Dog));
    EXPECT_EQ(types[1]->name(), "Cat");
    EXPECT_EQ(types[1]->type(), typeid(Cat));
    // The list is returned by reference, not rebuilt on each call.
    EXPECT_EQ(&animals().allRegisteredTypes(), &types);
}

TEST(DynamicFactoryTest, TwoMakesOfOneNameGiveTwoDistinctObjectsOfThatType)
{
    const auto first = animals().make("Cat");
    const auto second = animals().make("Cat");

    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->sound(), "meow");
    EXPECT_EQ(animals().make("Dog")->sound(), "woof");
}

TEST(DynamicFactoryTest, SecondRegistrationOfANameOrAClassIsRefusedAndTheFirstKept)
{
    auto& factory = animals();

    // Refused because the name is taken.
    EXPECT_FALSE(factory.registerType<Cat>("Dog"));
    // Refused because Cat already has a name, even though "Kitten" is new.
    EXPECT_FALSE(factory.registerType<Cat>("Kitten"));

    EXPECT_EQ(factory.allRegisteredTypes().size(), 2U);
    EXPECT_EQ(factory.make("Dog")->sound(), "woof");
    EXPECT_THROW(factory.make("Kitten"), UnregisteredNameException);
}

class DynamicFactoryUnknownNameTest : public ::testing::TestWithParam<std::string> {};

TEST_P(DynamicFactoryUnknownNameTest, ThrowsCarryingTheNameAsAskedFor)
{
    try {
        animals().make(GetParam());
        ADD_FAILURE() << "made \"" << GetParam() << "\"";
    } catch (const UnregisteredNameException& exception) {
        EXPECT_EQ(exception.name(), GetParam());
    }
}

INSTANTIATE_TEST_SUITE_P(Names, DynamicFactoryUnknownNameTest,
                         ::testing::Values("Horse", "cat", "CAT", "dOG", "Cat ", " Cat", "", std::string("Cat\0", 4)));

struct Fragile {
    virtual ~Fragile() = default;
};

struct Brittle : Fragile {
    Brittle() { throw std::runtime_error("cannot be built"); }
};

TEST(DynamicFactoryTest, ExceptionOfTheCreationFunctionPassesOutUnchanged)
{
    auto& factory = DynamicFactory<Fragile>::instance();
    // The constructor runs only at make, so this registration itself does not throw.
    factory.registerType<Brittle>("Brittle");

    try {
        factory.make("Brittle");
        ADD_FAILURE() << "made a Brittle";
    } catch (const std::runtime_error& exception) {
        EXPECT_STREQ(exception.what(), "cannot be built");
    }
    // The failed make leaves the registry unchanged.
    EXPECT_EQ(factory.allRegisteredTypes().size(), 1U);
}

} // namespace
