/*
 * Turns a score stream of the old record format into the parts of a score. Load reads the
 * score-wide head in stream order and then each part with its staves, pages and lines; fields left
 * unused are still stepped over, because a wrong step would misplace all that follows.
 * ReadStaffBlock fills m_records and m_pool, BuildLineStructure makes one system per measure from
 * a line's first block, and ConvertBlock turns each block's records into symbols. A stem joins the
 * current event, a note the current stem, and beams, ties, tuplets, pedals and arpeggios find
 * their partners by span number, so records must be converted in file order.
 */
#include "Score/OldRozLoader.h"

#include "Base/Logging.h"
#include "Mac/MacMFC/IO/Paths.h"
#include "MIDI/MidiInstrument.h"
#include "Score/Accelerando.h"
#include "Score/Arpeggio.h"
#include "Score/Barline.h"
#include "Score/Beam.h"
#include "Score/Breath.h"
#include "Score/Clef.h"
#include "Score/Crescendo.h"
#include "Score/DynaSymbol.h"
#include "Score/ETextStyleMgr.h"
#include "Score/GuitarChord.h"
#include "Score/Jump.h"
#include "Score/KeySignature.h"
#include "Score/LongPedal.h"
#include "Score/LyricSyllable.h"
#include "Score/Measure.h"
#include "Score/Note.h"
#include "Score/Operations/OpLongChunk.h"
#include "Score/Operations/Transaction.h"
#include "Score/Ottava.h"
#include "Score/Part.h"
#include "Score/PedalMark.h"
#include "Score/Rest.h"
#include "Score/RozStream.h"
#include "Score/Score.h"
#include "Score/SimpleMeasureChunk.h"
#include "Score/Slur.h"
#include "Score/Staff.h"
#include "Score/Stem.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/TempoMark.h"
#include "Score/TempoSymbol.h"
#include "Score/Text.h"
#include "Score/TextLines.h"
#include "Score/Tie.h"
#include "Score/TimeSignature.h"
#include "Score/Trill.h"
#include "Score/Tuplet.h"
#include "Score/VerticalEvent.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace qv {

namespace {

// Positions are converted to this unit at once, 360 to the millimetre, so that later code compares
// file positions and system widths directly.
constexpr int kLayoutUnitsPerInch = 9144;
// Places within a measure run from 0 to this.
constexpr int kOldRozLoaderMeasureSpan = 32768;
// One stored text style: name, five 32-bit font values, eight font bytes,
// face name, colour and frame.
constexpr int kOldStyleSize = 64 + 5 * 4 + 8 + 32 + 2 * 4;
constexpr int kOldFaceSize = 32;
// Versions at which the text styles stop sharing their indices with the
// text pool's, and at which the staves gained their table of 36 entries.
constexpr int kFirstPlainStyleVersion = 298;
constexpr int kFirstWideStaffTableVersion = 288;
// This count both limits a part's staves and sets how many 40-byte entries ReadPart steps over.
constexpr int kNarrowStaffTable = 32;
constexpr int kWideStaffTable = 36;
// The recognition of that time numbered duration codes 1 to 9; a plain stem
// record above 9 counts the measures of a multi-measure rest.
constexpr int kLongestCode = 1;
constexpr int kShortestCode = 9;

// The word is unsigned, so counts and sizes read through it run from 0 to 65535 and are never
// negative.
int Word(CRozReader* pReader)
{
    return ReadScalar<WORD>(pReader);
}

// Moves relative to the current position and does not test for the end itself; the loops over
// counts from the file do that through AtEnd.
void SkipBytes(CRozReader* pReader, int nCount)
{
    pReader->SetPosition(pReader->GetPosition() + nCount);
}

// With r = 300 a stored 150 becomes 150 * 9144 / 300 = 4572, half an inch; fractions are cut off.
// r must not be 0, which ReadPart makes sure of before it reads a line. Some callers drop the
// result and use the call just to pass the word.
int Scaled(CRozReader* pReader, int r)
{
    return int(int64_t(Word(pReader)) * kLayoutUnitsPerInch / r);
}

CString FixedString(CRozReader* pReader, int nCapacity)
{
    // The extra zero byte ends the string even when the text fills the whole field.
    std::vector<char> field(size_t(nCapacity) + 1, 0);
    pReader->ReadFixedString(field.data(), nCapacity, STREAM_ENCODING_UTF8);
    return CString(field.data());
}

// Reads exactly kOldStyleSize bytes (132) in stored order. ReadTextStyles checks the remaining
// file size with the same constant, so a change to the fields here must change the constant too.
void ReadOldStyle(CRozReader* pReader, tagETextStyle* pStyle)
{
    char name[64] = {};
    pReader->ReadBytes(name, int(sizeof name));
    LOGFONT& font = pStyle->font;
    int32_t values[5] = {};
    pReader->ReadBytes(values, int(sizeof values));
    font.lfHeight = values[0];
    font.lfWidth = values[1];
    font.lfEscapement = values[2];
    font.lfOrientation = values[3];
    font.lfWeight = values[4];
    BYTE bytes[8] = {};
    pReader->ReadBytes(bytes, int(sizeof bytes));
    font.lfItalic = bytes[0];
    font.lfUnderline = bytes[1];
    font.lfStrikeOut = bytes[2];
    font.lfCharSet = bytes[3];
    font.lfOutPrecision = bytes[4];
    font.lfClipPrecision = bytes[5];
    font.lfQuality = bytes[6];
    font.lfPitchAndFamily = bytes[7];
    // One byte more than the field, left at zero, ends a face name that fills all 32 bytes. The
    // style name has no such byte, hence the strnlen below.
    char face[kOldFaceSize + 1] = {};
    pReader->ReadBytes(face, kOldFaceSize);
    int32_t last[2] = {};
    pReader->ReadBytes(last, int(sizeof last));
    pStyle->color = COLORREF(last[0]);
    pStyle->frameFlags = DWORD(last[1]);
    // The names are Latin-1 and may fill their fields without a terminator.
    const std::string nameText = EncodingToUtf8(std::string(name, strnlen(name, sizeof name)), ROZ_ENCODING_LATIN1);
    const std::string faceText = EncodingToUtf8(std::string(face), ROZ_ENCODING_LATIN1);
    std::memset(pStyle->name, 0, sizeof pStyle->name);
    std::memset(font.lfFaceName, 0, sizeof font.lfFaceName);
    // UTF-8 needs two bytes for a Latin-1 character above 0x7F, so a converted name can outgrow
    // its field. The copy stops one byte short and the cleared field supplies the terminator.
    std::memcpy(pStyle->name, nameText.data(), std::min(nameText.size(), sizeof pStyle->name - 1));
    std::memcpy(font.lfFaceName, faceText.data(), std::min(faceText.size(), sizeof font.lfFaceName - 1));
}

void SetStyleName(tagETextStyle* pStyle, const char* pName)
{
    // strncpy writes no terminator when it stops at its limit, so the cleared last byte has to be
    // there beforehand.
    std::memset(pStyle->name, 0, sizeof pStyle->name);
    std::strncpy(pStyle->name, pName, sizeof pStyle->name - 1);
}

} // namespace

COldRozLoader::COldRozLoader(CRozReader* pReader, CScore* pScore)
    : m_pReader(pReader)
    , m_pScore(pScore)
    , m_nVersion(pReader->GetVersion())
{
    // Parts, staves and symbols take their ids from this one counter. A score without a counter
    // gets the loader's own for the time of loading, and Load switches the parts back at the end.
    m_pIdCounter = pScore->GetIdCounter();
    if (m_pIdCounter == nullptr)
        m_pIdCounter = &m_nOwnIdCounter;
    m_pTransaction = std::make_unique<CTransaction>(pScore->GetDocument(), nullptr, m_pIdCounter);
    // The score is set explicitly, so the transaction works on the one being loaded.
    m_pTransaction->SetScoreOverride(pScore);
    // Some of the symbols are made through the editing atoms, which need an
    // open step; without a history it is dropped at the end.
    m_pTransaction->Begin(0);
}

// Closes the open step first, while the parts still exist, and then deletes the parts that were
// never handed over. After a successful Load the list is empty and nothing is deleted.
COldRozLoader::~COldRozLoader()
{
    if (m_pTransaction->IsOpen())
        m_pTransaction->End();
    for (CPart* pPart : m_parts)
        delete pPart;
}

// Counts from the file are not trusted to match its length: the loops over parts, pages, lines and
// records ask this before each turn, so a short file ends in failure and not in endless reading.
bool COldRozLoader::AtEnd() const
{
    return m_pReader->GetPosition() >= m_pReader->GetSize();
}

