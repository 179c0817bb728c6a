/*
 * Builds the main window: a tab widget whose first tab is the setup view, one further tab for each
 * displayed game, and an optional build label beneath. Each display request from the setup view
 * opens a new game tab, and a game view's close request only takes its tab off the bar.
 */
#include "OthelloWindow.hpp"

#include "CustomTabWidget.hpp"
#include "GameSetupView.hpp"
#include "SingleGame.hpp"
#include "SingleGameView.hpp"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <sstream>
#include <string>

#ifndef TILVANE_BUILD_ID
// Without a build id, formatVersion returns empty text and no label is added.
#define TILVANE_BUILD_ID ""
#endif

namespace {

const char* const MAIN_WINDOW_TITLE = "Valdro Ostmere - Tilvane";

std::string formatVersion()
{
    std::string buildId = TILVANE_BUILD_ID;
    // At most the first 8 characters of the id are shown; a 40-character id is cut to 8.
    if (buildId.size() > 8) {
        buildId.resize(8);
    }
    if (buildId.empty()) {
        return {};
    }
    return "(Build " + buildId + ")";
}

std::string formatGameTabTitle(int gameIndex)
{
    std::ostringstream title;
    title << "Game " << gameIndex + 1;
    return title.str();
}

} // namespace

OthelloWindow::OthelloWindow() : QMainWindow(nullptr)
{
    const int desktopHeight = QGuiApplication::primaryScreen()->availableGeometry().height();
    // The height is at most 850 and leaves 50 pixels of the available screen height. The width
    // follows from it: 850 gives (850 - 250) * 1.2 + 50 = 770.
    const int desiredHeight = std::min(850, desktopHeight - 50);
    const int desiredWidth = static_cast<int>((desiredHeight - 250.0) * 1.2 + 50.0);
    setMinimumSize(desiredWidth, desiredHeight);
    setWindowTitle(QString::fromUtf8(MAIN_WINDOW_TITLE));
    buildUi();
}

void OthelloWindow::displayGame(std::shared_ptr<SingleGame> game)
{
    const int gameIndex = game->getGameIndex();
    // Each call makes a new view, so a game displayed twice gets two tabs.
    auto* singleGameView = new SingleGameView(std::move(game), nullptr);
    connect(singleGameView, &SingleGameView::onGameClosed, this, &OthelloWindow::onSingleGameClosed);
    // Tab titles count games from one, e.g. index 0 gives "Game 1".
    const int tabIndex = tabWidget->addTab(singleGameView, QString::fromStdString(formatGameTabTitle(gameIndex)));
    tabWidget->setCurrentIndex(tabIndex);
}

void OthelloWindow::buildUi()
{
    auto* centralWidget = new QWidget(nullptr);
    auto* gridLayout = new QGridLayout(nullptr);
    tabWidget = new CustomTabWidget(nullptr);

    // Parented to the tab widget from the start; the addTab call below makes it the first page.
    auto* gameSetupView = new GameSetupView(tabWidget);
    connect(gameSetupView, &GameSetupView::onDisplayGame, this, &OthelloWindow::displayGame);
    tabWidget->addTab(gameSetupView, QStringLiteral("Setup"));

    gridLayout->addWidget(tabWidget, 0, 0, 1, 1);
    gridLayout->setRowStretch(0, 1);
    gridLayout->setColumnStretch(0, 1);

    const std::string version = formatVersion();
    if (!version.empty()) {
        auto* versionLabel = new QLabel(QString::fromStdString(version), nullptr);
        versionLabel->setObjectName(QStringLiteral("versionLabel"));
        gridLayout->addWidget(versionLabel, 1, 0, 1, 1, Qt::AlignRight);
    }

    centralWidget->setLayout(gridLayout);
    setCentralWidget(centralWidget);

    tabWidget->setCurrentIndex(0);
    gameSetupView->setFocus();
}

void OthelloWindow::onSingleGameClosed(SingleGameView* singleGameView)
{
    const int tabIndex = tabWidget->indexOf(singleGameView);
    if (tabIndex < 0) {
        return;
    }
    // The view is only taken off the tab bar; it keeps sharing its game until
    // the window goes.
    tabWidget->removeTab(tabIndex);
    // Gives focus to whichever page the tab widget now shows.
    if (QWidget* page = tabWidget->currentWidget()) {
        page->setFocus();
    }
}
