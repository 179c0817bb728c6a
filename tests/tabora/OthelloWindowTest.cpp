/*
 * Drives OthelloWindow through real Qt input under GoogleTest. Each test builds a fresh window,
 * takes its QTabWidget and the GameSetupView in tab 0, keeps every game that view emits through
 * onDisplayGame, and shows the window. Tests then click, press keys and double-click as a user
 * would, waiting with QTest::qWaitFor while game threads and queued signals catch up. They check
 * tab titles, labels, history rows and focus. TearDown destroys the window before releasing the
 * kept games.
 */
#include "OthelloWindow.hpp"

#include "GameSetupView.hpp"
#include "GridoraState.hpp"
#include "OthelloMoves.hpp"
#include "SingleGame.hpp"
#include "SingleGameState.hpp"
#include "SingleGameView.hpp"

#include <QApplication>
#include <QComboBox>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#ifndef TILVANE_EXPECTED_BUILD_ID
// An empty default makes the first test expect no version label; a build that defines this macro
// expects the label instead.
#define TILVANE_EXPECTED_BUILD_ID ""
#endif

namespace {

bool waitFor(const std::function<bool()>& condition, int timeoutMs = 10000)
{
    // qWaitFor keeps processing events while it polls, so queued updates from game threads reach
    // the widgets; it returns false once the timeout passes.
    return QTest::qWaitFor(condition, timeoutMs);
}

QPushButton* buttonWithText(QWidget* root, const QString& text)
{
    // findChildren searches recursively, so this returns the first matching button anywhere under
    // root, or nullptr when none matches.
    for (QPushButton* button : root->findChildren<QPushButton*>()) {
        if (button->text() == text) {
            return button;
        }
    }
    return nullptr;
}

QLabel* labelStartingWith(QWidget* root, const QString& text)
{
    for (QLabel* label : root->findChildren<QLabel*>()) {
        // Matches a prefix because these labels carry a changing tail, such as "State #5 of 5
        // (ended)".
        if (label->text().startsWith(text)) {
            return label;
        }
    }
    return nullptr;
}

// Fusion, Qt's default style, paints tab bars, tables and choosers partly on
// Qt's own pooled threads, handing the work over through a semaphore that
// ThreadSanitizer cannot see; the plain Windows style paints on this thread.
void usePlainStyle()
{
    // Compares case-insensitively, so the style is replaced only when it is not already the plain
    // one.
    if (QApplication::style()->name().compare(QStringLiteral("windows"), Qt::CaseInsensitive) != 0) {
        QApplication::setStyle(QStringLiteral("Windows"));
    }
}

class OthelloWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        usePlainStyle();
        window = std::make_unique<OthelloWindow>();
        tabs = window->findChild<QTabWidget*>();
        ASSERT_NE(tabs, nullptr);
        setupView = qobject_cast<GameSetupView*>(tabs->widget(0));
        ASSERT_NE(setupView, nullptr);
        // With setupView as the context, the connection ends when the view is destroyed. The kept
        // shared_ptr holds each game until TearDown.
        QObject::connect(setupView, &GameSetupView::onDisplayGame, setupView,
                         [this](std::shared_ptr<SingleGame> game) { displayed.push_back(std::move(game)); });
        window->show();
        // Waiting for exposure lets clicks and focus checks act on a mapped window.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
    }

    // The window and the displayed games join their game threads as they go.
    void TearDown() override
    {
        // The window goes first, while the kept games are still owned here; the games are released
        // after it.
        window.reset();
        displayed.clear();
    }

    template <typename Widget> Widget* find(const char* name) const
    {
        // The lookup is by object name, anywhere under the setup view. EXPECT rather than ASSERT
        // is used because an ASSERT cannot return a value, so a failed lookup yields nullptr.
        auto* widget = setupView->findChild<Widget*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    // Picks an item with the arrow keys, as a user does on a focused chooser.
    static void chooseItem(QComboBox* comboBox, const QString& text)
    {
        const int target = comboBox->findText(text);
        ASSERT_GE(target, 0);
        // Each key press moves one step toward the target; from index 0 to index 2, for example,
        // that is two Key_Down presses. The cap of 50 ends the loop if a press does not move the
        // index.
        for (int step = 0; step < 50 && comboBox->currentIndex() != target; ++step) {
            QTest::keyClick(comboBox, comboBox->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
        }
    }

    // Clicks the middle of cell (x, y) on the board of a game tab.
    static void clickCell(QWidget* gamePage, int x, int y)
    {
        auto* board = gamePage->findChild<QGraphicsView*>();
        ASSERT_NE(board, nullptr);
        // This assumes 8.5 cells span 100 scene units, with a quarter-cell margin before cell 0.
        // That puts a cell's middle at x + 0.75; for x = 3 it gives about 11.76 * 3.75 ≈ 44.1.
        const double cell = 100.0 / 8.5;
        const QPointF centre(cell * (x + 0.75), cell * (y + 0.75));
        // mapFromScene turns the scene point into viewport pixels, so the click follows whatever
        // scaling the view has.
        QTest::mouseClick(board->viewport(), Qt::LeftButton, Qt::NoModifier, board->mapFromScene(centre));
    }

    // Plays black by clicking the first legal cell whenever the game waits for
    // black's click, until the game is over.
    static void playBlackByClicks(QWidget* gamePage, SingleGame& game)
    {
        // Caps the loop at 64, the number of cells on the 8x8 board.
        for (int move = 0; move < 64 && !game.isEnded(); ++move) {
            ASSERT_TRUE(waitFor([&] { return game.isEnded() || game.isWaitingForHumanMove(); }));
            if (game.isEnded()) {
                break;
            }
            // The count taken before the click lets the later wait see that the click was taken.
            const unsigned int recorded = game.getStateCount();
            const auto [x, y] = firstValidMove(*game.getLastState()->getGridoraState());
            clickCell(gamePage, x, y);
            // Waiting for the count to grow keeps the next round from seeing the same waiting
            // state and clicking a second time.
            ASSERT_TRUE(waitFor([&] { return game.getStateCount() > recorded; }));
        }
        ASSERT_TRUE(waitFor([&] { return game.isEnded(); }));
    }

    std::unique_ptr<OthelloWindow> window;
    QTabWidget* tabs = nullptr;
    GameSetupView* setupView = nullptr;
    std::vector<std::shared_ptr<SingleGame>> displayed;
};

TEST_F(OthelloWindowTest, ShowsItsTitleBuildAndTheFocusedSetupTab)
{
    EXPECT_EQ(window->windowTitle(), "Valdro Ostmere - Tilvane");
    ASSERT_EQ(tabs->count(), 1);
    EXPECT_EQ(tabs->tabText(0), "Setup");
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_TRUE(waitFor([&] { return QApplication::focusWidget() == setupView; }));

    // substr keeps the first 8 characters, or the whole id when it is shorter.
    const std::string buildId = TILVANE_EXPECTED_BUILD_ID;
    const auto* versionLabel = window->findChild<QLabel*>(QStringLiteral("versionLabel"));
    if (buildId.empty()) {
        EXPECT_EQ(versionLabel, nullptr);
    } else {
        ASSERT_NE(versionLabel, nullptr);
        EXPECT_EQ(versionLabel->text().toStdString(), "(Build " + buildId.substr(0, 8) + ")");
    }
}

// The offscreen screen is 800 pixels high: 750 high, (750 - 250) * 1.2 + 50 wide.
TEST_F(OthelloWindowTest, TakesItsMinimumSizeFromTheScreenHeight)
{
    ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry().height(), 800);
    EXPECT_EQ(window->minimumSize(), QSize(650, 750));
}

