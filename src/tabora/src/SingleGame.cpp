#include "SingleGame.hpp"

#include "GamePlayer.hpp"
#include "GridoraState.hpp"
#include "GridoraStateFactory.hpp"
#include "Mindra.hpp"
#include "NilId.hpp"
#include "OthelloException.hpp"
#include "SingleGameState.hpp"
#include "ThreadCount.hpp"
#include "valdro/factory/DynamicFactory.hpp"

#include <condition_variable>
#include <ctime>
#include <exception>
#include <mutex>
#include <typeinfo>
#include <utility>

namespace {

// No destructor: a detached game thread may set it after static destruction has begun.
constexpr char stopText[] = "Either you or the other player disconnected and abandoned the game";

std::unique_ptr<Mindra> makeAi(GamePlayerType playerType, const std::string& playerAiTypeName)
{
    if (playerType != GamePlayerType::ai) {
        return nullptr;
    }
    return valdro::factory::DynamicFactory<Mindra>::instance().make(playerAiTypeName);
}

// The game threads of the process, so its end can wait for detached ones.
// Never destroyed: a detached thread may leave after static destruction.
ThreadCount& gameThreads()
{
    static auto* const count = new ThreadCount;
    return *count;
}

} // namespace

// Everything the game thread touches. The game and its thread share it, so whichever
// lets go last frees it and the thread never needs the game object itself, except to
// emit the game's signals through the emitter gate below.
struct SingleGame::Shared {
    Shared(int gameIndex, const GamePlayer& blackPlayer, const GamePlayer& whitePlayer)
        : gameIndex(gameIndex)
        , blackName(blackPlayer.getDisplayName())
        , blackPlayerAiTypeName(blackPlayer.getAiTypeName())
        , blackPlayerType(blackPlayer.getType())
        , whiteName(whitePlayer.getDisplayName())
        , whitePlayerAiTypeName(whitePlayer.getAiTypeName())
        , whitePlayerType(whitePlayer.getType())
    {
    }

    const int gameIndex;
    const std::string blackName;
    const std::string blackPlayerAiTypeName;
    const GamePlayerType blackPlayerType;
    const std::string whiteName;
    const std::string whitePlayerAiTypeName;
    const GamePlayerType whitePlayerType;

    mutable std::mutex stateMutex;
    std::vector<std::unique_ptr<SingleGameState>> states;
    std::string cancellationReason;

    std::mutex inputMutex;
    std::condition_variable inputCondition;
    bool waitingForHumanMove = false;
    bool waitingForNetworkMove = false;
    bool humanMoveMade = false;
    std::pair<int, int> humanMove{0, 0};
    bool networkMoveMade = false;
    std::pair<int, int> networkMove{0, 0};
    bool isStopped = false;

    // The emitter gate. The game sets `emitter` and clears it when it is destroyed; the
    // thread emits only through a game that is still there. `emitPhase` tells the
    // destructor how far an emission in flight has come: `entering` lasts from the gate
    // to the game's first receiver, a span that never blocks; `inReceivers` may block on
    // a queued call to the very thread that destroys the game.
    enum class EmitPhase { idle, entering, inReceivers };
    std::mutex emitterMutex;
    std::condition_variable emitterCondition;
    SingleGame* emitter = nullptr;
    EmitPhase emitPhase = EmitPhase::idle;

    bool readIsStopped()
    {
        const std::lock_guard lock(inputMutex);
        return isStopped;
    }

    // Runs `emitSignal` with the game unless the game is gone; holds no lock meanwhile.
    template <typename EmitFunction> void emitThroughGame(EmitFunction&& emitSignal)
    {
        SingleGame* game = nullptr;
        {
            const std::lock_guard lock(emitterMutex);
            if (emitter == nullptr) {
                return;
            }
            game = emitter;
            emitPhase = EmitPhase::entering;
        }
        emitSignal(*game);
        {
            const std::lock_guard lock(emitterMutex);
            emitPhase = EmitPhase::idle;
        }
        emitterCondition.notify_all();
    }

    // Called first among the receivers of every emission (its connection is made first).
    void reachedReceivers()
    {
        {
            const std::lock_guard lock(emitterMutex);
            if (emitPhase == EmitPhase::entering) {
                emitPhase = EmitPhase::inReceivers;
            }
        }
        emitterCondition.notify_all();
    }
};

SingleGame::SingleGame(int gameIndex, const GamePlayer& blackPlayer, const GamePlayer& whitePlayer,
                       bool isLaunchedLocally)
    : shared(std::make_shared<Shared>(gameIndex, blackPlayer, whitePlayer))
    , networkGameId(nilIdText)
    , isLaunchedLocally_(isLaunchedLocally)
{
    shared->emitter = this;
    Shared* const gate = shared.get();
    connect(
        this, &SingleGame::onMoveMade, this, [gate] { gate->reachedReceivers(); }, Qt::DirectConnection);
    connect(
        this, &SingleGame::onUpdated, this, [gate] { gate->reachedReceivers(); }, Qt::DirectConnection);
    shared->states.push_back(
        std::make_unique<SingleGameState>(GridoraStateFactory().makeNewGameState(8, 8), false, 0.0));
}

