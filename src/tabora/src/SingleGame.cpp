#include "SingleGame.hpp"

#include "GamePlayer.hpp"
#include "GridoraState.hpp"
#include "GridoraStateFactory.hpp"
#include "Mindra.hpp"
#include "NilId.hpp"
#include "OthelloException.hpp"
#include "SingleGameState.hpp"
#include "valdro/factory/DynamicFactory.hpp"

#include <ctime>
#include <exception>
#include <typeinfo>

namespace {

const std::string STOP_TEXT = "Either you or the other player disconnected and abandoned the game";
// A game has at most 60 moves, so a server that sends more for one game is not playing it.
constexpr std::size_t MAX_PENDING_NETWORK_MOVES = 60;

std::unique_ptr<Mindra> makeAi(GamePlayerType playerType, const std::string& playerAiTypeName)
{
    if (playerType != GamePlayerType::ai) {
        return nullptr;
    }
    return valdro::factory::DynamicFactory<Mindra>::instance().make(playerAiTypeName);
}

} // namespace

SingleGame::SingleGame(int gameIndex, const GamePlayer& blackPlayer, const GamePlayer& whitePlayer,
                       bool isLaunchedLocally)
    : gameIndex(gameIndex)
    , networkGameId(NIL_ID_TEXT)
    , isLaunchedLocally_(isLaunchedLocally)
    , blackName(blackPlayer.getDisplayName())
    , blackPlayerAiTypeName(blackPlayer.getAiTypeName())
    , blackPlayerType(blackPlayer.getType())
    , whiteName(whitePlayer.getDisplayName())
    , whitePlayerAiTypeName(whitePlayer.getAiTypeName())
    , whitePlayerType(whitePlayer.getType())
{
    states.push_back(std::make_unique<SingleGameState>(GridoraStateFactory().makeNewGameState(8, 8), false, 0.0));
}

// Every receiver of the blocking refresh lets its share of the game go only after it has
// dropped its pending calls (ReceiverTeardown.hpp), so the game thread is never parked on
// the thread that destroys the game and the join ends. It may still be inside an AI's
// move: the join waits for that one move (the provided AIs answer in microseconds).
SingleGame::~SingleGame()
{
    stop();
    if (gameThread) {
        gameThread->join();
    }
}

int SingleGame::getGameIndex() const
{
    return gameIndex;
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
    // A game whose thread could not be created stays canceled.
    if (gameThread || isCanceled()) {
        return;
    }
    {
        const std::lock_guard lock(inputMutex);
        waitingForHumanMove = false;
        humanMoveMade = false;
        isStopped = false;
    }
    try {
        gameThread = std::make_unique<std::thread>(createThread([this] { runGameThread(); }));
    } catch (const std::exception& exception) {
        // No signal: this is the GUI thread, where a tab's blocking refresh would wait for
        // itself; the history announces the game next and shows it canceled.
        const std::lock_guard lock(stateMutex);
        cancellationReason = std::string("Unable to start the game: ") + exception.what();
    }
}

std::thread SingleGame::createThread(std::function<void()> body)
{
    return std::thread(std::move(body));
}

void SingleGame::stop()
{
    if (!gameThread) {
        return;
    }
    {
        const std::lock_guard lock(inputMutex);
        isStopped = true;
    }
    inputCondition.notify_one();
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
        const std::lock_guard lock(inputMutex);
        if (!waitingForHumanMove) {
            return;
        }
        humanMoveMade = true;
        humanMove = {x, y};
    }
    inputCondition.notify_one();
}

// Kept while the game runs, unless the game thread waits for a click: a move from the
// server during the local side's turn is not the server's to make.
void SingleGame::handleNetworkMove(int x, int y)
{
    {
        const std::lock_guard lock(inputMutex);
        if (!gameThread || isStopped || waitingForHumanMove || networkMoves.size() >= MAX_PENDING_NETWORK_MOVES) {
            return;
        }
        networkMoves.emplace_back(x, y);
    }
    inputCondition.notify_one();
}

void SingleGame::setNetworkGameId(const GameId& networkGameId)
{
    this->networkGameId = networkGameId;
}

bool SingleGame::isEnded() const noexcept
{
    const std::lock_guard lock(stateMutex);
    return states.back()->getGridoraState()->isGameOver();
}

bool SingleGame::isCanceled() const noexcept
{
    const std::lock_guard lock(stateMutex);
    return !cancellationReason.empty();
}

std::string SingleGame::getBlackName() const
{
    const std::lock_guard lock(stateMutex);
    return blackName;
}

std::string SingleGame::getWhiteName() const
{
    const std::lock_guard lock(stateMutex);
    return whiteName;
}

GamePlayerType SingleGame::getBlackPlayerType() const noexcept
{
    const std::lock_guard lock(stateMutex);
    return blackPlayerType;
}