// Returns the parts through pParts on success alone; on failure pParts is untouched and the
// finished parts stay in m_parts for the destructor. Styles, title and other data set before a
// failure remain in the score.
bool COldRozLoader::Load(std::vector<CPart*>* pParts)
{
    if (m_nVersion > 266 && !ReadTextStyles())
        return false;
    // Every style takes the negative height of a character size, and its
    // natural width (older files too, whose table is the default one).
    CETextStyleMgr& styles = m_pScore->GetTextStyles();
    for (int i = 0; i < styles.GetSize(); ++i) {
        LOGFONT& font = styles.ElementAt(i).font;
        // The clamp comes before abs, since abs of the smallest int would overflow. Heights of 240
        // and -240 both end as -240.
        font.lfHeight = -std::abs(
            std::clamp(font.lfHeight, -CETextStyleMgr::kMaxFontHeight, CETextStyleMgr::kMaxFontHeight));
        font.lfWidth = 0;
    }

    // Read as signed, so a word above 32767 turns negative and fails the range check below.
    const int sizeCount = int(ReadScalar<int16_t>(m_pReader));
    if (sizeCount < 0 || sizeCount > kStaffSizeSlots) {
        LOG(ERROR) << "Old score file: " << sizeCount << " staff sizes, the table holds " << kStaffSizeSlots;
        return false;
    }
    m_staffSizes.resize(size_t(sizeCount));
    // Line entries later pick a pair by its index; ReadLine derives its staff measures from the
    // second value, still in the file's own units.
    for (StaffSize& size : m_staffSizes) {
        size.first = ReadScalar<int16_t>(m_pReader);
        size.second = ReadScalar<int16_t>(m_pReader);
    }
    // The templates are read before the parts because a staff may refer to one of them by index
    // instead of storing its names.
    m_pScore->GetInstrumentTemplates().ReadRoz(m_pReader);
    if (m_nVersion > 291)
        m_pScore->GetDrumPatternList().Read(m_pReader);
    SkipBytes(m_pReader, 22);
    if (m_nVersion <= 275 && !SkipOldTable())
        return false;
    // The part count precedes title and composer in the stream and is kept until the rest of the
    // head has been passed.
    const int partCount = Word(m_pReader);
    m_pScore->SetTitle(FixedString(m_pReader, 48));
    m_pScore->SetComposer(FixedString(m_pReader, 48));
    if (m_nVersion > 285)
        SkipBytes(m_pReader, 2);
    SkipBytes(m_pReader, 2);
    if (m_nVersion > 264)
        SkipBytes(m_pReader, 2);
    // A block with its own length. The argument is read before SkipBytes asks for the position, so
    // the skip starts after the length word.
    if (m_nVersion > 270)
        SkipBytes(m_pReader, Word(m_pReader));
    if (m_nVersion > 275)
        SkipBytes(m_pReader, 518);
    if (m_nVersion > 286)
        SkipBytes(m_pReader, 33);
    for (int i = 0; i < partCount; ++i) {
        if (AtEnd() || !ReadPart()) {
            LOG(ERROR) << "Old score file: part " << i << " of " << partCount << " is damaged or missing";
            return false;
        }
    }
    // A file that declares no parts counts as failed, so a successful load delivers at least one.
    if (m_parts.empty())
        return false;
    // The counter may be the loader's own, gone with it: the parts go on
    // with the score's (none without a document).
    for (CPart* pPart : m_parts)
        pPart->GetSystemManager()->SetIdCounter(m_pScore->GetIdCounter());
    *pParts = std::move(m_parts);
    // A moved-from vector may hold anything by the standard; clearing it keeps the destructor from
    // deleting parts that now belong to the caller.
    m_parts.clear();
    return true;
}

// Fills the score's style table, starting from the defaults and then laying the stored styles over
// them. It runs for versions above 266; older files keep the table the score already has.
bool COldRozLoader::ReadTextStyles()
{
    const int stored = Word(m_pReader);
    const bool bShared = m_nVersion < kFirstPlainStyleVersion;
    // Before 298 the first two styles are stored whatever the count says.
    const int read = bShared ? std::max(stored, 2) : stored;
    // The whole table is checked against the remaining bytes before anything is resized, in 64
    // bits, so that a damaged count changes no style.
    if (int64_t(read) * kOldStyleSize > m_pReader->GetSize() - m_pReader->GetPosition()) {
        LOG(ERROR) << "Old score file: " << stored << " text styles do not fit the file";
        return false;
    }
    CETextStyleMgr& styles = m_pScore->GetTextStyles();
    const CETextStyleMgr defaults;
    // Before 298 the text pool's style k names entry k + 3: entries 2 to 4
    // keep the standard styles between the first two stored ones and the rest.
    const int size = bShared ? stored + 3 : stored;
    // The table never gets shorter than the standard set, even when the file stores fewer styles.
    styles.SetSize(std::max(size, TEXT_STYLE_STANDARD_COUNT));
    for (int i = 0; i < styles.GetSize(); ++i)
        styles.ElementAt(i) = i < defaults.GetSize() ? defaults.GetAt(i) : tagETextStyle{};
    for (int k = 0; k < read; ++k) {
        // With 6 shared styles, k = 0 and 1 go to entries 0 and 1, and k = 2 to 5 go to entries 5
        // to 8, the last of a table sized for at least 9.
        const int entry = bShared && k >= 2 ? k + 3 : k;
        tagETextStyle style{};
        ReadOldStyle(m_pReader, &style);
        // The first two shared styles get fixed names whatever name the file stores for them;
        // their fonts and colours are kept.
        if (bShared && k == 0)
            SetStyleName(&style, "Default");
        else if (bShared && k == 1)
            SetStyleName(&style, "Lyric");
        if (entry < styles.GetSize())
            styles.ElementAt(entry) = style;
    }
    return true;
}

// Steps over a counted table that stands both in the score's head and in each part up to version
// 275. Returns false when the counted entries would run past the end of the file.
bool COldRozLoader::SkipOldTable()
{
    SkipBytes(m_pReader, 4);
    const int count = Word(m_pReader);
    // An entry takes 15 bytes up to version 272 and 11 bytes in versions 273 to 275.
    const int each = 7 + (m_nVersion <= 272 ? 4 : 0) + 4;
    if (int64_t(count) * each > m_pReader->GetSize() - m_pReader->GetPosition())
        return false;
    SkipBytes(m_pReader, count * each);
    return true;
}

// Builds one part from its staves and pages and appends it to m_parts when everything was read.
// Until then pOwned holds it, so an early return destroys the unfinished part.
bool COldRozLoader::ReadPart()
{
    auto pOwned = std::make_unique<CPart>(++*m_pIdCounter);
    m_pPart = pOwned.get();
    m_pPart->AttachEmpty(m_pScore);
    m_pPart->GetSystemManager()->SetIdCounter(m_pIdCounter);
    // Current symbols and span numbers mean something within one part only, so they are cleared
    // here. They are not cleared between lines, which lets a tie or tuplet begun on one line find
    // its end on the next. Beams are cleared by DropIncompleteBeams at the part's end.
    m_pEvent = nullptr;
    m_pStem = nullptr;
    m_pNote = nullptr;
    m_ties.clear();
    m_tuplets.clear();
    m_pedals.clear();
    m_arpeggios.clear();
    SkipBytes(m_pReader, 26);
    if (m_nVersion <= 275 && !SkipOldTable())
        return false;
    SkipBytes(m_pReader, 4);
    const int staffCount = Word(m_pReader);
    // The staves' table below has one entry per staff: a part cannot have more.
    const int tableEntries = m_nVersion >= kFirstWideStaffTableVersion ? kWideStaffTable : kNarrowStaffTable;
    if (staffCount < 1 || staffCount > tableEntries) {
        LOG(ERROR) << "Old score file: a part of " << staffCount << " staves";
        return false;
    }
    if (!ReadStaves(m_pPart, staffCount))
        return false;
    // The table has its full number of entries whatever the part's staff count is: 36 * 40 = 1440
    // bytes from 288 on, 32 * 40 = 1280 before.
    if (m_nVersion > 275)
        SkipBytes(m_pReader, tableEntries * 40);
    if (m_nVersion > 281)
        SkipBytes(m_pReader, 3);
    if (m_nVersion > 282)
        SkipBytes(m_pReader, 1);
    m_pPart->SetName(FixedString(m_pReader, 128));
    // Read just to move past the field; the text is not kept.
    FixedString(m_pReader, 16);

    const int pageCount = Word(m_pReader);
    const CString scoreFile = m_pReader->GetFileName();
    const CString folder = scoreFile.IsEmpty() ? CString() : GetFolderPart(scoreFile, true);
    for (int page = 0; page < pageCount; ++page) {
        if (AtEnd())
            return false;
        SkipBytes(m_pReader, 2);
        // The page's template: its values are in the units of the page's
        // resolution, which the page's lines use too.
        const int recordStart = m_pReader->GetPosition();
        SkipBytes(m_pReader, 3 * 2);
        // A look ahead: the resolution is the fourth word of the template record. The reader then
        // returns to the record's start, because ReadOldRecord reads the record from there.
        const int r = Word(m_pReader);
        m_pReader->SetPosition(recordStart);
        CPageTemplate pageTemplate;
        // r is tested first, so a resolution of 0 stops the part before any value is divided by
        // it. Record reading also needs at least 1.
        if (r <= 0 || !pageTemplate.ReadOldRecord(m_pReader)) {
            LOG(ERROR) << "Old score file: a page of 0 units per inch";
            return false;
        }
        m_pPart->GetPageTemplates().AddPageTemplate(pageTemplate);
        // The scanned page it was recognised from, where the file names one.
        const CString imagePath = FixedString(m_pReader, 256);
        const int imageNumber = Word(m_pReader);
        // The path and number are always read, but an image is entered only when the path contains
        // a slash.
        if (imagePath.Find('/') >= 0)
            m_pPart->GetPageImages().SetEntry(page, imagePath, imageNumber, folder, scoreFile);
        const int lineCount = Word(m_pReader);
        for (int line = 0; line < lineCount; ++line) {
            if (AtEnd() || !ReadLine(r))
                return false;
        }
    }
    // Every page takes its own template.
    m_pPart->GetPageTemplates().SetMode(CPageTemplates::MODE_PAGE_LIST);
    // Must wait until the last page is read, since a beam may still gain stems on a later line.
    DropIncompleteBeams();
    // The index is the number of parts finished so far, so it has to be taken before this part
    // joins the list.
    m_pPart->SetIndex(int(m_parts.size()));
    m_parts.push_back(pOwned.release());
    return true;
}

