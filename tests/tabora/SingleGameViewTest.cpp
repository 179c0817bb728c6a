#include "SingleGameView.hpp"

#include "AiId.hpp"
#include "BoardView.hpp"
#include "GamePlayer.hpp"
#include "GamePlayerType.hpp"
#include "GridoraState.hpp"
#include "Mindra.hpp"
#include "OthelloBoard.hpp"
#include "OthelloCell.hpp"
#include "OthelloMoves.hpp"
#include "SingleGame.hpp"
#include "SingleGameState.hpp"
#include "Username.hpp"

#include <valdro/factory/DynamicFactory.hpp>

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Cell = std::pair<int, int>;

// Plays the first legal move, so games between two of them are repeatable.
class FirstMoveAi : public Mindra {
public:
    std::pair<int, int> chooseMove(const GridoraState& state) override { return validMoves(state).front(); }
};

// Holds every AI that asks for it until the test opens it, so the test can
// look at the tab while the AI is still choosing.
class AiGate {
public:
    static AiGate& instance()
    {
        static AiGate gate;
        return gate;
    }

    void close()
    {
        const std::lock_guard lock(mutex);
        isOpen = false;
    }

    void open()
    {
        {
            const std::lock_guard lock(mutex);
            isOpen = true;
        }
        condition.notify_all();
    }

    void pass()
    {
        std::unique_lock lock(mutex);
        condition.wait_for(lock, std::chrono::seconds(20), [this] { return isOpen; });
    }

private:
    std::mutex mutex;
    std::condition_variable condition;
    bool isOpen = true;
};

class GatedAi : public FirstMoveAi {
public:
    std::pair<int, int> chooseMove(const GridoraState& state) override
    {
        AiGate::instance().pass();
        return FirstMoveAi::chooseMove(state);
    }
};

class ThrowingAi : public Mindra {
public:
    std::pair<int, int> chooseMove(const GridoraState&) override { throw std::runtime_error("<b>lost</b> the board"); }
};

// Registered before main, so no game thread ever sees the registry change.
const bool aisRegistered = [] {
    auto& factory = valdro::factory::DynamicFactory<Mindra>::instance();
    factory.registerType<FirstMoveAi>("View Test First Move");
    factory.registerType<GatedAi>("View Test Gated");
    factory.registerType<ThrowingAi>("View Test Throwing");
    return true;
}();

const AiId nilId("00000000-0000-0000-0000-000000000000");

GamePlayer human(const std::string& name)
{
    return GamePlayer(name, GamePlayerType::human, "", Username("a"), nilId);
}

GamePlayer localAi(const std::string& typeName)
{
    return GamePlayer(typeName, GamePlayerType::ai, typeName, Username("a"), nilId);
}

GamePlayer networkAi()
{
    return GamePlayer("@rival - Deep", GamePlayerType::network, "Deep", Username("rival"),
                      AiId("0123abcd-0000-4000-8000-00000000beef"));
}

// Turns played with a marker press after a press that must not reach the
// game: a round misses a fault only when the game thread sleeps through both
// presses, so a dozen make a miss most unlikely.
constexpr unsigned int MARKED_ROUNDS = 12;

const QString STOP_TEXT = "Either you or the other player disconnected and abandoned the game";

QPointF cellCentre(Cell cell)
{
    const double cellSize = 100.0 / 8.5;
    return QPointF(cellSize * (cell.first + 0.75), cellSize * (cell.second + 0.75));
}

// Label positions in the tab's grid.
enum class Row { counter, blackScore, blackName, whiteScore, whiteName, status, cpu };

// A game on its own thread shown in a tab; everything is driven through the
// tab's widgets as a user would, and the GUI event loop keeps running while
// the test waits, since the game thread waits for every refresh of the tab.
class SingleGameViewTest : public testing::Test {
protected:
    void TearDown() override
    {
        if (game) {
            game->stop();
        }
        AiGate::instance().open();
        // The tab lets a refresh parked on it go; the game then joins its thread.
        view.reset();
        game.reset();
    }

    void show(const GamePlayer& black, const GamePlayer& white, bool isStarted = true)
    {
        game = std::make_shared<SingleGame>(0, black, white, true);
        view = std::make_unique<SingleGameView>(game, nullptr);
        view->resize(480, 640);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        if (isStarted) {
            game->start();
        }
    }

    QGridLayout* grid() const { return qobject_cast<QGridLayout*>(view->layout()); }

