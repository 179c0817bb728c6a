#include <QApplication>

#include <gtest/gtest.h>

// Widgets and queued connections need the application object on the main thread.
int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
