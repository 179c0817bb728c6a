/*
 * Checks that a middle press on a CustomTabWidget's tab bar removes a game tab but never the Setup
 * tab, and leaves focus and the removed page alone. It also checks that the widget's event filter
 * consumes every middle press on its bar and nothing else. Each test builds a fresh widget with
 * Setup, Game 1 and Game 2 tabs. It shows the widget and waits until the Setup line edit has
 * focus, so later focus checks mean something.
 */
#include "CustomTabWidget.hpp"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QStyle>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Fusion, Qt's default style, paints tab bars, tables and choosers partly on
// Qt's own pooled threads, handing the work over through a semaphore that
// ThreadSanitizer cannot see; the plain Windows style paints on this thread.
void usePlainStyle()
{
    if (QApplication::style()->name().compare(QStringLiteral("windows"), Qt::CaseInsensitive) != 0) {
        QApplication::setStyle(QStringLiteral("Windows"));
    }
}

class CustomTabWidgetTest : public testing::Test {
protected:
    void SetUp() override
    {
        usePlainStyle();
        tabs = std::make_unique<CustomTabWidget>(nullptr);
        setupPage = new QLineEdit(nullptr);
        tabs->addTab(setupPage, QStringLiteral("Setup"));
        firstGame = new QWidget(nullptr);
        tabs->addTab(firstGame, QStringLiteral("Game 1"));
        secondGame = new QWidget(nullptr);
        tabs->addTab(secondGame, QStringLiteral("Game 2"));
        tabs->resize(600, 400);
        tabs->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(tabs.get()));
        tabs->activateWindow();
        setupPage->setFocus();
        // qWaitFor polls for up to 5000 ms; without focus here, the focus expectation after the
        // press would test nothing.
        ASSERT_TRUE(QTest::qWaitFor([&] { return setupPage->hasFocus(); }, 5000));
    }

    void middlePress(const QPoint& position)
    {
        QTest::mousePress(tabs->tabBar(), Qt::MiddleButton, Qt::NoModifier, position);
    }

    std::unique_ptr<CustomTabWidget> tabs;
    QLineEdit* setupPage = nullptr;
    // A QPointer turns null if its widget is deleted, which lets a test see whether a removed page
    // still exists.
    QPointer<QWidget> firstGame;
    QPointer<QWidget> secondGame;
};

TEST_F(CustomTabWidgetTest, MiddlePressRemovesAGameTabAndLeavesFocusAndPageAlone)
{
    // Index 2 is Game 2, so Game 1 should stay at index 1 with two tabs left.
    middlePress(tabs->tabBar()->tabRect(2).center());

    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(1), "Game 1");
    EXPECT_TRUE(setupPage->hasFocus());
    EXPECT_FALSE(secondGame.isNull());
}

TEST_F(CustomTabWidgetTest, MiddlePressOnTheSetupTabOrBesideTheTabsRemovesNothing)
{
    middlePress(tabs->tabBar()->tabRect(0).center());
    // The bar is as wide as its tabs; widened, it has room beside them.
    QTabBar* bar = tabs->tabBar();
    // Without expanding, tabs keep their natural width, so 100 pixels past the last tab's right
    // edge is empty bar, as the tabAt check of -1 confirms.
    bar->setExpanding(false);
    bar->resize(bar->tabRect(2).right() + 100, bar->height());
    ASSERT_EQ(bar->tabAt(QPoint(bar->width() - 2, bar->height() / 2)), -1);
    middlePress(QPoint(bar->width() - 2, bar->height() / 2));

    EXPECT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->currentIndex(), 0);
}

TEST_F(CustomTabWidgetTest, EveryMiddlePressOnTheTabBarIsConsumed)
{
    const QPointF besideTheTabs(tabs->tabBar()->width() - 2, tabs->tabBar()->height() / 2);
    QMouseEvent middle(QEvent::MouseButtonPress, besideTheTabs, tabs->tabBar()->mapToGlobal(besideTheTabs),
                       Qt::MiddleButton, Qt::MiddleButton, Qt::NoModifier);
    QMouseEvent left(QEvent::MouseButtonPress, besideTheTabs, tabs->tabBar()->mapToGlobal(besideTheTabs),
                     Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);

    // Only the middle press on the bar returns true, even beside the tabs; a left press still
    // reaches the bar, and a middle press on another object passes through.
    EXPECT_TRUE(tabs->eventFilter(tabs->tabBar(), &middle));
    EXPECT_FALSE(tabs->eventFilter(tabs->tabBar(), &left));
    EXPECT_FALSE(tabs->eventFilter(setupPage, &middle));
}

} // namespace