    QLabel* label(Row row) const
    {
        static const std::pair<int, int> positions[] = {{0, 1}, {1, 0}, {1, 2}, {2, 0}, {2, 2}, {4, 0}, {5, 0}};
        const auto [gridRow, gridColumn] = positions[static_cast<int>(row)];
        return qobject_cast<QLabel*>(grid()->itemAtPosition(gridRow, gridColumn)->widget());
    }

    QString text(Row row) const { return label(row)->text(); }

    BoardView* board() const { return qobject_cast<BoardView*>(grid()->itemAtPosition(3, 0)->widget()); }

    QPushButton* button(const QString& label) const
    {
        for (QPushButton* candidate : view->findChildren<QPushButton*>()) {
            if (candidate->text() == label) {
                return candidate;
            }
        }
        ADD_FAILURE() << "no button " << label.toStdString();
        return nullptr;
    }

    void press(const QString& label) { QTest::mouseClick(button(label), Qt::LeftButton); }

    void pressCell(Cell cell)
    {
        QTest::mouseClick(board()->viewport(), Qt::LeftButton, Qt::NoModifier, board()->mapFromScene(cellCentre(cell)));
    }

    // A game takes a move only while its thread waits for one, so the action
    // comes once the game waits, and the game must then record one position.
    testing::AssertionResult actWhenWaiting(const std::function<void()>& act)
    {
        const unsigned int expected = game->getStateCount() + 1;
        if (!QTest::qWaitFor([&] { return game->isWaitingForHumanMove() || game->isWaitingForNetworkMove(); }, 10000)) {
            return testing::AssertionFailure() << "the game never waited for a move; " << game->getCancellationReason();
        }
        act();
        if (!QTest::qWaitFor([&] { return game->getStateCount() >= expected || game->isCanceled(); }, 10000)) {
            return testing::AssertionFailure() << "the game took no move";
        }
        if (game->isCanceled()) {
            return testing::AssertionFailure() << "the game was canceled: " << game->getCancellationReason();
        }
        return game->getStateCount() == expected ? testing::AssertionSuccess()
                                                 : testing::AssertionFailure() << "more than one move";
    }

    testing::AssertionResult clickCell(Cell cell)
    {
        return actWhenWaiting([&] { pressCell(cell); });
    }

    testing::AssertionResult handOverClick(Cell cell)
    {
        return actWhenWaiting([&] { game->handleCellClick(cell.first, cell.second); });
    }

    const GridoraState& newestPosition() const { return *game->getLastState()->getGridoraState(); }

    OthelloCell moverOfNewestPosition() const
    {
        return newestPosition().isBlackTurn() ? OthelloCell::black : OthelloCell::white;
    }

    // An empty cell that the rules reject for the side to move, far from the
    // cells that first legal moves fill.
    Cell rejectedEmptyCell() const
    {
        for (int y = 7; y >= 0; --y) {
            for (int x = 7; x >= 0; --x) {
                if (newestPosition().board().cellAt(x, y) == OthelloCell::empty
                    && !newestPosition().isValidMove(x, y)) {
                    return {x, y};
                }
            }
        }
        return {-1, -1};
    }

    static QString turnName(const GridoraState& position) { return position.isBlackTurn() ? "Black" : "White"; }

    // Keeps the event loop running until the label shows the text.
    testing::AssertionResult waitForText(Row row, const QString& expected)
    {
        if (QTest::qWaitFor([&] { return text(row) == expected; }, 10000)) {
            return testing::AssertionSuccess();
        }
        return testing::AssertionFailure()
            << "label shows \"" << text(row).toStdString() << "\", expected \"" << expected.toStdString() << "\"";
    }

    std::vector<bool> tileVisibility() const
    {
        std::vector<bool> visibility;
        for (QGraphicsItem* item : board()->scene()->items()) {
            visibility.push_back(item->isVisible());
        }
        return visibility;
    }

    std::vector<bool> navigationEnabled() const
    {
        return {button("<<")->isEnabled(), button("<")->isEnabled(), button(">")->isEnabled(),
                button(">>")->isEnabled()};
    }

    std::shared_ptr<SingleGame> game;
    std::unique_ptr<SingleGameView> view;
};

