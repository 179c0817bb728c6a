#include "RemoteOthelloPlayer.hpp"
#include "ScriptedServer.hpp"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

namespace {

const QString PROGRAM = QStringLiteral(TILVANE_PROGRAM);
const QString EXAMPLE_PLUGIN = QStringLiteral(TILVANE_EXAMPLE_PLUGIN);
const QString DRIVER_PLUGIN = QStringLiteral(TILVANE_TEST_DRIVER_PLUGIN);

const std::string EDGE_ID = "aaaaaaaa-0000-4000-8000-000000000001";
const std::string GAME_ID = "bbbbbbbb-0000-4000-8000-000000000001";

// Long enough for the program to start under the sanitizers.
constexpr std::chrono::seconds STARTUP_TIMEOUT{20};

// The host program under the offscreen platform, with the test driver's mode.
// Qt's default style, Fusion, paints partly on Qt's own pooled threads through a
// hand-off that ThreadSanitizer cannot see; the plain Windows style, chosen with
// Qt's own option, which never reaches the plug-in loader, does not.
std::unique_ptr<QProcess> startProgram(QStringList arguments, const QString& mode, int port = 0)
{
    arguments.prepend(QStringLiteral("Windows"));
    arguments.prepend(QStringLiteral("-style"));
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // A private runtime folder keeps Qt's warnings about it off standard error.
    static const QTemporaryDir runtimeFolder;
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder.path());
    environment.insert(QStringLiteral("TILVANE_TEST_DRIVER"), mode);
    environment.insert(QStringLiteral("TILVANE_TEST_PORT"), QString::number(port));
    process->setProcessEnvironment(environment);
    process->start(PROGRAM, arguments);
    return process;
}

struct Finished {
    int exitCode = -1;
    bool crashed = true;
    QString out;
    QString err;
};

Finished finish(QProcess& process, int timeoutMs = 60000)
{
    Finished finished;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        finished.err = QStringLiteral("the program did not end in time\n");
    }
    finished.exitCode = process.exitCode();
    finished.crashed = process.exitStatus() != QProcess::NormalExit;
    finished.out = QString::fromUtf8(process.readAllStandardOutput());
    finished.err += QString::fromUtf8(process.readAllStandardError());
    return finished;
}

// The value of the driver's "key: value" line.
QString reported(const Finished& finished, const QString& key)
{
    for (const QString& line : finished.out.split('\n')) {
        if (line.startsWith(key + ": ")) {
            return line.mid(key.size() + 2);
        }
    }
    return QStringLiteral("<not reported>");
}

void expectCleanExit(const Finished& finished)
{
    EXPECT_FALSE(finished.crashed) << finished.err.toStdString();
    EXPECT_EQ(finished.exitCode, 0) << finished.err.toStdString();
    for (const char* marker : {"AddressSanitizer", "LeakSanitizer", "ThreadSanitizer", "runtime error"}) {
        EXPECT_FALSE(finished.err.contains(QString::fromLatin1(marker))) << finished.err.toStdString();
    }
}

TEST(TilvaneProgramTest, OffersOnlyTheHumanAndTheProvidedAisWithoutPlugins)
{
    const std::unique_ptr<QProcess> process = startProgram({DRIVER_PLUGIN}, QStringLiteral("report"));
    const Finished finished = finish(*process);

    expectCleanExit(finished);
    EXPECT_EQ(reported(finished, "title"), "Valdro Ostmere - Tilvane");
    EXPECT_EQ(reported(finished, "local"), "[Human Player]|Greedy (Provided)|Random (Provided)");
}

TEST(TilvaneProgramTest, OffersTheAiOfAPluginNamedOnTheCommandLine)
{
    const std::unique_ptr<QProcess> process = startProgram({EXAMPLE_PLUGIN, DRIVER_PLUGIN}, QStringLiteral("report"));
    const Finished finished = finish(*process);

    expectCleanExit(finished);
    EXPECT_EQ(reported(finished, "local"), "[Human Player]|Corner Seeker|Greedy (Provided)|Random (Provided)");
}

