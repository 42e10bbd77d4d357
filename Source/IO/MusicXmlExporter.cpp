/*
 * Writes one part of a score as a partwise MusicXML document and saves it as plain XML or as an
 * archive, depending on the file name. ExportMusicXmlTask runs a new exporter for each score part;
 * WriteFile has the document built in memory, and WriteDocument puts out the header, groups the
 * staves into export parts and then writes the part list and the measures. Two units have to be
 * set before any measure is written: m_dLayoutPerTenth for lengths and m_nDivisions for durations.
 * Inside a measure the writers share m_nPosition, the time reached in divisions, and move it with
 * backup and forward elements so that voices and staves can lie over one another.
 */
#include "MusicXmlExporter.h"

#include "IO/MusicXmlContainer.h"
#include "IO/XmlWriter.h"
#include "Mac/MacMFC/Threads/Progress.h"
#include "MIDI/MidiInstrument.h"
#include "Score/Barline.h"
#include "Score/Breath.h"
#include "Score/Clef.h"
#include "Score/DynamicsSpanner.h"
#include "Score/DurationChunk.h"
#include "Score/GuitarChord.h"
#include "Score/InstrumentNames.h"
#include "Score/InstrumentTemplates.h"
#include "Score/Measure.h"
#include "Score/Note.h"
#include "Score/Pagging/PageTemplates.h"
#include "Score/Pagging/ScorePage.h"
#include "Score/Pagging/StaffLine.h"
#include "Score/Pagging/SystemLayout.h"
#include "Score/Part.h"
#include "Score/Rest.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/Stem.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/TabStem.h"
#include "Score/Text.h"
#include "Score/TimeSignature.h"
#include "Score/Tuplet.h"
#include "Score/VerticalEvent.h"

#include <QtCore/QDate>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <numeric>

