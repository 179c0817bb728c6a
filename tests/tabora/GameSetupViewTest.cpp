/*
 * Drives a real GameSetupView with Qt Test mouse and key events against a ScriptedServer, then
 * checks the status line, the player choosers, the game history table and the games the view emits
 * through onDisplayGame. The fixture shows the view, records every emitted game and finds widgets
 * by object name. Helpers wait with qWaitFor until the view has handled a server line, since the
 * connection reports from other threads. Tests cover form validation, failed connections, network
 * AIs arriving and leaving, network and server-requested games played to an end, games confirmed
 * out of order, and shutdown while threads are still at work.
 */
#include "GameSetupView.hpp"

#include "ClosedPort.hpp"
#include "Connection.hpp"
#include "GridoraState.hpp"
#include "Mindra.hpp"
#include "OthelloMoves.hpp"
#include "RemoteOthelloPlayer.hpp"
#include "ScriptedServer.hpp"
#include "SingleGame.hpp"
#include "SingleGameState.hpp"
#include "SingleGameView.hpp"
#include "valdro/factory/DynamicFactory.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {

// An AI that plays the first legal move, row by row. Each variant is a type of
// its own, since the registry takes every class once.
template <int Variant> class FirstMoveMindra : public Mindra {
public:
    std::pair<int, int> chooseMove(const GridoraState& state) override { return firstValidMove(state); }
};

// Registered before main, as plug-ins are before the window is built. The
// names probe the rule that keeps AIs ending in " (Provided)" off the server.
const bool testAisRegistered = [] {
    auto& factory = valdro::factory::DynamicFactory<Mindra>::instance();
    // Traced against the hello line checked later: "Tester" and "Alpha(Provided)", which lacks the
    // space, are offered to the server; " (Provided)" is the suffix alone and is kept back like
    // the provided Greedy and Random.
    factory.registerType<FirstMoveMindra<0>>("Tester");
    factory.registerType<FirstMoveMindra<1>>("Alpha(Provided)");
    factory.registerType<FirstMoveMindra<2>>(" (Provided)");
    return true;
}();

const std::string BOB_EDGE_ID = "aaaaaaaa-0000-4000-8000-000000000001";
const std::string BOB_CORNER_ID = "aaaaaaaa-0000-4000-8000-000000000002";
const std::string GAME_ID = "bbbbbbbb-0000-4000-8000-000000000001";
const std::string REQUESTED_GAME_ID = "cccccccc-0000-4000-8000-000000000001";

// qWaitFor keeps processing events while it polls, so signals queued from the connection's threads
// reach the view; it returns false once timeoutMs passes without the condition holding.
bool waitFor(const std::function<bool()>& condition, int timeoutMs = 10000)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

QStringList itemTexts(const QComboBox* comboBox)
{
    QStringList texts;
    for (int i = 0; i < comboBox->count(); ++i) {
        texts << comboBox->itemText(i);
    }
    return texts;
}

// Reads each item's Qt::UserRole value, which the tests compare against collection indexes.
QList<int> itemData(const QComboBox* comboBox)
{
    QList<int> data;
    for (int i = 0; i < comboBox->count(); ++i) {
        data << comboBox->itemData(i, Qt::UserRole).toInt();
    }
    return data;
}

