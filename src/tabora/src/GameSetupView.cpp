/*
 * Builds and runs the setup tab. The connection wrapper's signals reach this view, the player
 * collection and the game history through blocking queued connections, and the collection's and
 * history's own signals then update this view's choosers and history table. Each combo item
 * carries its player's collection index as Qt::UserRole data, and each history row carries its
 * game index in its "#" cell, so later lookups go through these stored indexes rather than through
 * positions. buildUi must run after the collection and history exist, because it wires them before
 * asking the collection to load local players.
 */
#include "GameSetupView.hpp"

#include "Connection.hpp"
#include "GameHistory.hpp"
#include "GamePlayer.hpp"
#include "GamePlayerCollection.hpp"
#include "GamePlayerType.hpp"
#include "GridoraState.hpp"
#include "ReceiverTeardown.hpp"
#include "SingleGame.hpp"
#include "SingleGameState.hpp"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTableWidgetItem>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Marks the AI type names that the provided AIs carry; onConnectDisconnect offers only local AIs
// whose names lack it.
const std::string PROVIDED_SUFFIX = " (Provided)";

// True when the name ends with the suffix. The size check comes first so the start offset passed
// to compare cannot wrap for a name shorter than the suffix: a 5-character name against the
// 11-character suffix returns false at once.
bool isProvidedAiName(const std::string& aiTypeName)
{
    return aiTypeName.size() >= PROVIDED_SUFFIX.size()
        && aiTypeName.compare(aiTypeName.size() - PROVIDED_SUFFIX.size(), PROVIDED_SUFFIX.size(), PROVIDED_SUFFIX) == 0;
}

// Text of the count labels, e.g. 3 gives "#: 3"; makeCountLabel starts in the same form with 0.
QString countText(int count)
{
    std::ostringstream text;
    text << "#: " << count;
    return QString::fromStdString(text.str());
}

// A non-editable chooser created without a parent; it gets one once its layout is installed on a
// widget.
QComboBox* makeChooser()
{
    auto* chooser = new QComboBox(nullptr);
    chooser->setEditable(false);
    return chooser;
}

QLabel* makeCountLabel()
{
    auto* label = new QLabel(QStringLiteral("#: 0"), nullptr);
    label->setFixedWidth(80);
    return label;
}

