/*
 * Shows one game in a tab and lets the user step through its recorded positions. refreshUi rereads
 * names, player types, positions and the cancellation reason from the game on each call. It runs
 * after construction, after each navigation click and on every onUpdated from the game thread, and
 * the blocking queued connection keeps that thread waiting until the refresh ends. stateNumber
 * indexes the shown position. isBackedUp marks that the user has stepped away from the newest
 * position, which stops refreshes from following new positions and stops board clicks from
 * becoming moves.
 */
#include "SingleGameView.hpp"

#include "BoardView.hpp"
#include "GamePlayerType.hpp"
#include "GridoraState.hpp"
#include "ReceiverTeardown.hpp"
#include "SingleGame.hpp"
#include "SingleGameState.hpp"

#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QString>

#include <cstddef>
#include <iomanip>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Starts from the label's current font, so only the size and the weight change.
void setLabelFont(QLabel* label, int size, bool isBold)
{
    QFont font = label->font();
    font.setPointSize(size);
    font.setBold(isBold);
    label->setFont(font);
}

void setLabelText(QLabel* label, const std::string& text)
{
    label->setText(QString::fromStdString(text));
}

// Ends the status line: an older position says so whatever side is to move; otherwise only a human
// side is asked for a move.
std::string turnTail(bool isShowingPrevious, GamePlayerType sideType)
{
    if (isShowingPrevious) {
        return "Showing previous state";
    }
    // A network player is waited for just like a local AI.
    if (sideType != GamePlayerType::human) {
        return "AI is selecting its move";
    }
    return "Make your move";
}

} // namespace

// stateNumber 0 does not last: isBackedUp is false, so the refreshUi call below moves it to the
// newest position.
SingleGameView::SingleGameView(std::shared_ptr<SingleGame> game, QWidget* parent)
    : QWidget(parent, Qt::WindowFlags())
    , game(std::move(game))
    , stateNumber(0)
    , isBackedUp(false)
{
    buildUi();
    refreshUi();
}

// The game thread may be parked in a refresh queued for this view; the game (perhaps
// held only by this view) joins its thread when it goes.
SingleGameView::~SingleGameView()
{
    // Runs before the members go, so pending refreshes are dropped before this view's reference to
    // the game is released.
    releaseParkedEmitters(game.get(), {this});
}

