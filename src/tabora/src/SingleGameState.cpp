/*
 * Stores one recorded position, owned here, with whether an AI made the move that led to it and
 * that move's CPU seconds.
 */
#include "SingleGameState.hpp"

#include "GridoraState.hpp"

SingleGameState::SingleGameState(std::unique_ptr<GridoraState>&& state, bool lastMoveWasCpu, double lastMoveCpuSeconds)
    : state(std::move(state))
    , lastMoveWasCpu(lastMoveWasCpu)
    , lastMoveCpuSeconds(lastMoveCpuSeconds)
{
}

// Defined here, where GridoraState is complete, so the owning pointer can delete it.
SingleGameState::~SingleGameState() = default;

const GridoraState* SingleGameState::getGridoraState() const
{
    return state.get();
}

bool SingleGameState::wasLastMoveCpu() const
{
    return lastMoveWasCpu;
}

double SingleGameState::getLastMoveCpuSeconds() const
{
    return lastMoveCpuSeconds;
}