// Picks an item with the arrow keys, as a user does on a focused chooser.
void chooseItem(QComboBox* comboBox, const QString& text)
{
    // The 50-step cap turns a chooser that ignores the keys into a failed assertion instead of an
    // endless loop; key presses change the index the way a user's would, not as a programmatic
    // set.
    const int target = comboBox->findText(text);
    ASSERT_GE(target, 0) << text.toStdString();
    for (int step = 0; step < 50 && comboBox->currentIndex() != target; ++step) {
        QTest::keyClick(comboBox, comboBox->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
    }
    ASSERT_EQ(comboBox->currentIndex(), target);
}

void click(QAbstractButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

void doubleClickRow(QTableWidget* table, int row, int column)
{
    const QRect cell = table->visualItemRect(table->item(row, column));
    // A user's double-click is a click followed by the double-click event;
    // the test's double-click alone sends only the latter.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
}

// Fusion, Qt's default style, paints tab bars, tables and choosers partly on
// Qt's own pooled threads, handing the work over through a semaphore that
// ThreadSanitizer cannot see; the plain Windows style paints on this thread.
void usePlainStyle()
{
    // Setting the style only when it differs avoids replacing it on every SetUp.
    if (QApplication::style()->name().compare(QStringLiteral("windows"), Qt::CaseInsensitive) != 0) {
        QApplication::setStyle(QStringLiteral("Windows"));
    }
}

class GameSetupViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        usePlainStyle();
        // No parent: the fixture owns the view through the unique_ptr, and every game the view
        // emits is kept in displayed so tests can inspect it after the signal.
        view = std::make_unique<GameSetupView>(nullptr);
        QObject::connect(view.get(), &GameSetupView::onDisplayGame, view.get(),
                         [this](std::shared_ptr<SingleGame> game) { displayed.push_back(std::move(game)); });
        view->resize(700, 700);
        // The window must be shown and exposed before isVisible checks mean anything, since a
        // child of a hidden window reports not visible.
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    // The tab and the displayed games join their game threads as they go.
    void TearDown() override
    {
        view.reset();
        displayed.clear();
    }

    template <typename Widget> Widget* find(const char* name) const
    {
        auto* widget = view->findChild<Widget*>(QString::fromLatin1(name));
        // A missing widget is reported with its object name rather than left to a bare null
        // pointer.
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    QLineEdit* editor(const char* name) const { return find<QLineEdit>(name); }
    QLabel* label(const char* name) const { return find<QLabel>(name); }
    QComboBox* chooser(const char* name) const { return find<QComboBox>(name); }
    QPushButton* button(const char* name) const { return find<QPushButton>(name); }
    QTableWidget* table() const { return find<QTableWidget>("gameHistoryTable"); }
    QString status() const { return label("networkStatusLabel")->text(); }

    void fillForm(const QString& username, const QString& host, const QString& port)
    {
        QTest::keyClicks(editor("usernameEditor"), username);
        QTest::keyClicks(editor("hostEditor"), host);
        QTest::keyClicks(editor("portEditor"), port);
    }

    // Connects as alice and logs in.
    void connectToServer()
    {
        fillForm("alice", "127.0.0.1", QString::number(server.port()));
        click(button("connectDisconnectButton"));
        // The client speaks first, so the server answers only once the hello has arrived.
        ASSERT_TRUE(waitFor([&] { return !server.linesStartingWith("OTHELLO_HELLO").empty(); }));
        ASSERT_TRUE(server.sendLine("WELCOME @alice"));
        // The status already reads Connected before WELCOME, so the two-item white type chooser,
        // Local and Network, is what shows the login was handled.
        ASSERT_TRUE(
            waitFor([&] { return status() == "Connected" && chooser("whitePlayerTypeComboBox")->count() == 2; }));
    }

    // Connects, and asks the server for a game of the local Tester, black, against Bob's Edge.
    void startTesterAgainstBobsEdge()
    {
        connectToServer();
        announceAi(BOB_EDGE_ID, "Edge");
        // Tester is chosen for black while white switches to Network, whose chooser defaults to
        // Edge, the only network AI.
        chooseItem(chooser("blackPlayerLocalComboBox"), "Tester");
        chooseItem(chooser("whitePlayerTypeComboBox"), "Network");
        click(button("startGameButton"));
    }

    void announceAi(const std::string& aiId, const std::string& aiName)
    {
        // Counting first and waiting for one more item makes the helper return only after the view
        // has handled the line.
        const int before = chooser("whitePlayerNetworkComboBox")->count();
        ASSERT_TRUE(server.sendLine("AI_AVAILABLE \"" + aiId + "\" @bob \"" + aiName + "\""));
        ASSERT_TRUE(waitFor([&] { return chooser("whitePlayerNetworkComboBox")->count() == before + 1; }));
    }

    void withdrawAi(const std::string& aiId)
    {
        const int before = chooser("whitePlayerNetworkComboBox")->count();
        ASSERT_TRUE(server.sendLine("AI_UNAVAILABLE \"" + aiId + "\""));
        ASSERT_TRUE(waitFor([&] { return chooser("whitePlayerNetworkComboBox")->count() == before - 1; }));
    }

    QString rowText(int row, int column) const
    {
        const QTableWidgetItem* item = table()->item(row, column);
        return item != nullptr ? item->text() : QString();
    }

    // Plays white from the server's side until the game is over. The game
    // takes a network move only while it waits for one, after every earlier
    // move is recorded.
    testing::AssertionResult playRemoteWhite(const std::string& id, const std::shared_ptr<SingleGame>& game)
    {
        // A game's state count is its start position plus one per move, so after 3 moves the
        // helper waits for 4 states before the remote side replies.
        RemoteOthelloPlayer remote(server, id, false);
        return remote.playToTheEnd([](const std::function<bool()>& condition) { return waitFor(condition); },
                                   [&](int movesPlayed) {
                                       return waitFor([&] {
                                           return game->isWaitingForNetworkMove()
                                               && game->getStateCount() == static_cast<unsigned int>(movesPlayed) + 1;
                                       });
                                   });
    }

    ScriptedServer server;
    std::unique_ptr<GameSetupView> view;
    std::vector<std::shared_ptr<SingleGame>> displayed;
};

TEST_F(GameSetupViewTest, StartsDisconnectedWithLocalPlayersOnly)
{
    EXPECT_EQ(status(), "Disconnected");
    for (const char* name : {"usernameEditor", "hostEditor", "portEditor"}) {
        EXPECT_TRUE(editor(name)->isEnabled()) << name;
        EXPECT_TRUE(editor(name)->text().isEmpty()) << name;
    }
    EXPECT_EQ(button("connectDisconnectButton")->text(), "Connect");
    EXPECT_TRUE(button("connectDisconnectButton")->isEnabled());

    // The human comes first, then AI names by byte value: ' ' (0x20) before 'A', 'G', 'R' and 'T',
    // with item data 0 to 5 matching collection indexes.
    const QStringList localPlayers{"[Human Player]",    " (Provided)",       "Alpha(Provided)",
                                   "Greedy (Provided)", "Random (Provided)", "Tester"};
    for (const char* colour : {"black", "white"}) {
        const std::string prefix = std::string(colour) + "Player";
        EXPECT_EQ(itemTexts(chooser((prefix + "TypeComboBox").c_str())), QStringList{"Local"});
        QComboBox* local = chooser((prefix + "LocalComboBox").c_str());
        EXPECT_EQ(itemTexts(local), localPlayers) << colour;
        EXPECT_EQ(itemData(local), (QList<int>{0, 1, 2, 3, 4, 5}));
        EXPECT_EQ(local->currentIndex(), 0);
        EXPECT_TRUE(local->isVisible());
        // Six local players, and none over the network before any connection.
        EXPECT_EQ(label((prefix + "LocalAiCountLabel").c_str())->text(), "#: 6");
        EXPECT_EQ(label((prefix + "NetworkAiCountLabel").c_str())->text(), "#: 0");
        EXPECT_FALSE(chooser((prefix + "NetworkComboBox").c_str())->isVisible());
        EXPECT_FALSE(label((prefix + "NoNetworkPlayersLabel").c_str())->isVisible());
    }
    EXPECT_TRUE(button("startGameButton")->isEnabled());
    EXPECT_EQ(button("startGameButton")->text(), "Start Game");
    EXPECT_EQ(table()->columnCount(), 2);
    EXPECT_EQ(table()->horizontalHeaderItem(0)->text(), "#");
    EXPECT_EQ(table()->horizontalHeaderItem(1)->text(), "Players and Score");
    EXPECT_EQ(table()->rowCount(), 0);
}

// One invalid connection form and the full status line it must produce.
struct FormCase {
    const char* username;
    const char* host;
    const char* port;
    const char* status;
};

class GameSetupViewFormTest : public GameSetupViewTest, public testing::WithParamInterface<FormCase> {};

TEST_P(GameSetupViewFormTest, ShowsTheWrappersTextAfterTheStatus)
{
    fillForm(GetParam().username, GetParam().host, GetParam().port);
    click(button("connectDisconnectButton"));
    ASSERT_TRUE(waitFor([&] { return status() == GetParam().status; })) << status().toStdString();
    EXPECT_TRUE(editor("usernameEditor")->isEnabled());
    EXPECT_TRUE(button("connectDisconnectButton")->isEnabled());
    EXPECT_EQ(button("connectDisconnectButton")->text(), "Connect");
}

// Cases: a non-numeric port, 65536 one past the largest port, a username of only spaces, a hyphen
// in the username and a host of one space.
INSTANTIATE_TEST_SUITE_P(BadForms, GameSetupViewFormTest,
                         testing::Values(FormCase{"alice", "127.0.0.1", "port",
                                                  "Disconnected -- Invalid port number; must be between 0-65535"},
                                         FormCase{"alice", "127.0.0.1", "65536",
                                                  "Disconnected -- Invalid port number; must be between 0-65535"},
                                         FormCase{"  ", "127.0.0.1", "1", "Disconnected -- Must specify a username"},
                                         FormCase{"al-ice", "127.0.0.1", "1", "Disconnected -- Invalid username"},
                                         FormCase{"alice", " ", "1", "Disconnected -- Must specify a host"}));

TEST_F(GameSetupViewTest, RefusedConnectionEndsDisconnectedWithTheReason)
{
    // Only the prefix is checked below, because the reason for a refused connection comes from the
    // platform.
    const ClosedPort closedPort;
    fillForm("alice", "127.0.0.1", QString::number(closedPort.port()));
    click(button("connectDisconnectButton"));
    ASSERT_TRUE(waitFor([&] { return status().startsWith("Disconnected -- "); })) << status().toStdString();
    EXPECT_TRUE(editor("hostEditor")->isEnabled());
    EXPECT_TRUE(button("connectDisconnectButton")->isEnabled());
}

// A wrapper that cannot create its worker threads, as in a process out of resources.
class ThreadlessConnection : public Connection {
protected:
    std::thread createThread(std::function<void()>) override
    {
        // Throwing the same error std::thread uses when it cannot start a thread lets the test
        // predict the exact message below.
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    }
};

TEST_F(GameSetupViewTest, ConnectWithoutAWorkerThreadEndsDisconnectedWithTheReason)
{
    // Replacing view destroys the fixture's view; this one gets the failing connection and no
    // onDisplayGame handler, which the test does not need.
    view = std::make_unique<GameSetupView>(nullptr, std::make_shared<ThreadlessConnection>());
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));

    fillForm("alice", "127.0.0.1", "1");
    click(button("connectDisconnectButton"));

    // Checked right after the click without waiting, so the failure reaches the status line before
    // the click returns.
    EXPECT_EQ(status().toStdString(),
              "Disconnected -- Unable to connect: "
                  + std::make_error_code(std::errc::resource_unavailable_try_again).message());
    EXPECT_TRUE(editor("usernameEditor")->isEnabled());
    EXPECT_TRUE(button("connectDisconnectButton")->isEnabled());
}

