// A test-only plug-in for the host program: loaded from the command line like
// an AI plug-in, it registers no AI but plays the user. It types and clicks on
// the main window through Qt's test input functions and, when done, closes the
// window as its title bar's close button would. What it sees goes to standard
// output, one "key: value" line each.
//
// TILVANE_TEST_DRIVER=report: report the window and close it.
// TILVANE_TEST_DRIVER=play and TILVANE_TEST_PORT=n: connect to 127.0.0.1:n as
// "driver", start Corner Seeker (black) against the first network AI (white),
// wait until the game has ended and close the window.

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <iostream>
#include <string>

namespace {

class TestDriver : public QObject {
public:
    explicit TestDriver(QObject* parent)
        : QObject(parent)
        , mode(qEnvironmentVariable("TILVANE_TEST_DRIVER"))
        , port(qEnvironmentVariable("TILVANE_TEST_PORT"))
    {
        auto* timer = new QTimer(this);
        QObject::connect(timer, &QTimer::timeout, this, &TestDriver::step);
        timer->start(20);
        clock.start();
    }

private:
    template <typename Widget> Widget* find(const char* name) const
    {
        return window->findChild<Widget*>(QString::fromLatin1(name));
    }

    static void say(const std::string& key, const QString& value)
    {
        std::cout << key << ": " << value.toStdString() << std::endl;
    }

    // Picks an item with the arrow keys, as a user does.
    static void choose(QComboBox* comboBox, const QString& text)
    {
        const int target = comboBox->findText(text);
        for (int step = 0; step < 50 && target >= 0 && comboBox->currentIndex() != target; ++step) {
            QTest::keyClick(comboBox, comboBox->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
        }
    }

    void finish()
    {
        stage = Stage::done;
        window->close();
    }

    void step()
    {
        if (stage == Stage::done) {
            return;
        }
        if (window == nullptr) {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* mainWindow = qobject_cast<QMainWindow*>(widget);
                    mainWindow != nullptr && mainWindow->isVisible()) {
                    window = mainWindow;
                }
            }
            return;
        }
        if (clock.elapsed() > 90000) {
            say("driver", QStringLiteral("gave up"));
            finish();
            return;
        }
        if (mode == QStringLiteral("report")) {
            report();
        } else if (mode == QStringLiteral("play")) {
            play();
        } else {
            say("driver", QStringLiteral("unknown mode"));
            finish();
        }
    }

    void report()
    {
        say("title", window->windowTitle());
        say("minimum", QString::number(window->minimumWidth()) + "x" + QString::number(window->minimumHeight()));
        const auto* local = find<QComboBox>("blackPlayerLocalComboBox");
        QStringList players;
        for (int i = 0; local != nullptr && i < local->count(); ++i) {
            players << local->itemText(i);
        }
        say("local", players.join('|'));
        const auto* versionLabel = find<QLabel>("versionLabel");
        say("build", versionLabel != nullptr ? versionLabel->text() : QStringLiteral("none"));
        finish();
    }

    void play()
    {
        switch (stage) {
        case Stage::connecting:
            QTest::keyClicks(find<QLineEdit>("usernameEditor"), QStringLiteral("driver"));
            QTest::keyClicks(find<QLineEdit>("hostEditor"), QStringLiteral("127.0.0.1"));
            QTest::keyClicks(find<QLineEdit>("portEditor"), port);
            QTest::mouseClick(find<QPushButton>("connectDisconnectButton"), Qt::LeftButton);
            stage = Stage::choosing;
            break;
        case Stage::choosing:
            if (find<QComboBox>("whitePlayerTypeComboBox")->count() == 2
                && find<QComboBox>("whitePlayerNetworkComboBox")->count() > 0) {
                choose(find<QComboBox>("blackPlayerLocalComboBox"), QStringLiteral("Corner Seeker"));
                choose(find<QComboBox>("whitePlayerTypeComboBox"), QStringLiteral("Network"));
                QTest::mouseClick(find<QPushButton>("startGameButton"), Qt::LeftButton);
                stage = Stage::playing;
            }
            break;
        case Stage::playing: {
            const auto* table = find<QTableWidget>("gameHistoryTable");
            if (table->rowCount() > 0 && table->item(0, 1)->text().endsWith(QStringLiteral(" (ended)"))) {
                say("row", table->item(0, 1)->text());
                finish();
            }
            break;
        }
        case Stage::done:
            break;
        }
    }

    enum class Stage { connecting, choosing, playing, done };

    const QString mode;
    const QString port;
    QElapsedTimer clock;
    QMainWindow* window = nullptr;
    Stage stage = Stage::connecting;
};

// Runs while the host program loads its plug-ins, after the application
// object exists and before the window is built; the driver starts with the
// event loop.
const bool driverInstalled = [] {
    if (QCoreApplication::instance() == nullptr) {
        return false;
    }
    new TestDriver(QCoreApplication::instance());
    return true;
}();

} // namespace
