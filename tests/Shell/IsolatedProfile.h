// A test fixture whose settings store is its own: the application name gets
// a suffix for the test's lifetime and the store is emptied before and after.
#pragma once

#include "Mac/MacMFC/Properties/MacPreferences.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>

namespace qv::testing {

class IsolatedProfileTest : public ::testing::Test {
protected:
    explicit IsolatedProfileTest(const char* pszSuffix) : m_strSuffix(QString::fromLatin1(pszSuffix)) {}

    void SetUp() override
    {
        m_savedApplicationName = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(m_savedApplicationName + "-" + m_strSuffix);
        Profile().Clear();
    }
    void TearDown() override
    {
        Profile().Clear();
        QCoreApplication::setApplicationName(m_savedApplicationName);
    }
    static CMacPreferences Profile()
    {
        return CMacPreferences(QCoreApplication::organizationName().toUtf8().constData(),
                               QCoreApplication::applicationName().toUtf8().constData(), 0);
    }

private:
    QString m_strSuffix;
    QString m_savedApplicationName;
};

} // namespace qv::testing