// The stream holds the staves in two runs: first instruments and flags of all staves, then the
// names of all staves. The first loop must therefore create every staff before the second one
// fetches them by index.
bool COldRozLoader::ReadStaves(CPart* pPart, int nCount)
{
    for (int i = 0; i < nCount; ++i) {
        CStaff* pStaff = pPart->InsertStaff(i, ++*m_pIdCounter, CStaff::KIND_NORMAL);
        SkipBytes(m_pReader, 3);
        for (int voice = 0; voice < 4; ++voice) {
            auto* pInstrument = new CMidiInstrument;
            pInstrument->SetProgram(ReadScalar<BYTE>(m_pReader));
            pStaff->SetVoiceInstrument(pInstrument, voice);
        }
        if (m_nVersion < 273)
            SkipBytes(m_pReader, 4);
        SkipBytes(m_pReader, 2);
        pStaff->SetFlags(Word(m_pReader));
    }
    for (int i = 0; i < nCount; ++i) {
        CStaff* pStaff = pPart->GetSystemManager()->GetStaff(i);
        // An index of -1 means that the staff uses its own names; files before 276 store no index
        // and always take that way. Both names are read in either case, as they occupy the stream.
        const int templateIndex = m_nVersion >= 276 ? int(ReadScalar<int16_t>(m_pReader)) : -1;
        const CString name = FixedString(m_pReader, 128);
        const CString shortName = FixedString(m_pReader, 16);
        if (templateIndex != -1)
            pStaff->SetTemplate(templateIndex);
        else
            pStaff->SetNames(name, shortName);
    }
    // Further part data must follow the staves, so standing at the end of the file here already
    // means a cut-off file.
    return !AtEnd();
}

// Reads one staff's block into m_records and m_pool, replacing what they held, and leaves the
// reader at the next block. Returns false when the file ends among the records. r must be at least
// 1.
bool COldRozLoader::ReadStaffBlock(int r)
{
    SkipBytes(m_pReader, 2);
    // Left and right edge are kept, since their difference gives the place of a closing 'send'
    // record; the two values between and after them are only passed over.
    m_blockLeft = Scaled(m_pReader, r);
    Scaled(m_pReader, r);
    m_blockRight = Scaled(m_pReader, r);
    Scaled(m_pReader, r);
    if (m_nVersion > 278)
        SkipBytes(m_pReader, 2);
    SkipBytes(m_pReader, 4 + 3 * 2);
    // Budget and pool length stand ahead of the records although the pool itself follows them.
    // Before 266 no pool length is stored and the pool is read with length 0.
    const int budget = Word(m_pReader);
    const int poolLength = m_nVersion >= 266 ? Word(m_pReader) : 0;
    m_records.clear();
    int sum = 0;
    for (;;) {
        // A block without its end record runs into the end of the file.
        if (AtEnd())
            return false;
        auto pRecord = std::make_unique<COldChunkRecord>(m_pReader);
        // Adds up the lead bytes of all records, the end record included, for comparison with the
        // budget below.
        sum += pRecord->Read(r);
        const bool bEnd = pRecord->GetTag() == OldTag("send");
        m_records.push_back(std::move(pRecord));
        if (bEnd)
            break;
    }
    // The block's byte budget may hold further records that nothing uses.
    while (sum <= budget) {
        if (AtEnd())
            return false;
        // The record is parsed in full although it is dropped, because only parsing tells where
        // the next one starts. With a budget of 100 and a sum of 90, two records with lead bytes
        // of 8 are read: 98 is still within, 106 ends the loop.
        COldChunkRecord dropped(m_pReader);
        sum += dropped.Read(r);
        // A lead byte of 0 would never exhaust the budget.
        if (sum == 0)
            sum = 1;
    }
    // The pool has to be read right after the last record, as the reader stands at its first byte
    // only then.
    m_pool.Read(m_pReader, poolLength);
    return true;
}

// Reads a printed line: a table of entries, then one staff block per entry in the same order.
// Systems are made before any symbol is converted, because each symbol needs its measure to exist.
bool COldRozLoader::ReadLine(int r)
{
    SkipBytes(m_pReader, 6);
    const int entryCount = Word(m_pReader);
    std::vector<LineEntry> entries;
    for (int i = 0; i < entryCount; ++i) {
        if (AtEnd())
            return false;
        LineEntry entry;
        entry.staff = ReadScalar<BYTE>(m_pReader);
        SkipBytes(m_pReader, 1);
        entry.table = ReadScalar<BYTE>(m_pReader);
        SkipBytes(m_pReader, 4 + (m_nVersion <= 272 ? 4 : 0));
        entry.y = Scaled(m_pReader, r);
        SkipBytes(m_pReader, 2);
        // Checked while reading, so that the loop over the blocks can index m_staffSizes without a
        // further test.
        if (entry.table >= int(m_staffSizes.size())) {
            LOG(ERROR) << "Old score file: staff size " << entry.table << " of a table of " << m_staffSizes.size();
            return false;
        }
        entries.push_back(entry);
    }
    SkipBytes(m_pReader, 10);

    // The first block is read twice: once for its barlines, from which the systems are made, and
    // again after the rewind as the block of the first entry.
    const int blockStart = m_pReader->GetPosition();
    if (!ReadStaffBlock(r))
        return false;
    BuildLineStructure();
    m_pReader->SetPosition(blockStart);

    CSystemManager* pManager = m_pPart->GetSystemManager();
    // One staff may have several entries in a line; this marks the staves that already had one, as
    // only the first sets the space above its opening measure differently.
    std::vector<bool> seen(size_t(pManager->GetStaffCount()), false);
    for (size_t i = 0; i < entries.size(); ++i) {
        const LineEntry& entry = entries[i];
        const int second = m_staffSizes[size_t(entry.table)].second;
        // The two results differ by rounding. With a second value of 30 and r = 300, staffSpace is
        // 30 * 9144 / 300 / 4 = 228, while lineSpacing first cuts 30 / 4 to 7 and gives 213.
        // Symbol heights are computed from the first, the measure's parameter takes the second.
        const int staffSpace = int(int64_t(second) * kLayoutUnitsPerInch / r / 4);
        const int lineSpacing = int(int64_t(second / 4) * kLayoutUnitsPerInch / r);
        // The block is read before the entry is judged, so that skipping an entry still leaves the
        // reader at the next block.
        if (!ReadStaffBlock(r))
            return false;
        CStaff* pStaff = pManager->GetStaff(entry.staff);
        // An entry of no staff of the part, or of a staff without lines
        // apart, has nothing to receive its symbols.
        if (pStaff == nullptr || staffSpace <= 0) {
            LOG(WARNING) << "Old score file: a line entry of staff " << entry.staff << " is skipped";
            continue;
        }
        // The condition covers both tests: a staff seen before, or the first entry, takes its own
        // y; otherwise the preceding entry's y counts.
        const int above = seen[size_t(entry.staff)] || i == 0 ? entry.y / 2 : entries[i - 1].y / 2;
        bool bFirst = !seen[size_t(entry.staff)];
        seen[size_t(entry.staff)] = true;
        for (CSystem* pSystem : m_lineSystems) {
            CMeasure* pMeasure = pSystem->GetMeasure(entry.staff);
            if (pMeasure == nullptr)
                continue;
            pMeasure->SetVisible(true);
            pMeasure->SetParam(CMeasure::PARAM_STAFF_SPACE, lineSpacing);
            pMeasure->SetParam(CMeasure::PARAM_SPACE_BELOW, entry.y / 2);
            // With y of 600 and 400 for two staves, the upper one gets 0 above its first measure
            // and 300 above the others, the lower one 300 (from the entry before it) and then 200.
            pMeasure->SetParam(CMeasure::PARAM_SPACE_ABOVE, bFirst ? (i == 0 ? 0 : above) : entry.y / 2);
            bFirst = false;
        }
        // ConvertBlock uses the records and the pool of the block just read, so it has to run
        // before the next ReadStaffBlock. It also relies on staffSpace being positive, as it
        // divides by it.
        ConvertBlock(pStaff, entry.staff, staffSpace);
    }
    return true;
}

