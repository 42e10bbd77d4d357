#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

int main(int argc, char** argv)
{
    // Without a display the tests run on the offscreen platform (CTest's discovery
    // step starts the program without the test environment).
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    // Each test program has a temporary folder of its own (removed at its
    // end), so that a test which checks that nothing was left there does not
    // see the files of a program running beside it.
    QTemporaryDir temporaryFolder;
    if (temporaryFolder.isValid())
        qputenv("TMPDIR", QFile::encodeName(temporaryFolder.path()));
    // Settings written by tests go to a test store of their own, never a user's.
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName("CadorixTests");
    QCoreApplication::setApplicationName("QuavermillTests");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