// Qt's own option and its value never reach the loader, and the paths are
// loaded in order: the example loads, the missing file stops the program
// before the driver (and any window) comes.
TEST(TilvaneProgramTest, UnloadablePluginEndsTheProgramWithOneLineBeforeAnyWindow)
{
    const QString missing = QStringLiteral("/nonexistent/tilvane-missing-plugin.so");
    const std::unique_ptr<QProcess> process =
        startProgram({QStringLiteral("-platform"), QStringLiteral("offscreen"), EXAMPLE_PLUGIN, missing, DRIVER_PLUGIN},
                     QStringLiteral("report"));
    const Finished finished = finish(*process);

    EXPECT_FALSE(finished.crashed);
    EXPECT_NE(finished.exitCode, 0);
    const QStringList lines = finished.err.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1) << finished.err.toStdString();
    EXPECT_TRUE(lines.front().startsWith("tilvane: ")) << lines.front().toStdString();
    EXPECT_TRUE(lines.front().contains(missing)) << lines.front().toStdString();
    EXPECT_TRUE(finished.out.isEmpty()) << finished.out.toStdString();
}

struct ScreenCase {
    int availableHeight;
    const char* minimumSize;
};

class TilvaneProgramScreenTest : public testing::TestWithParam<ScreenCase> {};

TEST_P(TilvaneProgramScreenTest, SizesTheWindowFromTheScreenHeight)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString configuration = folder.filePath(QStringLiteral("screen.json"));
    QFile file(configuration);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("{\"screens\": [{\"name\": \"test\", \"x\": 0, \"y\": 0, \"width\": 1920, "
                              "\"height\": %1, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}")
                   .arg(GetParam().availableHeight)
                   .toUtf8());
    file.close();

    const std::unique_ptr<QProcess> process = startProgram(
        {QStringLiteral("-platform"), QStringLiteral("offscreen:configfile=") + configuration, DRIVER_PLUGIN},
        QStringLiteral("report"));
    const Finished finished = finish(*process);

    expectCleanExit(finished);
    EXPECT_EQ(reported(finished, "minimum"), GetParam().minimumSize);
}

INSTANTIATE_TEST_SUITE_P(Screens, TilvaneProgramScreenTest,
                         testing::Values(ScreenCase{1080, "770x850"}, ScreenCase{768, "611x718"},
                                         ScreenCase{700, "530x650"}));

// The whole program: the example AI plays black against a network AI that the
// loopback server plays; the driver closes the window once the game has ended.
// The program runs in a process of its own, so the server's waits serve.
TEST(TilvaneProgramTest, PlaysANetworkGameAndExitsCleanlyWhenTheWindowCloses)
{
    ScriptedServer server;
    const std::unique_ptr<QProcess> process =
        startProgram({EXAMPLE_PLUGIN, DRIVER_PLUGIN}, QStringLiteral("play"), server.port());

    ASSERT_TRUE(server.waitForLinesStartingWith("OTHELLO_HELLO", 1, STARTUP_TIMEOUT))
        << finish(*process, 0).err.toStdString();
    EXPECT_EQ(server.linesStartingWith("OTHELLO_HELLO").front(), "OTHELLO_HELLO  2 @driver \"Corner Seeker\"");
    ASSERT_TRUE(server.sendLine("WELCOME @driver"));
    ASSERT_TRUE(server.sendLine("AI_AVAILABLE \"" + EDGE_ID + "\" @bob \"Edge\""));

    ASSERT_TRUE(server.waitForLinesStartingWith("GAME_START "));
    EXPECT_EQ(server.linesStartingWith("GAME_START ").front(),
              "GAME_START 0 \"" + EDGE_ID + "\" WHITE @driver \"Corner Seeker\"");
    ASSERT_TRUE(server.sendLine("GAME_STARTED 0 \"" + GAME_ID + "\""));

    RemoteOthelloPlayer remote(server, GAME_ID, false);
    // The program keeps the server's moves until its game takes them, so they go out at once.
    ASSERT_TRUE(remote.playToTheEnd());
    ASSERT_TRUE(server.waitForLinesStartingWith("GAME_ENDED"));
    EXPECT_EQ(server.linesStartingWith("GAME_ENDED").front(), "GAME_ENDED \"" + GAME_ID + "\"");

    const Finished finished = finish(*process);
    expectCleanExit(finished);
    EXPECT_TRUE(reported(finished, "row").startsWith("Corner Seeker vs. @bob - Edge (")) << finished.out.toStdString();
    EXPECT_TRUE(reported(finished, "row").endsWith(") (ended)")) << finished.out.toStdString();
    EXPECT_EQ(server.linesStartingWith("GAME_MOVE \"" + GAME_ID + "\" ").size(),
              static_cast<std::size_t>(remote.clientMoveCount()));
    EXPECT_TRUE(server.waitForPeerClosed());
}

} // namespace