namespace {

// A barline takes the kind, the endings and the ending flag of its record.
void SetBarline(CBarlineChunk* pBarline, const COldChunkRecord& record)
{
    if (pBarline == nullptr)
        return;
    // Line starts and ends come through here too; for a record other than 'barl' the code is 1.
    pBarline->SetParam(CBarlineChunk::PARAM_TYPE, record.GetBarlineCode());
    // The low four bits of the pair's first value give the first ending, the second value the
    // number of endings. A pair of 17 and 2 gives bits 0 and 1, that is 3, and as 17 is above 15
    // the ending stops here.
    pBarline->SetEndingNumbers(int(record.GetBitRun()));
    pBarline->SetEndingStops(record.IsPairFirstAbove15());
}

} // namespace

// Makes the systems of a line from the records of its first block, in two passes: the first
// numbers the columns, the second sets widths and barlines. System k - 1 ends at the barline that
// carries column k. The records are cleared at the end and read again by ReadLine.
void COldRozLoader::BuildLineStructure()
{
    // Columns: each barline record closes one; a closing record right after
    // a barline adds none.
    std::vector<int> columns(m_records.size(), -1);
    // For the run 'sbeg', 'clef', 'barl', 'vrte', 'barl', 'send' the columns become 0, 0, 1, 1, 2,
    // -1, which gives two systems. Were a 'vrte' the last record before 'send', that 'send' would
    // close one more.
    int c = -1;
    bool bAfterBarline = false;
    for (size_t i = 0; i < m_records.size(); ++i) {
        const DWORD tag = m_records[i]->GetTag();
        if (tag == OldTag("send") && bAfterBarline) {
            columns[i] = -1;
            break;
        }
        if (tag == OldTag("barl") || tag == OldTag("send")) {
            // A 'barl' straight after 'sbeg' raises c from -1 to 0 and thus becomes the line's
            // opening barline, not the end of a measure.
            ++c;
            bAfterBarline = true;
        } else if (tag == OldTag("sbeg")) {
            c = -1;
            bAfterBarline = false;
        } else {
            bAfterBarline = false;
            // A symbol ahead of any barline opens column 0, and the block's first record is moved
            // there too, so that the second pass takes it as the line's opening barline.
            if (c == -1) {
                c = 0;
                columns[0] = 0;
            }
        }
        columns[i] = c;
    }
    const int count = std::max(c, 0);

    CSystemManager* pManager = m_pPart->GetSystemManager();
    // Has to be asked before the loop below adds systems, after which the count is no longer 0.
    const bool bFirstLineOfPart = pManager->GetSystemCount() == 0;
    m_lineSystems.clear();
    for (int k = 0; k < count; ++k) {
        // Systems are appended, so their order in the part follows the order of the lines in the
        // file.
        CSystem* pSystem = pManager->CreateSystemAt(pManager->GetSystemCount(), CSystem::kDefaultWidth,
                                                    CBarlineChunk::TYPE_SINGLE);
        for (int staff = 0; staff < pManager->GetStaffCount(); ++staff) {
            // A staff without an entry in this line stays hidden; ReadLine shows the measures of
            // the staves that have one.
            if (CMeasure* pMeasure = pSystem->GetMeasure(staff))
                pMeasure->SetVisible(false);
        }
        m_lineSystems.push_back(pSystem);
    }
    // One margin for each system and staff, all 0 at the start of a line; ConvertClefKeyOrTime
    // widens them.
    m_margins.assign(size_t(count) * size_t(pManager->GetStaffCount()), 0);

    int running = 0;
    for (size_t i = 0; i < m_records.size(); ++i) {
        const COldChunkRecord& record = *m_records[i];
        const DWORD tag = record.GetTag();
        const int k = columns[i];
        if (k < 0 || (tag != OldTag("sbeg") && tag != OldTag("barl") && tag != OldTag("send")))
            continue;
        if (k == 0) {
            running = 0;
            // The first barline of a later line is the one the line before
            // closed with, kept as it is.
            if (bFirstLineOfPart && count > 0)
                SetBarline(m_lineSystems[0]->GetLeftBarline(), record);
            continue;
        }
        // A second 'sbeg' restarts the numbering, so records before it can carry columns beyond
        // the final count; they have no system.
        if (k > count)
            continue;
        CSystem* pSystem = m_lineSystems[size_t(k - 1)];
        // Barlines at 4000 and 7000 and a block 9000 wide give widths of 4000, 3000 and 2000. The
        // widths thus add up to positions on the line, which SystemAt and LeftEdge depend on.
        const int place = tag == OldTag("send") ? m_blockRight - m_blockLeft : record.GetX() + record.GetLeft();
        pSystem->SetWidth(place - running);
        running = place;
        SetBarline(pSystem->GetRightBarline(), record);
    }
    m_records.clear();
}

// Finds the system by adding widths from the left. With widths 3000 and 2000, h = 2999 lies in
// system 0 and h = 3000 in system 1. Positions past the right end go to the last system, negative
// ones to the first of positive width; the result is -1 only for a line without systems.
int COldRozLoader::SystemAt(int h) const
{
    int64_t right = 0;
    for (size_t i = 0; i < m_lineSystems.size(); ++i) {
        right += m_lineSystems[i]->GetWidth();
        if (right > h)
            return int(i);
    }
    return int(m_lineSystems.size()) - 1;
}

// The sum runs in 64 bits and is clamped at the end, so extreme widths from a damaged file cannot
// overflow an int.
int COldRozLoader::LeftEdge(int nSystem) const
{
    int64_t left = 0;
    for (int i = 0; i < nSystem; ++i)
        left += m_lineSystems[size_t(i)]->GetWidth();
    return int(std::clamp<int64_t>(left, INT32_MIN, INT32_MAX));
}

// Systems are the rows and staves the columns: with 3 staves, system 2 and staff 1 meet at index
// 7. Returns a reference so that callers can widen the margin in place.
int& COldRozLoader::Margin(int nSystem, int nStaffIndex)
{
    const int staves = m_pPart->GetSystemManager()->GetStaffCount();
    return m_margins[size_t(nSystem) * size_t(staves) + size_t(nStaffIndex)];
}

// Scales a line position to the part of the measure to the right of its margin. With the left edge
// at 1000, width 4000 and margin 800, h = 2600 gives 800 * 32768 / 3200 = 8192, a quarter of the
// way. A measure with no width left gives 0. The result depends on the margin known so far, so
// opening signatures must be converted before the notes.
int COldRozLoader::PlaceInMeasure(int nSystem, int nStaffIndex, int h) const
{
    const int staves = m_pPart->GetSystemManager()->GetStaffCount();
    const double margin = m_margins[size_t(nSystem) * size_t(staves) + size_t(nStaffIndex)];
    const double width = m_lineSystems[size_t(nSystem)]->GetWidth() - margin;
    if (width <= 0)
        return 0;
    const double place = (double(h) - LeftEdge(nSystem) - margin) * kOldRozLoaderMeasureSpan / width;
    // A symbol the file puts outside its measure stays at the measure's edge.
    return int(std::clamp(place, 0.0, double(kOldRozLoaderMeasureSpan)));
}

// Null when the line has no systems or the system has no such staff. Where a system is found, the
// place is set even if the measure turns out to be null.
CMeasure* COldRozLoader::MeasureAt(int nStaffIndex, int h, int* pPlace) const
{
    const int system = SystemAt(h);
    if (system < 0)
        return nullptr;
    if (pPlace != nullptr)
        *pPlace = PlaceInMeasure(system, nStaffIndex, h);
    return m_lineSystems[size_t(system)]->GetMeasure(nStaffIndex);
}