TEST_F(SingleGameViewTest, OpeningPositionShowsCounterNamesScoresAndHumanTurn)
{
    show(human("Ann"), human("Bob"));

    EXPECT_EQ(text(Row::counter), "State #1 of 1");
    EXPECT_EQ(text(Row::blackName), "Ann");
    EXPECT_EQ(text(Row::whiteName), "Bob");
    EXPECT_EQ(text(Row::blackScore), "Black: 2");
    EXPECT_EQ(text(Row::whiteScore), "White: 2");
    EXPECT_EQ(text(Row::status), "Black's turn -- Make your move");
    EXPECT_EQ(text(Row::cpu), "");
    EXPECT_EQ(navigationEnabled(), std::vector<bool>({false, false, false, false}));
}

TEST_F(SingleGameViewTest, ValidClickBecomesTheMoveAndAnInvalidOneNeverReachesTheGame)
{
    show(human("Ann"), human("Bob"));
    const Cell blackMove = validMoves(newestPosition()).front();
    ASSERT_TRUE(clickCell(blackMove));
    ASSERT_TRUE(waitForText(Row::counter, "State #2 of 2"));
    EXPECT_EQ(newestPosition().board().cellAt(blackMove.first, blackMove.second), OthelloCell::black);
    EXPECT_EQ(text(Row::blackScore), "Black: 4");
    EXPECT_EQ(text(Row::whiteScore), "White: 1");
    EXPECT_EQ(text(Row::status), "White's turn -- Make your move");
    EXPECT_EQ(navigationEnabled(), std::vector<bool>({true, true, false, false}));

    // A cell that the rules reject, pressed while the game waits, would wake
    // the game thread and cancel the game with the rules' error if the tab
    // handed it over; the valid cell pressed after it is the marker, and the
    // game must take that one. A thread that slept through both presses would
    // take the later cell and hide the fault, so several turns are played so.
    for (unsigned int move = 3; move < 3 + MARKED_ROUNDS; ++move) {
        const Cell valid = validMoves(newestPosition()).front();
        const Cell rejected = rejectedEmptyCell();
        const OthelloCell mover = moverOfNewestPosition();
        ASSERT_NE(rejected.first, -1);

        ASSERT_TRUE(actWhenWaiting([&] {
            pressCell(rejected);
            pressCell(valid);
        }));

        ASSERT_TRUE(waitForText(Row::counter, QString("State #%1 of %1").arg(move)));
        EXPECT_EQ(newestPosition().board().cellAt(valid.first, valid.second), mover) << move;
    }
}

TEST_F(SingleGameViewTest, ClickWhileBackedUpIsIgnored)
{
    show(human("Ann"), human("Bob"));
    ASSERT_TRUE(clickCell(validMoves(newestPosition()).front()));
    ASSERT_TRUE(waitForText(Row::counter, "State #2 of 2"));

    // The first cell, pressed while stepped back, would wake the waiting game
    // thread and be its move if the tab handed it over; the second, pressed
    // once the tab follows the game again, is the marker, as above.
    for (unsigned int move = 3; move < 3 + MARKED_ROUNDS; ++move) {
        const std::vector<Cell> moves = validMoves(newestPosition());
        ASSERT_GE(moves.size(), 2U);
        const OthelloCell mover = moverOfNewestPosition();
        const QString previousTurn = turnName(*game->getStates()[move - 3]->getGridoraState());
        const QString turn = turnName(newestPosition());

        ASSERT_TRUE(actWhenWaiting([&] {
            press("<");
            EXPECT_EQ(text(Row::status), previousTurn + "'s turn -- Showing previous state");
            pressCell(moves[0]);
            press(">>");
            EXPECT_EQ(text(Row::status), turn + "'s turn -- Make your move");
            pressCell(moves[1]);
        }));

        ASSERT_TRUE(waitForText(Row::counter, QString("State #%1 of %1").arg(move)));
        EXPECT_EQ(newestPosition().board().cellAt(moves[0].first, moves[0].second), OthelloCell::empty) << move;
        EXPECT_EQ(newestPosition().board().cellAt(moves[1].first, moves[1].second), mover) << move;
    }
}

