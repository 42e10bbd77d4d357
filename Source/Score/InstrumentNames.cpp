/*
 * Turns a program or key number and a bank kind into a display name. A lookup goes by kind to one
 * of three sources: a range of string-table entries described by a bank row, the translated preset
 * list, or one of two custom arrays. A number that a string-table bank cannot name falls back to a
 * numbered form. The custom arrays hold empty strings until InitInstrumentNameTables or
 * LoadInstrumentNamesFile has run, so one of them must come before lookups in the custom kinds.
 */
#include "Score/InstrumentNames.h"

#include "Ids/PropertyIds.h"
#include "Mac/MacMFC/App/WinApp.h"
#include "Mac/MacMFC/IO/WholeFile.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "MIDI/MidiNote.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QSignalBlocker>
#include <QtWidgets/QComboBox>

#include <array>
#include <cstdlib>

namespace qv {

namespace {

constexpr int kNameCount = 128;
constexpr size_t kLineLimit = 1023;

// Numbers first to first + count - 1 map to consecutive string ids from firstName. With {20763,
// 22301, 35, 47}, key 35 is string 22301 and key 81, the last one named, is string 22347.
struct BankRow {
    StringId displayName;
    StringId firstName; // 0: the bank names nothing from the string table
    int first;
    int count;
};

// Indexed directly by InstrumentBankKind, so the rows must keep the order of the enum. Several
// kinds share one range of names and differ only in their display name.
const BankRow kInstrumentBankTable[BANK_KIND_COUNT] = {
    {20756, 22001, 0, 128}, {20757, 22129, 0, 128}, {20758, 22001, 0, 128}, {20759, 22001, 0, 128},
    {20760, 0, 0, 0},       {64752, 0, 0, 128},     {20761, 0, 0, 128},     {20762, 0, 0, 0},
    {20763, 22301, 35, 47}, {20764, 22301, 35, 47}, {20765, 22301, 35, 47}, {20766, 0, 0, 0},
    {20767, 0, 0, 128},
};

// The position is the program number. The English text is also the key for the translation lookup,
// so a changed spelling loses its translation.
const char* const kPresetNames[kNameCount] = {
    "Stereo Grand", "Bright Grand", "Electric Grand", "Honky-Tonk", "Tine Electric Piano", "FM Electric  Piano",
    "Harpsichord", "Clavinet", "Celeste", "Glockenspiel", "Music Box", "Vibraphone", "Marimba", "Xylophone",
    "Tubular Bells", "Dulcimer", "Tonewheel Organ", "Percussive Organ", "Rock Organ", "Pipe Organ", "Reed Organ",
    "Accordion", "Harmonica", "Bandoneon", "Nylon Guitar", "Steel Guitar", "Jazz Guitar", "Clean Guitar",
    "Muted Guitar", "Overdrive Guitar", "Distortion Guitar", "Guitar Harmonics", "Acoustic Bass", "Finger Bass",
    "Pick Bass", "Fretless Bass", "Slap Bass 1", "Slap Bass 2", "Synth Bass 1", "Synth Bass 2", "Violin", "Viola",
    "Cello", "Double Bass", "St. Trem. Strings", "Pizzicato Strings", "Orchestral Harp", "Timpani",
    "St. Strings Fast", "St. Strings Slow", "Synth Strings 1", "Synth Strings 2", "Concert Choir", "Voice Oohs",
    "Synth Voice", "Orchestra Hit", "Trumpet", "Trombone", "Tuba", "Muted Trumpet", "French Horns",
    "Brass Section", "Synth Brass 1", "Synth Brass 2", "Soprano Sax", "Alto Sax", "Tenor Sax", "Baritone Sax",
    "Oboe", "English Horn", "Bassoon", "Clarinet", "Piccolo", "Flute", "Recorder", "Pan Flute", "Bottle Blow",
    "Shakuhachi", "Irish Tin Whistle", "Ocarina", "Square Lead", "Saw Lead", "Synth Calliope", "Chiffer Lead",
    "Charang", "Solo Vox", "5th Saw Wave", "Bass & Lead", "Fantasia", "Warm Pad", "Polysynth", "Space Voice",
    "Bowed Glass", "Metal Pad", "Halo Pad", "Sweep Pad", "Ice Rain", "Soundtrack", "Crystal", "Atmosphere",
    "Brightness", "Goblin", "Echo Drops", "Star Theme", "Sitar", "Banjo", "Shamisen", "Koto", "Kalimba",
    "Bagpipes", "Fiddle", "Shenai", "Tinker Bell", "Agogo", "Steel Drums", "Wood Block", "Taiko Drum",
    "Melodic Tom", "Synth Drum", "Reverse Cymbal", "Fret Noise", "Breath Noise", "Seashore", "Birds",
    "Telephone 1", "Helicopter", "Applause", "Gun Shot",
};

// Filled once at start-up and read-only afterwards.
std::array<CString, kNameCount> g_customInstrumentNames;
std::array<CString, kNameCount> g_customDrumNames;

// People count from 1, so program 0 becomes " - 1 - " and 127 becomes " - 128 - ". The number is
// not range-checked here.
CString NumberedName(int n)
{
    CString text;
    text.Format(" - %u - ", unsigned(n + 1));
    return text;
}

// The string-table text of the range, or the numbered form when the bank
// does not name the number or its text is empty.
CString TableName(int n, const BankRow& row)
{
    // The upper bound is exclusive: in a drum bank with first 35 and count 47, keys 34 and 82 both
    // get the numbered form.
    if (row.firstName != 0 && n >= row.first && n < row.first + row.count) {
        CString text;
        text.LoadString(StringId(row.firstName + n - row.first));
        if (!text.IsEmpty())
            return text;
    }
    return NumberedName(n);
}

bool IsValidNumber(int n)
{
    // Guards the 128-entry tables, whose operator[] does no bounds check of its own.
    return n >= 0 && n < kNameCount;
}

CString Trimmed(const CString& text)
{
    CString result(text);
    result.TrimLeft();
    result.TrimRight();
    return result;
}

IPropertiesOwner* AppProperties()
{
    // Null when there is no application object; both users test for that and then work without the
    // stored path.
    CWinApp* pApp = AfxGetApp();
    return pApp != nullptr ? pApp->GetAppProperties() : nullptr;
}

} // namespace

CString GetInstrumentName(int nProgram, int nKind)
{
    // Must come before the table access at the end: an unknown kind becomes plain numbering
    // instead of indexing outside the bank table.
    if (nKind < 0 || nKind >= BANK_KIND_COUNT)
        nKind = BANK_NUMERIC;
    // In the custom kinds a bad number gives an empty string, whereas the other kinds give the
    // numbered form.
    if (nKind == BANK_CUSTOM)
        return IsValidNumber(nProgram) ? g_customInstrumentNames[size_t(nProgram)] : CString();
    if (nKind == BANK_CUSTOM_DRUMS)
        return IsValidNumber(nProgram) ? g_customDrumNames[size_t(nProgram)] : CString();
    if (nKind == BANK_GENERALUSER_GS)
        return IsValidNumber(nProgram) ? GetBuiltInPresetNames()[size_t(nProgram)] : NumberedName(nProgram);
    return TableName(nProgram, kInstrumentBankTable[nKind]);
}

CString GetDrumName(int nKey, int nKind)
{
    if (nKind == BANK_CUSTOM_DRUMS)
        return IsValidNumber(nKey) ? g_customDrumNames[size_t(nKey)] : CString();
    return GetInstrumentName(nKey, nKind);
}

void FillKeyNameCombo(QComboBox* pCombo, bool bNames, int nKind)
{
    if (pCombo == nullptr)
        return;
    // Clearing, adding the first item and selecting would each be able to signal an index change;
    // the blocker holds until the function returns.
    const QSignalBlocker blocker(pCombo);
    pCombo->clear();
    for (int nKey = kNameCount - 1; nKey >= 0; --nKey) {
        // A custom drum key without a name in the file yields a blank item, but the item is still
        // added so that positions stay fixed: key 60 is at item 67.
        const CString strName = bNames ? GetDrumName(nKey, nKind) : CMidiNote::GetNoteName(nKey);
        pCombo->addItem(QString::fromUtf8(strName.GetString()), nKey);
    }
    pCombo->setCurrentIndex(0);
}

CString GetBankName(int nKind)
{
    CString text;
    // An unknown kind gives an empty name here, without the fallback to numbering that
    // GetInstrumentName makes.
    if (nKind >= 0 && nKind < BANK_KIND_COUNT)
        text.LoadString(kInstrumentBankTable[nKind].displayName);
    return text;
}

const std::vector<CString>& GetBuiltInPresetNames()
{
    // The list is built once, on the first call, so translators must be installed by then; a later
    // language change does not alter it.
    static const std::vector<CString> names = [] {
        std::vector<CString> translated;
        translated.reserve(kNameCount);
        for (const char* pszName : kPresetNames)
            translated.emplace_back(QCoreApplication::translate("", pszName));
        return translated;
    }();
    return names;
}

void InitInstrumentNameTables()
{
    const IPropertiesOwner* pProperties = AppProperties();
    const CString path = pProperties != nullptr ? pProperties->GetString(PROP_INSTRUMENT_NAMES_FILE) : CString();
    // A file that could be read is the whole truth: numbers it leaves out stay empty and are not
    // filled from General MIDI.
    if (!path.IsEmpty() && LoadInstrumentNamesFile(path))
        return;
    const BankRow& instruments = kInstrumentBankTable[BANK_GENERAL_MIDI];
    const BankRow& drums = kInstrumentBankTable[BANK_GENERAL_MIDI_DRUMS];
    for (int i = 0; i < kNameCount; ++i) {
        g_customInstrumentNames[size_t(i)] = TableName(i, instruments);
        // Keys outside 35..81 have no General MIDI drum name and are stored in numbered form, such
        // as " - 35 - " for key 34.
        g_customDrumNames[size_t(i)] = TableName(i, drums);
    }
}

bool LoadInstrumentNamesFile(const CString& strPath)
{
    std::string content;
    if (strPath.IsEmpty() || !ReadWholeFile(strPath.GetString(), &content))
        return false;
    // Both tables are emptied only after the read succeeded, so a failed load keeps the old names
    // and a good one leaves none of them behind.
    for (auto* pTable : {&g_customInstrumentNames, &g_customDrumNames}) {
        for (CString& name : *pTable)
            name.Empty();
    }
    // Lines ahead of any section heading count as instrument names.
    std::array<CString, kNameCount>* pSection = &g_customInstrumentNames;
    size_t position = 0;
    while (position < content.size()) {
        size_t end = content.find('\n', position);
        if (end == std::string::npos)
            end = content.size();
        // Only the first 1023 characters of a line are used; the rest is skipped because the
        // position moves on from the real line end. Trimming also removes the CR of a CRLF line
        // end.
        const CString line = Trimmed(content.substr(position, std::min(end - position, kLineLimit)).c_str());
        position = end + 1;

        if (line == "[InstrumentNames]") {
            pSection = &g_customInstrumentNames;
            continue;
        }
        if (line == "[DrumNames]") {
            pSection = &g_customDrumNames;
            continue;
        }
        // Only the first equals sign separates, so "5=A=B" names number 5 "A=B". Lines without one
        // are ignored.
        const int equals = line.Find('=');
        if (equals < 0)
            continue;
        const CString key = Trimmed(line.Left(equals));
        const CString value = Trimmed(line.Mid(equals + 1));
        const long number = std::strtol(key.GetString(), nullptr, 10);
        // strtol gives 0 for a key without digits, so 0 counts only when the key is exactly "0".
        // Numbers start at 0 as in MIDI, 128 is refused, and a repeated number keeps its last
        // name.
        if ((number >= 1 && number < kNameCount) || (number == 0 && key == "0"))
            (*pSection)[size_t(number)] = value;
    }
    // The path is remembered only after a successful read, so that InitInstrumentNameTables finds
    // the same file at the next start.
    if (IPropertiesOwner* pProperties = AppProperties())
        pProperties->SetString(PROP_INSTRUMENT_NAMES_FILE, strPath);
    return true;
}

} // namespace qv