TEST_F(OthelloWindowTest, LocalGameIsPlayedByClicksSteppedThroughAndItsTabsClosed)
{
    // Making white the Greedy AI leaves black to the human, which playBlackByClicks plays.
    chooseItem(find<QComboBox>("whitePlayerLocalComboBox"), QStringLiteral("Greedy (Provided)"));
    QTest::mouseClick(find<QPushButton>("startGameButton"), Qt::LeftButton);

    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(1), "Game 1");
    EXPECT_EQ(tabs->currentIndex(), 1);
    ASSERT_EQ(displayed.size(), 1U);
    QWidget* gamePage = tabs->widget(1);
    ASSERT_NE(qobject_cast<SingleGameView*>(gamePage), nullptr);

    playBlackByClicks(gamePage, *displayed.front());

    const QString count = QString::number(displayed.front()->getStateCount());
    // The label updates through the event loop after the game ends, so this waits for "State #N of
    // N", with N the final state count.
    ASSERT_TRUE(waitFor([&] { return labelStartingWith(gamePage, "State #" + count + " of " + count) != nullptr; }));
    EXPECT_EQ(labelStartingWith(gamePage, "State #")->text(), "State #" + count + " of " + count + " (ended)");
    EXPECT_NE(labelStartingWith(gamePage, "Game Over!"), nullptr);
    auto* table = find<QTableWidget>("gameHistoryTable");
    EXPECT_TRUE(waitFor([&] { return table->item(0, 1)->text().endsWith(" (ended)"); }));
    EXPECT_TRUE(table->item(0, 1)->text().startsWith("[Human Player] vs. Greedy (Provided) ("));

    // Stepping back one state shows N - 1 and hides the game-over label; ">" then returns to N.
    QTest::mouseClick(buttonWithText(gamePage, "<"), Qt::LeftButton);
    const QString previous = QString::number(displayed.front()->getStateCount() - 1);
    EXPECT_EQ(labelStartingWith(gamePage, "State #")->text(), "State #" + previous + " of " + count + " (ended)");
    EXPECT_EQ(labelStartingWith(gamePage, "Game Over!"), nullptr);
    QTest::mouseClick(buttonWithText(gamePage, ">"), Qt::LeftButton);
    EXPECT_EQ(labelStartingWith(gamePage, "State #")->text(), "State #" + count + " of " + count + " (ended)");

    // A double-click on the row opens a second tab of the same game.
    tabs->setCurrentIndex(0);
    const QRect row = table->visualItemRect(table->item(0, 0));
    // A plain click comes before the double-click, in the same order a user's would.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(2), "Game 1");
    EXPECT_EQ(tabs->currentIndex(), 2);
    // QPointer turns null once the widget is destroyed, which lets the end of this test check when
    // the closed view goes.
    QPointer<QWidget> secondPage = tabs->widget(2);

    // "Close" removes its own tab and moves the focus to the tab now current.
    QTest::mouseClick(buttonWithText(secondPage, "Close"), Qt::LeftButton);
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->widget(1), gamePage);
    EXPECT_TRUE(waitFor([&] { return QApplication::focusWidget() == tabs->currentWidget(); }));

    // A middle press removes a game tab without touching the focus; the
    // setup tab stays whatever is pressed.
    tabs->setCurrentIndex(0);
    setupView->setFocus();
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == setupView; }));
    QTest::mousePress(tabs->tabBar(), Qt::MiddleButton, Qt::NoModifier, tabs->tabBar()->tabRect(1).center());
    // This second press lands on index 0, the setup tab, after the game tab has been removed.
    QTest::mousePress(tabs->tabBar(), Qt::MiddleButton, Qt::NoModifier, tabs->tabBar()->tabRect(0).center());
    ASSERT_EQ(tabs->count(), 1);
    EXPECT_EQ(tabs->widget(0), setupView);
    EXPECT_EQ(QApplication::focusWidget(), setupView);

    // Closed views live on with their games until the window goes.
    EXPECT_FALSE(secondPage.isNull());
    window.reset();
    EXPECT_TRUE(secondPage.isNull());
}

TEST_F(OthelloWindowTest, DisplayingAGameTwiceOpensTwoTabsTitledAfterItsIndex)
{
    // Each start click emits a new game, indexed 1 and then 2.
    QTest::mouseClick(find<QPushButton>("startGameButton"), Qt::LeftButton);
    QTest::mouseClick(find<QPushButton>("startGameButton"), Qt::LeftButton);
    ASSERT_EQ(displayed.size(), 2U);

    // Displaying the second game again adds a further tab with the same title and makes that tab
    // current.
    window->displayGame(displayed.back());

    ASSERT_EQ(tabs->count(), 4);
    EXPECT_EQ(tabs->tabText(1), "Game 1");
    EXPECT_EQ(tabs->tabText(2), "Game 2");
    EXPECT_EQ(tabs->tabText(3), "Game 2");
    EXPECT_EQ(tabs->currentIndex(), 3);
}

} // namespace
