#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QStandardPaths>

int main(int argc, char** argv)
{
    // Without a display the tests run on the offscreen platform (CTest's discovery
    // step starts the program without the test environment).
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    // Settings written by tests go to a test store of their own, never a user's.
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName("CadorixTests");
    QCoreApplication::setApplicationName("QuavermillTests");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
