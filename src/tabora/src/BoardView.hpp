/*
 * Declares a Qt graphics view that owns its scene and keeps raw pointers to the scene items it
 * created. It shows a GridoraState through the updateGameState slot and reports presses through
 * two signals.
 */
#pragma once

#include <QBrush>
#include <QGraphicsView>
#include <QPen>

#include <vector>

class GridoraState;
class QGraphicsItem;
class QGraphicsScene;
class QMouseEvent;
class QResizeEvent;

// Draws one 8 by 8 board in a fixed 100 by 100 scene stretched over the
// widget, and turns left presses on it into cell coordinates.
class BoardView : public QGraphicsView {
    Q_OBJECT

public:
    BoardView();
    ~BoardView() override;

    // Copies are disabled because a copy would share the raw scene pointer that the destructor
    // deletes.
    BoardView(const BoardView&) = delete;
    BoardView& operator=(const BoardView&) = delete;

public slots:
    void updateGameState(const GridoraState* gameState);

signals:
    void onNonCellClicked();
    void onCellClicked(int x, int y);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void resizeEvent(QResizeEvent* event) override;

    void createSceneGraphicsItems();
    void refreshScene(const GridoraState* gameState);

    QGraphicsScene* gameScene;
    // The items belong to the scene; these vectors only point at them so their visibility can be
    // changed.
    std::vector<QGraphicsItem*> item_verticalLines;
    std::vector<QGraphicsItem*> item_horizontalLines;
    std::vector<QGraphicsItem*> item_whiteTiles;
    std::vector<QGraphicsItem*> item_blackTiles;
    QPen linePen;
    QPen whiteTilePen;
    QBrush whiteTileBrush;
    QPen blackTilePen;
    QBrush blackTileBrush;
};
