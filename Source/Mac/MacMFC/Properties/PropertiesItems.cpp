/*
 * Moves the values of the typed items between memory, the settings store and score files. Load and
 * Save reduce each stored type to one of three forms, an int, a text or a byte block, kept under
 * an entry named by the id. ReadRoz and WriteRoz are mirror images: a body opens with the type
 * byte, WriteRoz writes a single layout, and ReadRoz may choose an older one by the reader's
 * version. An entry carries no length, so both sides must change together; one byte too many or
 * too few shifts everything read after it.
 */
#include "Mac/MacMFC/Properties/PropertiesItems.h"

#include "Mac/MacMFC/Strings/TextEncoding.h"
#include "Mac/MacMFC/Properties/MacPreferences.h"

#include <QtCore/QCoreApplication>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qv {

namespace {

constexpr const char* kPropertiesItemsSettingsSection = "Settings";
// File versions from which entries have their present layout.
constexpr WORD kFirstWordIntegerVersion = 528;
// Both limits are tested with "less than", so a file of version 527 already has its fonts field by
// field but still has integers and real numbers in one byte.
constexpr WORD kFirstFieldFontVersion = 526;

// The application's settings store, named by the Qt application's
// organisation and application names. Properties reach the store only
// through the application's profile functions, which map one to one onto
// this object's operations.
CMacPreferences ApplicationProfile()
{
    // The object is built anew for every access, so the names are taken at that moment. They must
    // be set on the Qt application before the first item loads or saves, or that access goes to a
    // store of another name.
    return CMacPreferences(QCoreApplication::organizationName().toUtf8().constData(),
                           QCoreApplication::applicationName().toUtf8().constData(), 0);
}

CString EntryName(PropertyId nId)
{
    // Hexadecimal without prefix or padding, so id 255 becomes "ff". Another format would leave
    // values that are already stored unreachable, and items would fall back to their defaults.
    CString entry;
    entry.Format("%x", nId);
    return entry;
}

int ReadStoredInt(PropertyId nId, int nDefault)
{
    return ApplicationProfile().GetInt(kPropertiesItemsSettingsSection, EntryName(nId), nDefault);
}

void WriteStoredInt(PropertyId nId, int nValue)
{
    ApplicationProfile().WriteInt(kPropertiesItemsSettingsSection, EntryName(nId), nValue);
}

// The stored byte block of the id, or nothing (FALSE) when there is none.
BOOL ReadStoredBlock(PropertyId nId, std::vector<BYTE>* pBlock)
{
    BYTE* pData = nullptr;
    UINT nBytes = 0;
    // The buffer handed back belongs to this function, which copies it and frees it with delete[].
    // A stored block of length zero still answers TRUE, which keeps "stored but empty" apart from
    // "not stored".
    if (!ApplicationProfile().GetBinary(kPropertiesItemsSettingsSection, EntryName(nId), &pData, &nBytes))
        return FALSE;
    pBlock->assign(pData, pData + (pData != nullptr ? nBytes : 0));
    delete[] pData;
    return TRUE;
}

void WriteStoredBlock(PropertyId nId, const void* pData, UINT nBytes)
{
    ApplicationProfile().WriteBinary(kPropertiesItemsSettingsSection, EntryName(nId), static_cast<const BYTE*>(pData), nBytes);
}

template <class T>
T ReadScalar(IPropertyStreamReader& reader)
{
    // Starts as zero, so bytes that ReadRaw leaves untouched read as 0.
    T value{};
    reader.ReadRaw(&value, int(sizeof value));
    return value;
}

template <class T>
void WriteScalar(IPropertyStreamWriter& writer, T value)
{
    // The argument's type alone decides how many bytes go out, hence the explicit casts at the
    // callers: a BYTE cast writes one byte, an int32_t cast four.
    writer.WriteRaw(&value, int(sizeof value));
}

// Copies UTF-8 text into the font's face name, cut at a character boundary
// so that the name always ends with a NUL inside its field.
void SetFaceName(LOGFONT& font, const CString& name)
{
    // Clears the whole field first, since a font is saved as its complete record and a shorter
    // name would otherwise leave the tail of the previous one behind it.
    std::memset(font.lfFaceName, 0, sizeof font.lfFaceName);
    CopyTextToBuffer(name, font.lfFaceName, int(sizeof font.lfFaceName));
}

} // namespace