// Object names let tests find the widgets the way a user sees them.
template <typename Widget> Widget* named(Widget* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

// Delegates to the main constructor with a fresh connection wrapper of its own.
GameSetupView::GameSetupView(QWidget* parent) : GameSetupView(parent, std::make_shared<Connection>()) {}

GameSetupView::GameSetupView(QWidget* parent, std::shared_ptr<Connection> serverConnection)
    : QWidget(parent)
    , connection(std::move(serverConnection))
{
    // The collection is created first because the history is given both the connection and the
    // collection, and buildUi wires all three.
    gamePlayerCollection = std::shared_ptr<GamePlayerCollection>(new GamePlayerCollection());
    gameHistory = std::unique_ptr<GameHistory>(new GameHistory(connection, gamePlayerCollection));
    buildUi();
}

// A thread of the connection wrapper may be parked on a handler of this thread; it is let
// go first, and its workers end, before the members release what they share with them.
GameSetupView::~GameSetupView()
{
    releaseParkedEmitters(connection.get(), {this, gamePlayerCollection.get(), gameHistory.get()});
    connection->waitForWorkers();
}

void GameSetupView::buildUi()
{
    auto* networkLabel = new QLabel(
        QStringLiteral("To play against other students' AIs and make yours available to play against theirs, "
                       "connect to the Othello server.\n"
                       "This is optional; your grade does not depend on it."),
        nullptr);

    auto* usernameAtLabel = new QLabel(QStringLiteral("@"), nullptr);
    usernameEditor = named(new QLineEdit(nullptr), "usernameEditor");
    auto* usernameBox = new QHBoxLayout(nullptr);
    usernameBox->addWidget(usernameAtLabel);
    usernameBox->addWidget(usernameEditor);
    usernameBox->setSpacing(0);

    hostEditor = named(new QLineEdit(nullptr), "hostEditor");
    portEditor = named(new QLineEdit(nullptr), "portEditor");
    networkStatusLabel = named(new QLabel(nullptr), "networkStatusLabel");
    // It shows texts that carry the server's bytes: never read them as markup.
    networkStatusLabel->setTextFormat(Qt::PlainText);

    auto* serverLocationWidget = new QWidget(nullptr);
    auto* serverLocationLayout = new QFormLayout(nullptr);
    serverLocationLayout->addRow(QStringLiteral("Username: "), usernameBox);
    serverLocationLayout->addRow(QStringLiteral("Host: "), hostEditor);
    serverLocationLayout->addRow(QStringLiteral("Port: "), portEditor);
    serverLocationLayout->addRow(QString(), networkStatusLabel);
    serverLocationWidget->setLayout(serverLocationLayout);

    connectDisconnectButton = named(new QPushButton(QStringLiteral("Connect"), nullptr), "connectDisconnectButton");
    connect(connectDisconnectButton, &QPushButton::clicked, this, &GameSetupView::onConnectDisconnect);

    auto* chooseLabel = new QLabel(QStringLiteral("To play a game, choose who will play as black and as white.  "
                                                  "At least one of the players must be local."),
                                   nullptr);

    // Builds one colour's row and hands back each created widget through the reference parameters.
    // Object names are the colour, then "Player", then the widget's role, e.g.
    // "blackPlayerTypeComboBox". The type chooser starts with only "Local" at index 0;
    // showNetworkPlayers adds "Network" as index 1, and the network widgets start hidden.
    const auto buildChooserBox = [](QComboBox*& typeComboBox, QComboBox*& localComboBox, QLabel*& localCountLabel,
                                    QComboBox*& networkComboBox, QLabel*& networkCountLabel,
                                    QLabel*& noNetworkPlayersLabel, const char* colour) {
        const std::string prefix = std::string(colour) + "Player";
        typeComboBox = named(makeChooser(), (prefix + "TypeComboBox").c_str());
        typeComboBox->addItem(QStringLiteral("Local"));
        typeComboBox->setFixedWidth(100);
        localComboBox = named(makeChooser(), (prefix + "LocalComboBox").c_str());
        localCountLabel = named(makeCountLabel(), (prefix + "LocalAiCountLabel").c_str());
        networkComboBox = named(makeChooser(), (prefix + "NetworkComboBox").c_str());
        networkComboBox->hide();
        networkCountLabel = named(makeCountLabel(), (prefix + "NetworkAiCountLabel").c_str());
        networkCountLabel->hide();
        // Shown in place of the network chooser while a Network side has no network players to
        // pick.
        noNetworkPlayersLabel = named(new QLabel(QStringLiteral("Waiting for other players..."), nullptr),
                                      (prefix + "NoNetworkPlayersLabel").c_str());
        noNetworkPlayersLabel->hide();

        auto* chooserLayout = new QHBoxLayout(nullptr);
        chooserLayout->setContentsMargins(0, 0, 0, 0);
        chooserLayout->addWidget(typeComboBox);
        chooserLayout->addWidget(localComboBox);
        chooserLayout->addWidget(localCountLabel);
        chooserLayout->addWidget(networkComboBox);
        chooserLayout->addWidget(networkCountLabel);
        chooserLayout->addWidget(noNetworkPlayersLabel);
        auto* chooserBox = new QWidget(nullptr);
        chooserBox->setLayout(chooserLayout);
        return chooserBox;
    };
    QWidget* blackPlayerChooserBox = buildChooserBox(
        blackPlayerTypeComboBox, blackPlayerLocalComboBox, blackPlayerLocalAiCountLabel, blackPlayerNetworkComboBox,
        blackPlayerNetworkAiCountLabel, blackPlayerNoNetworkPlayersLabel, "black");
    QWidget* whitePlayerChooserBox = buildChooserBox(
        whitePlayerTypeComboBox, whitePlayerLocalComboBox, whitePlayerLocalAiCountLabel, whitePlayerNetworkComboBox,
        whitePlayerNetworkAiCountLabel, whitePlayerNoNetworkPlayersLabel, "white");

    auto* playerSelectorWidget = new QWidget(nullptr);
    auto* playerSelectorLayout = new QFormLayout(nullptr);
    playerSelectorLayout->addRow(QStringLiteral("Black Player: "), blackPlayerChooserBox);
    playerSelectorLayout->addRow(QStringLiteral("White Player: "), whitePlayerChooserBox);
    playerSelectorWidget->setLayout(playerSelectorLayout);

    startGameButton = named(new QPushButton(QStringLiteral("Start Game"), nullptr), "startGameButton");
    connect(startGameButton, &QPushButton::clicked, this, &GameSetupView::startGameClicked);

    auto* gameHistoryLabel =
        new QLabel(QStringLiteral("Games Played/In-Progress (double-click a row to view the game)"), nullptr);

    // Sorting stays off because onGameStarted places each row itself by game index, and
    // findGameRow scans rows in table order.
    gameHistoryTable = named(new QTableWidget(nullptr), "gameHistoryTable");
    gameHistoryTable->setSortingEnabled(false);
    gameHistoryTable->setRowCount(0);
    gameHistoryTable->setColumnCount(2);
    gameHistoryTable->setHorizontalHeaderLabels({QStringLiteral("#"), QStringLiteral("Players and Score")});
    gameHistoryTable->setColumnWidth(0, 30);
    gameHistoryTable->horizontalHeader()->setStretchLastSection(true);
    gameHistoryTable->verticalHeader()->hide();
    connect(gameHistoryTable, &QTableWidget::cellDoubleClicked, this,
            &GameSetupView::onGameHistoryTableCellDoubleClicked);

    auto* gridLayout = new QGridLayout(nullptr);
    gridLayout->addWidget(networkLabel, 0, 0, 1, 1);
    gridLayout->addWidget(serverLocationWidget, 1, 0, 1, 1);
    gridLayout->addWidget(connectDisconnectButton, 2, 0, 1, 1, Qt::AlignRight);
    gridLayout->addWidget(chooseLabel, 3, 0, 1, 1);
    gridLayout->addWidget(playerSelectorWidget, 4, 0, 1, 1);
    gridLayout->addWidget(startGameButton, 5, 0, 1, 1, Qt::AlignRight);
    gridLayout->addWidget(gameHistoryLabel, 6, 0, 1, 1);
    gridLayout->addWidget(gameHistoryTable, 7, 0, 1, 1);
    gridLayout->setRowStretch(7, 1);
    setLayout(gridLayout);

    // The connection wrapper emits only from its worker threads and the
    // client's threads, so its receivers on this thread can make it wait;
    // a status change reaches this view, the players and the history in turn.
    Connection* const connectionObject = connection.get();
    GamePlayerCollection* const players = gamePlayerCollection.get();
    GameHistory* const history = gameHistory.get();
    // A type change switches which choosers are visible and keeps at least one side local.
    connect(blackPlayerTypeComboBox, &QComboBox::currentIndexChanged, this, &GameSetupView::onBlackPlayerTypeChanged);
    connect(whitePlayerTypeComboBox, &QComboBox::currentIndexChanged, this, &GameSetupView::onWhitePlayerTypeChanged);
    // Blocking queued: the emitting thread waits until the handler has run on this view's thread.
    // For this reason the destructor releases any parked emitter before the members go.
    connect(connectionObject, &Connection::onConnectionStatusChanged, this, &GameSetupView::onConnectionStatusChanged,
            Qt::BlockingQueuedConnection);
    connect(connectionObject, &Connection::onErrorMessageChanged, this, &GameSetupView::updateNetworkStatus,
            Qt::BlockingQueuedConnection);
    connect(connectionObject, &Connection::onConnectionStatusChanged, players,
            &GamePlayerCollection::onConnectionStatusChanged, Qt::BlockingQueuedConnection);
    connect(connectionObject, &Connection::onNetworkAiAvailable, players, &GamePlayerCollection::onNetworkAiAvailable,
            Qt::BlockingQueuedConnection);
    connect(connectionObject, &Connection::onNetworkAiUnavailable, players,
            &GamePlayerCollection::onNetworkAiUnavailable, Qt::BlockingQueuedConnection);
    // The collection and the history live on this thread. When they emit from it, the default
    // connection runs these handlers at once.
    connect(players, &GamePlayerCollection::onLocalPlayerAdded, this, &GameSetupView::onLocalPlayerAdded);
    connect(players, &GamePlayerCollection::onNetworkPlayerAdded, this, &GameSetupView::onNetworkPlayerAdded);
    connect(players, &GamePlayerCollection::onNetworkPlayerRemoved, this, &GameSetupView::onNetworkPlayerRemoved);
    connect(history, &GameHistory::onGameStarted, this, &GameSetupView::onGameStarted);
    connect(history, &GameHistory::onGameUpdated, this, &GameSetupView::onGameUpdated);
    connect(connectionObject, &Connection::onConnectionStatusChanged, history, &GameHistory::onConnectionStatusChanged,
            Qt::BlockingQueuedConnection);
    connect(connectionObject, &Connection::onNetworkGameStarted, history, &GameHistory::onNetworkGameStarted,
            Qt::BlockingQueuedConnection);
    connect(connectionObject, &Connection::onNetworkGameRequest, history, &GameHistory::onNetworkGameRequest,
            Qt::BlockingQueuedConnection);
    connect(connectionObject, &Connection::onNetworkGameAbandoned, history, &GameHistory::onNetworkGameAbandoned,
            Qt::BlockingQueuedConnection);
    connect(connectionObject, &Connection::onNetworkGameMove, history, &GameHistory::onNetworkGameMove,
            Qt::BlockingQueuedConnection);

    // Loads the local players only after the connections above, so that any onLocalPlayerAdded it
    // emits already reaches both local choosers.
    gamePlayerCollection->loadLocalPlayers();
    // Sets the status label, the editors and the button from the wrapper's current status before
    // any signal has come.
    updateNetworkStatus();
}

void GameSetupView::startGameClicked()
{
    // Type index 0 is "Local"; any other index reads the network chooser. The current item's
    // UserRole data is the collection index stored when the item was added. An empty chooser
    // yields invalid data, which toInt reads as 0.
    const auto choosePlayer = [this](const QComboBox* typeComboBox, const QComboBox* localComboBox,
                                     const QComboBox* networkComboBox) -> const GamePlayer& {
        if (typeComboBox->currentIndex() != 0) {
            return gamePlayerCollection->getNetworkPlayer(networkComboBox->currentData(Qt::UserRole).toInt());
        }
        return gamePlayerCollection->getLocalPlayer(localComboBox->currentData(Qt::UserRole).toInt());
    };
    const GamePlayer& blackPlayer =
        choosePlayer(blackPlayerTypeComboBox, blackPlayerLocalComboBox, blackPlayerNetworkComboBox);
    const GamePlayer& whitePlayer =
        choosePlayer(whitePlayerTypeComboBox, whitePlayerLocalComboBox, whitePlayerNetworkComboBox);
    gameHistory->createGame(blackPlayer, whitePlayer);
}

// Games are announced in the order in which they start, which is not always
// the order of their indexes (a network game waits for the server while later
// games start at once). Rows are therefore kept sorted by game index, each row
// carrying its game's index in its "#" cell, so that the table reads in order
// and a row finds its game whatever the order of announcement. A game that is
// announced again keeps its one row, which is only refreshed; no further tab
// opens for it.
void GameSetupView::onGameStarted(int gameIndex)
{
    const std::shared_ptr<SingleGame> game = gameHistory->getGame(gameIndex);
    // The row key is the index the game itself reports, not the one passed in.
    const int index = game->getGameIndex();
    if (findGameRow(index) >= 0) {
        onGameUpdated(index);
        return;
    }

    // Finds the insertion point: the first row whose stored index is not below this one. With rows
    // holding 0, 1 and 3, game 2 goes in at row 2.
    int row = 0;
    while (row < gameHistoryTable->rowCount() && gameHistoryTable->item(row, 0)->data(Qt::UserRole).toInt() < index) {
        ++row;
    }
    gameHistoryTable->insertRow(row);

    std::ostringstream number;
    // The "#" cell shows the index counted from one. Its UserRole data keeps the zero-based index,
    // which findGameRow and double-clicks read back.
    number << index + 1;
    auto* numberItem = new QTableWidgetItem(QString::fromStdString(number.str()));
    numberItem->setData(Qt::UserRole, index);
    // With only the enabled flag the cell is neither selectable nor editable, so a double-click
    // cannot start editing it.
    numberItem->setFlags(Qt::ItemIsEnabled);
    gameHistoryTable->setItem(row, 0, numberItem);
    auto* textItem = new QTableWidgetItem(QString());
    textItem->setFlags(Qt::ItemIsEnabled);
    gameHistoryTable->setItem(row, 1, textItem);
    gameHistoryTable->scrollToBottom();

    // Fills the text cell now that the row exists; onGameUpdated returns early for a game without
    // a row.
    onGameUpdated(index);
    // Only games launched locally open a tab at once; other games are opened from the table.
    if (game->isLaunchedLocally()) {
        emit onDisplayGame(game);
    }
}

void GameSetupView::onGameUpdated(int gameIndex)
{
    // An update for a game with no row yet is dropped; onGameStarted calls this again once it has
    // inserted the row.
    const int row = findGameRow(gameIndex);
    if (row < 0) {
        return;
    }
    const std::shared_ptr<SingleGame> game = gameHistory->getGame(gameIndex);
    const GridoraState* position = game->getLastState()->getGridoraState();

    std::ostringstream text;
    // Gives text such as "A vs. B (12-9) (ended)". A game reported as both ended and canceled
    // shows only "(ended)", because that check comes first.
    text << game->getBlackName() << " vs. " << game->getWhiteName() << " (" << position->blackScore() << "-"
         << position->whiteScore() << ")";
    if (game->isEnded()) {
        text << " (ended)";
    } else if (game->isCanceled()) {
        text << " (canceled)";
    }
    gameHistoryTable->item(row, 1)->setText(QString::fromStdString(text.str()));
}

void GameSetupView::onGameHistoryTableCellDoubleClicked(int row, int /*column*/)
{
    // The game index comes from the row's stored data, not from the row number, because indexes
    // can have gaps and rows are inserted by index.
    const QTableWidgetItem* numberItem = gameHistoryTable->item(row, 0);
    if (numberItem == nullptr) {
        return;
    }
    emit onDisplayGame(gameHistory->getGame(numberItem->data(Qt::UserRole).toInt()));
}

void GameSetupView::onLocalPlayerAdded(int localPlayerIndex, const GamePlayer& player)
{
    // Both colours get the same item, with the collection index as its data. If no item is current
    // yet, the first one is selected.
    for (QComboBox* chooser : {blackPlayerLocalComboBox, whitePlayerLocalComboBox}) {
        chooser->addItem(QString::fromStdString(player.getDisplayName()), localPlayerIndex);
        if (chooser->currentIndex() < 0) {
            chooser->setCurrentIndex(0);
        }
    }
    // Both labels show the collection's count, not the chooser's item count.
    const QString count = countText(gamePlayerCollection->getLocalPlayerCount());
    blackPlayerLocalAiCountLabel->setText(count);
    whitePlayerLocalAiCountLabel->setText(count);
}

void GameSetupView::onNetworkPlayerAdded(int networkPlayerIndex, const GamePlayer& player)
{
    // The first item swaps the waiting label for the chooser and its count, but only when the
    // waiting label is shown, that is, when this colour is set to Network. With Local chosen, the
    // network widgets stay hidden.
    const auto add = [&](QComboBox* chooser, QLabel* countLabel, QLabel* waitingLabel) {
        chooser->addItem(QString::fromStdString(player.getDisplayName()), networkPlayerIndex);
        if (chooser->count() == 1 && !waitingLabel->isHidden()) {
            waitingLabel->hide();
            chooser->show();
            countLabel->show();
        }
    };
    add(blackPlayerNetworkComboBox, blackPlayerNetworkAiCountLabel, blackPlayerNoNetworkPlayersLabel);
    add(whitePlayerNetworkComboBox, whitePlayerNetworkAiCountLabel, whitePlayerNoNetworkPlayersLabel);
    const QString count = countText(gamePlayerCollection->getNetworkPlayerCount());
    blackPlayerNetworkAiCountLabel->setText(count);
    whitePlayerNetworkAiCountLabel->setText(count);
    // A Network side that was waiting may now let a game start.
    updateStartGameButton();
}

void GameSetupView::onNetworkPlayerRemoved(int networkPlayerIndex)
{
    const auto remove = [&](QComboBox* chooser, QLabel* countLabel, QLabel* waitingLabel) {
        // Items are found by their stored collection index, since removals shift positions. An
        // index that is not in the chooser is ignored.
        const int item = chooser->findData(networkPlayerIndex, Qt::UserRole);
        if (item < 0) {
            return;
        }
        chooser->removeItem(item);
        // Emptying a visible chooser puts the waiting label back. A hidden chooser, on a Local
        // side, stays hidden.
        if (chooser->count() == 0 && !chooser->isHidden()) {
            chooser->hide();
            countLabel->hide();
            waitingLabel->show();
        }
    };
    remove(blackPlayerNetworkComboBox, blackPlayerNetworkAiCountLabel, blackPlayerNoNetworkPlayersLabel);
    remove(whitePlayerNetworkComboBox, whitePlayerNetworkAiCountLabel, whitePlayerNoNetworkPlayersLabel);
    const QString count = countText(gamePlayerCollection->getNetworkPlayerCount());
    blackPlayerNetworkAiCountLabel->setText(count);
    whitePlayerNetworkAiCountLabel->setText(count);
    updateStartGameButton();
}

// The status argument is unused because updateNetworkStatus reads both the status and the error
// from the wrapper.
void GameSetupView::onConnectionStatusChanged(ConnectionStatus /*status*/)
{
    updateNetworkStatus();
}

void GameSetupView::updateNetworkStatus()
{
    const ConnectionStatus status = connection->getConnectionStatus();
    const std::string errorMessage = connection->getErrorMessage();

    std::ostringstream text;
    switch (status) {
    case ConnectionStatus::disconnected:
        text << "Disconnected";
        break;
    case ConnectionStatus::connecting:
        text << "Connecting";
        break;
    case ConnectionStatus::connected:
        text << "Connected";
        break;
    }
    // E.g. a disconnect with an error reads "Disconnected -- " followed by the wrapper's message.
    if (!errorMessage.empty()) {
        text << " -- " << errorMessage;
    }
    networkStatusLabel->setText(QString::fromStdString(text.str()));

    // The server fields take input only while disconnected. The button is disabled while
    // connecting, reads "Disconnect" when connected and "Connect" otherwise.
    const bool editable = status == ConnectionStatus::disconnected;
    usernameEditor->setEnabled(editable);
    hostEditor->setEnabled(editable);
    portEditor->setEnabled(editable);
    connectDisconnectButton->setText(status == ConnectionStatus::connected ? QStringLiteral("Disconnect")
                                                                           : QStringLiteral("Connect"));
    connectDisconnectButton->setEnabled(status != ConnectionStatus::connecting);

    // Connecting leaves the type choosers as they are. Disconnected removes "Network" and sets
    // both sides back to Local; connected adds "Network".
    if (status == ConnectionStatus::disconnected) {
        hideNetworkPlayers();
    } else if (status == ConnectionStatus::connected) {
        showNetworkPlayers();
    }
}

void GameSetupView::onConnectDisconnect()
{
    switch (connection->getConnectionStatus()) {
    case ConnectionStatus::disconnected: {
        // Collects each local AI whose type name lacks the provided suffix; the human player and
        // the provided AIs are not offered.
        std::vector<std::string> offeredAis;
        for (int i = 0; i < gamePlayerCollection->getLocalPlayerCount(); ++i) {
            const GamePlayer& player = gamePlayerCollection->getLocalPlayer(i);
            if (player.getType() == GamePlayerType::ai && !isProvidedAiName(player.getAiTypeName())) {
                offeredAis.push_back(player.getAiTypeName());
            }
        }
        // Refuses a second click until the wrapper reports the new status,
        // so one click asks for one connection attempt.
        connectDisconnectButton->setEnabled(false);
        if (!connection->connect(usernameEditor->text().toStdString(), hostEditor->text().toStdString(),
                                 portEditor->text().toStdString(), offeredAis)) {
            // No worker, so no signal comes: show the wrapper's reason now.
            updateNetworkStatus();
        }
        break;
    }
    case ConnectionStatus::connected:
        // As with connecting, one click asks for one disconnect. A failed call sends no signal, so
        // the status is refreshed here.
        connectDisconnectButton->setEnabled(false);
        if (!connection->disconnect()) {
            updateNetworkStatus();
        }
        break;
    // The button is disabled while connecting, so nothing is done here.
    case ConnectionStatus::connecting:
        break;
    }
}

void GameSetupView::hideNetworkPlayers()
{
    // A count of 2 means "Network" is present. Index 0 is selected before item 1 is removed, so no
    // side is left on the removed item, and the type handler switches that side back to its local
    // choosers.
    for (QComboBox* typeComboBox : {blackPlayerTypeComboBox, whitePlayerTypeComboBox}) {
        if (typeComboBox->count() == 2) {
            typeComboBox->setCurrentIndex(0);
            typeComboBox->removeItem(1);
        }
    }
}

void GameSetupView::showNetworkPlayers()
{
    for (QComboBox* typeComboBox : {blackPlayerTypeComboBox, whitePlayerTypeComboBox}) {
        // A count of 1 means only "Local" is there; the check keeps a repeated connected status
        // from adding "Network" twice.
        if (typeComboBox->count() == 1) {
            typeComboBox->addItem(QStringLiteral("Network"));
        }
    }
}

void GameSetupView::onBlackPlayerTypeChanged(int index)
{
    // Index 0 is Local. The white type chooser is passed in so that choosing Network here forces
    // white to Local.
    showPlayerChoice(index == 0, blackPlayerLocalComboBox, blackPlayerLocalAiCountLabel, blackPlayerNetworkComboBox,
                     blackPlayerNetworkAiCountLabel, blackPlayerNoNetworkPlayersLabel, whitePlayerTypeComboBox);
}

void GameSetupView::onWhitePlayerTypeChanged(int index)
{
    // Mirrors the black handler, with black as the side forced to Local.
    showPlayerChoice(index == 0, whitePlayerLocalComboBox, whitePlayerLocalAiCountLabel, whitePlayerNetworkComboBox,
                     whitePlayerNetworkAiCountLabel, whitePlayerNoNetworkPlayersLabel, blackPlayerTypeComboBox);
}

// One colour's choosers after its type changed; a network player on one side makes
// the other side local, since at least one player must be local.
void GameSetupView::showPlayerChoice(bool isLocal, QComboBox* localComboBox, QLabel* localAiCountLabel,
                                     QComboBox* networkComboBox, QLabel* networkAiCountLabel,
                                     QLabel* noNetworkPlayersLabel, QComboBox* otherTypeComboBox)
{
    localComboBox->setVisible(isLocal);
    localAiCountLabel->setVisible(isLocal);
    // With no network players yet, a Network side shows the waiting label instead of an empty
    // chooser.
    const bool waiting = networkComboBox->count() == 0;
    networkComboBox->setVisible(!isLocal && !waiting);
    networkAiCountLabel->setVisible(!isLocal && !waiting);
    noNetworkPlayersLabel->setVisible(!isLocal && waiting);
    if (!isLocal) {
        // Setting the other side to 0 fires its own handler, which shows that side's local
        // choosers. Since that side is Local, it does not reset this side, so the calls stop
        // there.
        otherTypeComboBox->setCurrentIndex(0);
    }
    updateStartGameButton();
}

void GameSetupView::updateStartGameButton()
{
    // showPlayerChoice keeps at most one side on Network, so checking black first is enough. A
    // Network side needs at least one network player: choosing Network while still waiting
    // disables the button.
    if (blackPlayerTypeComboBox->currentIndex() == 1) {
        startGameButton->setEnabled(blackPlayerNetworkComboBox->count() > 0);
    } else if (whitePlayerTypeComboBox->currentIndex() == 1) {
        startGameButton->setEnabled(whitePlayerNetworkComboBox->count() > 0);
    } else {
        startGameButton->setEnabled(true);
    }
}

int GameSetupView::findGameRow(int gameIndex) const
{
    // Linear scan over the stored indexes. A result of -1 means no row, which onGameStarted and
    // onGameUpdated both test for.
    for (int row = 0; row < gameHistoryTable->rowCount(); ++row) {
        if (gameHistoryTable->item(row, 0)->data(Qt::UserRole).toInt() == gameIndex) {
            return row;
        }
    }
    return -1;
}
