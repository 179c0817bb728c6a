/*
 * Draws the board in a 100 by 100 scene. Nine vertical lines, nine horizontal lines, and a white
 * and a black ellipse for each of the 64 cells are created once; each state update only shows or
 * hides them. Mouse presses are mapped back to a cell with the inverse of the layout formula, and
 * resizes stretch the whole scene over the widget.
 */
#include "BoardView.hpp"

#include "GridoraState.hpp"
#include "OthelloBoard.hpp"
#include "OthelloCell.hpp"

#include <QColor>
#include <QGraphicsEllipseItem>
#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

#include <cstddef>

namespace {

constexpr int BOARD_WIDTH = 8;
constexpr int BOARD_HEIGHT = 8;

double calculateLogicalCoordinate(int n, int count)
{
    return (100.0 / (count + 0.5)) * (n + 0.25);
}

double calculateCellInset(int count)
{
    // A tenth of a cell, about 1.18 units for 8 cells, keeps each ellipse clear of the grid lines.
    return (100.0 / (count + 0.5)) * 0.1;
}

int calculateCell(double n, int count)
{
    const double cellSize = 100.0 / (count + 0.5);
    const double cell = n / cellSize - 0.25;
    // This inverts calculateLogicalCoordinate: scene x 50 gives 50 / 11.76 - 0.25 = 4.0, which is
    // cell 4. Points in the margins give -1, and the below-0 test matters because the cast alone
    // would turn -0.5 into cell 0.
    if (cell < 0.0 || cell >= count) {
        return -1;
    }
    return static_cast<int>(cell);
}

QPen makePen(const QColor& colour)
{
    // The width of 0.25 is in scene units, so lines thicken as the view stretches.
    return QPen(QBrush(colour, Qt::SolidPattern), 0.25, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

std::vector<QGraphicsItem*> createVerticalLines(QGraphicsScene* gameScene, QPen& linePen)
{
    std::vector<QGraphicsItem*> lines;
    const double top = calculateLogicalCoordinate(0, BOARD_HEIGHT);
    const double bottom = calculateLogicalCoordinate(BOARD_HEIGHT, BOARD_HEIGHT);
    for (int x = 0; x <= BOARD_WIDTH; ++x) {
        const double lineX = calculateLogicalCoordinate(x, BOARD_WIDTH);
        lines.push_back(gameScene->addLine(lineX, top, lineX, bottom, linePen));
    }
    return lines;
}

std::vector<QGraphicsItem*> createHorizontalLines(QGraphicsScene* gameScene, QPen& linePen)
{
    std::vector<QGraphicsItem*> lines;
    const double left = calculateLogicalCoordinate(0, BOARD_WIDTH);
    const double right = calculateLogicalCoordinate(BOARD_WIDTH, BOARD_WIDTH);
    for (int y = 0; y <= BOARD_HEIGHT; ++y) {
        const double lineY = calculateLogicalCoordinate(y, BOARD_HEIGHT);
        lines.push_back(gameScene->addLine(left, lineY, right, lineY, linePen));
    }
    return lines;
}

std::vector<QGraphicsItem*> createTiles(QGraphicsScene* gameScene, QPen& tilePen, QBrush& tileBrush)
{
    std::vector<QGraphicsItem*> tiles;
    const double inset = calculateCellInset(BOARD_WIDTH);
    // x is the outer loop, so tile (x, y) lands at index x * 8 + y, the order that refreshScene
    // relies on.
    for (int x = 0; x < BOARD_WIDTH; ++x) {
        for (int y = 0; y < BOARD_HEIGHT; ++y) {
            const double x1 = calculateLogicalCoordinate(x, BOARD_WIDTH) + inset;
            const double y1 = calculateLogicalCoordinate(y, BOARD_HEIGHT) + inset;
            const double x2 = calculateLogicalCoordinate(x + 1, BOARD_WIDTH) - inset;
            const double y2 = calculateLogicalCoordinate(y + 1, BOARD_HEIGHT) - inset;
            tiles.push_back(gameScene->addEllipse(x1, y1, x2 - x1, y2 - y1, tilePen, tileBrush));
        }
    }
    return tiles;
}

void setAllVisible(const std::vector<QGraphicsItem*>& items, bool isVisible)
{
    for (QGraphicsItem* item : items) {
        item->setVisible(isVisible);
    }
}

} // namespace

BoardView::BoardView()
    : QGraphicsView()
    , gameScene(new QGraphicsScene())
    , linePen(makePen(QColor(0, 0, 0, 255)))
    , whiteTilePen(makePen(QColor(255, 255, 255, 255)))
    , whiteTileBrush(Qt::white, Qt::SolidPattern)
    , blackTilePen(makePen(QColor(0, 0, 0, 255)))
    , blackTileBrush(Qt::black, Qt::SolidPattern)
{
    gameScene->setBackgroundBrush(QBrush(QColor(0, 80, 0, 255), Qt::SolidPattern));
    gameScene->setSceneRect(0, 0, 100, 100);
    setRenderHints(QPainter::Antialiasing);
    setScene(gameScene);
    // The items must exist before the first refresh, because the refresh indexes into the tile
    // vectors.
    createSceneGraphicsItems();
    // With no state everything is hidden, so only the background shows until updateGameState
    // supplies a position.
    refreshScene(nullptr);
}

// The scene has no parent and nothing else refers to it, so the view that
// created it deletes it (and with it every item).
BoardView::~BoardView()
{
    delete gameScene;
}

void BoardView::updateGameState(const GridoraState* gameState)
{
    refreshScene(gameState);
}

void BoardView::mousePressEvent(QMouseEvent* event)
{
    // The base handling is skipped on purpose: the scene never sees presses.
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const QPointF scenePoint = mapToScene(event->position().toPoint());
    const int cellX = calculateCell(scenePoint.x(), BOARD_WIDTH);
    const int cellY = calculateCell(scenePoint.y(), BOARD_HEIGHT);
    // A press on the margin outside the grid is reported separately rather than as a cell.
    if (cellX == -1 || cellY == -1) {
        emit onNonCellClicked();
    } else {
        emit onCellClicked(cellX, cellY);
    }
}

void BoardView::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    // The scale from the previous fit is cleared first; the scene rect is then stretched to fill
    // the widget without keeping the aspect ratio.
    resetTransform();
    fitInView(QRectF(0, 0, 100, 100), Qt::IgnoreAspectRatio);
}

void BoardView::createSceneGraphicsItems()
{
    item_verticalLines = createVerticalLines(gameScene, linePen);
    item_horizontalLines = createHorizontalLines(gameScene, linePen);
    item_whiteTiles = createTiles(gameScene, whiteTilePen, whiteTileBrush);
    item_blackTiles = createTiles(gameScene, blackTilePen, blackTileBrush);
}

void BoardView::refreshScene(const GridoraState* gameState)
{
    if (gameState == nullptr) {
        setAllVisible(item_verticalLines, false);
        setAllVisible(item_horizontalLines, false);
        setAllVisible(item_whiteTiles, false);
        setAllVisible(item_blackTiles, false);
        return;
    }
    setAllVisible(item_verticalLines, true);
    setAllVisible(item_horizontalLines, true);
    const OthelloBoard& board = gameState->board();
    for (int x = 0; x < BOARD_WIDTH; ++x) {
        for (int y = 0; y < BOARD_HEIGHT; ++y) {
            // Uses the same x * 8 + y order as createTiles. Both colours share the index, and at
            // most one of each pair is shown.
            const std::size_t index = static_cast<std::size_t>(x * BOARD_HEIGHT + y);
            const OthelloCell cell = board.cellAt(x, y);
            item_whiteTiles[index]->setVisible(cell == OthelloCell::white);
            item_blackTiles[index]->setVisible(cell == OthelloCell::black);
        }
    }
}
