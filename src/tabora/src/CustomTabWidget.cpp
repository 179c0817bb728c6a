/*
 * Catches middle-button presses on its own tab bar through an event filter set up at construction,
 * and removes the pressed tab unless it is the first.
 */
#include "CustomTabWidget.hpp"

#include <QEvent>
#include <QMouseEvent>
#include <QTabBar>

CustomTabWidget::CustomTabWidget(QWidget* parent) : QTabWidget(parent)
{
    tabBar()->installEventFilter(this);
}

bool CustomTabWidget::eventFilter(QObject* object, QEvent* event)
{
    if (object == tabBar() && event->type() == QEvent::MouseButtonPress) {
        const auto* mouseEvent = static_cast<const QMouseEvent*>(event);
        if (mouseEvent->button() == Qt::MiddleButton) {
            const int index = tabBar()->tabAt(mouseEvent->position().toPoint());
            // tabAt gives -1 off any tab and 0 for the first tab, so both are skipped, but the
            // press is still consumed.
            if (index > 0) {
                // The page is not destroyed: its view lives on with its game.
                removeTab(index);
            }
            return true;
        }
    }
    return QTabWidget::eventFilter(object, event);
}