// A game may be destroyed while its thread still runs: the thread may be inside an AI's
// move, or blocked in a blocking queued onUpdated towards the thread that destroys the
// game (a game tab on the GUI thread dropping the last owner). So the destructor never
// joins: it stops the game, closes the emitter gate and detaches the thread, which then
// finishes alone on the shared state it owns and emits nothing more.
SingleGame::~SingleGame()
{
    stop();
    {
        std::unique_lock lock(shared->emitterMutex);
        shared->emitter = nullptr;
        // Before the first receiver the thread still reads this object and never blocks.
        shared->emitterCondition.wait(lock, [this] { return shared->emitPhase != Shared::EmitPhase::entering; });
        // Among the receivers it may be blocked on a queued call that this thread would have
        // to run, which cannot happen before we return. Qt keeps what the blocked emission
        // walks alive past its sender; only the few steps after the last receiver read this
        // object again, so an emission that is not blocked gets a moment to finish them.
        shared->emitterCondition.wait_for(lock, std::chrono::milliseconds(50),
                                          [this] { return shared->emitPhase == Shared::EmitPhase::idle; });
    }
    if (gameThread && gameThread->joinable()) {
        gameThread->detach();
    }
}

int SingleGame::getGameIndex() const
{
    return shared->gameIndex;
}

const GameId& SingleGame::getNetworkGameId() const
{
    return networkGameId;
}

bool SingleGame::isLaunchedLocally() const
{
    return isLaunchedLocally_;
}

void SingleGame::start()
{
    if (gameThread) {
        return;
    }
    {
        const std::lock_guard lock(shared->inputMutex);
        shared->waitingForHumanMove = false;
        shared->humanMoveMade = false;
        shared->isStopped = false;
    }
    gameThreads().enter();
    try {
        gameThread = std::make_unique<std::thread>([threadShared = shared]() mutable {
            runGameThread(threadShared);
            // Frees the game's state here if the game is already gone.
            threadShared.reset();
            gameThreads().leave();
        });
    } catch (...) {
        gameThreads().leave();
        throw;
    }
}

void SingleGame::stop()
{
    if (!gameThread) {
        return;
    }
    {
        const std::lock_guard lock(shared->inputMutex);
        shared->isStopped = true;
    }
    shared->inputCondition.notify_one();
}

void SingleGame::handleLocalDisconnection()
{
    stop();
}

void SingleGame::handleNetworkGameAbandoned()
{
    stop();
}

void SingleGame::handleCellClick(int x, int y)
{
    {
        const std::lock_guard lock(shared->inputMutex);
        if (!shared->waitingForHumanMove) {
            return;
        }
        shared->humanMoveMade = true;
        shared->humanMove = {x, y};
    }
    shared->inputCondition.notify_one();
}

void SingleGame::handleNetworkMove(int x, int y)
{
    {
        const std::lock_guard lock(shared->inputMutex);
        if (!shared->waitingForNetworkMove) {
            return;
        }
        shared->networkMoveMade = true;
        shared->networkMove = {x, y};
    }
    shared->inputCondition.notify_one();
}

void SingleGame::setNetworkGameId(const GameId& networkGameId)
{
    this->networkGameId = networkGameId;
}

bool SingleGame::isEnded() const noexcept
{
    const std::lock_guard lock(shared->stateMutex);
    return shared->states.back()->getGridoraState()->isGameOver();
}

bool SingleGame::isCanceled() const noexcept
{
    const std::lock_guard lock(shared->stateMutex);
    return !shared->cancellationReason.empty();
}

std::string SingleGame::getBlackName() const
{
    const std::lock_guard lock(shared->stateMutex);
    return shared->blackName;
}

std::string SingleGame::getWhiteName() const
{
    const std::lock_guard lock(shared->stateMutex);
    return shared->whiteName;
}

GamePlayerType SingleGame::getBlackPlayerType() const noexcept
{
    const std::lock_guard lock(shared->stateMutex);
    return shared->blackPlayerType;
}

GamePlayerType SingleGame::getWhitePlayerType() const noexcept
{
    const std::lock_guard lock(shared->stateMutex);
    return shared->whitePlayerType;
}

std::string SingleGame::getCancellationReason() const
{
    const std::lock_guard lock(shared->stateMutex);
    return shared->cancellationReason;
}

unsigned int SingleGame::getStateCount() const noexcept
{
    const std::lock_guard lock(shared->stateMutex);
    return static_cast<unsigned int>(shared->states.size());
}

std::vector<const SingleGameState*> SingleGame::getStates() const
{
    const std::lock_guard lock(shared->stateMutex);
    std::vector<const SingleGameState*> states;
    states.reserve(shared->states.size());
    for (const auto& state : shared->states) {
        states.push_back(state.get());
    }
    return states;
}

