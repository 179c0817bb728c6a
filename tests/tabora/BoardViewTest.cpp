/*
 * Checks BoardView against a fixed 100-by-100 scene, whose grid has a quarter-cell margin on each
 * side and eight cells 100/8.5 units wide. FixedBoard and FixedState feed it positions cell by
 * cell. The helpers count visible items and probe each cell by tile fill, and the tests confirm
 * that updates change visibility, never the scene's item list. A shown fixture sizes the widget so
 * scene lines fall on whole pixels. That lets the press cases hit cell boundaries exactly, and the
 * stretch tests check that the board fills a view that is not square.
 */
#include "BoardView.hpp"

#include "GridoraState.hpp"
#include "OthelloBoard.hpp"
#include "OthelloCell.hpp"

#include <QBrush>
#include <QGraphicsEllipseItem>
#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QPoint>
#include <QPointF>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <iomanip>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <vector>

namespace {

// A board whose cells the test sets directly.
class FixedBoard : public OthelloBoard {
public:
    int width() const override { return 8; }
    int height() const override { return 8; }
    bool isValidCell(int x, int y) const override { return x >= 0 && x < 8 && y >= 0 && y < 8; }
    // Cells are stored column by column at x * 8 + y; at() throws std::out_of_range for a cell off
    // the board.
    OthelloCell cellAt(int x, int y) const override { return cells.at(static_cast<std::size_t>(x * 8 + y)); }
    void setCellAt(int x, int y, OthelloCell cell) override { cells.at(static_cast<std::size_t>(x * 8 + y)) = cell; }
    void placeTile(int x, int y, OthelloCell tile) override { setCellAt(x, y, tile); }
    // Throws, so a view that tried to change the position would fail the test.
    void flipTile(int, int) override { throw std::logic_error("not used"); }

private:
    // Value-initialised; the tests expect a board left this way to show no tile at all.
    std::array<OthelloCell, 64> cells{};
};

// A position that only carries a board; the view reads nothing else.
class FixedState : public GridoraState {
public:
    FixedBoard fixedBoard;

