#pragma once

#include <QWidget>

#include <memory>

class BoardView;
class QLabel;
class QPushButton;
class SingleGame;

// The content of one game tab: any recorded position of a game on a board,
// with navigation through the positions, names, scores, status and CPU time.
// Board clicks on the newest position become the human player's moves.
class SingleGameView : public QWidget {
    Q_OBJECT

public:
    SingleGameView(std::shared_ptr<SingleGame> game, QWidget* parent);
    ~SingleGameView() override;

    SingleGameView(const SingleGameView&) = delete;
    SingleGameView& operator=(const SingleGameView&) = delete;

signals:
    void onGameClosed(SingleGameView* singleGameView);

private:
    void allBackClicked();
    void backClicked();
    void forwardClicked();
    void allForwardClicked();
    void nonCellClicked();
    void cellClicked(int x, int y);
    void closeClicked();
    void onSingleGameUpdated();

    void buildUi();
    void refreshUi();

    std::shared_ptr<SingleGame> game;
    QPushButton* allBackButton = nullptr;
    QPushButton* backButton = nullptr;
    QLabel* stateNumberLabel = nullptr;
    QPushButton* forwardButton = nullptr;
    QPushButton* allForwardButton = nullptr;
    QLabel* blackScoreLabel = nullptr;
    QLabel* blackNameLabel = nullptr;
    QLabel* whiteScoreLabel = nullptr;
    QLabel* whiteNameLabel = nullptr;
    BoardView* boardView = nullptr;
    QLabel* statusLabel = nullptr;
    QLabel* lastMoveCpuTimeLabel = nullptr;
    QPushButton* closeButton = nullptr;
    int stateNumber;
    bool isBackedUp;
};