namespace {

// ConvertBlock asks this in both of its passes, so a tag listed here is left out of the first and
// converted in the second. A new tag needs a branch in ConvertLine, whose last branch takes
// everything else as a slur.
bool IsMarkedLineTag(DWORD nTag)
{
    return nTag == OldTag("acct") || nTag == OldTag("ritt") || nTag == OldTag("all8") || nTag == OldTag("cres")
           || nTag == OldTag("dyna") || nTag == OldTag("tril") || nTag == OldTag("slur");
}

} // namespace

void COldRozLoader::ConvertBlock(CStaff* pStaff, int nStaffIndex, int nStaffSpace)
{
    // With this check passed, SystemAt cannot return -1, and the code that indexes m_lineSystems
    // directly relies on that.
    if (m_lineSystems.empty()) {
        m_records.clear();
        return;
    }
    for (const auto& pRecord : m_records) {
        const COldChunkRecord& record = *pRecord;
        const DWORD tag = record.GetTag();
        if (tag == OldTag("clef") || tag == OldTag("kysg") || tag == OldTag("tmsg"))
            ConvertClefKeyOrTime(record, nStaffIndex);
        else if (tag == OldTag("vrte") || tag == OldTag("grcn"))
            ConvertEvent(record, nStaffIndex);
        else if (tag == OldTag("stem")) {
            // A stem without a current event is dropped, as is a note without a current stem.
            // After a failed event no stem is attached to an earlier one.
            if (m_pEvent != nullptr)
                ConvertStem(record, nStaffSpace);
        } else if (tag == OldTag("not~")) {
            if (m_pStem != nullptr) {
                // The note joins the latest stem and becomes the current note, to which a
                // following 'tieb' or 'tie-' refers.
                m_pNote = m_pTransaction->InsertNote(m_pStem, DWORD(record.GetPitchValue()) | 0x80000);
                if (m_pNote != nullptr)
                    m_pNote->SetHidden(record.IsHidden());
            }
        } else if (IsMarkedLineTag(tag)) {
            continue;
        } else if (tag == OldTag("beam") || tag == OldTag("bea~") || tag == OldTag("tieb") || tag == OldTag("tie-")
                 || tag == OldTag("tupl") || tag == OldTag("tup~"))
            ConvertBound(record, pStaff, nStaffSpace);
        else if (tag == OldTag("pedl") || tag == OldTag("pedd") || tag == OldTag("ped^") || tag == OldTag("arpg"))
            ConvertPedalOrArpeggio(record, nStaffIndex, nStaffSpace);
        else
            ConvertSymbol(record, nStaffIndex, nStaffSpace);
    }
    // The lines come last: they take in the chords of the block that stand
    // between their markers, and a slur ends at the last of them.
    for (const auto& pRecord : m_records) {
        if (IsMarkedLineTag(pRecord->GetTag()))
            ConvertLine(*pRecord, pStaff, nStaffIndex, nStaffSpace);
    }
    m_records.clear();
}

// Places a clef, key or meter and reserves room for it at the start of the measure. The margin set
// here moves the zero point for all later symbols of this staff and system. Rejected values are
// logged and dropped.
void COldRozLoader::ConvertClefKeyOrTime(const COldChunkRecord& record, int nStaffIndex)
{
    const DWORD tag = record.GetTag();
    const int h = record.GetX() + record.GetLeft();
    const int system = SystemAt(h);
    CMeasure* pMeasure = m_lineSystems[size_t(system)]->GetMeasure(nStaffIndex);
    if (tag == OldTag("clef")) {
        // Bit 0x80 of the kind tells a clef inside the measure from one at its start; the
        // remaining bits are the type.
        const int type = record.GetKind() & ~0x80;
        if (!CClefChunk::IsKnownType(type) || type > CClefChunk::TYPE_C_LINE_1) {
            LOG(WARNING) << "Old score file: clef of kind " << record.GetKind() << " dropped";
            return;
        }
        int place = 0;
        if ((record.GetKind() & 0x80) != 0) {
            place = PlaceInMeasure(system, nStaffIndex, h);
        } else {
            int& margin = Margin(system, nStaffIndex);
            // The clef's right edge becomes the margin, and max keeps a wider one already set, so
            // several signs in a row reserve room up to the rightmost.
            margin = std::max(margin, record.GetRight() - LeftEdge(system));
        }
        if (CClefChunk* pClef = m_pTransaction->InsertClef(pMeasure, place, m_pTransaction->NewObjectId())) {
            pClef->SetType(type);
            pClef->SetHidden(record.IsHidden());
        }
        return;
    }
    int& margin = Margin(system, nStaffIndex);
    // The margin is widened before the value is checked, so a dropped key or meter still keeps its
    // room free.
    margin = std::max(margin, record.GetRight() - LeftEdge(SystemAt(record.GetRight())));
    if (tag == OldTag("kysg")) {
        // For this tag GetTrillOrValue returns the stored value unchanged; it translates only in
        // 'tril' records.
        if (!CKeySignatureChunk::IsValidKey(record.GetPairFirst(), record.GetTrillOrValue())) {
            LOG(WARNING) << "Old score file: key of " << record.GetPairFirst() << " accidentals dropped";
            return;
        }
        if (CKeySignatureChunk* pKey = m_pTransaction->InsertKeySignature(m_pTransaction->NewObjectId(), pMeasure)) {
            pKey->Set(record.GetPairFirst(), record.GetTrillOrValue(), true);
            pKey->SetHidden(record.IsHidden());
        }
        return;
    }
    CSystem* pSystem = m_lineSystems[size_t(system)];
    // A pair of 3 and 4 is the meter 3/4. When the first value is 0, the second moves into the
    // numerator and the denominator is 0, for example 0 and 1 become 1 and 0, which IsValidMeter
    // then judges.
    const int numerator = record.GetPairFirst() != 0 ? record.GetPairFirst() : record.GetPairSecond();
    const int denominator = record.GetPairFirst() != 0 ? record.GetPairSecond() : 0;
    // The meter belongs to the system, not to a staff, so the first staff's record sets it and
    // those of the other staves are passed over. A meter owned by another system does not count.
    const bool bOwned = pSystem->GetTimeSignature() != nullptr && pSystem->GetTimeSignature()->GetOwner() == pSystem;
    if (bOwned)
        return;
    if (!CTimeSignatureChunk::IsValidMeter(numerator, denominator)) {
        LOG(WARNING) << "Old score file: meter " << numerator << "/" << denominator << " dropped";
        return;
    }
    if (CTimeSignatureChunk* pTime = m_pTransaction->InsertTimeSignature(pSystem, m_pTransaction->NewObjectId())) {
        pTime->Set(numerator, denominator, false);
        pTime->SetHidden(record.IsHidden());
    }
}

// Makes the event that the following stems, tuplets and arpeggios attach to. If the insertion
// fails, m_pEvent is null and they are dropped with it.
void COldRozLoader::ConvertEvent(const COldChunkRecord& record, int nStaffIndex)
{
    int place = 0;
    CMeasure* pMeasure = MeasureAt(nStaffIndex, record.GetX() + record.GetLeft(), &place);
    m_pEvent = m_pTransaction->InsertVerticalEvent(pMeasure, place);
    if (m_pEvent == nullptr)
        return;
    // Set before the stems arrive, because ConvertStem shortens stems of events with a grace kind.
    if (record.GetTag() == OldTag("grcn"))
        m_pEvent->SetGraceKind(2);
    // Offset 0 stands for an event without lyrics and is not looked up in the pool.
    if (record.GetTextOffset() == 0)
        return;
    // The pool entry of an event holds its syllables, one per lyric line.
    std::vector<CString> texts;
    std::vector<CString> separators;
    if (!m_pool.Syllables(record.GetTextOffset(), &texts, &separators)) {
        LOG(WARNING) << "Old score file: lyrics outside their text pool dropped";
        return;
    }
    const int lines = std::min(int(texts.size()), CVerticalEventChunk::kMaxLyricLines);
    for (int line = 0; line < lines; ++line) {
        const CString& separator = separators[size_t(line)];
        // Only the first byte of the separator is used; an empty one counts as a blank.
        const char c = separator.IsEmpty() ? ' ' : separator.GetString()[0];
        m_pEvent->SetLyricLine(LyricSyllable(texts[size_t(line)], c, line), line);
    }
}