TEST_F(GameSetupViewTest, ConnectingOffersTheUnprovidedLocalAisAndLocksTheForm)
{
    connectToServer();

    // Only AIs without the " (Provided)" suffix go to the server, so the count is 2, for
    // Alpha(Provided) and Tester.
    EXPECT_EQ(server.linesStartingWith("OTHELLO_HELLO").front(),
              "OTHELLO_HELLO  2 @alice \"Alpha(Provided)\" \"Tester\"");
    EXPECT_EQ(button("connectDisconnectButton")->text(), "Disconnect");
    EXPECT_TRUE(button("connectDisconnectButton")->isEnabled());
    EXPECT_FALSE(editor("usernameEditor")->isEnabled());
    EXPECT_FALSE(editor("portEditor")->isEnabled());
    EXPECT_EQ(itemTexts(chooser("blackPlayerTypeComboBox")), (QStringList{"Local", "Network"}));
    EXPECT_EQ(chooser("blackPlayerTypeComboBox")->currentIndex(), 0);
}

// Server bytes reach the status line inside the parser's reason; they are
// shown as they came, never read as markup.
TEST_F(GameSetupViewTest, StatusLineShowsMarkupFromTheServerAsTyped)
{
    connectToServer();

    // A quoted string with no command is sent, so the parser's reason carries these bytes to the
    // status line.
    ASSERT_TRUE(server.sendLine("\"<b>bold</b>\""));

    ASSERT_TRUE(waitFor([&] { return status().contains("<b>bold</b>"); })) << status().toStdString();
    EXPECT_EQ(label("networkStatusLabel")->textFormat(), Qt::PlainText);
}