int DoubleToHundredths(double dValue)
{
    // A NaN would pass through the clamp unchanged, and converting it to int is undefined. The
    // clamp keeps every other value, infinities included, within the range of int.
    if (std::isnan(dValue))
        return 0;
    const double scaled = std::clamp(dValue * 100.0, double(INT32_MIN), double(INT32_MAX));
    const double nearest = std::round(scaled);
    // The tolerance is relative because the binary error grows with the number. For 2.349 the
    // product is about 234.9, which is 0.1 away from 235 and far outside the tolerance of
    // 0.000235, so it is cut to 234.
    if (std::fabs(scaled - nearest) < 1e-6 * std::max(1.0, std::fabs(nearest)))
        return int(nearest);
    return int(std::trunc(scaled));
}

// --------------------------------------------------------------- base item

CPropertyItem::CPropertyItem(PropertyId nId, int nType)
    : m_nId(nId)
    , m_nType(nType)
{
}

CPropertyItem::~CPropertyItem() = default;

// An item without a body keeps these two empty versions; the command item does, so it has not even
// a type byte.
void CPropertyItem::ReadRoz(IPropertyStreamReader&) {}

void CPropertyItem::WriteRoz(IPropertyStreamWriter&) const {}

void CPropertyItem::WriteTypeByte(IPropertyStreamWriter& writer) const
{
    // Takes the code given at construction, so a file path writes 'p' although it shares the code
    // of the string item.
    WriteScalar(writer, BYTE(m_nType));
}

void CPropertyItem::SkipTypeByte(IPropertyStreamReader& reader)
{
    // The byte is read only to advance the stream; the item's own class decides how the rest is
    // decoded.
    ReadScalar<BYTE>(reader);
}

// ------------------------------------------------------------------ binary

void CPropertyItem_binary::Save()
{
    WriteStoredBlock(GetId(), m_value.data(), UINT(m_value.size()));
}

void CPropertyItem_binary::Load(BOOL bIntoEdit)
{
    std::vector<BYTE> stored;
    // A stored empty block counts as a value and replaces the target; the default applies only
    // when nothing is stored.
    Target(bIntoEdit) = ReadStoredBlock(GetId(), &stored) ? stored : m_default;
}

// The body is the type byte alone, and reading takes that byte again so
// that the next entry's id starts where it should.
void CPropertyItem_binary::ReadRoz(IPropertyStreamReader& reader)
{
    SkipTypeByte(reader);
}

void CPropertyItem_binary::WriteRoz(IPropertyStreamWriter& writer) const
{
    WriteTypeByte(writer);
}

// -------------------------------------------------------------------- bool

void CPropertyItem_bool::Save()
{
    WriteStoredInt(GetId(), m_bValue ? 1 : 0);
}

void CPropertyItem_bool::Exchange(BOOL bToValue)
{
    // The edit value is an int and may hold a check state other than 0 and 1; a state of 2, for
    // example, becomes 1.
    if (bToValue)
        m_bValue = m_nEditValue != 0 ? 1 : 0;
    else
        m_nEditValue = m_bValue;
}

void CPropertyItem_bool::ResetEdit()
{
    m_nEditValue = m_bDefault;
}

void CPropertyItem_bool::Load(BOOL bIntoEdit)
{
    const BYTE stored = ReadStoredInt(GetId(), m_bDefault) != 0 ? 1 : 0;
    if (bIntoEdit)
        m_nEditValue = stored;
    else
        m_bValue = stored;
}

void CPropertyItem_bool::ReadRoz(IPropertyStreamReader& reader)
{
    SkipTypeByte(reader);
    m_bValue = ReadScalar<BYTE>(reader) != 0 ? 1 : 0;
}