// One record kind serves three cases: a plain stem with a code above 9 sets a multi-measure rest,
// a plain stem with a code from 1 to 9 becomes a rest, and any other becomes a chord stem that the
// following notes join.
void COldRozLoader::ConvertStem(const COldChunkRecord& record, int nStaffSpace)
{
    const int code = record.GetStemValue1();
    const int dots = record.GetStemValue2();
    if (record.IsPlainStem() && code > kShortestCode) {
        if (CMeasure* pMeasure = m_pEvent->GetMeasure()) {
            // The low seven bits are the number of measures: 12 stays 12, and 0x84 gives 4.
            if (CSystem* pSystem = pMeasure->GetSystem())
                pSystem->SetMultiRest(code & 0x7F);
        }
        return;
    }
    if (code < kLongestCode || code > kShortestCode || dots > CDurationChunk::kMaxDots) {
        LOG(WARNING) << "Old score file: a duration of code " << code << " and " << dots << " dots dropped";
        return;
    }
    const int voice = record.GetExtraModulo4();
    if (record.IsPlainStem()) {
        // A rest ends the current chord, so that notes or beams after it do not attach to the stem
        // before it.
        m_pStem = nullptr;
        CRestChunk* pRest = m_pTransaction->InsertRest(m_pEvent, voice, code);
        if (pRest == nullptr)
            return;
        pRest->SetDots(dots);
        pRest->SetFermata(record.GetStemMarkDirection());
        // Codes 1 to 3 are placed by the bottom of the box, the shorter values by its middle.
        const int v = code <= 3 ? record.GetBottom() : (record.GetTop() + record.GetBottom()) / 2;
        const int64_t a = int64_t(v) * 512 / nStaffSpace;
        // Counts in half staff spaces. With v at two staff spaces a is 1024, and (0x800877 -
        // 0x400) >> 8 gives 0x8004 = 32772, the middle line. The low 0x77 lets v lie slightly
        // lower without losing a step.
        int64_t d = (int64_t(0x800877) - a) >> 8;
        // A rest within one step of the middle line is put exactly on it.
        if (d >= 32771 && d <= 32773)
            d = 32772;
        pRest->SetBasePitch(DWORD(d) | 0x80000);
        pRest->SetHidden(record.IsHidden());
        return;
    }
    m_pStem = m_pTransaction->InsertStem(m_pEvent, voice, code);
    if (m_pStem == nullptr)
        return;
    // Kept for the beam records that follow, whose height is taken from the end of this stem.
    m_nStemTop = record.GetTop();
    m_nStemBottom = record.GetBottom();
    m_bStemUp = record.HasStemFlag8();
    m_pStem->SetDots(dots);
    ArticulationSet articulations = m_pStem->GetArticulations();
    const std::array<int, 9> placements = record.GetArticulationPlacements();
    for (int i = 0; i < int(placements.size()); ++i)
        articulations[i] = static_cast<signed char>(placements[size_t(i)]);
    m_pStem->SetArticulationRecord(articulations);
    // The default length of a new chord (none for the stemless values),
    // shorter for grace chords; the stem points up only where the record
    // says so.
    int length = code >= 3 ? CStemChunk::kDefaultStemHeight : 0;
    // Uses the kind ConvertEvent gave the event; the sign for the direction is applied after the
    // shortening.
    if (m_pEvent->GetGraceKind() != 0)
        length = length * 3 / 4;
    if (!m_bStemUp)
        length = -length;
    m_pStem->SetStemHeight(length);
    m_pStem->SetFermata(record.GetStemMarkDirection());
    m_pStem->SetHidden(record.IsHidden());
}

// Creates the data of a line symbol in the staff and attaches its start and end to the measures
// found for nStart and nEnd. Returns null if a measure is missing or the data cannot be made; the
// caller sets everything specific to the kind.
CLongChunkData* COldRozLoader::CreateMarkedLine(CStaff* pStaff, int nStaffIndex, DWORD nDataTag, int nSubtype,
                                                int nStart, int nEnd)
{
    int startPlace = 0;
    int endPlace = 0;
    CMeasure* pStart = MeasureAt(nStaffIndex, nStart, &startPlace);
    // A line whose end the file puts before its start ends where it starts.
    CMeasure* pEnd = MeasureAt(nStaffIndex, std::max(nStart, nEnd), &endPlace);
    // Both measures are checked before the data is created, so that no line without ends is left
    // in the staff.
    if (pStart == nullptr || pEnd == nullptr)
        return nullptr;
    const DWORD id = m_pTransaction->NewObjectId();
    if (!COpLongChunkCreate::CreateData(pStaff, nDataTag, id, nSubtype))
        return nullptr;
    // The creation does not hand out the object, so it is looked up by the id just assigned.
    CLongChunkData* pData = pStaff->FindLongChunkData(id);
    if (pData == nullptr)
        return nullptr;
    COpLongChunkEndCreate::ApplyTo(pData, pStart, pData->GetStartTag(), m_pTransaction->NewObjectId(), startPlace);
    COpLongChunkEndCreate::ApplyTo(pData, pEnd, pData->GetEndTag(), m_pTransaction->NewObjectId(), endPlace);
    return pData;
}