namespace qv {

namespace {

// The document type of the partwise form (the root says version 2.0).
constexpr const char* kMusicXmlDoctype =
    "score-partwise PUBLIC \"-//Recordare//DTD MusicXML 1.1 Partwise//EN\" "
    "\"http://www.musicxml.org/dtds/partwise.dtd\"";

// A sum of layout lengths in whole tenths (of a staff space), kept within an int.
int TenthsOf(long long nLayout, double dLayoutPerTenth)
{
    // The floor rounds downwards for negative sums too: -5 units at 4 a tenth are -1.25 and become
    // -2. The clamp is made while the value is still a double, because converting one outside the
    // range of an int is undefined.
    return int(std::clamp<double>(std::floor(double(nLayout) / dLayoutPerTenth), INT_MIN, INT_MAX));
}

// The chunk as a vertical event or a clef, by its tag: the measure walk asks
// this of every chunk, and a tag test costs far less than a dynamic cast.
// The chunk as a text in the style; null for anything else (and for no style).
const CTextChunk* AsStyledText(const CMeasureChunk* pChunk, int nStyle)
{
    // The tag is tested before the cast, since static_cast checks nothing itself. A negative style
    // stands for a style the score does not have and matches no text.
    if (nStyle < 0 || pChunk->GetTag() != TAG_TEXT)
        return nullptr;
    const auto* pText = static_cast<const CTextChunk*>(pChunk);
    return pText->GetText().GetStyle() == nStyle ? pText : nullptr;
}

// Gives null for a chunk with another tag, so callers use it both as test and as cast. It holds as
// long as TAG_VERTICAL_EVENT is carried by CVerticalEventChunk objects alone; another class with
// that tag would be cast wrongly without notice.
CVerticalEventChunk* AsExportedEvent(CMeasureChunk* pChunk)
{
    return pChunk->GetTag() == TAG_VERTICAL_EVENT ? static_cast<CVerticalEventChunk*>(pChunk) : nullptr;
}

CClefChunk* AsExportedClef(CMeasureChunk* pChunk)
{
    return pChunk->GetTag() == TAG_CLEF ? static_cast<CClefChunk*>(pChunk) : nullptr;
}

// True for an event without notes whose lowest filled voice is an undotted rest of duration code
// 2, the whole rest. Rests in higher voices are not looked at, and an event with no filled voice
// gives false.
bool IsWholeMeasureRestEvent(const CVerticalEventChunk* pEvent)
{
    if (pEvent->CountNotes() != 0)
        return false;
    const int nSlot = pEvent->FindLowestFilledSlot();
    const CDurationChunk* pChunk = nSlot >= 0 ? pEvent->GetVoiceChunk(nSlot) : nullptr;
    return pChunk != nullptr && pChunk->GetTag() == TAG_REST && pChunk->GetDurationCode() == 2
           && pChunk->GetDots() == 0;
}

// The effective program of a voice: its own, else its staff's template's.
int ProgramOfVoice(CStaff* pStaff, const CMidiInstrument* pInstrument)
{
    // The template number is checked against the set before use, and a staff without a usable
    // template falls back to program 0. The result counts from 0; WritePartList adds the 1 that
    // MusicXML wants.
    if (pInstrument->HasOwnProgram())
        return pInstrument->GetProgramByte();
    const CInstrumentTemplateSet* pSet = pStaff->GetTemplateSet();
    if (pSet != nullptr && pStaff->GetTemplate() >= 0 && pStaff->GetTemplate() < pSet->GetCount())
        return pSet->GetTemplate(pStaff->GetTemplate()).program;
    return 0;
}

// Stops at the first measure that has the voice, so the whole staff is walked just for voices it
// never uses. Null measures count as empty.
bool StaffUsesVoice(const CStaff* pStaff, int nSlot)
{
    for (int i = 0; i < pStaff->GetMeasureCount(); ++i) {
        const CMeasure* pMeasure = pStaff->GetMeasure(i);
        if (pMeasure != nullptr && pMeasure->HasVoice(nSlot))
            return true;
    }
    return false;
}

} // namespace

// The parts are laid out before anything is read, because system widths, page breaks and staff
// distances are later taken from that layout. The two text styles are looked up once here, so that
// the measure walk compares numbers instead of names.
CMusicXmlExporter::CMusicXmlExporter(CScore* pScore, const CString& strFileName)
    : m_pScore(pScore), m_strFileName(strFileName)
{
    m_pScore->RelayoutParts();
    m_nFingeringStyle = m_pScore->GetTextStyles().FindByName(kFingeringStyleName);
    m_nFiguredBassStyle = m_pScore->GetTextStyles().FindByName(kFiguredBassStyleName);
}

CMusicXmlExporter::~CMusicXmlExporter() = default;

// ------------------------------------------------------------------ numbers

int CMusicXmlExporter::AllocateNumber(int nPool, DWORD nId)
{
    // Takes the first free entry, where 0 means free, and returns its index plus 1: with entries
    // 7, 0, 9 the new id gets number 2. A full pool gives 0. An id that already holds a number is
    // not searched for and would get a second one, so callers ask FindNumber first if that can
    // happen.
    auto& pool = m_pools[size_t(nPool)];
    for (int i = 0; i < kPoolSize; ++i) {
        if (pool[size_t(i)] == 0) {
            pool[size_t(i)] = nId;
            return i + 1;
        }
    }
    return 0;
}

int CMusicXmlExporter::FindNumber(int nPool, DWORD nId) const
{
    const auto& pool = m_pools[size_t(nPool)];
    for (int i = 0; i < kPoolSize; ++i) {
        // The test for a nonzero id keeps id 0 from matching a free entry, which holds 0 as well.
        // As in AllocateNumber the numbers start at 1, so 0 can mean that the id has none.
        if (pool[size_t(i)] == nId && nId != 0)
            return i + 1;
    }
    return 0;
}

// Frees the entry and still hands back the number it had, for the element that ends what the
// number stood for. An id without a number changes nothing and gives 0.
int CMusicXmlExporter::ReleaseNumber(int nPool, DWORD nId)
{
    const int nNumber = FindNumber(nPool, nId);
    if (nNumber != 0)
        m_pools[size_t(nPool)][size_t(nNumber - 1)] = 0;
    return nNumber;
}

// ---------------------------------------------------------------- durations

int CMusicXmlExporter::DivisionsNeeded(const CDurationChunk* pChunk)
{
    // Gives a count of divisions per quarter with which this chunk's duration comes out whole.
    // Codes below 5 need 1, code 5 needs 2, and each step after that doubles it; each dot doubles
    // it again and each tuplet multiplies by its actual notes. Code 5 with one dot in a triplet
    // needs 2 * 2 * 3 = 12. The limits on both shifts keep the product well inside a long long.
    const int nCode = pChunk->GetDurationCode();
    long long nNeed = nCode < 5 ? 1 : 1LL << std::min(nCode - 4, 20);
    nNeed <<= std::min(pChunk->GetDots(), 8);
    for (const CTupletChunkData* pTuplet : pChunk->GetTuplets()) {
        if (pTuplet != nullptr && pTuplet->GetActualNotes() > 0)
            nNeed *= pTuplet->GetActualNotes();
        // Leaving the loop here keeps a deep nesting of tuplets from overflowing the product; the
        // clamp below then brings the result back to the limit.
        if (nNeed > (1 << 20))
            break;
    }
    return int(std::clamp<long long>(nNeed, 1, 1 << 20));
}

int CMusicXmlExporter::DurationOf(const CDurationChunk* pChunk, int nDivisions)
{
    // The chunk's length in divisions: base value, then dots, then tuplets, then tremolo. With 120
    // divisions a quarter, a base of 60 and one dot give 60 + 30 = 90, and a 3:2 tuplet makes that
    // 90 * 2 / 3 = 60.
    const int nCode = pChunk->GetDurationCode();
    const int nDoublings = QuarterDoublings(nCode);
    // Long values shift the divisions up, in a long long so that they cannot run out of an int;
    // short ones shift them down. The limit of 30 is there because a shift by the full width of an
    // int is undefined.
    long long nBase = nCode < 5 ? (long long)nDivisions << std::max(0, nDoublings) : nDivisions >> std::min(-nDoublings, 30);
    long long nDuration = nBase;
    // Each dot adds half of what the one before added: a base of 80 with two dots gives 80 + 40 +
    // 20 = 140.
    for (int k = 1; k <= pChunk->GetDots() && k < 31; ++k)
        nDuration += nBase >> k;
    for (const CTupletChunkData* pTuplet : pChunk->GetTuplets()) {
        // Multiplying before dividing leaves the truncation for last; with the ratio worked out
        // first, 2 / 3 would be 0. Nested tuplets apply one after the other, and one without a
        // valid ratio leaves the duration as it is.
        if (pTuplet != nullptr && pTuplet->HasValidRatio())
            nDuration = nDuration * pTuplet->GetNormalNotes() / pTuplet->GetActualNotes();
    }
    // A chord in a tremolo takes half the time of its written value, so 120 becomes 60. The factor
    // of 10 in m_nDivisions keeps this half a whole number.
    if (pChunk->GetTag() == TAG_CHORD && pChunk->IsInTremolo())
        nDuration /= 2;
    return int(std::min<long long>(nDuration, 1 << 30));
}

int CMusicXmlExporter::MeasureLength(const CSystem* pSystem) const
{
    // The bar's length in divisions, four quarters where no time signature is given. At 120
    // divisions 6/8 gives 120 * 6 * 4 / 8 = 360, the same as 3/4. A denominator of 0 is replaced
    // by the numerator, which then cancels out: 2 over 0 gives 120 * 2 * 4 / 2 = 480, again four
    // quarters.
    const CTimeSignatureChunk* pTime = pSystem->GetTimeSignature();
    if (pTime == nullptr)
        return 4 * m_nDivisions;
    const int nBeatType = pTime->GetDenominator() != 0 ? pTime->GetDenominator() : pTime->GetNumerator();
    if (nBeatType <= 0)
        return 4 * m_nDivisions;
    return int((long long)m_nDivisions * pTime->GetNumerator() * 4 / nBeatType);
}

int CMusicXmlExporter::ExportedDuration(const CDurationChunk* pChunk) const
{
    // The rest WriteStaffMeasure has marked as filling the bar takes the bar's length, not its
    // own: in 3/4 at 120 divisions a whole rest lasts 360 instead of 480. The null test keeps a
    // null chunk from being taken for a mark that is not set.
    if (pChunk == m_pMeasureRest && pChunk != nullptr)
        return m_nMeasureRestLength;
    return DurationOf(pChunk, m_nDivisions);
}

int CMusicXmlExporter::PartDivisionsNeed(int nPart) const
{
    // The least common multiple of what the voices of the part need, so that one grid fits them
    // all: needs of 4 and 6 give 12. It starts at 1, which is also the answer for a part without
    // events. All staves are walked, those left out of the export included.
    const CSystemManager* pManager = m_pScore->GetPart(nPart)->GetSystemManager();
    long long nNeed = 1;
    for (const CStaff* pStaff : pManager->GetStaves()) {
        for (int i = 0; i < pStaff->GetMeasureCount(); ++i) {
            const CMeasure* pMeasure = pStaff->GetMeasure(i);
            if (pMeasure == nullptr)
                continue;
            for (const CMeasureChunk* pChunk : pMeasure->GetChunks()) {
                const auto* pEvent = dynamic_cast<const CVerticalEventChunk*>(pChunk);
                if (pEvent == nullptr)
                    continue;
                for (int slot = 0; slot < CVerticalEventChunk::kVoiceSlots; ++slot) {
                    if (const CDurationChunk* pVoice = pEvent->GetVoiceChunk(slot))
                        nNeed = std::lcm(nNeed, (long long)DivisionsNeeded(pVoice));
                }
                // Needs beyond this make durations meaningless; keep the
                // grid an int.
                nNeed = std::min<long long>(nNeed, 1 << 20);
            }
        }
    }
    return int(nNeed);
}

// --------------------------------------------------------------------- file

CString CMusicXmlExporter::FileNameOfPart(int nPart) const
{
    // A score with a single part keeps the name as given. Otherwise the part's number, counted
    // from 1, goes in, so that the files do not overwrite one another: "song.musicxml" becomes
    // "song_part2.musicxml" for the second part.
    if (m_pScore->GetPartCount() <= 1)
        return m_strFileName;
    CString strName = m_strFileName;
    CString strInsert;
    strInsert.Format("_part%d", nPart + 1);
    // Before the extension, whatever its length (".musicxml" split after
    // its fifth letter gave "NAME.music_part1xml"); a name without one
    // takes it at its end.
    const int nSlash = strName.ReverseFind('/');
    // A dot counts as the start of an extension only after the last slash: in "v1.2/song" the dot
    // belongs to the folder, so the number goes at the end. With neither found both are -1 and the
    // end is taken as well. The extension has to survive, because WriteFile chooses between
    // archive and plain XML by this name.
    const int nDot = strName.ReverseFind('.');
    strName.Insert(nDot > nSlash ? nDot : strName.GetLength(), strInsert);
    return strName;
}

bool CMusicXmlExporter::WriteFile(IProgress* pProgress, int nPart)
{
    // A range of one step, nested in the range over all parts that ExportMusicXmlTask opens.
    // BeginRange and EndRange must stay paired, which is why a failed save does not return early.
    if (pProgress != nullptr)
        pProgress->BeginRange(1);
    // The document is complete in memory before a file is touched, so both ways of saving get the
    // same finished bytes.
    CXmlWriter writer;
    WriteDocument(&writer, nPart);
    const CString strFile = FileNameOfPart(nPart);
    const bool bSaved = IsMusicXmlArchiveName(strFile)
                            ? WriteMusicXmlArchive(strFile, writer.GetData(), size_t(writer.GetLength()))
                            : writer.SaveToFile(strFile);
    if (pProgress != nullptr) {
        pProgress->Step(1);
        pProgress->EndRange();
    }
    // Beam numbers belong to the document just written; dropping them lets another call on this
    // exporter start without them.
    m_beamStaffNumbers.clear();
    return bSaved;
}

void CMusicXmlExporter::WriteDocument(CXmlWriter* pWriter, int nPart)
{
    // The order of the elements below is the one the MusicXML DTD lays down: movement-title,
    // identification, defaults, credit, part-list and then the parts. A validating reader refuses
    // a document with any of them moved.
    pWriter->WriteDeclaration(false);
    pWriter->WriteDoctype(kMusicXmlDoctype);
    pWriter->StartElement("score-partwise", false, true);
    pWriter->WriteAttribute("version", "2.0");
    pWriter->CloseStartTag();
    pWriter->WriteTextElement("movement-title", m_pScore->GetTitle());
    pWriter->StartElement("identification", false, false);
    // The composer is written even when the text is empty, whereas a lyricist element appears only
    // for a score that has one.
    pWriter->StartElement("creator", false, true);
    pWriter->WriteAttribute("type", "composer");
    pWriter->CloseStartTag();
    pWriter->WriteText(m_pScore->GetComposer());
    pWriter->EndElement();
    if (!m_pScore->GetLyricist().IsEmpty()) {
        pWriter->StartElement("creator", false, true);
        pWriter->WriteAttribute("type", "lyricist");
        pWriter->CloseStartTag();
        pWriter->WriteText(m_pScore->GetLyricist());
        pWriter->EndElement();
    }
    // One rights element a line.
    const CString& strRights = m_pScore->GetRights();
    // Empty lines are passed over: "A\n\nB" gives two elements, A and B. Starting again at nEnd +
    // 1 moves past the line break each time, also for an empty line, so the loop comes to its end.
    for (int nStart = 0; nStart < strRights.GetLength();) {
        int nEnd = strRights.Find('\n', nStart);
        if (nEnd < 0)
            nEnd = strRights.GetLength();
        if (nEnd > nStart)
            pWriter->WriteTextElement("rights", strRights.Mid(nStart, nEnd - nStart));
        nStart = nEnd + 1;
    }
    WriteEncoding(pWriter);
    pWriter->EndElement();
    // Besides writing the page defaults this sets m_dLayoutPerTenth, by which WritePart's widths
    // and distances are divided, so it has to come before the parts.
    WriteDefaults(pWriter, nPart);
    // The subtitle has no element of the header: it is the page's credit.
    if (!m_pScore->GetSubtitle().IsEmpty()) {
        pWriter->StartElement("credit", false, true);
        pWriter->WriteAttributeInt("page", 1);
        pWriter->CloseStartTag();
        pWriter->WriteTextElement("credit-type", "subtitle");
        pWriter->WriteTextElement("credit-words", m_pScore->GetSubtitle());
        pWriter->EndElement();
    }

    // Settled before any duration is written, as all of them count in this grid. A need of 12
    // gives 120 divisions a quarter; the spare factor of 10 contains a 2, which leaves room to
    // halve the chords of a tremolo.
    m_nDivisions = 10 * PartDivisionsNeed(nPart);
    m_exportParts.clear();
    bool bNewPart = true;
    for (CStaff* pStaff : m_pScore->GetPart(nPart)->GetSystemManager()->GetStaves()) {
        // A staff continues the part before it only if, of these two bits, 0x100 is set and 0x200
        // is clear; any other mix starts a new part. The test comes before the ossia test so that
        // a break on a skipped staff is not lost: bNewPart stays true until a staff has really
        // been added.
        if ((pStaff->GetFlags() & 0x300) != 0x100)
            bNewPart = true;
        if (pStaff->IsOssiaStaff())
            continue;
        BuildExportParts(bNewPart, pStaff);
        bNewPart = false;
    }
    // All instruments get their ids before the part list is written, because the list declares the
    // ids that the notes later refer to.
    for (ExportPart& part : m_exportParts)
        AssignInstruments(&part);
    WritePartList(pWriter);
    for (ExportPart& part : m_exportParts)
        WritePart(pWriter, &part);
    pWriter->EndElement();
}

void CMusicXmlExporter::BuildExportParts(bool bNewPart, CStaff* pStaff)
{
    // The test for an empty list makes sure there is a part to add to. A part is created only
    // together with its first staff, so none is ever without one, and the many calls of
    // staves.front() and staves.back() rely on that. The ids run P1, P2 and so on.
    if (bNewPart || m_exportParts.empty()) {
        ExportPart part;
        part.strId.Format("P%i", int(m_exportParts.size()) + 1);
        m_exportParts.push_back(std::move(part));
    }
    m_exportParts.back().staves.push_back(pStaff);
}

void CMusicXmlExporter::AssignInstruments(ExportPart* pPart)
{
    pPart->instruments.clear();
    pPart->voiceInstrumentIds.clear();
    // What the part list writes of an instrument: voices alike in all of it
    // sound alike.
    const auto sound = [](CStaff* pStaff, const CMidiInstrument* pInstrument) {
        // Four values decide whether two voices share an instrument: program, channel, volume and
        // pan. A value newly written to the part list from the instrument has to be added here, or
        // voices that differ in it would be merged.
        return std::array<int, 4>{ProgramOfVoice(pStaff, pInstrument), pInstrument->GetChannel(),
                                  pInstrument->GetVolume(), pInstrument->GetPan()};
    };
    // Appends an instrument and returns its id, numbered within the part: the second one of P1 is
    // "P1-I2". The id is formatted before the push, while the size is still the count of those
    // already there.
    const auto add = [pPart](CStaff* pStaff, CMidiInstrument* pInstrument) {
        CString strId;
        strId.Format("%s-I%d", pPart->strId.GetString(), int(pPart->instruments.size()) + 1);
        pPart->instruments.push_back({strId, pStaff, pInstrument});
        return strId;
    };
    // The notes of a percussion part name their keys instead.
    const size_t nVoiceStaves = pPart->staves.front()->IsPercussion() ? 0 : pPart->staves.size();
    // Staves and voices are walked in order, so the first voice with a certain sound creates the
    // instrument and later ones alike reuse its id. Two staves with the same settings both refer
    // to P1-I1. Voices that no measure uses get no entry in voiceInstrumentIds.
    for (size_t s = 0; s < nVoiceStaves; ++s) {
        CStaff* pStaff = pPart->staves[s];
        for (int v = 0; v < 4; ++v) {
            CMidiInstrument* pInstrument = StaffUsesVoice(pStaff, v) ? pStaff->GetVoiceInstrument(v) : nullptr;
            if (pInstrument == nullptr)
                continue;
            const auto found = std::find_if(pPart->instruments.begin(), pPart->instruments.end(),
                                            [&](const ExportInstrument& other) {
                                                return sound(other.pStaff, other.pInstrument) == sound(pStaff, pInstrument);
                                            });
            // The iterator is not used after add has run, which matters because add grows the
            // vector and may move its elements.
            pPart->voiceInstrumentIds[{int(s), v}] = found != pPart->instruments.end() ? found->strId
                                                                                       : add(pStaff, pInstrument);
        }
    }
    // A part with no notes still names what its first staff plays: readers
    // look for an instrument in every part.
    if (pPart->instruments.empty()) {
        // Percussion parts come here too, as their voices were skipped above; WritePartList falls
        // back on this entry if no key is played. It has no entry in voiceInstrumentIds, since no
        // voice refers to it.
        if (CMidiInstrument* pInstrument = pPart->staves.front()->GetVoiceInstrument(0))
            add(pPart->staves.front(), pInstrument);
    }
}

void CMusicXmlExporter::WriteEncoding(CXmlWriter* pWriter)
{
    pWriter->StartElement("encoding", false, false);
    pWriter->WriteTextElement("software", "Quavermill 64 ZR Ballader Edition");
    const QDate today = QDate::currentDate();
    CString strDate;
    // Zeros pad the numbers to the ISO form that encoding-date takes, so month 3 is written as 03.
    strDate.Format("%04i-%02i-%02i", today.year(), today.month(), today.day());
    pWriter->WriteTextElement("encoding-date", strDate);
    // Tells readers that line and page breaks are given in the print elements, so that they can
    // follow these breaks instead of making their own. WriteMeasure and WritePrint keep the
    // promise by saying at each printed column whether a new line starts.
    for (const char* pszAttribute : {"new-system", "new-page"}) {
        pWriter->StartElement("supports", true, true);
        pWriter->WriteAttribute("attribute", pszAttribute);
        pWriter->WriteAttribute("element", "print");
        pWriter->WriteAttribute("type", "yes");
        pWriter->WriteAttribute("value", "yes");
        pWriter->CloseStartTag();
    }
    pWriter->EndElement();
}

void CMusicXmlExporter::WriteDefaults(CXmlWriter* pWriter, int nPart)
{
    // Tenths are tenths of the staff space: the scaling gives the size of
    // the part's first staff, which a reader takes for every staff (a fixed
    // 6 mm for 40 tenths opened our own files again with smaller staves and
    // other spacing).
    const CSystemManager* pManager = m_pScore->GetPart(nPart)->GetSystemManager();
    const CMeasure* pFirst = pManager->GetStaffCount() > 0 && pManager->GetStaff(0)->GetMeasureCount() > 0
                                 ? pManager->GetStaff(0)->GetMeasure(0)
                                 : nullptr;
    const int nSpace = pFirst != nullptr && pFirst->GetStaffSpace() > 0 ? pFirst->GetStaffSpace()
                                                                         : CMeasure::kDefaultStaffSpace;
    // With a staff space of 50 layout units a tenth is 5 units. The 40 tenths written below are
    // then 200 units, four spaces, which is the height of a five-line staff; the millimeters
    // element gives that same height.
    m_dLayoutPerTenth = nSpace / 10.0;
    pWriter->StartElement("defaults", false, false);
    pWriter->StartElement("scaling", false, false);
    pWriter->WriteRealElement("millimeters", 40 * m_dLayoutPerTenth / LAYOUT_UNITS_PER_MM);
    pWriter->WriteIntElement("tenths", 40);
    pWriter->EndElement();
    // The page size and margins of the part's page-template set, by its mode.
    const CPageTemplates& templates = m_pScore->GetPart(nPart)->GetPageTemplates();
    const int nMode = templates.GetMode();
    // The test relies on the order of the modes in their enum, with MODE_ONE_VARIANT first and
    // MODE_FITTED_LIST last of those accepted. In a mode outside that range no page layout is
    // written and readers use their own page.
    if (nMode >= CPageTemplates::MODE_ONE_VARIANT && nMode <= CPageTemplates::MODE_FITTED_LIST) {
        const bool bFacing = nMode == CPageTemplates::MODE_FACING || nMode == CPageTemplates::MODE_FIRST_FACING;
        // The header has room for a single page size. For facing pages it comes from index 2, the
        // one that also gives the odd margins below, while the even margins come from index 1.
        const CPageTemplate size = nMode == CPageTemplates::MODE_FITTED_LIST ? templates.GetPageTemplate(0)
                                   : bFacing                               ? templates.GetTemplate(2)
                                                                           : templates.GetTemplate(0);
        auto margins = [&](const char* pszType, const CPageTemplate& page) {
            pWriter->StartElement("page-margins", false, true);
            pWriter->WriteAttribute("type", pszType);
            pWriter->CloseStartTag();
            pWriter->WriteRealElement("left-margin", page.leftMargin / m_dLayoutPerTenth);
            pWriter->WriteRealElement("right-margin", page.rightMargin / m_dLayoutPerTenth);
            pWriter->WriteRealElement("top-margin", page.topMargin / m_dLayoutPerTenth);
            pWriter->WriteRealElement("bottom-margin", page.bottomMargin / m_dLayoutPerTenth);
            pWriter->EndElement();
        };
        pWriter->StartElement("page-layout", false, false);
        pWriter->WriteRealElement("page-height", size.height / m_dLayoutPerTenth);
        pWriter->WriteRealElement("page-width", size.width / m_dLayoutPerTenth);
        if (bFacing) {
            margins("odd", templates.GetPageTemplate(2));
            margins("even", templates.GetPageTemplate(1));
        } else {
            margins("both", size);
        }
        pWriter->EndElement();
    }
    pWriter->EndElement();
}

std::vector<CMusicXmlExporter::ExportGroup> CMusicXmlExporter::CollectPartGroups() const
{
    // The staves' bracket, sub-bracket and brace groups over whole parts
    // (a grand staff inside one part is braced by the part itself), and the
    // runs of parts whose barlines run through: a group of its own, without
    // a symbol, where no symbol group spans the run.
    struct Kind {
        // Three flags describe a group: member on the staves in it, first and last on its ends.
        // bWithinPart says whether a group that covers just one part is written as well; for the
        // brace it is false.
        int member, first, last;
        const char* symbol;
        bool bWithinPart;
    };
    static const Kind kKinds[] = {
        {CStaff::FLAG_BRACKET_GROUP, CStaff::FLAG_BRACKET_FIRST, CStaff::FLAG_BRACKET_LAST, "bracket", true},
        {CStaff::FLAG_SUB_BRACKET, CStaff::FLAG_SUB_BRACKET_FIRST, CStaff::FLAG_SUB_BRACKET_LAST, "line", true},
        {CStaff::FLAG_INNER_SUB_BRACKET, CStaff::FLAG_INNER_SUB_BRACKET_FIRST, CStaff::FLAG_INNER_SUB_BRACKET_LAST,
         "line", true},
        {CStaff::FLAG_GRAND_STAFF, CStaff::FLAG_GRAND_STAFF_FIRST, CStaff::FLAG_GRAND_STAFF_LAST, "brace", false},
    };
    const size_t count = m_exportParts.size();
    std::vector<bool> joinedAfter(count, false);
    // A barline runs from a part into the next unless the upper part's last staff ends a barline
    // group or the lower part's first staff begins one. The last entry stays false and so stops
    // the search for runs below. The condition is p + 1 < count because count - 1 would wrap
    // around for an empty list.
    for (size_t p = 0; p + 1 < count; ++p)
        joinedAfter[p] = (m_exportParts[p].staves.back()->GetFlags() & CStaff::FLAG_BARLINE_LAST) == 0
                         && (m_exportParts[p + 1].staves.front()->GetFlags() & CStaff::FLAG_BARLINE_FIRST) == 0;
    // A group of a single part has no gap to check and counts as joined.
    const auto allJoined = [&](size_t first, size_t last) {
        for (size_t p = first; p < last; ++p) {
            if (!joinedAfter[p])
                return false;
        }
        return true;
    };
    std::vector<ExportGroup> groups;
    for (const Kind& kind : kKinds) {
        for (size_t p = 0; p < count; ++p) {
            // Both the member and the first flag have to be set on the part's top staff for a
            // group to open here.
            if ((m_exportParts[p].staves.front()->GetFlags() & (kind.member | kind.first)) != (kind.member | kind.first))
                continue;
            size_t q = p;
            // Walks to the part whose bottom staff carries the last flag: opened at part 0 and
            // closed at part 2, the group becomes 0 to 2. If the parts run out first, q equals
            // count and the group is dropped below.
            while (q < count && (m_exportParts[q].staves.back()->GetFlags() & kind.last) == 0
                   && (m_exportParts[q].staves.back()->GetFlags() & kind.member) != 0)
                ++q;
            if (q >= count || (q == p && !kind.bWithinPart))
                continue;
            groups.push_back({p, q, kind.symbol, allJoined(p, q)});
            // The search goes on after the group's last part, so groups of one kind do not overlap
            // each other.
            p = q;
        }
    }
    // Finds the runs of joined parts: true, true, false gives the run 0 to 2. Nothing is added
    // where a symbol group has the same two ends, because allJoined has already set its barline to
    // yes.
    for (size_t p = 0; p < count; ++p) {
        size_t q = p;
        while (q < count && joinedAfter[q])
            ++q;
        if (q > p && std::none_of(groups.begin(), groups.end(),
                                  [&](const ExportGroup& g) { return g.nFirst == p && g.nLast == q; }))
            groups.push_back({p, q, "none", true});
        p = q;
    }
    // In part-list order: wider groups open first and close last.
    std::stable_sort(groups.begin(), groups.end(), [](const ExportGroup& a, const ExportGroup& b) {
        // Groups with the same ends compare as equal, and the stable sort leaves them in the order
        // of kKinds, bracket before line before brace. The place in this list later becomes the
        // group's number.
        return a.nFirst != b.nFirst ? a.nFirst < b.nFirst : a.nLast > b.nLast;
    });
    return groups;
}

void CMusicXmlExporter::WritePartList(CXmlWriter* pWriter)
{
    pWriter->StartElement("part-list", false, false);
    const std::vector<ExportGroup> groups = CollectPartGroups();
    // A null group writes the stop, an element without content that is complete after its start
    // tag; a start goes on with symbol and barline. Both must get the same index, since readers
    // pair them by number.
    const auto writeGroup = [pWriter](size_t nNumber, const ExportGroup* pGroup) {
        CString strNumber;
        strNumber.Format("%i", int(nNumber + 1));
        pWriter->StartElement("part-group", pGroup == nullptr, true);
        pWriter->WriteAttribute("type", pGroup != nullptr ? "start" : "stop");
        pWriter->WriteAttribute("number", strNumber);
        pWriter->CloseStartTag();
        if (pGroup == nullptr)
            return;
        pWriter->WriteTextElement("group-symbol", pGroup->pszSymbol);
        pWriter->WriteTextElement("group-barline", pGroup->bBarline ? "yes" : "no");
        pWriter->EndElement();
    };
    for (size_t index = 0; index < m_exportParts.size(); ++index) {
        ExportPart& part = m_exportParts[index];
        // Starts are written in list order, and the stops after the part in reverse, so the groups
        // nest. With groups 0 to 2 and 0 to 1, part 0 is preceded by starts 1 and 2; stop 2
        // follows part 1 and stop 1 follows part 2.
        for (size_t g = 0; g < groups.size(); ++g) {
            if (groups[g].nFirst == index)
                writeGroup(g, &groups[g]);
        }
        CStaff* pFirst = part.staves.front();
        pWriter->StartElement("score-part", false, true);
        pWriter->WriteAttribute("id", part.strId);
        pWriter->CloseStartTag();
        CString strName = pFirst->GetName();
        CString strAbbreviation = pFirst->GetAbbreviation();
        // The part is named after its first staff alone. These two names stand for one staff of a
        // piano, so the part as a whole gets the common name.
        if (strName == "PianoR" || strName == "PianoL") {
            strName = "Piano";
            strAbbreviation = "Pno";
        }
        pWriter->WriteTextElement("part-name", strName);
        pWriter->WriteTextElement("part-abbreviation", strAbbreviation);
        // A percussion part names one instrument a key its notes play; one
        // without notes, as a pitched part, the instrument of its voices.
        std::array<bool, 128> used{};
        // One flag a key collects the keys of all staves, so that each is named once and in rising
        // order however often it is played. Only chords of type CStemChunk are searched; rests and
        // tablature add nothing.
        if (pFirst->IsPercussion()) {
            for (const CStaff* pStaff : part.staves) {
                for (int i = 0; i < pStaff->GetMeasureCount(); ++i) {
                    const CMeasure* pMeasure = pStaff->GetMeasure(i);
                    for (const CMeasureChunk* pChunk : pMeasure != nullptr ? pMeasure->GetChunks()
                                                                           : std::vector<CMeasureChunk*>()) {
                        const auto* pEvent = dynamic_cast<const CVerticalEventChunk*>(pChunk);
                        for (int slot = 0; pEvent != nullptr && slot < CVerticalEventChunk::kVoiceSlots; ++slot) {
                            const auto* pChord = dynamic_cast<const CStemChunk*>(pEvent->GetVoiceChunk(slot));
                            for (const CNoteChunk* pNote : pChord != nullptr ? pChord->GetNotes()
                                                                             : std::vector<CNoteChunk*>()) {
                                // A note without a MIDI key names no instrument.
                                const int nKey = pNote->GetSoundingPitch(true);
                                if (nKey >= 0 && nKey < 128)
                                    used[size_t(nKey)] = true;
                            }
                        }
                    }
                }
            }
            // Two passes over the same keys, because the DTD wants all score-instrument elements
            // of a part before its first midi-instrument. Both build the id in the same way and
            // must go on doing so: key 38 of P1 is "P1-M38" in both.
            for (int key = 0; key < 128; ++key) {
                if (!used[size_t(key)])
                    continue;
                CString strId;
                strId.Format("%s-M%i", part.strId.GetString(), key);
                CString strInstrument;
                strInstrument.Format("MIDI%i", key + 1);
                pWriter->StartElement("score-instrument", false, true);
                pWriter->WriteAttribute("id", strId);
                pWriter->CloseStartTag();
                pWriter->WriteTextElement("instrument-name", strInstrument);
                pWriter->EndElement();
            }
            for (int key = 0; key < 128; ++key) {
                if (!used[size_t(key)])
                    continue;
                CString strId;
                strId.Format("%s-M%i", part.strId.GetString(), key);
                pWriter->StartElement("midi-instrument", false, true);
                pWriter->WriteAttribute("id", strId);
                pWriter->CloseStartTag();
                // Channel 10, counted from 1, is the percussion channel of General MIDI.
                // midi-unpitched counts from 1 as well, so key 38 is written as 39.
                pWriter->WriteIntElement("midi-channel", 10);
                pWriter->WriteIntElement("midi-program", 1);
                pWriter->WriteIntElement("midi-unpitched", key + 1);
                pWriter->EndElement();
            }
        }
        // No key is marked for a pitched part, nor for a percussion part whose notes gave none;
        // both list the instruments that AssignInstruments collected.
        if (std::find(used.begin(), used.end(), true) == used.end()) {
            for (const ExportInstrument& instrument : part.instruments) {
                pWriter->StartElement("score-instrument", false, true);
                pWriter->WriteAttribute("id", instrument.strId);
                pWriter->CloseStartTag();
                pWriter->WriteTextElement("instrument-name",
                                          GetInstrumentName(ProgramOfVoice(instrument.pStaff, instrument.pInstrument), 0));
                pWriter->EndElement();
            }
            for (const ExportInstrument& instrument : part.instruments) {
                const CMidiInstrument* pInstrument = instrument.pInstrument;
                pWriter->StartElement("midi-instrument", false, true);
                pWriter->WriteAttribute("id", instrument.strId);
                pWriter->CloseStartTag();
                // Channel and program count from 0 inside and from 1 in the file. The volume goes
                // from 0..127 to percent, so 64 gives 50, and the pan to degrees from -90 to 90: 0
                // gives -90, 127 gives 90 and 64 gives 0 after truncation.
                pWriter->WriteIntElement("midi-channel", pInstrument->GetChannel() + 1);
                pWriter->WriteIntElement("midi-program", ProgramOfVoice(instrument.pStaff, pInstrument) + 1);
                pWriter->WriteIntElement("volume", pInstrument->GetVolume() * 100 / 127);
                pWriter->WriteIntElement("pan", int((pInstrument->GetPan() - 63.5) * 90 / 63.5));
                pWriter->EndElement();
            }
        }
        pWriter->EndElement();
        // Counting down with g-- > 0 tests before it subtracts, so the unsigned index ends the
        // loop at 0 without being used beyond it.
        for (size_t g = groups.size(); g-- > 0;) {
            if (groups[g].nLast == index)
                writeGroup(g, nullptr);
        }
    }
    pWriter->EndElement();
}

// ---------------------------------------------------------------- measures

void CMusicXmlExporter::WritePart(CXmlWriter* pWriter, ExportPart* pPart)
{
    // Hyphens still open at the end of one export part must not run on into the next.
    m_lyricHyphens.clear();
    pWriter->WriteCommentBanner();
    pWriter->StartElement("part", false, true);
    pWriter->WriteAttribute("id", pPart->strId);
    pWriter->CloseStartTag();
    pPart->usedVoices.clear();
    // The voices of the first staff alone, in rising order; voices used just on lower staves do
    // not appear in usedVoices.
    for (int v = 0; v < 4; ++v) {
        if (StaffUsesVoice(pPart->staves.front(), v))
            pPart->usedVoices.push_back(v);
    }
    const CSystemManager* pManager = pPart->staves.front()->GetSystemManager();
    // The printed lines by their first column, found once for all columns.
    m_lineStarts.clear();
    // emplace leaves an existing entry alone, so a system met twice keeps its first layout. For a
    // manager without an owner the map stays empty, and every column is then written as continuing
    // the line.
    if (const CPart* pScorePart = pManager->GetOwner()) {
        for (int i = 0; i < pScorePart->GetPageCount(); ++i) {
            const CScorePage* pPage = pScorePart->GetPage(i);
            for (int j = 0; pPage != nullptr && j < pPage->GetLayoutCount(); ++j) {
                CSystemLayout* pLayout = pPage->GetLayout(j);
                if (pLayout != nullptr && pLayout->GetSystem() != nullptr)
                    m_lineStarts.emplace(pLayout->GetSystem(), pLayout);
            }
        }
    }
    for (int a = 0; a < pManager->GetSystemCount(); ++a)
        WriteMeasure(pWriter, pPart, a);
    pWriter->EndElement();
}

void CMusicXmlExporter::WriteMeasure(CXmlWriter* pWriter, ExportPart* pPart, int nColumn)
{
    CSystemManager* pManager = pPart->staves.front()->GetSystemManager();
    CSystem* pSystem = pManager->GetSystem(nColumn);
    if (nColumn > 0)
        pWriter->WriteCommentBanner();
    // A multi-measure rest of 4 is one column here but four measures in the file, numbered from
    // the first; a plain column gives one measure. The first number comes from the left barline
    // where there is one, otherwise from the column.
    const int nCount = std::max(1, pSystem->GetMultiRest());
    const int nFirstNumber = pSystem->GetLeftBarline() != nullptr ? pSystem->GetLeftBarline()->GetMeasureNumber()
                                                                  : nColumn + 1;
    const int nLength = MeasureLength(pSystem);
    for (int i = 0; i < nCount; ++i) {
        pWriter->StartElement("measure", false, true);
        pWriter->WriteAttributeInt("number", nFirstNumber + i);
        // Width, print, attributes and left barline belong to the column as a whole, so they go
        // into the first of its measures; the right barline goes into the last.
        if (i == 0) {
            pWriter->WriteAttributeInt("width", int(pSystem->GetWidth() / m_dLayoutPerTenth));
            pWriter->CloseStartTag();
            const auto lineStart = m_lineStarts.find(pSystem);
            if (lineStart != m_lineStarts.end()) {
                WritePrint(pWriter, lineStart->second, pPart);
            } else {
                pWriter->StartElement("print", true, true);
                pWriter->WriteAttribute("new-system", "no");
                pWriter->CloseStartTag();
            }
            // The opening attributes come before the changes of the first column. They also hold
            // the clef at its start, which WriteStaffMeasure therefore leaves out.
            if (nColumn == 0)
                WriteOpeningAttributes(pWriter, pPart);
            WriteChangeAttributes(pWriter, pPart, nColumn);
            if (pSystem->GetLeftBarline() != nullptr)
                WriteBarline(pWriter, pSystem->GetLeftBarline(), true);
        } else {
            pWriter->CloseStartTag();
        }
        // A new measure starts at time 0 for readers as well, so nothing needs to be written to
        // get there.
        m_nPosition = 0;
        for (size_t j = 0; j < pPart->staves.size(); ++j) {
            CMeasure* pMeasure = pPart->staves[j]->GetMeasure(nColumn);
            if (pMeasure == nullptr)
                continue;
            // The bars a multi-measure rest stands for hold no events of
            // their own: each is a whole-measure rest on every staff.
            if (pSystem->GetMultiRest() > 0 && !HoldsEvents(pMeasure))
                WriteMultiRestBar(pWriter, int(j), int(pPart->staves.size()), nLength);
            else
                WriteStaffMeasure(pWriter, pPart, int(j), pMeasure, nLength);
        }
        // Brings the time to the end of the bar, whatever the last staff left, so that the barline
        // stands there. With a length of 480, a staff that ends at 360 gets a forward of 120 and
        // one that ends at 500 a backup of 20.
        WriteBackupForward(pWriter, nLength - m_nPosition);
        m_nPosition = 0;
        // The first staff with a repeat sign opens one attributes element, the inner loop puts the
        // styles of all such staves into it, and the break keeps it from being written again for
        // the next one.
        for (size_t j = 0; j < pPart->staves.size(); ++j) {
            CMeasure* pMeasure = pPart->staves[j]->GetMeasure(nColumn);
            if (pMeasure == nullptr || !pMeasure->GetRepeatLast())
                continue;
            pWriter->StartElement("attributes", false, false);
            for (size_t k = 0; k < pPart->staves.size(); ++k) {
                CMeasure* pOther = pPart->staves[k]->GetMeasure(nColumn);
                if (pOther != nullptr && pOther->GetRepeatLast())
                    WriteMeasureStyle(pWriter, pOther, int(k), false);
            }
            pWriter->EndElement();
            break;
        }
        if (i == nCount - 1 && pSystem->GetRightBarline() != nullptr)
            WriteBarline(pWriter, pSystem->GetRightBarline(), false);
        pWriter->EndElement();
    }
}

void CMusicXmlExporter::WriteStaffMeasure(CXmlWriter* pWriter, ExportPart* pPart, int nStaff, CMeasure* pMeasure,
                                          int nLength)
{
    // The staff before has left the time somewhere in the bar, and each staff starts again at its
    // beginning. For the first staff the position is 0 and nothing is written.
    WriteBackupForward(pWriter, -m_nPosition);
    m_nPosition = 0;
    std::array<int, 4> voiceEnds{};
    // Chord symbols go with the vertical event nearest to them, searched
    // forward from the one found for the symbol before.
    std::vector<CVerticalEventChunk*> events;
    for (CMeasureChunk* pChunk : pMeasure->GetChunks()) {
        if (auto* pEvent = AsExportedEvent(pChunk))
            events.push_back(pEvent);
    }
    m_chordSymbols.clear();
    m_breathAfter.clear();
    for (CMeasureChunk* pChunk : pMeasure->GetChunks()) {
        if (pChunk->GetTag() != TAG_BREATH)
            continue;
        // The last chord's event before the mark.
        const CVerticalEventChunk* pBefore = nullptr;
        // Grace events are passed over, so the mark goes to a chord that takes time. An event at
        // the mark's own position does not count as before it, and a mark with no event before it
        // is left out.
        for (const CVerticalEventChunk* pEvent : events) {
            if (pEvent->GetPosition() < pChunk->GetPosition() && pEvent->GetGraceKind() == 0)
                pBefore = pEvent;
        }
        if (pBefore != nullptr)
            m_breathAfter.emplace(pBefore, static_cast<const CBreathChunk*>(pChunk)->GetSubtype());
    }
    // The event nearest to a place, searched forward from the one found
    // for the chunk of the same kind before.
    const auto nearest = [&events](int x, size_t* pSearch) {
        // With events at 0, 100 and 200, a chunk at 160 moves on to 100 and then to 200, as 40 is
        // less than 60. A tie goes to the later event, but the walk stops at an event exactly in
        // place, so the first of several there is kept. The index never goes back, which expects
        // chunks of one kind in order of position; each kind has an index of its own for that
        // reason.
        size_t& n = *pSearch;
        while (n + 1 < events.size() && events[n]->GetPosition() != x
               && std::abs(events[n + 1]->GetPosition() - x) <= std::abs(events[n]->GetPosition() - x))
            ++n;
        return events[n];
    };
    m_fingerings.clear();
    m_figuredBass.clear();
    size_t nSearch = 0;
    size_t nFingeringSearch = 0;
    size_t nFiguresSearch = 0;
    // The search needs at least one event, so a measure without events leaves the loop before
    // nearest is called.
    for (CMeasureChunk* pChunk : pMeasure->GetChunks()) {
        if (events.empty())
            break;
        if (const CTextChunk* pText = AsStyledText(pChunk, m_nFingeringStyle))
            m_fingerings[nearest(pText->GetPosition(), &nFingeringSearch)].push_back(pText);
        else if (const CTextChunk* pFigures = AsStyledText(pChunk, m_nFiguredBassStyle))
            m_figuredBass[nearest(pFigures->GetPosition(), &nFiguresSearch)].push_back(pFigures);
        auto* pSymbol = pChunk->GetTag() == TAG_GUITAR_CHORD ? dynamic_cast<CGuitarChordChunk*>(pChunk) : nullptr;
        if (pSymbol != nullptr)
            m_chordSymbols[nearest(pSymbol->GetPosition(), &nSearch)].push_back(pSymbol);
    }
    // A whole rest alone in the measure is the measure's rest, whatever
    // the time signature: it is written with the measure's length, so that
    // readers keep it as a rest that fills the bar.
    m_pMeasureRest = nullptr;
    // ExportedDuration knows the rest again by its address, so the pointer is set before any event
    // is written and cleared at the end of this method.
    if (events.size() == 1 && IsWholeMeasureRestEvent(events.front())) {
        m_pMeasureRest = events.front()->GetVoiceChunk(events.front()->FindLowestFilledSlot());
        m_nMeasureRestLength = nLength;
    }
    const int nStaffCount = int(pPart->staves.size());
    const std::vector<CMeasureChunk*>& chunks = pMeasure->GetChunks();
    // Directions listed after a vertical event at its very place belong to
    // that event's time: they are written before its notes, where readers
    // place them, instead of after the notes have moved the time on. So
    // does the end of a hairpin or word line just after the event (where
    // the import ends one that stops at the event's time): written after
    // the notes it would stop a note later each time the file is read.
    const auto endsAtEvent = [](const CMeasureChunk* pChunk, const CVerticalEventChunk* pEvent) {
        if (pChunk->GetPosition() == pEvent->GetPosition())
            return true;
        const auto* pMarker = dynamic_cast<const CLongChunkEnd*>(pChunk);
        // The one unit of delay is allowed for end markers whose data is of a dynamics type; start
        // markers and all other chunks have to share the event's exact position.
        return pChunk->GetPosition() == pEvent->GetPosition() + 1 && pMarker != nullptr && !pMarker->IsStartMarker()
               && dynamic_cast<const CDynamicCommonChunkData*>(pMarker->GetData()) != nullptr;
    };
    // Marks the directions that were written ahead with their event, so that the walk does not
    // write them a second time when it reaches them.
    std::vector<bool> written(chunks.size(), false);
    for (size_t k = 0; k < chunks.size(); ++k) {
        CMeasureChunk* pChunk = chunks[k];
        if (written[k])
            continue;
        auto* pEvent = AsExportedEvent(pChunk);
        if (auto* pClef = AsExportedClef(pChunk)) {
            // The opening attributes hold the clef at the very start.
            if (pClef->GetPosition() != 0 || pMeasure->GetSystemIndex() != 0) {
                pWriter->StartElement("attributes", false, false);
                WriteClef(pWriter, pClef, nStaffCount >= 2 ? nStaff : -1);
                pWriter->EndElement();
            }
            continue;
        }
        if (pEvent == nullptr) {
            WriteDirectionChunk(pWriter, pChunk, nStaff, m_nPosition, nLength);
            continue;
        }
        // Looks ahead as long as the chunks belong to this event's time. It stops at another event
        // or a clef even at the same place, because those must keep their turn in the list.
        for (size_t n = k + 1; n < chunks.size() && endsAtEvent(chunks[n], pEvent); ++n) {
            if (AsExportedEvent(chunks[n]) != nullptr || AsExportedClef(chunks[n]) != nullptr)
                break;
            WriteDirectionChunk(pWriter, chunks[n], nStaff, m_nPosition, nLength);
            written[n] = true;
        }
        // Chord symbols and figures go out before the notes: MusicXML has figured bass take its
        // place from the note that follows, and after the notes the time would already have moved
        // on.
        if (const auto found = m_chordSymbols.find(pEvent); found != m_chordSymbols.end()) {
            for (CGuitarChordChunk* pSymbol : found->second)
                WriteHarmony(pWriter, pSymbol, nStaff, m_nPosition, nLength, pEvent->GetPosition());
        }
        if (const auto found = m_figuredBass.find(pEvent); found != m_figuredBass.end()) {
            for (const CTextChunk* pFigures : found->second)
                WriteFiguredBass(pWriter, pFigures);
        }
        WriteVerticalEvent(pWriter, pEvent, &voiceEnds, nStaff, nStaffCount, pPart);
    }
    m_pMeasureRest = nullptr;
}

// Clefs, texts and other chunks do not count, so a measure that holds nothing else is still
// written as a plain rest bar of a multi-measure rest.
bool CMusicXmlExporter::HoldsEvents(CMeasure* pMeasure)
{
    const auto& chunks = pMeasure->GetChunks();
    return std::any_of(chunks.begin(), chunks.end(), [](CMeasureChunk* pChunk) { return AsExportedEvent(pChunk) != nullptr; });
}

void CMusicXmlExporter::WriteMultiRestBar(CXmlWriter* pWriter, int nStaff, int nStaffCount, int nLength)
{
    // Starts at the beginning of the bar and leaves m_nPosition at its end, as WriteMeasure
    // expects of each staff. A bar without length gets no rest.
    WriteBackupForward(pWriter, -m_nPosition);
    m_nPosition = 0;
    if (nLength <= 0)
        return;
    pWriter->StartElement("note", false, false);
    pWriter->StartElement("rest", true, true);
    pWriter->WriteAttribute("measure", "yes");
    pWriter->CloseStartTag();
    pWriter->WriteIntElement("duration", nLength);
    // Four voice numbers are set aside for each staff, and the rest takes the first of them: voice
    // 1 on the first staff, 5 on the second.
    pWriter->WriteIntElement("voice", 4 * (nStaff + 1) - 3);
    if (nStaffCount > 1)
        pWriter->WriteIntElement("staff", nStaff + 1);
    pWriter->EndElement();
    m_nPosition = nLength;
}

void CMusicXmlExporter::WriteBackupForward(CXmlWriter* pWriter, int n)
{
    // A negative count goes back and a positive one forward; the duration itself is written
    // without sign, and 0 writes nothing. m_nPosition is not touched here, so callers have to set
    // it themselves.
    if (n == 0)
        return;
    pWriter->StartElement(n > 0 ? "forward" : "backup", false, false);
    pWriter->WriteIntElement("duration", std::abs(n));
    pWriter->EndElement();
}

void CMusicXmlExporter::WriteVerticalEvent(CXmlWriter* pWriter, CVerticalEventChunk* pEvent,
                                           std::array<int, 4>* pVoiceEnds, int nStaff, int nStaffCount,
                                           ExportPart* pPart)
{
    std::array<int, 4>& ends = *pVoiceEnds;
    int nStart = 0;
    int nFilled = 0;
    int nLastFilled = -1;
    // The event begins where the last of the voices it fills has ended. If voice 0 ends at 240 and
    // voice 1 at 120, an event in both starts at 240, while one in voice 1 alone starts at 120.
    for (int v = 0; v < 4; ++v) {
        if (pEvent->GetVoiceChunk(v) != nullptr) {
            nStart = std::max(nStart, ends[size_t(v)]);
            ++nFilled;
            nLastFilled = v;
        }
    }
    WriteBackupForward(pWriter, nStart - m_nPosition);
    m_nPosition = nStart;
    const bool bGrace = pEvent->GetGraceKind() != 0;
    const int nStaffIndex = nStaffCount > 1 ? nStaff : -1;
    bool bFirstChunk = true;
    for (int v = 0; v < 4; ++v) {
        CDurationChunk* pChunk = pEvent->GetVoiceChunk(v);
        if (pChunk == nullptr) {
            // A voice silent in this event is moved up to its start, so that its next note cannot
            // be placed before it. A grace event takes no time and moves no voice.
            if (!bGrace)
                ends[size_t(v)] = std::max(ends[size_t(v)], nStart);
            continue;
        }
        if (auto* pChord = dynamic_cast<CStemChunk*>(pChunk))
            WriteChordNotes(pWriter, pChord, nStaffIndex, nStaffCount, bFirstChunk, pPart);
        else if (auto* pTab = dynamic_cast<CTabulatureStemChunk*>(pChunk))
            WriteTabChordNotes(pWriter, pTab, nStaffIndex, bFirstChunk);
        else if (auto* pRest = dynamic_cast<CRestChunk*>(pChunk))
            WriteRest(pWriter, pRest, nStaffIndex, bFirstChunk);
        bFirstChunk = false;
        // Grace notes have no duration in MusicXML, so neither the voice's end nor the position
        // moves and there is nothing to back up over.
        if (bGrace)
            continue;
        // After each voice but the last the time goes back to the event's start for the next one.
        // A voice of 240 over one of 120 gives the first notes, a backup of 240 and the second
        // notes, which leaves the position at 120.
        const int nDuration = ExportedDuration(pChunk);
        ends[size_t(v)] = nStart + nDuration;
        if (v != nLastFilled)
            WriteBackupForward(pWriter, -nDuration);
        else
            m_nPosition = nStart + nDuration;
    }
    static_cast<void>(nFilled);
    // Goes back to the earliest end among the event's voices. With voice 0 lasting 120 and voice 1
    // lasting 240 the position is 240, and a backup of 120 lets directions and the next event of
    // voice 0 follow at 120.
    int nLow = m_nPosition;
    for (int v = 0; v < 4; ++v) {
        if (pEvent->GetVoiceChunk(v) != nullptr)
            nLow = std::min(nLow, ends[size_t(v)]);
    }
    if (nLow < m_nPosition) {
        WriteBackupForward(pWriter, nLow - m_nPosition);
        m_nPosition = nLow;
    }
}

void CMusicXmlExporter::WritePrint(CXmlWriter* pWriter, CSystemLayout* pLayout, ExportPart* pPart)
{
    const bool bFirstOnPage = pLayout->IsFirstOnPage();
    pWriter->StartElement("print", false, true);
    // The very first line of the part breaks nothing, so it carries neither attribute; each later
    // line starts a new system, and the first one on a page a new page too.
    if (!(bFirstOnPage && pLayout->GetPreviousLayout() == nullptr)) {
        pWriter->WriteAttribute("new-system", "yes");
        if (bFirstOnPage)
            pWriter->WriteAttribute("new-page", "yes");
    }
    pWriter->CloseStartTag();
    const CScorePage* pPage = pLayout->GetPage();
    // The page's own template is written at each page start, as its size and margins may differ
    // from those in the defaults.
    if (bFirstOnPage && pPage != nullptr) {
        const CPageTemplate& page = pPage->GetTemplate();
        pWriter->StartElement("page-layout", false, false);
        pWriter->WriteRealElement("page-height", page.height / m_dLayoutPerTenth);
        pWriter->WriteRealElement("page-width", page.width / m_dLayoutPerTenth);
        pWriter->StartElement("page-margins", false, false);
        pWriter->WriteRealElement("left-margin", page.leftMargin / m_dLayoutPerTenth);
        pWriter->WriteRealElement("right-margin", page.rightMargin / m_dLayoutPerTenth);
        pWriter->WriteRealElement("top-margin", page.topMargin / m_dLayoutPerTenth);
        pWriter->WriteRealElement("bottom-margin", page.bottomMargin / 2 / m_dLayoutPerTenth);
        pWriter->EndElement();
        pWriter->EndElement();
    }
    pWriter->StartElement("system-layout", false, false);
    pWriter->StartElement("system-margins", false, false);
    pWriter->WriteIntElement("left-margin", int(pLayout->GetLeftIndent() / m_dLayoutPerTenth));
    pWriter->WriteIntElement("right-margin", int(pLayout->GetRightIndent() / m_dLayoutPerTenth));
    pWriter->EndElement();
    // The distances from the previous line's last staff (or the page's top
    // margin) to this line's first staff, as the layout stacks them.
    const CStaffLine* pFirst = pLayout->GetFirstVisibleLine();
    const long long nAbove = pFirst != nullptr ? pFirst->m_nDistAbove : 0;
    // Half of a line's vertical margin lies above it and half below, so the gap between two lines
    // is made of one half from each.
    const long long nHalfMargin = pLayout->GetVerticalMargin() / 2;
    const CSystemLayout* pPrevious = bFirstOnPage ? nullptr : pLayout->GetPreviousLayout();
    if (bFirstOnPage) {
        const long long nBands = pPage != nullptr ? (long long)pPage->m_nTitleBand + pPage->m_nComposerBand : 0;
        pWriter->WriteIntElement("top-system-distance",
                                 TenthsOf(nAbove + nHalfMargin + nBands + pLayout->GetExtraSpace(), m_dLayoutPerTenth));
    } else if (pPrevious != nullptr) {
        const CStaffLine* pLast = pPrevious->GetLastLine();
        const long long nBelow = pLast != nullptr ? pLast->m_nDistBelow : 0;
        // With 100 units below the last staff, 80 above the first, margins of 40 on both lines and
        // no extra space, the sum is 100 + 80 + 20 + 20 = 220, which at 5 units a tenth is written
        // as 44.
        pWriter->WriteIntElement("system-distance", TenthsOf(nBelow + nAbove + pPrevious->GetVerticalMargin() / 2
                                                             + nHalfMargin + pLayout->GetExtraSpace(), m_dLayoutPerTenth));
    }
    pWriter->EndElement();
    // Each staff of the part below another shown staff: its distance from
    // the staff line above it. A staff the line does not show has none.
    const CStaffLine* pPreviousLine = nullptr;
    // pPreviousLine also follows staves of other parts, because the distance is measured to
    // whatever staff stands directly above. Special lines are passed over and never become the
    // line above. The top staff gets no entry here; its distance is in the system layout.
    for (int n = 0; n < pLayout->GetLineCount(); ++n) {
        const CStaffLine* pLine = pLayout->GetLine(n);
        if (pLine->IsSpecial())
            continue;
        const auto staff = std::find(pPart->staves.begin(), pPart->staves.end(), pLine->m_pStaff);
        if (staff != pPart->staves.end() && pPreviousLine != nullptr) {
            pWriter->StartElement("staff-layout", false, true);
            // The number is the staff's place in its export part, counted from 1, not its place
            // among the lines shown.
            pWriter->WriteAttributeInt("number", int(staff - pPart->staves.begin()) + 1);
            pWriter->CloseStartTag();
            pWriter->WriteIntElement("staff-distance",
                                     TenthsOf((long long)pLine->m_nDistAbove + pPreviousLine->m_nDistBelow, m_dLayoutPerTenth));
            pWriter->EndElement();
        }
        pPreviousLine = pLine;
    }
    pWriter->EndElement();
}

// --------------------------------------------------------------------- task

bool ExportMusicXmlTask(IProgress* pProgress, CScore* pScore, const CString& strFileName)
{
    const int nParts = pScore->GetPartCount();
    if (pProgress != nullptr)
        pProgress->BeginRange(nParts);
    bool bResult = true;
    for (int i = 0; i < nParts; ++i) {
        // A new exporter for each part starts with empty number pools and maps, so nothing left
        // open in one document reaches the next.
        CMusicXmlExporter exporter(pScore, strFileName);
        // WriteFile stands first in the condition so that it runs even after a failure: the
        // remaining parts are still written, and the result is false if any of them could not be
        // saved. A score without parts gives true.
        bResult = exporter.WriteFile(pProgress, i) && bResult;
        if (pProgress != nullptr)
            pProgress->Step(1);
    }
    if (pProgress != nullptr)
        pProgress->EndRange();
    return bResult;
}

} // namespace qv