TEST_F(GameSetupViewTest, NetworkChoiceWaitsForPlayersAndKeepsOneColourLocal)
{
    connectToServer();
    chooseItem(chooser("whitePlayerTypeComboBox"), "Network");
    EXPECT_TRUE(label("whitePlayerNoNetworkPlayersLabel")->isVisible());
    EXPECT_EQ(label("whitePlayerNoNetworkPlayersLabel")->text(), "Waiting for other players...");
    EXPECT_FALSE(chooser("whitePlayerLocalComboBox")->isVisible());
    EXPECT_FALSE(button("startGameButton")->isEnabled());

    announceAi(BOB_EDGE_ID, "Edge");
    EXPECT_FALSE(label("whitePlayerNoNetworkPlayersLabel")->isVisible());
    EXPECT_TRUE(chooser("whitePlayerNetworkComboBox")->isVisible());
    EXPECT_EQ(chooser("whitePlayerNetworkComboBox")->currentText(), "@bob - Edge");
    // Item data 0 is the network index of Edge, the first AI announced.
    EXPECT_EQ(itemData(chooser("blackPlayerNetworkComboBox")), QList<int>{0});
    EXPECT_EQ(label("blackPlayerNetworkAiCountLabel")->text(), "#: 1");
    EXPECT_EQ(label("whitePlayerNetworkAiCountLabel")->text(), "#: 1");
    EXPECT_TRUE(button("startGameButton")->isEnabled());

    chooseItem(chooser("blackPlayerTypeComboBox"), "Network");
    // Making black Network sends white back to Local, so at most one colour plays over the
    // network.
    EXPECT_EQ(chooser("whitePlayerTypeComboBox")->currentIndex(), 0);
    EXPECT_TRUE(chooser("whitePlayerLocalComboBox")->isVisible());
    EXPECT_FALSE(chooser("whitePlayerNetworkComboBox")->isVisible());
    EXPECT_TRUE(chooser("blackPlayerNetworkComboBox")->isVisible());
}

