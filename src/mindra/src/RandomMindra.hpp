#pragma once

#include "Mindra.hpp"

#include <random>

// Plays a legal move chosen at random, each object from a seed of its own.
class RandomMindra final : public Mindra {
public:
    RandomMindra();

    std::pair<int, int> chooseMove(const GridoraState& state) override;

private:
    std::mt19937 generator;
};