void CPropertyItem_bool::WriteRoz(IPropertyStreamWriter& writer) const
{
    WriteTypeByte(writer);
    WriteScalar(writer, BYTE(m_bValue ? 1 : 0));
}

// ------------------------------------------------------------------ double

void CPropertyItem_double::Save()
{
    WriteStoredInt(GetId(), DoubleToHundredths(m_value));
}

void CPropertyItem_double::Load(BOOL bIntoEdit)
{
    // The default takes the same way through hundredths as a stored value, so a default of 0.125
    // loads as 0.12.
    Target(bIntoEdit) = ReadStoredInt(GetId(), DoubleToHundredths(m_default)) / 100.0;
}

void CPropertyItem_double::ReadRoz(IPropertyStreamReader& reader)
{
    SkipTypeByte(reader);
    // The old single byte is unsigned and covers 0.00 to 2.55; a byte of 150 gives 1.5.
    if (reader.GetVersion() < kFirstWordIntegerVersion)
        m_value = ReadScalar<BYTE>(reader) / 100.0;
    else
        m_value = ReadScalar<std::int32_t>(reader) / 100.0;
}

void CPropertyItem_double::WriteRoz(IPropertyStreamWriter& writer) const
{
    WriteTypeByte(writer);
    WriteScalar(writer, std::int32_t(DoubleToHundredths(m_value)));
}

// ----------------------------------------------------------- int and dword

void CPropertyItem_int::Save()
{
    WriteStoredInt(GetId(), m_value);
}

void CPropertyItem_int::Load(BOOL bIntoEdit)
{
    Target(bIntoEdit) = ReadStoredInt(GetId(), m_default);
}

bool CPropertyItem_int::HasByteLayout(WORD nVersion) const
{
    // Virtual because the dword item shares the reading code below but answers false, which gives
    // it four bytes in every version.
    return nVersion < kFirstWordIntegerVersion;
}

void CPropertyItem_int::ReadRoz(IPropertyStreamReader& reader)
{
    SkipTypeByte(reader);
    if (HasByteLayout(reader.GetVersion()))
        m_value = ReadScalar<BYTE>(reader);
    else
        m_value = ReadScalar<std::int32_t>(reader);
}

void CPropertyItem_int::WriteRoz(IPropertyStreamWriter& writer) const
{
    WriteTypeByte(writer);
    WriteScalar(writer, std::int32_t(m_value));
}

// ------------------------------------------------------- string and path

void CPropertyItem_string::Save()
{
    ApplicationProfile().WriteString(kPropertiesItemsSettingsSection, EntryName(GetId()), m_value);
}

void CPropertyItem_string::Load(BOOL bIntoEdit)
{
    Target(bIntoEdit) = ApplicationProfile().GetString(kPropertiesItemsSettingsSection, EntryName(GetId()), m_default);
}

void CPropertyItem_string::ReadRoz(IPropertyStreamReader& reader)
{
    SkipTypeByte(reader);
    reader.ReadCString(&m_value, STREAM_ENCODING_UTF8);
}

void CPropertyItem_string::WriteRoz(IPropertyStreamWriter& writer) const
{
    WriteTypeByte(writer);
    writer.WriteCString(m_value, STREAM_ENCODING_UTF8);
}

// -------------------------------------------------------------------- font

CPropertyItem_font::CPropertyItem_font(PropertyId nId)
    : CPropertyValueItem(nId, kType)
{
}

void CPropertyItem_font::Save()
{
    // Stores the record as it lies in memory. If the size of LOGFONT changes, blocks stored
    // earlier fail the size test in Load and give the default.
    WriteStoredBlock(GetId(), &m_value, UINT(sizeof m_value));
}