TEST_F(GameSetupViewTest, WithdrawnNetworkPlayersLeaveTheChoosers)
{
    connectToServer();
    announceAi(BOB_EDGE_ID, "Edge");
    announceAi(BOB_CORNER_ID, "Corner");
    chooseItem(chooser("whitePlayerTypeComboBox"), "Network");
    ASSERT_EQ(chooser("whitePlayerNetworkComboBox")->currentText(), "@bob - Edge");

    withdrawAi(BOB_EDGE_ID);
    EXPECT_EQ(itemTexts(chooser("whitePlayerNetworkComboBox")), QStringList{"@bob - Corner"});
    EXPECT_EQ(chooser("whitePlayerNetworkComboBox")->currentText(), "@bob - Corner");
    // Corner keeps network index 1 after Edge at 0 leaves; indexes are not renumbered.
    EXPECT_EQ(itemData(chooser("blackPlayerNetworkComboBox")), QList<int>{1});
    EXPECT_EQ(label("blackPlayerNetworkAiCountLabel")->text(), "#: 1");
    EXPECT_TRUE(button("startGameButton")->isEnabled());

    withdrawAi(BOB_CORNER_ID);
    EXPECT_TRUE(label("whitePlayerNoNetworkPlayersLabel")->isVisible());
    EXPECT_FALSE(chooser("whitePlayerNetworkComboBox")->isVisible());
    // With no network player left for the Network choice, starting a game is refused.
    EXPECT_FALSE(button("startGameButton")->isEnabled());
    EXPECT_EQ(label("whitePlayerNetworkAiCountLabel")->text(), "#: 0");
    EXPECT_EQ(chooser("blackPlayerNetworkComboBox")->count(), 0);
}

