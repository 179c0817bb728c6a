#pragma once

#include "ConnectionStatus.hpp"

#include <QWidget>

#include <memory>

class Connection;
class GameHistory;
class GamePlayer;
class GamePlayerCollection;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class SingleGame;

// The setup tab: connects to the game server, chooses the two players, starts
// games and lists every game of the run. It owns the connection wrapper, the
// player collection and the game history, and wires them together.
class GameSetupView : public QWidget {
    Q_OBJECT

public:
    explicit GameSetupView(QWidget* parent);
    // Uses the given wrapper, for tests that replace how it creates its threads.
    GameSetupView(QWidget* parent, std::shared_ptr<Connection> serverConnection);
    ~GameSetupView() override;

signals:
    // Asks for a further tab showing the game.
    void onDisplayGame(std::shared_ptr<SingleGame> game);

private:
    void buildUi();
    void startGameClicked();
    void onGameStarted(int gameIndex);
    void onGameUpdated(int gameIndex);
    void onGameHistoryTableCellDoubleClicked(int row, int column);
    void onLocalPlayerAdded(int localPlayerIndex, const GamePlayer& player);
    void onNetworkPlayerAdded(int networkPlayerIndex, const GamePlayer& player);
    void onNetworkPlayerRemoved(int networkPlayerIndex);
    void onConnectionStatusChanged(ConnectionStatus status);
    void updateNetworkStatus();
    void onConnectDisconnect();
    void hideNetworkPlayers();
    void showNetworkPlayers();
    void onBlackPlayerTypeChanged(int index);
    void onWhitePlayerTypeChanged(int index);
    void showPlayerChoice(bool isLocal, QComboBox* localComboBox, QLabel* localAiCountLabel, QComboBox* networkComboBox,
                          QLabel* networkAiCountLabel, QLabel* noNetworkPlayersLabel, QComboBox* otherTypeComboBox);
    void updateStartGameButton();

    int findGameRow(int gameIndex) const;

    std::shared_ptr<Connection> connection;
    std::shared_ptr<GamePlayerCollection> gamePlayerCollection;
    std::unique_ptr<GameHistory> gameHistory;
    QLineEdit* usernameEditor = nullptr;
    QLineEdit* hostEditor = nullptr;
    QLineEdit* portEditor = nullptr;
    QLabel* networkStatusLabel = nullptr;
    QPushButton* connectDisconnectButton = nullptr;
    QComboBox* blackPlayerTypeComboBox = nullptr;
    QComboBox* blackPlayerLocalComboBox = nullptr;
    QLabel* blackPlayerLocalAiCountLabel = nullptr;
    QComboBox* blackPlayerNetworkComboBox = nullptr;
    QLabel* blackPlayerNetworkAiCountLabel = nullptr;
    QLabel* blackPlayerNoNetworkPlayersLabel = nullptr;
    QComboBox* whitePlayerTypeComboBox = nullptr;
    QComboBox* whitePlayerLocalComboBox = nullptr;
    QLabel* whitePlayerLocalAiCountLabel = nullptr;
    QComboBox* whitePlayerNetworkComboBox = nullptr;
    QLabel* whitePlayerNetworkAiCountLabel = nullptr;
    QLabel* whitePlayerNoNetworkPlayersLabel = nullptr;
    QPushButton* startGameButton = nullptr;
    QTableWidget* gameHistoryTable = nullptr;
};