GamePlayerType SingleGame::getWhitePlayerType() const noexcept
{
    const std::lock_guard lock(stateMutex);
    return whitePlayerType;
}

std::string SingleGame::getCancellationReason() const
{
    const std::lock_guard lock(stateMutex);
    return cancellationReason;
}

unsigned int SingleGame::getStateCount() const noexcept
{
    const std::lock_guard lock(stateMutex);
    return static_cast<unsigned int>(states.size());
}

std::vector<const SingleGameState*> SingleGame::getStates() const
{
    const std::lock_guard lock(stateMutex);
    std::vector<const SingleGameState*> recorded;
    recorded.reserve(states.size());
    for (const auto& state : states) {
        recorded.push_back(state.get());
    }
    return recorded;
}

const SingleGameState* SingleGame::getLastState() const noexcept
{
    const std::lock_guard lock(stateMutex);
    return states.back().get();
}

bool SingleGame::isWaitingForHumanMove() const
{
    const std::lock_guard lock(inputMutex);
    return waitingForHumanMove && !isStopped;
}

bool SingleGame::isWaitingForNetworkMove() const
{
    const std::lock_guard lock(inputMutex);
    return waitingForNetworkMove && !isStopped;
}

void SingleGame::runGameThread()
{
    try {
        // Only this thread appends to the recorded positions, so it reads them unlocked.
        // Copying is inside the guarded region: a failure here cancels the game instead
        // of ending the process.
        const std::unique_ptr<GridoraState> currentState = states.back()->getGridoraState()->clone();

        while (!readIsStopped() && !currentState->isGameOver()) {
            const bool moveWasBlack = currentState->isBlackTurn();
            const GamePlayerType moverType = moveWasBlack ? blackPlayerType : whitePlayerType;
            bool moveWasAi = false;
            double moveCpuSeconds = 0.0;
            Cell move{0, 0};

            if (moverType == GamePlayerType::ai) {
                moveWasAi = true;
                // Process CPU time: covers making the AI, its move and its destruction.
                const std::clock_t startTime = std::clock();
                {
                    const auto ai = makeAi(moverType, moveWasBlack ? blackPlayerAiTypeName : whitePlayerAiTypeName);
                    move = ai->chooseMove(*currentState);
                }
                const std::clock_t endTime = std::clock();
                moveCpuSeconds = static_cast<double>(endTime - startTime) / 1000000.0;
            } else {
                // Any side that is neither an AI nor on the network is a human.
                const std::optional<Cell> handedOver = waitForHandedOverMove(moverType == GamePlayerType::network);
                if (!handedOver) {
                    break;
                }
                move = *handedOver;
            }
            currentState->makeMove(move.first, move.second);

            emit onMoveMade(gameIndex, move.first, move.second, moveWasBlack, currentState->isGameOver());
            addState(std::make_unique<SingleGameState>(currentState->clone(), moveWasAi, moveCpuSeconds));
        }

        if (readIsStopped()) {
            setCancellationReason(STOP_TEXT);
        }
    } catch (const OthelloException& exception) {
        setCancellationReason("OthelloException: " + exception.reason());
    } catch (const std::exception& exception) {
        setCancellationReason(std::string(typeid(exception).name()) + ": " + exception.what());
    } catch (...) {
        setCancellationReason("Exception: (unable to determine type)");
    }
}

// Waits for a click, or for the oldest move from the server; empty once the game is
// stopped, which wins over a move that is already there.
std::optional<SingleGame::Cell> SingleGame::waitForHandedOverMove(bool fromNetwork)
{
    std::unique_lock lock(inputMutex);
    waitingForHumanMove = !fromNetwork;
    waitingForNetworkMove = fromNetwork;
    humanMoveMade = false;
    inputCondition.wait(lock, [&] { return isStopped || (fromNetwork ? !networkMoves.empty() : humanMoveMade); });
    waitingForHumanMove = false;
    waitingForNetworkMove = false;
    if (isStopped) {
        return std::nullopt;
    }
    if (!fromNetwork) {
        return humanMove;
    }
    const Cell move = networkMoves.front();
    networkMoves.pop_front();
    return move;
}

void SingleGame::addState(std::unique_ptr<SingleGameState>&& newState)
{
    {
        const std::lock_guard lock(stateMutex);
        states.push_back(std::move(newState));
    }
    emit onUpdated(gameIndex);
}

void SingleGame::setCancellationReason(const std::string& newCancellationReason)
{
    {
        const std::lock_guard lock(stateMutex);
        cancellationReason = newCancellationReason;
    }
    emit onUpdated(gameIndex);
}

bool SingleGame::readIsStopped()
{
    const std::lock_guard lock(inputMutex);
    return isStopped;
}
