#pragma once

#include <memory>

class GridoraState;

// One recorded position of a game and how the move that led to it was made.
class SingleGameState {
public:
    SingleGameState(std::unique_ptr<GridoraState>&& state, bool lastMoveWasCpu, double lastMoveCpuSeconds);
    ~SingleGameState();

    SingleGameState(const SingleGameState&) = delete;
    SingleGameState& operator=(const SingleGameState&) = delete;

    const GridoraState* getGridoraState() const;
    bool wasLastMoveCpu() const;
    double getLastMoveCpuSeconds() const;

private:
    std::unique_ptr<GridoraState> state;
    bool lastMoveWasCpu;
    double lastMoveCpuSeconds;
};