// Only a block of exactly one font record is a stored font; anything else
// is a value of another kind and gives the default.
void CPropertyItem_font::Load(BOOL bIntoEdit)
{
    LOGFONT& target = Target(bIntoEdit);
    std::vector<BYTE> stored;
    if (ReadStoredBlock(GetId(), &stored) && stored.size() == sizeof(LOGFONT)) {
        std::memcpy(&target, stored.data(), sizeof(LOGFONT));
        // A stored name may fill its field without a closing NUL, so the last byte is forced to
        // one.
        target.lfFaceName[sizeof target.lfFaceName - 1] = '\0';
    } else {
        target = m_default;
    }
}

void CPropertyItem_font::ReadRoz(IPropertyStreamReader& reader)
{
    SkipTypeByte(reader);
    if (reader.GetVersion() < kFirstFieldFontVersion) {
        // The record's bytes as they were in memory; older records were
        // shorter, and a longer one is cut to what the record holds.
        m_value = LOGFONT{};
        reader.ReadBlob(&m_value, int(sizeof m_value));
        m_value.lfFaceName[sizeof m_value.lfFaceName - 1] = '\0';
        return;
    }
    // The order of these two lists is the file format and must match the lists in WriteRoz.
    LONG* const numbers[] = {&m_value.lfHeight, &m_value.lfWidth, &m_value.lfEscapement, &m_value.lfOrientation,
                             &m_value.lfWeight};
    for (LONG* pNumber : numbers)
        *pNumber = ReadScalar<LONG>(reader);
    BYTE* const flags[] = {&m_value.lfItalic,       &m_value.lfUnderline,     &m_value.lfStrikeOut,
                           &m_value.lfCharSet,      &m_value.lfOutPrecision, &m_value.lfClipPrecision,
                           &m_value.lfQuality,      &m_value.lfPitchAndFamily};
    for (BYTE* pFlag : flags)
        *pFlag = ReadScalar<BYTE>(reader);
    SetFaceName(m_value, reader.ReadCString(nullptr, STREAM_ENCODING_UTF8));
}

void CPropertyItem_font::WriteRoz(IPropertyStreamWriter& writer) const
{
    WriteTypeByte(writer);
    for (LONG number : {m_value.lfHeight, m_value.lfWidth, m_value.lfEscapement, m_value.lfOrientation,
                        m_value.lfWeight})
        WriteScalar(writer, number);
    for (BYTE flag : {m_value.lfItalic, m_value.lfUnderline, m_value.lfStrikeOut, m_value.lfCharSet,
                      m_value.lfOutPrecision, m_value.lfClipPrecision, m_value.lfQuality, m_value.lfPitchAndFamily})
        WriteScalar(writer, flag);
    // The length is bounded by the field, so a name without a NUL cannot run past it.
    const size_t length = strnlen(m_value.lfFaceName, sizeof m_value.lfFaceName);
    writer.WriteCString(CString(m_value.lfFaceName, int(length)), STREAM_ENCODING_UTF8);
}

// -------------------------------------------------------------- factory

std::unique_ptr<CPropertyItem> CreatePropertyItemOfType(int nType, PropertyId nId)
{
    // The new item belongs to no set, and its ReadRoz takes the type byte itself, so the reader
    // must still stand on that byte. A new type with a body needs a case here; without one, its
    // entries cannot be passed over where their id is not registered.
    switch (nType) {
    case CPropertyItem_binary::kType:
        return std::make_unique<CPropertyItem_binary>(nId);
    case CPropertyItem_bool::kType:
        return std::make_unique<CPropertyItem_bool>(nId);
    case CPropertyItem_double::kType:
        return std::make_unique<CPropertyItem_double>(nId);
    case CPropertyItem_dword::kType:
        return std::make_unique<CPropertyItem_dword>(nId);
    case CPropertyItem_filepath::kType:
        return std::make_unique<CPropertyItem_filepath>(nId);
    case CPropertyItem_font::kType:
        return std::make_unique<CPropertyItem_font>(nId);
    case CPropertyItem_int::kType:
        return std::make_unique<CPropertyItem_int>(nId);
    case CPropertyItem_string::kType:
        return std::make_unique<CPropertyItem_string>(nId);
    default:
        return nullptr;
    }
}

} // namespace qv
