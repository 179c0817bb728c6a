#pragma once

#include <QTabWidget>

class QEvent;
class QObject;
class QWidget;

// The main window's tab widget: a middle press on a game tab closes it; the
// first tab (the setup tab) always stays.
class CustomTabWidget : public QTabWidget {
    Q_OBJECT

public:
    explicit CustomTabWidget(QWidget* parent);

    bool eventFilter(QObject* object, QEvent* event) override;
};