TEST_F(GameSetupViewTest, DisconnectingReturnsBothColoursToLocal)
{
    connectToServer();
    announceAi(BOB_EDGE_ID, "Edge");
    chooseItem(chooser("whitePlayerTypeComboBox"), "Network");

    click(button("connectDisconnectButton"));
    // The status line changes first, then the player collection empties.
    ASSERT_TRUE(waitFor([&] {
        return status() == "Disconnected" && chooser("whitePlayerNetworkComboBox")->count() == 0;
    })) << status().toStdString();

    for (const char* colour : {"black", "white"}) {
        const std::string prefix = std::string(colour) + "Player";
        EXPECT_EQ(itemTexts(chooser((prefix + "TypeComboBox").c_str())), QStringList{"Local"}) << colour;
        EXPECT_TRUE(chooser((prefix + "LocalComboBox").c_str())->isVisible()) << colour;
        EXPECT_EQ(chooser((prefix + "NetworkComboBox").c_str())->count(), 0) << colour;
        EXPECT_FALSE(chooser((prefix + "NetworkComboBox").c_str())->isVisible()) << colour;
        EXPECT_FALSE(label((prefix + "NoNetworkPlayersLabel").c_str())->isVisible()) << colour;
        EXPECT_EQ(label((prefix + "NetworkAiCountLabel").c_str())->text(), "#: 0") << colour;
    }
    EXPECT_TRUE(editor("usernameEditor")->isEnabled());
    EXPECT_EQ(button("connectDisconnectButton")->text(), "Connect");
    EXPECT_TRUE(button("startGameButton")->isEnabled());
    // The server side also sees the socket close.
    EXPECT_TRUE(waitFor([&] { return !server.isClientConnected(); }));
}

TEST_F(GameSetupViewTest, NetworkGameWaitsForTheServerAndIsPlayedToItsEnd)
{
    startTesterAgainstBobsEdge();

    ASSERT_TRUE(waitFor([&] { return !server.linesStartingWith("GAME_START ").empty(); }));
    // The request names game index 0, the opponent's AI id and the local player; until
    // GAME_STARTED answers it, the game has no row and no tab.
    EXPECT_EQ(server.linesStartingWith("GAME_START ").front(),
              "GAME_START 0 \"" + BOB_EDGE_ID + "\" WHITE @alice \"Tester\"");
    // Unconfirmed, the game neither plays nor shows. Lines are handled in
    // order, so once an AI announced later is listed, a game that started
    // on its own would have shown, as a local game does at once.
    announceAi(BOB_CORNER_ID, "Corner");
    EXPECT_EQ(table()->rowCount(), 0);
    EXPECT_TRUE(displayed.empty());
    EXPECT_TRUE(server.linesStartingWith("GAME_MOVE").empty());

    ASSERT_TRUE(server.sendLine("GAME_STARTED 0 \"" + GAME_ID + "\""));
    ASSERT_TRUE(waitFor([&] { return displayed.size() == 1; }));
    ASSERT_EQ(table()->rowCount(), 1);
    // The first column shows the game index plus one.
    EXPECT_EQ(rowText(0, 0), "1");
    EXPECT_TRUE(rowText(0, 1).startsWith("Tester vs. @bob - Edge (")) << rowText(0, 1).toStdString();

    ASSERT_TRUE(playRemoteWhite(GAME_ID, displayed.front()));

    ASSERT_TRUE(waitFor([&] { return !server.linesStartingWith("GAME_ENDED").empty(); }));
    // The client reports the end exactly once, and the row then adds the final black-white score
    // from the game's last state.
    EXPECT_EQ(server.linesStartingWith("GAME_ENDED"), std::vector<std::string>{"GAME_ENDED \"" + GAME_ID + "\""});
    ASSERT_TRUE(waitFor([&] { return rowText(0, 1).endsWith(" (ended)"); })) << rowText(0, 1).toStdString();
    const GridoraState* last = displayed.front()->getLastState()->getGridoraState();
    EXPECT_EQ(rowText(0, 1).toStdString(),
              "Tester vs. @bob - Edge (" + std::to_string(last->blackScore()) + "-" + std::to_string(last->whiteScore())
                  + ") (ended)");
}