const SingleGameState* SingleGame::getLastState() const noexcept
{
    const std::lock_guard lock(shared->stateMutex);
    return shared->states.back().get();
}

bool SingleGame::isWaitingForHumanMove() const
{
    const std::lock_guard lock(shared->inputMutex);
    return shared->waitingForHumanMove && !shared->isStopped;
}

bool SingleGame::isWaitingForNetworkMove() const
{
    const std::lock_guard lock(shared->inputMutex);
    return shared->waitingForNetworkMove && !shared->isStopped;
}

bool SingleGame::waitForGameThreads(std::chrono::milliseconds timeout)
{
    return gameThreads().waitUntilNoneRuns(timeout);
}

void SingleGame::runGameThread(const std::shared_ptr<Shared>& sharedState)
{
    Shared& game = *sharedState;
    try {
        // Only this thread appends to the recorded positions, so it reads them unlocked.
        // Copying is inside the guarded region: a failure here cancels the game instead
        // of ending the process.
        const std::unique_ptr<GridoraState> currentState = game.states.back()->getGridoraState()->clone();

        while (!game.readIsStopped() && !currentState->isGameOver()) {
            const bool moveWasBlack = currentState->isBlackTurn();
            bool moveWasAi = false;
            double moveCpuSeconds = 0.0;
            std::pair<int, int> move{0, 0};

            if ((currentState->isBlackTurn() && game.blackPlayerType == GamePlayerType::ai)
                || (currentState->isWhiteTurn() && game.whitePlayerType == GamePlayerType::ai)) {
                moveWasAi = true;
                // Process CPU time: covers making the AI, its move and its destruction.
                const std::clock_t startTime = std::clock();
                if (currentState->isBlackTurn()) {
                    const auto blackAi = makeAi(game.blackPlayerType, game.blackPlayerAiTypeName);
                    move = blackAi->chooseMove(*currentState);
                } else {
                    const auto whiteAi = makeAi(game.whitePlayerType, game.whitePlayerAiTypeName);
                    move = whiteAi->chooseMove(*currentState);
                }
                const std::clock_t endTime = std::clock();
                moveCpuSeconds = static_cast<double>(endTime - startTime) / 1000000.0;
                currentState->makeMove(move.first, move.second);
            } else if ((currentState->isBlackTurn() && game.blackPlayerType == GamePlayerType::network)
                       || (currentState->isWhiteTurn() && game.whitePlayerType == GamePlayerType::network)) {
                std::unique_lock lock(game.inputMutex);
                game.waitingForNetworkMove = true;
                game.networkMoveMade = false;
                game.waitingForHumanMove = false;
                game.humanMoveMade = false;
                if (game.isStopped) {
                    break;
                }
                game.inputCondition.wait(lock, [&game] { return game.networkMoveMade || game.isStopped; });
                if (game.isStopped) {
                    break;
                }
                currentState->makeMove(game.networkMove.first, game.networkMove.second);
                move = game.networkMove;
                game.waitingForHumanMove = false;
                game.waitingForNetworkMove = false;
            } else {
                std::unique_lock lock(game.inputMutex);
                game.waitingForHumanMove = true;
                game.humanMoveMade = false;
                game.waitingForNetworkMove = false;
                game.networkMoveMade = false;
                if (game.isStopped) {
                    break;
                }
                game.inputCondition.wait(lock, [&game] { return game.humanMoveMade || game.isStopped; });
                if (game.isStopped) {
                    break;
                }
                currentState->makeMove(game.humanMove.first, game.humanMove.second);
                move = game.humanMove;
                game.waitingForHumanMove = false;
                game.waitingForNetworkMove = false;
            }

            const bool isLastMove = currentState->isGameOver();
            game.emitThroughGame([&](SingleGame& emitter) {
                emit emitter.onMoveMade(game.gameIndex, move.first, move.second, moveWasBlack, isLastMove);
            });
            addState(game, std::make_unique<SingleGameState>(currentState->clone(), moveWasAi, moveCpuSeconds));
        }

        if (game.readIsStopped()) {
            setCancellationReason(game, stopText);
        }
    } catch (const OthelloException& exception) {
        setCancellationReason(game, "OthelloException: " + exception.reason());
    } catch (const std::exception& exception) {
        setCancellationReason(game, std::string(typeid(exception).name()) + ": " + exception.what());
    } catch (...) {
        setCancellationReason(game, "Exception: (unable to determine type)");
    }
}

void SingleGame::addState(Shared& game, std::unique_ptr<SingleGameState>&& newState)
{
    {
        const std::lock_guard lock(game.stateMutex);
        game.states.push_back(std::move(newState));
    }
    game.emitThroughGame([&game](SingleGame& emitter) { emit emitter.onUpdated(game.gameIndex); });
}

void SingleGame::setCancellationReason(Shared& game, const std::string& newCancellationReason)
{
    {
        const std::lock_guard lock(game.stateMutex);
        game.cancellationReason = newCancellationReason;
    }
    game.emitThroughGame([&game](SingleGame& emitter) { emit emitter.onUpdated(game.gameIndex); });
}
