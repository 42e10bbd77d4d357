// A window test that needs a real X server (the system clipboard another
// program reads, a window manager's work area, input as X delivers it) and
// finds its test program on another platform, as when the program is run by
// hand (it then starts offscreen): the test runs itself again in a child
// process of the same program under a virtual X server, as CTest's _xvfb
// entries run it, and passes or fails as the child does.
#pragma once

#include "MissingPrerequisite.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtGui/QGuiApplication>

#include <gtest/gtest.h>

namespace qv::test {

constexpr int kXvfbRerunTimeoutMs = 300000;
constexpr char kXvfbRerunVariable[] = "QV_XVFB_RERUN";

// Runs the current test in a child process under xvfb-run and reports the
// child's failure (its output) as this test's.
inline void RunThisTestUnderXvfb(const QString& strXvfbRun)
{
    const ::testing::TestInfo* pTest = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString strTest = QString::fromUtf8(pTest->test_suite_name()) + "." + QString::fromUtf8(pTest->name());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Without a session bus: the platform's bus connection is never freed.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
    environment.insert(QString::fromLatin1(kXvfbRerunVariable), QStringLiteral("1"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.setWorkingDirectory(QCoreApplication::applicationDirPath());
    child.start(strXvfbRun, {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1600x1000x24"),
                             QCoreApplication::applicationFilePath(), "--gtest_filter=" + strTest,
                             QStringLiteral("--gtest_color=no")});
    const bool bFinished = child.waitForFinished(kXvfbRerunTimeoutMs);
    if (!bFinished)
        child.kill();
    const QByteArray output = child.readAll();
    EXPECT_TRUE(bFinished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0)
        << strTest.toStdString() << " under xvfb-run:\n" << output.toStdString();
}

} // namespace qv::test

// At the start of a test that needs an X server: on any other platform the
// test runs under xvfb-run in a child process and this one returns.
#define QV_NEEDS_X_SERVER()                                                                           \
    do {                                                                                              \
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {                                \
            if (qEnvironmentVariableIsSet(::qv::test::kXvfbRerunVariable))                            \
                GTEST_FAIL() << "started under xvfb-run, the program is on "                          \
                             << QGuiApplication::platformName().toStdString() << ", not on X";        \
            const QString strXvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));   \
            if (strXvfbRun.isEmpty())                                                                 \
                QV_MISSING_PREREQUISITE("needs an X server, and xvfb-run is not installed");          \
            ::qv::test::RunThisTestUnderXvfb(strXvfbRun);                                             \
            return;                                                                                   \
        }                                                                                             \
    } while (false)