void SingleGameView::buildUi()
{
    // The grid and the boxes have no parent yet; setLayout at the end gives them and their widgets
    // to this view.
    auto* grid = new QGridLayout();

    allBackButton = new QPushButton("<<");
    allBackButton->setFixedWidth(30);
    connect(allBackButton, &QPushButton::clicked, this, &SingleGameView::allBackClicked);
    backButton = new QPushButton("<");
    backButton->setFixedWidth(30);
    connect(backButton, &QPushButton::clicked, this, &SingleGameView::backClicked);
    auto* backButtonLayout = new QHBoxLayout();
    backButtonLayout->addWidget(allBackButton);
    backButtonLayout->setSpacing(0);
    backButtonLayout->addWidget(backButton);
    backButtonLayout->addStretch();
    auto* backButtonBox = new QWidget();
    backButtonBox->setLayout(backButtonLayout);

    stateNumberLabel = new QLabel();
    setLabelFont(stateNumberLabel, 12, false);

    forwardButton = new QPushButton(">");
    forwardButton->setFixedWidth(30);
    connect(forwardButton, &QPushButton::clicked, this, &SingleGameView::forwardClicked);
    allForwardButton = new QPushButton(">>");
    allForwardButton->setFixedWidth(30);
    connect(allForwardButton, &QPushButton::clicked, this, &SingleGameView::allForwardClicked);
    auto* forwardButtonLayout = new QHBoxLayout();
    forwardButtonLayout->addStretch();
    forwardButtonLayout->addWidget(forwardButton);
    forwardButtonLayout->setSpacing(0);
    forwardButtonLayout->addWidget(allForwardButton);
    auto* forwardButtonBox = new QWidget();
    forwardButtonBox->setLayout(forwardButtonLayout);

    blackScoreLabel = new QLabel();
    blackNameLabel = new QLabel();
    whiteScoreLabel = new QLabel();
    whiteNameLabel = new QLabel();
    for (QLabel* label : {blackScoreLabel, blackNameLabel, whiteScoreLabel, whiteNameLabel}) {
        setLabelFont(label, 12, true);
    }
    // Names come from other users and plug-ins; markup in them is shown as
    // typed, never interpreted.
    blackNameLabel->setTextFormat(Qt::PlainText);
    whiteNameLabel->setTextFormat(Qt::PlainText);

    boardView = new BoardView();
    connect(boardView, &BoardView::onNonCellClicked, this, &SingleGameView::nonCellClicked);
    connect(boardView, &BoardView::onCellClicked, this, &SingleGameView::cellClicked);

    statusLabel = new QLabel();
    setLabelFont(statusLabel, 12, false);
    // A cancellation reason may carry an AI's exception text.
    statusLabel->setTextFormat(Qt::PlainText);
    lastMoveCpuTimeLabel = new QLabel();
    setLabelFont(lastMoveCpuTimeLabel, 12, false);

    closeButton = new QPushButton("Close");
    closeButton->setFixedWidth(60);
    connect(closeButton, &QPushButton::clicked, this, &SingleGameView::closeClicked);

    // Row 0 holds navigation, rows 1 and 2 hold scores and names, row 3 the board, row 4 the
    // status, and row 5 the CPU time and Close.
    grid->addWidget(backButtonBox, 0, 0, 1, 1);
    grid->addWidget(stateNumberLabel, 0, 1, 1, 3);
    grid->addWidget(forwardButtonBox, 0, 3, 1, 1, Qt::AlignRight);
    grid->addWidget(blackScoreLabel, 1, 0, 1, 1);
    grid->addWidget(blackNameLabel, 1, 2, 1, 2);
    grid->addWidget(whiteScoreLabel, 2, 0, 1, 1);
    grid->addWidget(whiteNameLabel, 2, 2, 1, 2);
    grid->addWidget(boardView, 3, 0, 1, 4);
    grid->addWidget(statusLabel, 4, 0, 1, 4);
    grid->addWidget(lastMoveCpuTimeLabel, 5, 0, 1, 3);
    grid->addWidget(closeButton, 5, 3, 1, 1, Qt::AlignRight);
    // Row 3 and column 1 take the spare space, so the board grows with the tab.
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(1, 1);
    setLayout(grid);

    // The game thread waits until this view has shown the new position.
    connect(game.get(), &SingleGame::onUpdated, this, &SingleGameView::onSingleGameUpdated,
            Qt::BlockingQueuedConnection);
}