TEST_F(SingleGameViewTest, BackedUpViewKeepsItsPositionWhileTheGameGoesOnUntilItFollowsAgain)
{
    show(human("Ann"), human("Bob"));
    for (int move = 2; move <= 10; ++move) {
        ASSERT_TRUE(clickCell(validMoves(newestPosition()).front()));
        ASSERT_TRUE(waitForText(Row::counter, QString("State #%1 of %1").arg(move)));
    }

    press("<");
    EXPECT_EQ(text(Row::counter), "State #9 of 10");
    EXPECT_TRUE(text(Row::status).endsWith("'s turn -- Showing previous state")) << text(Row::status).toStdString();
    const std::vector<bool> shownTiles = tileVisibility();
    const QString shownBlackScore = text(Row::blackScore);

    // The game goes on without the tab: the move comes straight to the game.
    ASSERT_TRUE(handOverClick(validMoves(newestPosition()).front()));
    ASSERT_TRUE(waitForText(Row::counter, "State #9 of 11"));
    EXPECT_EQ(tileVisibility(), shownTiles);
    EXPECT_EQ(text(Row::blackScore), shownBlackScore);
    EXPECT_EQ(navigationEnabled(), std::vector<bool>({true, true, true, true}));

    press(">");
    EXPECT_EQ(text(Row::counter), "State #10 of 11");
    EXPECT_TRUE(text(Row::status).endsWith("Showing previous state"));
    press(">");
    EXPECT_EQ(text(Row::counter), "State #11 of 11");
    EXPECT_TRUE(text(Row::status).endsWith("Make your move"));
    EXPECT_EQ(navigationEnabled(), std::vector<bool>({true, true, false, false}));

    ASSERT_TRUE(handOverClick(validMoves(newestPosition()).front()));
    EXPECT_TRUE(waitForText(Row::counter, "State #12 of 12"));
}

TEST_F(SingleGameViewTest, EndedGameOfTwoAisShowsGameOverAndCpuTimesWithThreeDecimals)
{
    show(localAi("View Test First Move"), localAi("View Test First Move"));

    ASSERT_TRUE(QTest::qWaitFor([&] { return text(Row::counter).endsWith(" (ended)"); }, 20000))
        << text(Row::counter).toStdString();
    const unsigned int count = game->getStateCount();
    EXPECT_EQ(text(Row::counter), QString("State #%1 of %1 (ended)").arg(count));
    EXPECT_EQ(text(Row::status), "Game Over!");
    const double seconds = game->getLastState()->getLastMoveCpuSeconds();
    EXPECT_EQ(text(Row::cpu), "Last move took " + QString::number(seconds, 'f', 3) + " CPU seconds");
    EXPECT_TRUE(QRegularExpression("^Last move took \\d+\\.\\d{3} CPU seconds$").match(text(Row::cpu)).hasMatch());

    press("<");
    EXPECT_TRUE(
        QRegularExpression("^(Black|White)'s turn -- Showing previous state$").match(text(Row::status)).hasMatch())
        << text(Row::status).toStdString();
    press("<<");
    EXPECT_EQ(text(Row::counter), QString("State #1 of %1 (ended)").arg(count));
    EXPECT_EQ(text(Row::cpu), "");
    EXPECT_EQ(navigationEnabled(), std::vector<bool>({false, false, true, true}));
}

TEST_F(SingleGameViewTest, CanceledGameShowsItsReasonOnTheNewestPositionOnly)
{
    show(human("Ann"), human("Bob"));
    ASSERT_TRUE(clickCell(validMoves(newestPosition()).front()));
    ASSERT_TRUE(waitForText(Row::counter, "State #2 of 2"));

    game->stop();

    ASSERT_TRUE(waitForText(Row::counter, "State #2 of 2 (canceled)"));
    EXPECT_EQ(text(Row::status), STOP_TEXT);
    press("<");
    EXPECT_EQ(text(Row::status), "Black's turn -- Showing previous state");
    press(">");
    EXPECT_EQ(text(Row::status), STOP_TEXT);
}

struct OpponentCase {
    const char* name;
    GamePlayerType type;
};

void PrintTo(const OpponentCase& opponent, std::ostream* out)
{
    *out << opponent.name;
}

class SingleGameViewOpponentTest : public SingleGameViewTest, public testing::WithParamInterface<OpponentCase> {};