namespace {

// The old texts break their lines with a carriage return, alone or before
// a line feed, or with a line feed alone.
CTextLines SplitOldText(const std::string& text)
{
    CTextLines lines;
    lines.RemoveAll();
    size_t start = 0;
    for (;;) {
        const size_t end = text.find_first_of("\r\n", start);
        // Without a further break end is npos, and substr then takes the rest. An empty text gives
        // one empty line, and a text that ends with a break gives an empty last line.
        lines.AppendLine(CString(text.substr(start, end - start).c_str()));
        if (end == std::string::npos)
            return lines;
        // In "a\r\nb" the break at 1 is two characters long, so the next line starts at 3; a lone
        // \r or \n is passed by one.
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
}

// A stave position word of the own staff: 512 units to the staff space,
// 0x800800 at the top of the box, kept to 24 bits below the staff bit.
// Symbols of every kind take the staff bit, as the current model's own
// symbols do, so that their heights compare with each other.
DWORD StavePosition(int v, int nStaffSpace)
{
    // v grows downwards and the position upwards: the top of the box is 0x800800, one staff space
    // lower 0x800600, four spaces lower 0x800000. nStaffSpace must be positive.
    const int64_t y = int64_t(0x800800) - int64_t(v) * 512 / nStaffSpace;
    return DWORD(std::clamp<int64_t>(y, 0, 0xFFFFFF)) | 0x8000000;
}

} // namespace

// Picks data tag, subtype and height for the record's tag, has CreateMarkedLine attach the ends,
// and then fills in what the kind needs. It runs after the other symbols of the block because the
// lines collect the chords between their ends.
void COldRozLoader::ConvertLine(const COldChunkRecord& record, CStaff* pStaff, int nStaffIndex, int nStaffSpace)
{
    const DWORD tag = record.GetTag();
    DWORD dataTag = 0;
    int subtype = 0;
    int v = record.GetBottom();
    int start = record.GetLeft();
    if (tag == OldTag("acct")) {
        dataTag = TAG_ACCELERANDO;
        subtype = record.GetKind() == 4 ? 3 : 4;
    } else if (tag == OldTag("ritt")) {
        dataTag = TAG_ACCELERANDO;
        subtype = 9;
    } else if (tag == OldTag("all8")) {
        dataTag = TAG_OTTAVA;
        subtype = record.GetKind() == 4096 ? 5 : 6;
    } else if (tag == OldTag("cres")) {
        dataTag = TAG_CRESCENDO;
        subtype = record.GetKind() == 1 ? 1 : 2;
    } else if (tag == OldTag("dyna")) {
        dataTag = TAG_HAIRPIN;
        subtype = record.GetKind() == 1 ? 1 : 2;
        // A hairpin is placed by the middle of its box, the other lines by the bottom.
        v = (record.GetTop() + record.GetBottom()) / 2;
    } else if (tag == OldTag("tril")) {
        dataTag = TAG_TRILL;
    } else {
        dataTag = MakeTag("slu-");
        // One staff space further left puts the start marker ahead of a chord that stands right at
        // the curve's left end.
        start -= nStaffSpace;
    }
    CLongChunkData* pData = CreateMarkedLine(pStaff, nStaffIndex, dataTag, subtype, start, record.GetRight());
    if (pData == nullptr)
        return;
    pData->SetHidden(record.IsHidden());
    if (auto* pTrill = dynamic_cast<CTrillChunkData*>(pData))
        pTrill->SetAccidental(record.GetTrillOrValue());
    if (auto* pSlur = dynamic_cast<CSlurChunkData*>(pData)) {
        // The curve's ends as stave positions, its inner points as offsets
        // from the nearer end.
        const auto& curve = record.GetCurve();
        const int first = int(StavePosition(curve[0].y, nStaffSpace));
        const int last = int(StavePosition(curve[3].y, nStaffSpace));
        pSlur->SetPoint(0, ArcPoint{curve[0].x, first});
        // The x offsets of both inner points count inwards: x values 100, 200, 500, 600 give
        // offsets of 100 and 100. The y offsets are inner point minus end, so a curve bulging
        // upwards has positive ones.
        pSlur->SetPoint(1, ArcPoint{curve[1].x - curve[0].x, int(StavePosition(curve[1].y, nStaffSpace)) - first});
        pSlur->SetPoint(2, ArcPoint{curve[3].x - curve[2].x, int(StavePosition(curve[2].y, nStaffSpace)) - last});
        pSlur->SetPoint(3, ArcPoint{curve[3].x, last});
    } else {
        pData->SetValue(int(StavePosition(v, nStaffSpace)));
    }
    if (tag != OldTag("acct") && tag != OldTag("ritt")) {
        pData->SetVoice(record.GetExtraModulo4());
        pData->AfterVoiceChange();
    }
    // Comes last, after ends, height and voice are all set.
    pData->Recalc();
}

// Connects the current stem, note or event with others of the same span number. The opening record
// stores the object or its start under the number, and the continuing record looks it up; one
// without a partner is ignored.
void COldRozLoader::ConvertBound(const COldChunkRecord& record, CStaff* pStaff, int nStaffSpace)
{
    const DWORD tag = record.GetTag();
    const int span = record.GetSpanNumber();
    if (tag == OldTag("beam")) {
        CBeamChunkData* pBeam = CreateBeamUndoable(m_pTransaction.get(), pStaff);
        if (pBeam == nullptr)
            return;
        // A reused span number replaces the earlier beam in the map, while m_allBeams still knows
        // both, so DropIncompleteBeams can examine each one.
        m_beams[span] = pBeam;
        m_allBeams.push_back(pBeam);
    }
    // An opening 'beam' record goes on into this branch, as it also takes in the stem it follows.
    if (tag == OldTag("beam") || tag == OldTag("bea~")) {
        const auto found = m_beams.find(span);
        // A stem belongs to one beam at most, so a second beam record for it changes nothing.
        if (found == m_beams.end() || m_pStem == nullptr || m_pStem->GetBeam() != nullptr)
            return;
        CBeamChunkData* pBeam = found->second;
        if (!pBeam->AssociateUndoable(m_pTransaction.get(), m_pStem))
            return;
        // The beam lies at the free end of the stem: its top when the stem points up, its bottom
        // otherwise.
        const DWORD word = StavePosition(m_bStemUp ? m_nStemTop : m_nStemBottom, nStaffSpace);
        // The count already includes the new stem. The first sets the start height, and each
        // further one overwrites the end height, so the last stem's value remains.
        if (pBeam->GetStemCount() == 1)
            pBeam->SetStartPitch(word);
        else
            pBeam->SetEndPitch(word);
        return;
    }
    if (tag == OldTag("tieb")) {
        if (m_pNote == nullptr)
            return;
        const auto& curve = record.GetCurve();
        // File y grows downwards, so an inner point with a larger y than the start means a tie
        // that bends below the notes.
        m_ties[span] = PendingTie{m_pNote, curve[0].y < curve[1].y, record.IsHidden()};
        return;
    }
    if (tag == OldTag("tie-")) {
        // The tie is made once both its notes are known.
        const auto found = m_ties.find(span);
        if (found == m_ties.end() || m_pNote == nullptr)
            return;
        // Copied before the erase, which invalidates the iterator. Erasing lets each start serve
        // one end only.
        const PendingTie tie = found->second;
        m_ties.erase(found);
        tie.pStart->CreateTieUndoable(m_pTransaction.get(), m_pNote, tie.bHidden, tie.bBelow);
        return;
    }
    // From here on only tuplet records remain, and they need the event they follow.
    if (m_pEvent == nullptr || m_pEvent->GetMeasure() == nullptr)
        return;
    CMeasure* pMeasure = m_pEvent->GetMeasure();
    const int place = m_pEvent->GetPosition();
    if (tag == OldTag("tup~")) {
        const auto found = m_tuplets.find(span);
        if (found == m_tuplets.end())
            return;
        // The end moves on to this event, never back before the start.
        auto* pStart = dynamic_cast<CMeasureChunk*>(found->second->GetStart());
        auto* pEnd = dynamic_cast<CMeasureChunk*>(found->second->GetEnd());
        if (pStart == nullptr || pEnd == nullptr || pStart->GetMeasure() == nullptr)
            return;
        const int startIndex = pStart->GetMeasure()->GetIndexInStaff();
        const int index = pMeasure->GetIndexInStaff();
        // Accepts the event only in the start's own staff and beyond the start: in a later
        // measure, or in the same one with place + 1 greater than the start's position.
        if (pMeasure->GetStaff() != pStart->GetMeasure()->GetStaff() || index < startIndex
            || (index == startIndex && place + 1 <= pStart->GetPosition()))
            return;
        // The end stands one unit after the event, so that the event lies inside the tuplet. The
        // members are rebuilt because the range has changed.
        pEnd->MoveToMeasureUndoable(m_pTransaction.get(), pMeasure, place + 1);
        found->second->Recalc();
        found->second->RebuildMembers();
        return;
    }
    // 'tupl'
    if (record.GetArgumentA() < 1 || record.GetArgumentB() < 1) {
        LOG(WARNING) << "Old score file: a tuplet of " << record.GetArgumentA() << ":" << record.GetArgumentB()
                     << " dropped";
        return;
    }
    CTupletChunkData* pTuplet =
        CreateTupletUndoable(m_pTransaction.get(), pMeasure, std::max(place - 1, 0), pMeasure, place + 1);
    if (pTuplet == nullptr)
        return;
    pTuplet->SetRatio(record.GetArgumentA(), record.GetArgumentB(), record.GetTupletText());
    const DWORD word = StavePosition((record.GetTop() + record.GetBottom()) / 2, nStaffSpace);
    pTuplet->SetBracketPitch(0, word);
    pTuplet->SetBracketPitch(1, word);
    pTuplet->SetHidden(record.IsHidden());
    if (m_pStem != nullptr)
        pTuplet->SetVoice(m_pStem->GetVoice());
    // Done once the voice is set, so that the members are gathered with it in place.
    pTuplet->RebuildMembers();
    m_tuplets[span] = pTuplet;
}

// Converts the symbols that need no partner. Tags not named here, among them the barlines and
// block ends already used by BuildLineStructure, fall through without effect.
void COldRozLoader::ConvertSymbol(const COldChunkRecord& record, int nStaffIndex, int nStaffSpace)
{
    const DWORD tag = record.GetTag();
    int place = 0;
    if (tag == OldTag("brth") || tag == OldTag("dyns") || tag == OldTag("temp")) {
        CMeasure* pMeasure = MeasureAt(nStaffIndex, record.GetX() + record.GetLeft(), &place);
        const DWORD kind = tag == OldTag("brth") ? TAG_BREATH : tag == OldTag("dyns") ? TAG_DYNAMICS_SYMBOL
                                                                                       : TAG_TEMPO_WORD;
        const int subtype = tag == OldTag("brth") ? 0 : record.GetKind();
        if (CSimpleMeasureChunk* pChunk = m_pTransaction->InsertSimpleMeasureChunk(pMeasure, kind, subtype, place)) {
            pChunk->SetPitchPos(StavePosition(record.GetBottom(), nStaffSpace));
            pChunk->SetHidden(record.IsHidden());
        }
    } else if (tag == OldTag("fing")) {
        CMeasure* pMeasure = MeasureAt(nStaffIndex, record.GetX() + record.GetLeft(), &place);
        // Tested before the mark is created, because the new object gets its place in the score
        // only through SetMeasure.
        if (pMeasure == nullptr)
            return;
        // Kinds count from 1 in the file and from 0 here, so kind 1 becomes 0.
        auto* pMark = new CRehearsalChunk(m_pTransaction->NewObjectId(), record.GetKind() - 1);
        pMark->SetPosition(place);
        pMark->SetPitchPos(StavePosition(record.GetBottom(), nStaffSpace));
        pMark->SetHidden(record.IsHidden());
        pMark->SetMeasure(pMeasure);
    } else if (tag == OldTag("temk")) {
        CMeasure* pMeasure = MeasureAt(nStaffIndex, record.GetLeft(), &place);
        if (CTempoMarkChunk* pMark = m_pTransaction->InsertTempoMark(pMeasure, place, m_pTransaction->NewObjectId())) {
            // The first argument packs two values: 0x0103 is passed on as 3 (low byte) and 1 (the
            // bits above it).
            pMark->Set(record.GetArgumentA() & 0xFF, record.GetArgumentA() >> 8, record.GetArgumentB(), true);
            pMark->SetPitchPos(StavePosition(record.GetBottom(), nStaffSpace));
            pMark->SetHidden(record.IsHidden());
        }
    } else if (tag == OldTag("text")) {
        CString text;
        int style = 0;
        if (!m_pool.TextAt(m_nVersion, record.GetTextOffset(), &text, &style)) {
            LOG(WARNING) << "Old score file: a text outside its text pool dropped";
            return;
        }
        CMeasure* pMeasure = MeasureAt(nStaffIndex, record.GetLeft(), &place);
        CTextChunk* pText = m_pTransaction->InsertText(pMeasure, place);
        if (pText == nullptr)
            return;
        const int styles = m_pScore->GetTextStyles().GetSize();
        CTextLines lines = SplitOldText(text.GetString());
        // A style index outside the table falls back to style 0, the text itself being kept.
        lines.SetStyle(style >= 0 && style < styles ? style : 0);
        pText->SetTextData(lines);
        // Texts are placed by the top of their box, unlike the other symbols handled here, which
        // take the bottom.
        pText->SetPitchPos(StavePosition(record.GetTop(), nStaffSpace));
        pText->SetHidden(record.IsHidden());
    } else if (tag == OldTag("guch")) {
        // A chord symbol belongs where the middle of its box stands, not at its left edge.
        CMeasure* pMeasure = MeasureAt(nStaffIndex, (record.GetLeft() + record.GetRight()) / 2, &place);
        if (CGuitarChordChunk* pChord =
                CGuitarChordChunk::InsertUndoable(m_pTransaction.get(), pMeasure, place, record.GetChord(), 0)) {
            pChord->SetPitchPos(StavePosition(record.GetBottom(), nStaffSpace));
            pChord->SetHidden(record.IsHidden());
        }
    } else if (tag == OldTag("repe")) {
        CMeasure* pMeasure = MeasureAt(nStaffIndex, (record.GetLeft() + record.GetRight()) / 2, &place);
        if (pMeasure == nullptr)
            return;
        // Kind 10 is a property of the measure and makes no object; the other accepted kinds
        // become jumps at a barline.
        if (record.GetKind() == 10) {
            pMeasure->SetRepeatFlag(true);
            return;
        }
        CSystem* pSystem = pMeasure->GetSystem();
        // 0x4000 is half of the measure's span of 32768: a sign in the left half goes to the left
        // barline, all others to the right one.
        CBarlineChunk* pBarline = pSystem == nullptr ? nullptr
                                  : place < 0x4000   ? pSystem->GetLeftBarline()
                                                     : pSystem->GetRightBarline();
        if (pBarline == nullptr || record.GetKind() < CJumpChunk::TYPE_DC_AL_CODA
            || record.GetKind() > CJumpChunk::TYPE_DS) {
            LOG(WARNING) << "Old score file: a jump of kind " << record.GetKind() << " dropped";
            return;
        }
        auto* pJump = new CJumpChunk(m_pTransaction->NewObjectId(), record.GetKind());
        pJump->SetHidden(record.IsHidden());
        pJump->AttachToBarline(pBarline);
    }
}

namespace {

// A staff position in half staff spaces, 32768 at the bottom line (the
// block's box top lies four staff spaces above it), as notes have them.
int HalfSpacePosition(int v, int nStaffSpace)
{
    // A point one staff space below the top of the box gives 32776 - 2 = 32774, four spaces below
    // gives 32768. nStaffSpace must be positive.
    const int64_t position = 32776 - int64_t(v) * 2 / nStaffSpace;
    return int(std::clamp<int64_t>(position, 0, 0xFFFF)) | 0x80000;
}

} // namespace

// Converts pedal signs, pedal lines with their steps, and arpeggios. Pedal lines and arpeggios are
// remembered by span number, so that later steps and lower staves can find them; a step before its
// pedal line is ignored.
void COldRozLoader::ConvertPedalOrArpeggio(const COldChunkRecord& record, int nStaffIndex, int nStaffSpace)
{
    const DWORD tag = record.GetTag();
    int place = 0;
    if (tag == OldTag("pedl")) {
        CMeasure* pMeasure = MeasureAt(nStaffIndex, record.GetX() + record.GetLeft(), &place);
        if (CPedalChunk* pMark = m_pTransaction->InsertPedalMark(pMeasure, record.GetKind(), place)) {
            pMark->SetPitchPos(StavePosition(record.GetBottom(), nStaffSpace));
            pMark->SetHidden(record.IsHidden());
        }
    } else if (tag == OldTag("pedd")) {
        int endPlace = 0;
        CMeasure* pFirst = MeasureAt(nStaffIndex, record.GetLeft(), &place);
        // A pedal whose end the file puts before its start ends where it starts.
        CMeasure* pLast = MeasureAt(nStaffIndex, std::max(record.GetLeft(), record.GetRight()), &endPlace);
        const int kind = record.GetKind() == 16 ? LONG_PEDAL_LINE : LONG_PEDAL_BRACKET;
        CLongPedalChunkData* pPedal = m_pTransaction->CreateLongPedal(kind, pFirst, place, pLast, endPlace);
        if (pPedal == nullptr)
            return;
        // The line at the box's bottom, the hooks up to its top.
        const DWORD line = StavePosition(record.GetBottom(), nStaffSpace);
        // The height of the line comes first, since the hooks are stored relative to it: a box one
        // staff space high gives a hook value of 512.
        pPedal->SetValue(int(line));
        pPedal->SetProperty0(int(StavePosition(record.GetTop(), nStaffSpace)) - int(line));
        pPedal->SetHidden(record.IsHidden());
        pPedal->Recalc();
        // The start is kept as a line position and not as a place in a measure, because the steps
        // give their distance from it.
        m_pedals[record.GetSpanNumber()] =
            PendingPedal{pPedal, record.GetSecondNumber(), record.GetLeft(), nStaffIndex};
    } else if (tag == OldTag("ped^")) {
        const auto found = m_pedals.find(record.GetSpanNumber());
        // Steps are taken from records of kind 16 only.
        if (found == m_pedals.end() || record.GetKind() != 16)
            return;
        PendingPedal& pending = found->second;
        // A step beyond the pedal's count, or more steps than it counts
        // between its ends, belongs to no pedal of the file.
        if (record.GetArgumentB() >= pending.nSteps - 1 || pending.nAdded >= pending.nSteps - 2)
            return;
        // The step stands in the pedal's own staff, wherever its record is.
        const int64_t h = int64_t(pending.nStart) + record.GetArgumentA();
        CMeasure* pMeasure = MeasureAt(pending.nStaffIndex, int(std::clamp<int64_t>(h, INT32_MIN, INT32_MAX)), &place);
        // Only steps that were really inserted count towards the limit.
        if (m_pTransaction->InsertPedalStep(pMeasure, place, pending.pData) != nullptr)
            ++pending.nAdded;
    } else if (tag == OldTag("arpg")) {
        if (m_pEvent == nullptr || m_pEvent->GetMeasure() == nullptr)
            return;
        CArpeggioChunk* pArpeggio =
            m_pTransaction->InsertArpeggio(m_pEvent, record.GetArgumentC() != 0 ? ARPEGGIO_ARROW : ARPEGGIO_PLAIN);
        if (pArpeggio == nullptr)
            return;
        // A box upside down still covers the range between its edges.
        const int first = HalfSpacePosition(record.GetTop(), nStaffSpace);
        const int second = HalfSpacePosition(record.GetBottom(), nStaffSpace);
        // The higher position goes first; heights grow upwards here, so the larger number is the
        // upper edge.
        pArpeggio->SetPitchRange(std::max(first, second), std::min(first, second));
        // The playback spread was stored from 299 on; older arpeggios take
        // the program's own.
        if (m_nVersion > 298)
            pArpeggio->SetPlayback(record.GetArpeggioExtra());
        // An arpeggio of the same span in a staff above, in the same column,
        // runs on into this one.
        const auto found = m_arpeggios.find(record.GetSpanNumber());
        if (found != m_arpeggios.end()) {
            CArpeggioChunk* pUpper = found->second.pArpeggio;
            CVerticalEventChunk* pUpperEvent = pUpper->GetVerticalEvent();
            if (pUpperEvent != nullptr && pUpperEvent->GetMeasure() != nullptr
                && pUpperEvent->GetMeasure()->GetSystem() == m_pEvent->GetMeasure()->GetSystem()
                && found->second.nStaffIndex < nStaffIndex && pUpper->GetLower() == nullptr)
                pUpper->ConnectUndoable(m_pTransaction.get(), pArpeggio);
        }
        // The newest arpeggio takes the place of the one above, so in three staves the third
        // connects to the second and not to the first.
        m_arpeggios[record.GetSpanNumber()] = PendingArpeggio{pArpeggio, nStaffIndex};
    }
}

// Removes the beams of the finished part that gathered fewer than two stems. Both containers are
// emptied afterwards, since they would otherwise hold deleted beams and offer this part's span
// numbers to the next part.
void COldRozLoader::DropIncompleteBeams()
{
    for (CBeamChunkData* pBeam : m_allBeams) {
        if (pBeam->GetStemCount() < 2)
            pBeam->DeleteUndoable(m_pTransaction.get(), 0);
    }
    m_allBeams.clear();
    m_beams.clear();
}

} // namespace qv
