/*
 * Runs each settings operation as one cycle of opening, using and closing the QSettings object in
 * m_pSettings. Getters go through ReadValue, which closes the store before the value is converted;
 * writes go through WriteValue and, like the deletes, end in SyncAndClose, whose answer becomes
 * their result. After FALSE from OpenSection a method must not touch m_pSettings. The operations
 * share that one member, so two of them must not overlap on the same object.
 */
#include "Mac/MacMFC/Properties/MacPreferences.h"

#include <QtCore/QSettings>
#include <QtCore/QVariant>

#include <cstring>

namespace qv {

namespace {

// QVariant would convert a byte array to text or a number, so the getters must rule one out by its
// type first.
bool IsByteBlock(const QVariant& value)
{
    return value.typeId() == QMetaType::QByteArray;
}

} // namespace

CMacPreferences::CMacPreferences(const char* organisation, const char* application, int kind)
    : m_strOrganisation(QString::fromUtf8(organisation ? organisation : ""))
    , m_strApplication(QString::fromUtf8(application ? application : ""))
    , m_nKind(kind)
{
}

CMacPreferences::~CMacPreferences() = default;

std::unique_ptr<QSettings> CMacPreferences::NewSettings() const
{
    // Fallbacks off: only the application's own user settings are read.
    auto settings = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, m_strOrganisation, m_strApplication);
    settings->setFallbacksEnabled(false);
    return settings;
}

BOOL CMacPreferences::OpenSection(const char* section)
{
    // Without an application name QSettings would address the settings of the whole organisation.
    if (m_strApplication.isEmpty() || !section)
        return FALSE;
    m_pSettings = NewSettings();
    // The group becomes a key prefix: section "A" with entry "B" addresses the key "A/B".
    m_pSettings->beginGroup(QString::fromUtf8(section));
    return TRUE;
}

QVariant CMacPreferences::ReadValue(const char* section, const char* entry)
{
    if (!OpenSection(section))
        return QVariant();
    QVariant value;
    if (entry)
        value = m_pSettings->value(QString::fromUtf8(entry));
    m_pSettings.reset();
    return value;
}

BOOL CMacPreferences::SyncAndClose()
{
    // setValue and remove may only change memory; the status tells about the write only after the
    // sync.
    m_pSettings->sync();
    const bool stored = m_pSettings->status() == QSettings::NoError;
    m_pSettings.reset();
    return stored ? TRUE : FALSE;
}

BOOL CMacPreferences::WriteValue(const char* section, const char* entry, const QVariant& value)
{
    if (!OpenSection(section))
        return FALSE;
    if (!entry) {
        m_pSettings.reset();
        return FALSE;
    }
    m_pSettings->setValue(QString::fromUtf8(entry), value);
    return SyncAndClose();
}

int CMacPreferences::GetInt(const char* section, const char* entry, int nDefault)
{
    const QVariant value = ReadValue(section, entry);
    if (!value.isValid() || IsByteBlock(value))
        return nDefault;
    // Text that is not wholly a number, such as "12abc", fails the conversion and gives nDefault,
    // not 12.
    bool isNumber = false;
    const int number = value.toInt(&isNumber);
    return isNumber ? number : nDefault;
}

CString CMacPreferences::GetString(const char* section, const char* entry, const char* lpszDefault)
{
    const QVariant value = ReadValue(section, entry);
    if (!value.isValid() || IsByteBlock(value) || !value.canConvert<QString>())
        return CString(lpszDefault);
    return CString(value.toString());
}

BOOL CMacPreferences::GetBinary(const char* section, const char* entry, BYTE** data, UINT* bytes)
{
    if (!data || !bytes)
        return FALSE;
    const QVariant value = ReadValue(section, entry);
    // A missing entry is an invalid value and fails this test too; *data and *bytes are then left
    // as they were.
    if (!IsByteBlock(value))
        return FALSE;
    const QByteArray block = value.toByteArray();
    *bytes = UINT(block.size());
    *data = nullptr;
    if (!block.isEmpty()) {
        *data = new BYTE[size_t(block.size())];
        std::memcpy(*data, block.constData(), size_t(block.size()));
    }
    return TRUE;
}

BOOL CMacPreferences::WriteInt(const char* section, const char* entry, int nValue)
{
    return WriteValue(section, entry, QVariant(nValue));
}

BOOL CMacPreferences::WriteString(const char* section, const char* entry, const char* lpszValue)
{
    if (!lpszValue)
        return FALSE;
    return WriteValue(section, entry, QVariant(QString::fromUtf8(lpszValue)));
}

BOOL CMacPreferences::WriteBinary(const char* section, const char* entry, const BYTE* data, UINT bytes)
{
    if (!data || bytes == 0)
        return FALSE;
    return WriteValue(section, entry, QVariant(QByteArray(reinterpret_cast<const char*>(data), qsizetype(bytes))));
}

BOOL CMacPreferences::DeleteEntry(const char* section, const char* entry)
{
    if (!section || !entry || !OpenSection(section))
        return FALSE;
    // Removing an entry that does not exist is no error, so the answer is still TRUE if the sync
    // succeeds.
    m_pSettings->remove(QString::fromUtf8(entry));
    return SyncAndClose();
}

BOOL CMacPreferences::DeleteSection(const char* section)
{
    if (!OpenSection(section))
        return FALSE;
    // An empty key inside a group removes every key of the group.
    m_pSettings->remove(QString());
    return SyncAndClose();
}

void CMacPreferences::Clear()
{
    // OpenSection is not used here, so its test for the application name has to be repeated before
    // everything is cleared.
    if (m_strApplication.isEmpty())
        return;
    m_pSettings = NewSettings();
    m_pSettings->clear();
    SyncAndClose();
}

} // namespace qv