    const OthelloBoard& board() const override { return fixedBoard; }
    int blackScore() const noexcept override { return 0; }
    int whiteScore() const noexcept override { return 0; }
    bool isGameOver() const noexcept override { return false; }
    bool isBlackTurn() const noexcept override { return true; }
    bool isWhiteTurn() const noexcept override { return false; }
    bool isValidMove(int, int) const override { return false; }
    void makeMove(int, int) override { throw std::logic_error("not used"); }
    // Copies the whole board, so a clone does not follow later setCellAt calls.
    std::unique_ptr<GridoraState> clone() const override { return std::make_unique<FixedState>(*this); }
};

double lineAt(int i)
{
    return (100.0 / 8.5) * (i + 0.25);
}

QPointF cellCentre(int x, int y)
{
    // Midpoint between the cell's two lines on each axis; cell (0, 0) is centred at about (8.82,
    // 8.82).
    return QPointF((lineAt(x) + lineAt(x + 1)) / 2.0, (lineAt(y) + lineAt(y + 1)) / 2.0);
}

struct ItemCounts {
    int lines = 0;
    int whiteTiles = 0;
    int blackTiles = 0;
};

// Counts the visible items by kind, telling the tiles apart by their fill.
ItemCounts visibleItems(const BoardView& view)
{
    ItemCounts counts;
    for (QGraphicsItem* item : view.scene()->items()) {
        if (!item->isVisible()) {
            continue;
        }
        // Lines are matched by item type and tiles by cast; any ellipse whose fill is not exactly
        // white counts as black.
        if (item->type() == QGraphicsLineItem::Type) {
            ++counts.lines;
        } else if (auto* tile = qgraphicsitem_cast<QGraphicsEllipseItem*>(item)) {
            if (tile->brush().color() == Qt::white) {
                ++counts.whiteTiles;
            } else {
                ++counts.blackTiles;
            }
        }
    }
    return counts;
}

// The fill of the topmost visible tile in a cell, or no colour for none.
QColor tileColourAt(const BoardView& view, int x, int y)
{
    // items(point) lists items in descending stacking order, so the first visible ellipse is the
    // topmost; hidden tiles in the same cell are skipped.
    for (QGraphicsItem* item : view.scene()->items(cellCentre(x, y))) {
        auto* tile = qgraphicsitem_cast<QGraphicsEllipseItem*>(item);
        if (tile != nullptr && tile->isVisible()) {
            return tile->brush().color();
        }
    }
    // An invalid QColor, which the tests detect with isValid().
    return QColor();
}

TEST(BoardViewTest, NewViewShowsOnlyTheGreenFieldWithAllItemsHidden)
{
    BoardView view;

    EXPECT_EQ(view.scene()->sceneRect(), QRectF(0, 0, 100, 100));
    EXPECT_EQ(view.scene()->backgroundBrush().color(), QColor(0, 80, 0, 255));
    // The full set of 9 + 9 + 64 + 64 items exists from construction, and the counts below show
    // none of them is visible.
    EXPECT_EQ(view.scene()->items().size(), 9 + 9 + 64 + 64);
    const ItemCounts counts = visibleItems(view);
    EXPECT_EQ(counts.lines, 0);
    EXPECT_EQ(counts.whiteTiles, 0);
    EXPECT_EQ(counts.blackTiles, 0);
}

TEST(BoardViewTest, ShowsEachCellByItsValueAndKeepsTheSameItems)
{
    BoardView view;
    const QList<QGraphicsItem*> itemsBefore = view.scene()->items();
    FixedState state;
    state.fixedBoard.setCellAt(0, 0, OthelloCell::black);
    state.fixedBoard.setCellAt(7, 0, OthelloCell::white);
    state.fixedBoard.setCellAt(2, 5, OthelloCell::white);
    // 7 is none of the named cell values; the view must show nothing for it rather than fail.
    state.fixedBoard.setCellAt(3, 3, static_cast<OthelloCell>(7));

    view.updateGameState(&state);

    const ItemCounts counts = visibleItems(view);
    EXPECT_EQ(counts.lines, 18);
    EXPECT_EQ(counts.whiteTiles, 2);
    EXPECT_EQ(counts.blackTiles, 1);
    EXPECT_EQ(tileColourAt(view, 0, 0), QColor(Qt::black));
    EXPECT_EQ(tileColourAt(view, 7, 0), QColor(Qt::white));
    EXPECT_EQ(tileColourAt(view, 2, 5), QColor(Qt::white));
    EXPECT_FALSE(tileColourAt(view, 5, 2).isValid());
    EXPECT_FALSE(tileColourAt(view, 3, 3).isValid()) << "an unknown cell value shows no tile";
    // Same items in the same order: the update changes only their visibility and fill.
    EXPECT_EQ(view.scene()->items(), itemsBefore);
}

TEST(BoardViewTest, EmptyPositionShowsLinesOnlyAndNullClearsEverything)
{
    BoardView view;
    FixedState filled;
    filled.fixedBoard.setCellAt(4, 4, OthelloCell::black);
    view.updateGameState(&filled);

    const FixedState empty;
    view.updateGameState(&empty);
    const ItemCounts emptyCounts = visibleItems(view);
    // Null hides the grid lines as well, leaving the view as it was when new.
    view.updateGameState(nullptr);
    const ItemCounts clearedCounts = visibleItems(view);

    EXPECT_EQ(emptyCounts.lines, 18);
    EXPECT_EQ(emptyCounts.whiteTiles + emptyCounts.blackTiles, 0);
    EXPECT_EQ(clearedCounts.lines + clearedCounts.whiteTiles + clearedCounts.blackTiles, 0);
}

TEST(BoardViewTest, TilesAreInsetCirclesInsideTheirCells)
{
    BoardView view;
    FixedState state;
    state.fixedBoard.setCellAt(3, 6, OthelloCell::black);
    view.updateGameState(&state);

    QGraphicsEllipseItem* tile = nullptr;
    // No grid line passes through a cell centre, so the tile should be the only visible item
    // there; the loop keeps the last visible item found.
    for (QGraphicsItem* item : view.scene()->items(cellCentre(3, 6))) {
        if (item->isVisible()) {
            tile = qgraphicsitem_cast<QGraphicsEllipseItem*>(item);
        }
    }
    ASSERT_NE(tile, nullptr);
    // A tenth of a cell on each side leaves a circle 0.8 cell across. For cell (3, 6), the left
    // edge is at 38.235 + 1.176 = 39.41 units.
    const double inset = (100.0 / 8.5) * 0.1;
    EXPECT_DOUBLE_EQ(tile->rect().left(), lineAt(3) + inset);
    EXPECT_DOUBLE_EQ(tile->rect().top(), lineAt(6) + inset);
    EXPECT_NEAR(tile->rect().width(), 100.0 / 8.5 * 0.8, 1e-9);
    EXPECT_NEAR(tile->rect().height(), 100.0 / 8.5 * 0.8, 1e-9);
}

// A shown view whose scale (1360 pixels for 100 units inside the fitting
// margin) puts the grid lines on whole pixels that map back to their exact
// doubles, and leaves 97.0 and 97.06 on different sides of the last line.
class ShownBoardViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        view.setFrameShape(QFrame::NoFrame);
        view.resize(viewportSide, viewportSide);
        view.show();
        // Stops setup if the window never appears, instead of clicking into a view that is not
        // shown.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    static constexpr int viewportSide = 1364;
    BoardView view;
};

