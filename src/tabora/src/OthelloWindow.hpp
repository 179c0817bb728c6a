#pragma once

#include <QMainWindow>

#include <memory>

class CustomTabWidget;
class SingleGame;
class SingleGameView;

// The main window: the setup tab first, then one tab per displayed game, and
// the build under the tabs.
class OthelloWindow : public QMainWindow {
    Q_OBJECT

public:
    OthelloWindow();

public slots:
    // Opens a further tab for the game, also when it already has one.
    void displayGame(std::shared_ptr<SingleGame> game);

private:
    void buildUi();
    void onSingleGameClosed(SingleGameView* singleGameView);

    CustomTabWidget* tabWidget = nullptr;
};