// A local AI and a network player are both waited for in the same words;
// only the local AI's move carries a CPU time.
TEST_P(SingleGameViewOpponentTest, OpponentToMoveIsShownAsAnAiSelectingItsMove)
{
    const bool isLocal = GetParam().type == GamePlayerType::ai;
    AiGate::instance().close();
    show(human("Ann"), isLocal ? localAi("View Test Gated") : networkAi());

    ASSERT_TRUE(clickCell(validMoves(newestPosition()).front()));
    ASSERT_TRUE(waitForText(Row::status, "White's turn -- AI is selecting its move"));
    EXPECT_EQ(text(Row::counter), "State #2 of 2");

    if (isLocal) {
        AiGate::instance().open();
    } else {
        const Cell reply = validMoves(newestPosition()).front();
        ASSERT_TRUE(actWhenWaiting([&] { game->handleNetworkMove(reply.first, reply.second); }));
    }

    ASSERT_TRUE(waitForText(Row::counter, "State #3 of 3"));
    EXPECT_EQ(text(Row::status), "Black's turn -- Make your move");
    EXPECT_EQ(QRegularExpression("^Last move took \\d+\\.\\d{3} CPU seconds$").match(text(Row::cpu)).hasMatch(),
              isLocal)
        << text(Row::cpu).toStdString();
    if (!isLocal) {
        EXPECT_EQ(text(Row::cpu), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Opponents, SingleGameViewOpponentTest,
                         testing::Values(OpponentCase{"LocalAi", GamePlayerType::ai},
                                         OpponentCase{"Network", GamePlayerType::network}),
                         [](const testing::TestParamInfo<OpponentCase>& info) { return std::string(info.param.name); });

// A label that interpreted the markup would show only "Bob" or "lost the
// board" and need far less room than the whole text.
TEST_F(SingleGameViewTest, MarkupInANameOrACancellationReasonIsShownAsTyped)
{
    show(localAi("View Test Throwing"), human("<b>Bob</b> &amp; Co"));

    ASSERT_TRUE(QTest::qWaitFor([&] { return text(Row::counter).endsWith(" (canceled)"); }, 10000))
        << text(Row::counter).toStdString();
    const QString reason = QString::fromStdString(game->getCancellationReason());
    ASSERT_TRUE(reason.endsWith(": <b>lost</b> the board")) << reason.toStdString();
    EXPECT_EQ(text(Row::whiteName), "<b>Bob</b> &amp; Co");
    EXPECT_EQ(text(Row::status), reason);
    for (const QLabel* shown : {label(Row::whiteName), label(Row::status)}) {
        EXPECT_GE(shown->sizeHint().width(), shown->fontMetrics().horizontalAdvance(shown->text()))
            << shown->text().toStdString();
    }
}

TEST_F(SingleGameViewTest, CloseEmitsOnGameClosedWithTheViewAndChangesNothing)
{
    show(human("Ann"), human("Bob"));
    QSignalSpy closedSpy(view.get(), &SingleGameView::onGameClosed);

    press("Close");

    ASSERT_EQ(closedSpy.count(), 1);
    EXPECT_EQ(closedSpy.at(0).at(0).value<SingleGameView*>(), view.get());
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(text(Row::counter), "State #1 of 1");
}

TEST_F(SingleGameViewTest, DestroyingTheTabWhileTheGameWaitsForItLetsTheGameGoOn)
{
    show(localAi("View Test First Move"), localAi("View Test First Move"));
    // Without the event loop the game thread stops at its first refresh of the tab.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (game->getStateCount() < 2 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    ASSERT_EQ(game->getStateCount(), 2U);

    view.reset();

    EXPECT_TRUE(QTest::qWaitFor([this] { return game->isEnded(); }, 10000));
}

// Renders the shown tab and reads back pixels where the geometry puts the
// field and the opening tiles, so a drawing fault shows up here.
TEST_F(SingleGameViewTest, ShownTabDrawsTheOpeningPositionOnTheGreenField)
{
    show(human("Ann"), human("Bob"), false);
    Cell blackCell{-1, -1};
    Cell whiteCell{-1, -1};
    for (int x = 0; x < 8; ++x) {
        for (int y = 0; y < 8; ++y) {
            const OthelloCell cell = newestPosition().board().cellAt(x, y);
            if (cell == OthelloCell::black) {
                blackCell = {x, y};
            } else if (cell == OthelloCell::white) {
                whiteCell = {x, y};
            }
        }
    }
    ASSERT_NE(blackCell.first, -1);
    ASSERT_NE(whiteCell.first, -1);
    const QImage shot = view->grab().toImage();
    const auto pixelAt = [&](QPointF scenePoint) {
        return shot.pixelColor(board()->viewport()->mapTo(view.get(), board()->mapFromScene(scenePoint)));
    };

    EXPECT_EQ(pixelAt(QPointF(1.5, 50.0)), QColor(0, 80, 0)) << "margin";
    EXPECT_EQ(pixelAt(cellCentre({0, 0})), QColor(0, 80, 0)) << "empty cell";
    EXPECT_EQ(pixelAt(cellCentre(blackCell)), QColor(0, 0, 0));
    EXPECT_EQ(pixelAt(cellCentre(whiteCell)), QColor(255, 255, 255));
}

} // namespace