struct PressCase {
    QPointF scenePoint;
    bool isOnBoundary; // must be reached by a whole pixel exactly
    int cellX; // -1: outside the grid
    int cellY;
};

// Prints the point with 17 significant digits, so a failing boundary case shows the exact double
// that default formatting would round.
void PrintTo(const PressCase& press, std::ostream* out)
{
    *out << std::setprecision(17) << "(" << press.scenePoint.x() << ", " << press.scenePoint.y() << ")";
}

class BoardViewPressTest : public ShownBoardViewTest, public testing::WithParamInterface<PressCase> {};

TEST_P(BoardViewPressTest, LeftPressMapsSceneUnitsToCell)
{
    const PressCase& press = GetParam();
    QSignalSpy cellSpy(&view, &BoardView::onCellClicked);
    QSignalSpy nonCellSpy(&view, &BoardView::onNonCellClicked);
    const QPoint pixel = view.mapFromScene(press.scenePoint);
    // Round trip through the rounded pixel: a boundary case means anything only if that pixel maps
    // back to exactly the scene point.
    const QPointF reached = view.mapToScene(pixel);
    if (press.isOnBoundary) {
        ASSERT_EQ(reached, press.scenePoint) << "the pixel must reach the exact scene point";
    } else {
        // 0.15 units is about 2 pixels at 13.6 pixels per unit, so an interior point may land on a
        // nearby pixel.
        ASSERT_NEAR(reached.x(), press.scenePoint.x(), 0.15);
        ASSERT_NEAR(reached.y(), press.scenePoint.y(), 0.15);
    }

    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, pixel);

    // A press outside the grid emits only onNonCellClicked, once; a press inside emits only
    // onCellClicked, with x before y.
    if (press.cellX < 0) {
        EXPECT_EQ(nonCellSpy.count(), 1);
        EXPECT_EQ(cellSpy.count(), 0);
    } else {
        EXPECT_EQ(nonCellSpy.count(), 0);
        ASSERT_EQ(cellSpy.count(), 1);
        EXPECT_EQ(cellSpy.at(0).at(0).toInt(), press.cellX);
        EXPECT_EQ(cellSpy.at(0).at(1).toInt(), press.cellY);
    }
}

