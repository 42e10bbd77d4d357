// A fixture for tests of the property store: each test keeps its settings in
// a store of its own, since the property store reaches the store through the
// Qt application's names.
#pragma once

#include "Mac/MacMFC/Properties/MacPreferences.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QString>

namespace qv::testing {

class PropertyStoreFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previousApplication = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(m_previousApplication + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        Store().Clear();
    }
    void TearDown() override
    {
        Store().Clear();
        QCoreApplication::setApplicationName(m_previousApplication);
    }

    static CMacPreferences Store()
    {
        return CMacPreferences(QCoreApplication::organizationName().toUtf8().constData(),
                               QCoreApplication::applicationName().toUtf8().constData(), 0);
    }
    static int StoredInt(const char* entry, int nDefault = -999)
    {
        return Store().GetInt("Settings", entry, nDefault);
    }

private:
    QString m_previousApplication;
};

} // namespace qv::testing