TEST_F(GameSetupViewTest, RequestedGameIsPlayedByTheLocalAiWithoutATab)
{
    connectToServer();
    // The server asks the local Tester to play black against carol's Edge; the view starts the
    // game without emitting it, and Tester moves at once.
    ASSERT_TRUE(server.sendLine("GAME_REQUEST \"" + REQUESTED_GAME_ID + "\" \"Tester\" BLACK @carol \"Edge\""));

    ASSERT_TRUE(waitFor([&] { return !server.linesStartingWith("GAME_MOVE \"" + REQUESTED_GAME_ID + "\"").empty(); }));
    ASSERT_EQ(table()->rowCount(), 1);
    EXPECT_EQ(rowText(0, 0), "1");
    // Black's first move places one disc and flips one, turning 2-2 into 4-1.
    EXPECT_TRUE(waitFor([&] { return rowText(0, 1) == "Tester vs. @carol - Edge (4-1)"; }))
        << rowText(0, 1).toStdString();
    EXPECT_TRUE(displayed.empty());

    // Double-clicking the row emits the requested game, marked as not launched locally.
    doubleClickRow(table(), 0, 1);
    ASSERT_EQ(displayed.size(), 1U);
    EXPECT_EQ(displayed.front()->getGameIndex(), 0);
    EXPECT_FALSE(displayed.front()->isLaunchedLocally());

    // Disconnecting ends the unfinished game, and its row is marked canceled.
    click(button("connectDisconnectButton"));
    EXPECT_TRUE(waitFor([&] { return rowText(0, 1) == "Tester vs. @carol - Edge (4-1) (canceled)"; }))
        << rowText(0, 1).toStdString();
}

// A game waiting for the server's confirmation is overtaken by a local game:
// rows stay in index order, each finds its own game, and a repeated
// confirmation adds neither a row nor a tab.
TEST_F(GameSetupViewTest, GamesAnnouncedOutOfOrderKeepOneRowEachInIndexOrder)
{
    connectToServer();
    announceAi(BOB_EDGE_ID, "Edge");
    chooseItem(chooser("whitePlayerTypeComboBox"), "Network");
    // The network game takes index 0 but waits unconfirmed, so the local game started next gets
    // index 1 and, shown as row "2", is the only row.
    click(button("startGameButton"));
    ASSERT_TRUE(waitFor([&] { return !server.linesStartingWith("GAME_START ").empty(); }));

    chooseItem(chooser("whitePlayerTypeComboBox"), "Local");
    click(button("startGameButton"));
    ASSERT_EQ(table()->rowCount(), 1);
    EXPECT_EQ(rowText(0, 0), "2");
    EXPECT_EQ(rowText(0, 1), "[Human Player] vs. [Human Player] (2-2)");
    // The local game is emitted at once, without waiting for the server.
    ASSERT_EQ(displayed.size(), 1U);
    const std::shared_ptr<SingleGame> localGame = displayed.front();
    EXPECT_EQ(localGame->getGameIndex(), 1);

    ASSERT_TRUE(server.sendLine("GAME_STARTED 0 \"" + GAME_ID + "\""));
    // Confirming index 0 inserts its row above the local game's row, keeping rows sorted by index,
    // and emits the network game.
    ASSERT_TRUE(waitFor([&] { return table()->rowCount() == 2; }));
    EXPECT_EQ(rowText(0, 0), "1");
    EXPECT_EQ(rowText(0, 1), "[Human Player] vs. @bob - Edge (2-2)");
    EXPECT_EQ(rowText(1, 0), "2");
    EXPECT_EQ(rowText(1, 1), "[Human Player] vs. [Human Player] (2-2)");
    ASSERT_EQ(displayed.size(), 2U);
    EXPECT_EQ(displayed.back()->getGameIndex(), 0);

    // The local game's first move updates its own row, now the second.
    const auto [x, y] = firstValidMove(*localGame->getLastState()->getGridoraState());
    ASSERT_TRUE(waitFor([&] { return localGame->isWaitingForHumanMove(); }));
    localGame->handleCellClick(x, y);
    ASSERT_TRUE(waitFor([&] { return localGame->getStateCount() == 2; }));
    EXPECT_TRUE(waitFor([&] { return rowText(1, 1) == "[Human Player] vs. [Human Player] (4-1)"; }))
        << rowText(1, 1).toStdString();
    EXPECT_EQ(rowText(0, 1), "[Human Player] vs. @bob - Edge (2-2)");

    // Row 1 gives game 1, and both columns of row 0 give game 0, emitted twice as the very same
    // object, so five games in all.
    doubleClickRow(table(), 1, 0);
    doubleClickRow(table(), 0, 1);
    doubleClickRow(table(), 0, 0);
    ASSERT_EQ(displayed.size(), 5U);
    EXPECT_EQ(displayed[2]->getGameIndex(), 1);
    EXPECT_EQ(displayed[3]->getGameIndex(), 0);
    EXPECT_EQ(displayed[4], displayed[3]);

    // Lines are handled in order, so once the AI that follows is listed the
    // repeated confirmation has been dealt with.
    ASSERT_TRUE(server.sendLine("GAME_STARTED 0 \"" + GAME_ID + "\""));
    announceAi(BOB_CORNER_ID, "Corner");
    EXPECT_EQ(table()->rowCount(), 2);
    EXPECT_EQ(displayed.size(), 5U);
}