void SingleGameView::refreshUi()
{
    // The state pointers stay valid for the game's lifetime, so this copy of them can be used
    // after the game's lock is released.
    const std::string blackName = game->getBlackName();
    const GamePlayerType blackPlayerType = game->getBlackPlayerType();
    const std::string whiteName = game->getWhiteName();
    const GamePlayerType whitePlayerType = game->getWhitePlayerType();
    const std::vector<const SingleGameState*> states = game->getStates();
    const std::string cancellationReason = game->getCancellationReason();
    const int count = static_cast<int>(states.size());

    // When following the newest: with 3 recorded positions, stateNumber becomes 2 and the counter
    // reads "State #3 of 3".
    if (!isBackedUp) {
        stateNumber = count - 1;
    }
    // Decides below whether a cancellation reason is shown and whether the turn text says an older
    // position is shown.
    const bool isNewest = stateNumber == count - 1;

    allBackButton->setEnabled(stateNumber > 0);
    backButton->setEnabled(stateNumber > 0);
    forwardButton->setEnabled(stateNumber < count - 1);
    allForwardButton->setEnabled(stateNumber < count - 1);

    std::ostringstream counter;
    counter << "State #" << (stateNumber + 1) << " of " << count;
    // A game can be both ended and canceled; the counter then says ended.
    if (game->isEnded()) {
        counter << " (ended)";
    } else if (game->isCanceled()) {
        counter << " (canceled)";
    }
    setLabelText(stateNumberLabel, counter.str());

    // In range: positions are only ever added and the game starts with its initial one, so count
    // is at least 1.
    const SingleGameState* shownState = states[static_cast<std::size_t>(stateNumber)];
    const GridoraState* shownPosition = shownState->getGridoraState();

    setLabelText(blackNameLabel, blackName);
    std::ostringstream blackScore;
    blackScore << "Black: " << shownPosition->blackScore();
    setLabelText(blackScoreLabel, blackScore.str());
    setLabelText(whiteNameLabel, whiteName);
    std::ostringstream whiteScore;
    whiteScore << "White: " << shownPosition->whiteScore();
    setLabelText(whiteScoreLabel, whiteScore.str());

    boardView->updateGameState(shownPosition);

    // Game over comes first, then a cancellation on the newest position, then whose turn; if
    // neither side is to move, the status keeps its earlier text.
    if (shownPosition->isGameOver()) {
        setLabelText(statusLabel, "Game Over!");
    } else if (!cancellationReason.empty() && isNewest) {
        setLabelText(statusLabel, cancellationReason);
    } else if (shownPosition->isBlackTurn()) {
        setLabelText(statusLabel, "Black's turn -- " + turnTail(!isNewest, blackPlayerType));
    } else if (shownPosition->isWhiteTurn()) {
        setLabelText(statusLabel, "White's turn -- " + turnTail(!isNewest, whitePlayerType));
    }

    // Three decimals: 0.01234 seconds shows as "0.012".
    if (shownState->wasLastMoveCpu()) {
        std::ostringstream cpuLine;
        cpuLine << "Last move took " << std::fixed << std::setprecision(3) << shownState->getLastMoveCpuSeconds()
                << " CPU seconds";
        setLabelText(lastMoveCpuTimeLabel, cpuLine.str());
    } else {
        // Cleared for human and network moves and for the initial position.
        lastMoveCpuTimeLabel->setText(QString());
    }
}

void SingleGameView::allBackClicked()
{
    // Pins the view, so new positions from the game thread no longer pull it forward.
    if (stateNumber > 0) {
        stateNumber = 0;
        isBackedUp = true;
        refreshUi();
    }
}

void SingleGameView::backClicked()
{
    if (stateNumber > 0) {
        --stateNumber;
        isBackedUp = true;
        refreshUi();
    }
}

void SingleGameView::forwardClicked()
{
    // Read from the game rather than from the last refresh, since positions may have been added
    // since.
    const int count = static_cast<int>(game->getStateCount());
    if (stateNumber < count - 1) {
        ++stateNumber;
        // Reaching the newest unpins: with 5 positions, stepping from 3 to 4 clears isBackedUp and
        // later updates follow the game again.
        if (stateNumber == count - 1) {
            isBackedUp = false;
        }
        refreshUi();
    }
}

void SingleGameView::allForwardClicked()
{
    if (stateNumber < static_cast<int>(game->getStateCount()) - 1) {
        stateNumber = static_cast<int>(game->getStateCount()) - 1;
        isBackedUp = false;
        refreshUi();
    }
}

void SingleGameView::nonCellClicked() {}

void SingleGameView::cellClicked(int x, int y)
{
    // While pinned, even a position that was newest when reached may be behind the game, so no
    // click is taken.
    if (isBackedUp) {
        return;
    }
    // Asked of a copy so the recorded position is never touched.
    const std::unique_ptr<GridoraState> newest = game->getLastState()->getGridoraState()->clone();
    // Only legal cells go on; handleCellClick still drops the click unless the game thread is
    // waiting for a human move.
    if (newest->isValidMove(x, y)) {
        game->handleCellClick(x, y);
    }
}

void SingleGameView::closeClicked()
{
    // The view does not close itself; it passes itself so that the receiver can tell which tab to
    // remove.
    emit onGameClosed(this);
}

void SingleGameView::onSingleGameUpdated()
{
    // Runs on this view's thread while the game thread stays parked until it returns.
    refreshUi();
}