// The exact double of line 3 lands just before the line in floating point,
// so it belongs to cell 2.
INSTANTIATE_TEST_SUITE_P(ScenePoints, BoardViewPressTest,
                         testing::Values(PressCase{QPointF(50.0, 50.0), false, 4, 4},
                                         PressCase{QPointF(50.0, 97.0), false, 4, 7},
                                         PressCase{QPointF(2.0, 50.0), false, -1, -1},
                                         PressCase{QPointF(97.06, 10.0), false, -1, -1},
                                         PressCase{QPointF(2.9411764705882355, 14.705882352941178), true, 0, 1},
                                         PressCase{QPointF(38.23529411764706, 50.0), true, 2, 4},
                                         PressCase{QPointF(50.0, 38.23529411764706), true, 4, 2}));

TEST_F(ShownBoardViewTest, OtherButtonsEmitNothing)
{
    QSignalSpy cellSpy(&view, &BoardView::onCellClicked);
    QSignalSpy nonCellSpy(&view, &BoardView::onNonCellClicked);
    const QPoint centre = view.mapFromScene(QPointF(50.0, 50.0));
    const QPoint margin = view.mapFromScene(QPointF(1.0, 1.0));

    for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        QTest::mouseClick(view.viewport(), button, Qt::NoModifier, centre);
        QTest::mouseClick(view.viewport(), button, Qt::NoModifier, margin);
    }

    EXPECT_EQ(cellSpy.count(), 0);
    EXPECT_EQ(nonCellSpy.count(), 0);
}

TEST_F(ShownBoardViewTest, StretchesToAWideViewAndBackToSquare)
{
    // Twice as wide as it is high: the board must still reach each viewport edge within 3 pixels,
    // so a scene unit becomes about twice as wide as it is high.
    view.resize(400, 200);
    // Lets the resize events reach the view before its transform is read.
    QCoreApplication::processEvents();
    const QRect wideBoard = view.mapFromScene(QRectF(0, 0, 100, 100)).boundingRect();
    const QRect wideViewport = view.viewport()->rect();
    // The image of a unit step gives the horizontal and vertical scales of the current transform.
    const QPointF wideCell = view.transform().map(QPointF(1, 1)) - view.transform().map(QPointF(0, 0));

    view.resize(300, 300);
    QCoreApplication::processEvents();
    const QPointF squareCell = view.transform().map(QPointF(1, 1)) - view.transform().map(QPointF(0, 0));

    EXPECT_LE(std::abs(wideBoard.left() - wideViewport.left()), 3);
    EXPECT_LE(std::abs(wideBoard.right() - wideViewport.right()), 3);
    EXPECT_LE(std::abs(wideBoard.top() - wideViewport.top()), 3);
    EXPECT_LE(std::abs(wideBoard.bottom() - wideViewport.bottom()), 3);
    EXPECT_NEAR(wideCell.x() / wideCell.y(), 2.0, 0.05);
    // Back at a square size, the two scales must match again, so no stretch is kept from the
    // earlier size.
    EXPECT_DOUBLE_EQ(squareCell.x(), squareCell.y());
}

TEST_F(ShownBoardViewTest, PressOnAStretchedViewUsesTheCurrentTransform)
{
    view.resize(400, 200);
    QCoreApplication::processEvents();
    QSignalSpy cellSpy(&view, &BoardView::onCellClicked);

    // The pixel comes from the stretched transform, so the reported cell matches only if the press
    // is mapped back through that same transform.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, view.mapFromScene(cellCentre(6, 1)));

    ASSERT_EQ(cellSpy.count(), 1);
    EXPECT_EQ(cellSpy.at(0).at(0).toInt(), 6);
    EXPECT_EQ(cellSpy.at(0).at(1).toInt(), 1);
}

} // namespace