// The client's thread waits for this thread to handle each status report; the
// tab closing while the login's report is on its way must not leave the two
// threads waiting for each other.
TEST_F(GameSetupViewTest, ClosingWhileTheLoginIsReportedEndsPromptly)
{
    // Each round connects afresh, so the server counts round + 1 connections; the status reads
    // Connected before WELCOME is sent, and the view is replaced right after, while the login
    // report may still be on its way.
    for (int round = 0; round < 5; ++round) {
        fillForm("alice", "127.0.0.1", QString::number(server.port()));
        click(button("connectDisconnectButton"));
        ASSERT_TRUE(waitFor([&] {
            return server.connectionCount() == static_cast<std::size_t>(round) + 1 && status() == "Connected";
        }));
        ASSERT_TRUE(server.sendLine("WELCOME @alice"));

        // Assigning a new view destroys the old one, which must close its connection; the new view
        // is never connected.
        view = std::make_unique<GameSetupView>(nullptr);

        ASSERT_TRUE(waitFor([&] { return !server.isClientConnected(); })) << round;
    }
}

// Closing while connected, with a network game waiting for the server's move and a game
// between two local AIs going on with a game tab that its thread waits for after every
// move: the setup tab goes first, as in the window, then the game tab; every thread lets
// go, and the connection is closed.
TEST_F(GameSetupViewTest, ClosingWhileConnectedAndGamesRunEndsPromptly)
{
    startTesterAgainstBobsEdge();
    ASSERT_TRUE(server.waitForLinesStartingWith("GAME_START "));
    ASSERT_TRUE(server.sendLine("GAME_STARTED 0 \"" + GAME_ID + "\""));
    // The server never sends Edge's move, so this game stays waiting on the network until the view
    // closes.
    ASSERT_TRUE(waitFor([&] { return displayed.size() == 1 && displayed.front()->isWaitingForNetworkMove(); }));

    chooseItem(chooser("whitePlayerTypeComboBox"), "Local");
    chooseItem(chooser("blackPlayerLocalComboBox"), "Greedy (Provided)");
    chooseItem(chooser("whitePlayerLocalComboBox"), "Random (Provided)");
    click(button("startGameButton"));
    ASSERT_TRUE(waitFor([&] { return displayed.size() == 2; }));
    // The tab holds the local game, and more than two states means the AIs are already playing.
    auto gameTab = std::make_unique<SingleGameView>(displayed.back(), nullptr);
    const std::weak_ptr<SingleGame> watchedLocalGame = displayed.back();
    ASSERT_TRUE(waitFor([&] { return displayed.back()->getStateCount() > 2; }));
    // Dropping the test's own references lets the expiry checks below show whether the view and
    // the tab let go of the game.
    displayed.clear();

    view.reset();
    // Destroying the view does not release the local game while its tab still holds it; destroying
    // the tab then frees it.
    EXPECT_FALSE(watchedLocalGame.expired());
    gameTab.reset();

    EXPECT_TRUE(watchedLocalGame.expired());
    EXPECT_TRUE(waitFor([&] { return !server.isClientConnected(); }));
}

TEST_F(GameSetupViewTest, RowsCanBeNeitherSelectedNorEdited)
{
    // The default choices start a game between two human players, adding one row.
    click(button("startGameButton"));
    ASSERT_EQ(table()->rowCount(), 1);
    for (int column = 0; column < 2; ++column) {
        // Exactly ItemIsEnabled: no selection and no editing flags.
        EXPECT_EQ(table()->item(0, column)->flags(), Qt::ItemIsEnabled) << column;
    }
}

} // namespace
