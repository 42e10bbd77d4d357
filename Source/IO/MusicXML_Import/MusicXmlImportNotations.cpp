// The notations of notes beyond articulations, slurs, tuplets, ties and
// tremolos: ornaments and trills with their wavy lines, bowing, glissandi and
// slides, arpeggios and note heads; and the count of what the score has no
// kind for, which the user is told about once the file is open.
#include "IO/MusicXML_Import/MusicXmlElements.h"
#include "IO/MusicXML_Import/MusicXmlImporter.h"
#include "IO/MusicXmlMarkNames.h"
#include "Score/Arpeggio.h"
#include "Score/Breath.h"
#include "Score/ArticulationSet.h"
#include "Score/Glissando.h"
#include "Score/Measure.h"
#include "Score/Note.h"
#include "Score/Operations/OpLongChunk.h"
#include "Score/Operations/Transaction.h"
#include "Score/Staff.h"
#include "Score/Stem.h"
#include "Score/Trill.h"
#include "Score/VerticalEvent.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>

#include <algorithm>
#include <cstring>

namespace qv {

using namespace musicxml;

namespace {

// The bowing bytes of the score's chords.
constexpr signed char kDownBow = -1;
// Neither bowing value may be 0, because ApplyNoteMarks takes 0 as no bowing.
constexpr signed char kUpBow = -2;

// Gives 1 for below and -1 for above, which is also the answer when no placement is given. It is
// never 0, so a mark set from it always counts as present in ApplyNoteMarks.
signed char SideOf(const CQVXmlElement* pElement)
{
    CString placement;
    return pElement->GetAttribute("placement", &placement) && placement == "below" ? 1 : -1;
}

// A spanner's number, 1 to 6 (1 when the file gives none); 0 outside.
int LineNumber(const CQVXmlElement* pElement)
{
    CString value;
    // ApplyNoteMarks uses the number minus 1 as an array index, so 3 means slot 2. A number out of
    // range becomes 0, which it reads as no line at all.
    const int nNumber = pElement->GetAttribute("number", &value) ? ReadSmallNumber(value) : 1;
    return nNumber >= 1 && nNumber <= CMusicXmlImporter::kLineNumbers ? nNumber : 0;
}

// The start or stop of a numbered line: 1 start, 2 stop, 0 another type.
int LineType(const CQVXmlElement* pElement)
{
    CString type;
    // A missing type and others such as "continue" both give 0, and the callers then leave their
    // marks alone.
    if (!pElement->GetAttribute("type", &type))
        return 0;
    return type == "start" ? 1 : type == "stop" ? 2 : 0;
}

// The kinds of ornaments, technical marks and articulations the score has
// no mark for, with the names the user's message gives them.
using Unheld = UnheldKind;
// Each row holds the element's name, then the singular and plural for the message. The singular is
// also the key NoteNotImported counts by, so both vertical turns add to one count.
constexpr Unheld kUnheldOrnaments[] = {
    {"inverted-turn", "inverted turn", "inverted turns"},
    {"delayed-turn", "delayed turn", "delayed turns"},
    {"delayed-inverted-turn", "delayed inverted turn", "delayed inverted turns"},
    {"vertical-turn", "vertical turn", "vertical turns"},
    {"inverted-vertical-turn", "vertical turn", "vertical turns"},
    {"shake", "shake", "shakes"},
    {"schleifer", "schleifer", "schleifers"},
    {"haydn", "Haydn ornament", "Haydn ornaments"},
    {"other-ornament", "other ornament", "other ornaments"},
};
// Bowing and fingering have branches of their own in ReadNotationMarks. A technical element in
// neither place is passed over there without being counted.
constexpr Unheld kUnheldTechnical[] = {
    {"thumb-position", "thumb position", "thumb positions"},
    {"pluck", "plucking mark", "plucking marks"},
    {"double-tongue", "double-tongue mark", "double-tongue marks"},
    {"triple-tongue", "triple-tongue mark", "triple-tongue marks"},
    {"heel", "heel mark", "heel marks"},
    {"toe", "toe mark", "toe marks"},
    {"fingernails", "fingernails mark", "fingernails marks"},
    {"hammer-on", "hammer-on", "hammer-ons"},
    {"pull-off", "pull-off", "pull-offs"},
    {"bend", "bend", "bends"},
    {"tap", "tap", "taps"},
    {"hole", "hole mark", "hole marks"},
    {"arrow", "arrow", "arrows"},
    {"handbell", "handbell mark", "handbell marks"},
    {"brass-bend", "brass bend", "brass bends"},
    {"flip", "flip", "flips"},
    {"smear", "smear", "smears"},
    {"open", "open mark", "open marks"},
    {"half-muted", "half-muted mark", "half-muted marks"},
    {"harmon-mute", "harmon mute", "harmon mutes"},
    {"golpe", "golpe", "golpes"},
    {"other-technical", "other technical mark", "other technical marks"},
};
constexpr Unheld kUnheldArticulations[] = {
    {"other-articulation", "other articulation", "other articulations"},
};

// A fingering element's digits, blanks trimmed.
CString FingeringText(const CQVXmlElement* pElement)
{
    // Trims a copy, so the element keeps its text. A text of blanks alone comes back empty, and
    // ReadNotationMarks skips such a fingering.
    CString text = pElement->GetText();
    text.TrimLeft();
    text.TrimRight();
    return text;
}

} // namespace

// Collects one notations element into pMarks and counts what cannot be kept; the score itself is
// changed later, by ApplyNoteMarks. Fields are overwritten by a later element of the same kind,
// except the fingering, which grows.
void CMusicXmlImporter::ReadNotationMarks(const CQVXmlElement* pElement, NoteMarks* pMarks)
{
    for (const CQVXmlElement* p = pElement->GetFirstChild(); p != nullptr; p = p->GetNextSibling()) {
        if (p->IsNamed("ornaments")) {
            // An accidental mark belongs to the ornament before it.
            const CQVXmlElement* pOrnament = nullptr;
            for (const CQVXmlElement* q = p->GetFirstChild(); q != nullptr; q = q->GetNextSibling()) {
                if (q->IsNamed("accidental-mark")) {
                    const int nCode = ReadAccidental(q);
                    // An accidental before the first ornament of its group, or one with no code,
                    // is dropped.
                    if (pOrnament == nullptr || nCode == 0)
                        continue;
                    if (pOrnament->IsNamed("trill-mark"))
                        pMarks->nTrillAccidental = nCode;
                    else if (pOrnament->IsNamed("mordent"))
                        pMarks->nAccidentalBelow = nCode;
                    else if (pOrnament->IsNamed("inverted-mordent"))
                        pMarks->nAccidentalAbove = nCode;
                    else if (pOrnament->IsNamed("turn"))
                        (SideOf(q) > 0 ? pMarks->nAccidentalBelow : pMarks->nAccidentalAbove) = nCode;
                    // The accidental does not become the current ornament, so two in a row both go
                    // to the same one, as with a turn that has one above and one below.
                    continue;
                }
                // Ornaments the score cannot hold are remembered too; otherwise their accidental
                // would go to the ornament before them.
                pOrnament = q;
                if (q->IsNamed("turn")) {
                    pMarks->nTurn = SideOf(q);
                } else if (q->IsNamed("mordent")) {
                    pMarks->nMordent = SideOf(q);
                } else if (q->IsNamed("inverted-mordent")) {
                    pMarks->nInvertedMordent = SideOf(q);
                } else if (q->IsNamed("trill-mark")) {
                    pMarks->bTrillMark = true;
                } else if (q->IsNamed("wavy-line")) {
                    // Start and stop have separate fields, because one note may end a line and
                    // begin the next.
                    const int nType = LineType(q);
                    if (nType == 1)
                        pMarks->nWavyStart = LineNumber(q);
                    else if (nType == 2)
                        pMarks->nWavyStop = LineNumber(q);
                } else if (const Unheld* pKind = FindUnheldKind(q, kUnheldOrnaments)) {
                    NoteNotImported(pKind->pszSingular, pKind->pszPlural);
                }
            }
        } else if (p->IsNamed("technical")) {
            for (const CQVXmlElement* q = p->GetFirstChild(); q != nullptr; q = q->GetNextSibling()) {
                if (q->IsNamed("up-bow"))
                    pMarks->nBowing = kUpBow;
                else if (q->IsNamed("down-bow"))
                    pMarks->nBowing = kDownBow;
                else if (q->IsNamed("fingering") && !FingeringText(q).IsEmpty()) {
                    // A change of finger while the note sounds follows after
                    // a dash, another choice of finger in brackets.
                    CString alternate;
                    // An alternate is added without a dash: "2" followed by an alternate "3" reads
                    // "2(3)".
                    if (q->GetAttribute("alternate", &alternate) && alternate == "yes") {
                        pMarks->strFingering += "(" + FingeringText(q) + ")";
                        continue;
                    }
                    // The first finger decides the side for the whole text; later ones only join
                    // on, so "1" then "2" reads "1-2".
                    if (pMarks->strFingering.IsEmpty())
                        pMarks->bFingeringBelow = SideOf(q) > 0;
                    else
                        pMarks->strFingering += "-";
                    pMarks->strFingering += FingeringText(q);
                }
                else if (const Unheld* pKind = FindUnheldKind(q, kUnheldTechnical))
                    NoteNotImported(pKind->pszSingular, pKind->pszPlural);
            }
        } else if (p->IsNamed("articulations")) {
            for (const CQVXmlElement* q = p->GetFirstChild(); q != nullptr; q = q->GetNextSibling()) {
                if (q->IsNamed("breath-mark") || q->IsNamed("caesura")) {
                    // The shapes by the element's value.
                    const CString& value = q->GetText();
                    pMarks->bBreath = true;
                    // A caesura is plain unless its value is "curved"; a breath mark with an empty
                    // or unknown value becomes a comma. If a note has several, the last one wins.
                    pMarks->nBreathShape = q->IsNamed("caesura") ? (value == "curved" ? BREATH_CAESURA_CURVED : BREATH_CAESURA)
                                           : value == "tick"      ? BREATH_TICK
                                           : value == "upbow"     ? BREATH_UP_BOW
                                           : value == "salzedo"   ? BREATH_SALZEDO
                                                                  : BREATH_COMMA;
                }
                else if (const Unheld* pKind = FindUnheldKind(q, kUnheldArticulations))
                    NoteNotImported(pKind->pszSingular, pKind->pszPlural);
            }
        } else if (p->IsNamed("glissando") || p->IsNamed("slide")) {
            // The score's glissando is one straight line from note to note;
            // a slide is drawn with it.
            const int nType = LineType(p);
            // Glissandi and slides share the same fields and numbers, so a slide can close a
            // glissando that was opened under its number.
            if (nType == 1)
                pMarks->nGlissandoStart = LineNumber(p);
            else if (nType == 2)
                pMarks->nGlissandoStop = LineNumber(p);
        } else if (p->IsNamed("arpeggiate")) {
            CString direction;
            // 1 is the plain arpeggio and 2 the downward one, leaving 0 to mean none.
            pMarks->nArpeggio = p->GetAttribute("direction", &direction) && direction == "down" ? 2 : 1;
        } else if (p->IsNamed("non-arpeggiate")) {
            NoteNotImported("non-arpeggio bracket", "non-arpeggio brackets");
        } else if (p->IsNamed("accidental-mark")) {
            NoteNotImported("accidental of a note's notations", "accidentals of notes' notations");
        } else if (p->IsNamed("other-notation")) {
            NoteNotImported("other notation", "other notations");
        }
    }
}

// bOpen comes in as what the note's type asks for. The shape is looked up in kNoteheadNames, and
// the result is left in pMarks for ApplyNoteMarks to set on the note.
void CMusicXmlImporter::ReadNotehead(const CQVXmlElement* pElement, bool bOpen, NoteMarks* pMarks)
{
    const CString& shape = pElement->GetText();
    // Half notes and longer are open unless the file fills them.
    const bool bOpenByType = bOpen;
    CString filled;
    // When the attribute is present it overrides the note's type: "no" opens the head and any
    // other value fills it.
    if (pElement->GetAttribute("filled", &filled))
        bOpen = filled == "no";
    const auto* pName = std::find_if(std::begin(musicxml::kNoteheadNames), std::end(musicxml::kNoteheadNames),
                                     [&shape](const musicxml::NoteheadName& n) { return shape == n.pszValue; });
    // An unknown shape is counted and nHeadKind is left as it was.
    if (pName == std::end(musicxml::kNoteheadNames)) {
        NoteNotImported("note head of another shape", "note heads of other shapes");
        return;
    }
    // The open normal kind survives the test below only where the type alone would give a filled
    // head, such as a quarter note with filled set to "no".
    pMarks->nHeadKind = bOpen ? pName->nOpen : pName->nFilled;
    // An open normal head is the half note's own.
    if (pMarks->nHeadKind == CNoteChunk::HEAD_NORMAL_OPEN && bOpenByType)
        pMarks->nHeadKind = CNoteChunk::HEAD_NORMAL;
}

// Puts the collected marks of one note into the score. It must be called in the order of the
// music, since trills and glissandi are paired through slots that stay open between calls. pNote
// may be null; the marks of the chord are then applied and those of a note skipped.
void CMusicXmlImporter::ApplyNoteMarks(const NoteMarks& marks, CStemChunk* pStem, CNoteChunk* pNote)
{
    if (pStem == nullptr)
        return;
    if (marks.nTurn != 0 || marks.nMordent != 0 || marks.nInvertedMordent != 0 || marks.nBowing != 0) {
        // Works on a copy of the chord's record and changes only the marks this note gives, so
        // those set by other notes of the chord remain.
        ArticulationSet set = pStem->GetArticulations();
        if (marks.nTurn != 0)
            set[ArticulationSet::TURN] = marks.nTurn;
        if (marks.nMordent != 0)
            set[ArticulationSet::MORDENT] = marks.nMordent;
        if (marks.nInvertedMordent != 0)
            set[ArticulationSet::INVERTED_MORDENT] = marks.nInvertedMordent;
        if (marks.nBowing != 0)
            set[ArticulationSet::BOWING] = marks.nBowing;
        if (marks.nAccidentalAbove != 0)
            set[ArticulationSet::ORNAMENT_ACCIDENTAL_ABOVE] = static_cast<signed char>(marks.nAccidentalAbove);
        if (marks.nAccidentalBelow != 0)
            set[ArticulationSet::ORNAMENT_ACCIDENTAL_BELOW] = static_cast<signed char>(marks.nAccidentalBelow);
        pStem->SetArticulationRecord(set);
    }
    // One mark for the chord, however many of its notes give it.
    if (marks.bBreath && pStem->GetMeasure() != nullptr && pStem != m_pBreathChord) {
        // Only the latest chord is remembered, which is enough as long as the notes of a chord are
        // applied one after another.
        m_pBreathChord = pStem;
        const bool bCaesura = marks.nBreathShape == BREATH_CAESURA || marks.nBreathShape == BREATH_CAESURA_CURVED;
        // The breath stands at least one unit after its chord: for an event at 480 and a breath
        // place of 0 it goes to 481. The pointer may be null, and then no height is set.
        if (CSimpleMeasureChunk* pBreath = m_pTransaction->InsertSimpleMeasureChunk(
                pStem->GetMeasure(), TAG_BREATH, marks.nBreathShape,
                std::max(marks.nBreathPlace, pStem->GetEventPosition() + 1)))
            pBreath->SetPitchPosUndoable(m_pTransaction, int(bCaesura ? CBreathChunk::kCaesuraPitchPos
                                                                      : CBreathChunk::kDefaultPitchPos));
    }
    // A kind of 0 or less leaves the note's head as it is.
    if (pNote != nullptr && marks.nHeadKind > 0)
        pNote->SetParam(CNoteChunk::PARAM_HEAD_KIND, marks.nHeadKind);
    if (pNote != nullptr && !marks.strFingering.IsEmpty()) {
        // Fingers are filed by the note's staff position, taken from its pitch word.
        const int nPosition = int(pNote->GetPitchWord() & PITCH_WORD_POSITION_MASK);
        // A new group begins when the stem changes, so a chord's notes have to come in succession.
        // The side comes from the first fingered note of the group.
        if (m_fingerings.empty() || m_fingerings.back().pStem != pStem)
            m_fingerings.push_back({pStem, {}, marks.bFingeringBelow});
        m_fingerings.back().fingers.emplace_back(nPosition, marks.strFingering);
    }
    if (marks.nArpeggio != 0 && pStem->GetVerticalEvent() != nullptr) {
        CVerticalEventChunk* pEvent = pStem->GetVerticalEvent();
        // An event gets one arpeggio however many of its notes or stems ask for it; the first
        // one's direction is kept. InsertArpeggios creates them later.
        if (std::none_of(m_arpeggios.begin(), m_arpeggios.end(), [pEvent](const auto& a) { return a.first == pEvent; }))
            m_arpeggios.emplace_back(pEvent, marks.nArpeggio);
    }
    // A trill runs from the chord its wavy line began on to the one that
    // ends it; a sign without a line is a trill of its own chord.
    const auto makeTrill = [this](CStemChunk* pFirst, CStemChunk* pLast, int nAccidental) {
        CMeasure* pStart = pFirst->GetMeasure();
        CMeasure* pEnd = pLast->GetMeasure();
        // A trill cannot leave its staff; a line that ends on another one makes no trill.
        if (pStart == nullptr || pEnd == nullptr || pStart->GetStaff() != pEnd->GetStaff())
            return;
        // The span reaches one unit beyond its chords on either side, but not below 0: chords at 0
        // and 480 in one measure give 0 to 481. The cast also turns a null result into null.
        auto* pTrill = dynamic_cast<CTrillChunkData*>(
            CreateSpannerWithMarkersUndoable(m_pTransaction, pStart, std::max(pFirst->GetEventPosition() - 1, 0), pEnd,
                                             pLast->GetEventPosition() + 1, TAG_TRILL, 0));
        if (pTrill == nullptr)
            return;
        pTrill->SetAccidental(nAccidental);
        pTrill->SetVoice(pFirst->GetVoice());
        // Follows SetVoice, since it acts on the voice just set.
        pTrill->AfterVoiceChange();
        m_trills.push_back({pTrill->GetStaff(), pTrill->GetId(), pStart, pFirst, pEnd, pLast});
    };
    if (marks.nWavyStop != 0) {
        OpenTrill& open = m_openTrills[marks.nWavyStop - 1];
        // A line that opened on this same chord makes no trill here, but its slot is still cleared
        // below.
        if (open.pStart != nullptr && open.pStart != pStem)
            makeTrill(open.pStart, pStem, open.nAccidental);
        open = OpenTrill();
    }
    // A started line only fills its slot, with the accidental kept for the trill that the stop
    // will make. The trill sign of the same note must not make a second one, hence the else.
    if (marks.nWavyStart != 0)
        m_openTrills[marks.nWavyStart - 1] = {pStem, marks.nTrillAccidental};
    else if (marks.bTrillMark && marks.nWavyStop == 0)
        makeTrill(pStem, pStem, marks.nTrillAccidental);
    // From here on a note is needed, because a glissando joins two notes rather than two chords.
    if (pNote == nullptr)
        return;
    if (marks.nGlissandoStop != 0) {
        // A reference to the slot, so that setting pFrom to null below empties it. As with trills,
        // the stop comes before the start.
        CNoteChunk*& pFrom = m_openGlissandi[marks.nGlissandoStop - 1];
        CStaff* pStaff = pFrom != nullptr ? pFrom->GetStaff() : nullptr;
        // Both notes must be on one staff, and neither may already have a glissando on the side to
        // be joined: index 1 is tested on the starting note, 0 on the ending one.
        if (pStaff != nullptr && pStaff == pNote->GetStaff() && pFrom->GetGlissando(1) == nullptr
            && pNote->GetGlissando(0) == nullptr) {
            const DWORD nId = m_pTransaction->NewObjectId();
            if (m_pTransaction->Execute(new COpLongChunkCreate(pStaff, TAG_GLISSANDO, nId, 0))) {
                // The new object is fetched from the staff by its id, as Execute reports only
                // success. The starting note is associated first, then the ending one.
                if (CLongChunkData* pData = pStaff->FindLongChunkData(nId)) {
                    m_pTransaction->Execute(new COpLongChunkAssociate(pData, pFrom));
                    m_pTransaction->Execute(new COpLongChunkAssociate(pData, pNote));
                }
            }
        }
        // The slot is emptied whether or not a line was made, so a later stop cannot join to this
        // old start.
        pFrom = nullptr;
    }
    if (marks.nGlissandoStart != 0)
        m_openGlissandi[marks.nGlissandoStart - 1] = pNote;
}

// Creates the arpeggios that ApplyNoteMarks gathered, one for each event that has none yet.
void CMusicXmlImporter::InsertArpeggios()
{
    for (const auto& [pEvent, nKind] : m_arpeggios) {
        // The reader's 2, downward, becomes 1 for the transaction, and 1 becomes 0.
        if (pEvent->GetArpeggio() == nullptr)
            m_pTransaction->InsertArpeggio(pEvent, nKind == 2 ? 1 : 0);
    }
    // Emptied so that a second call does not go over the same events again.
    m_arpeggios.clear();
}

// Adds to the count of one kind, or begins it. The pointers are stored without copying the text,
// so the names must outlive the importer, as string literals do.
void CMusicXmlImporter::NoteNotImported(const char* pszSingular, const char* pszPlural, int nCount)
{
    auto found = std::find_if(m_notImported.begin(), m_notImported.end(), [pszSingular](const NotImported& kind) {
        // The text is compared, not the pointer, because equal literals in different places may
        // have different addresses.
        return std::strcmp(kind.pszSingular, pszSingular) == 0;
    });
    if (found == m_notImported.end())
        m_notImported.push_back({pszSingular, pszPlural, nCount});
    else
        found->nCount += nCount;
}

// Builds one sentence from the counts, or an empty string when nothing was left out. Counts of 1
// shake, 2 bends and 3 taps read "1 shake, 2 bends and 3 taps were not imported."
CString CMusicXmlImporter::NotImportedSummary() const
{
    // The kinds' names are translated as they stand in the tables (the log
    // keeps them in English).
    QStringList kinds;
    for (const NotImported& kind : m_notImported)
        kinds.append(QStringLiteral("%1 %2").arg(kind.nCount).arg(
            QCoreApplication::translate("MusicXmlImport", kind.nCount == 1 ? kind.pszSingular : kind.pszPlural)));
    if (kinds.isEmpty())
        return CString();
    // The last kind is taken off so that it can follow "and"; with a single kind nothing remains
    // in the list and it stands alone.
    QString strKinds = kinds.takeLast();
    // The form of arg with two values fills both markers in one pass, so a percent sign in the
    // first text is not taken for a marker.
    if (!kinds.isEmpty())
        strKinds = QCoreApplication::translate("MusicXmlImport", "%1 and %2")
                       .arg(kinds.join(QCoreApplication::translate("MusicXmlImport", ", ")), strKinds);
    // Only the choice between "was" and "were" depends on this number. A single kind gives its own
    // count; with several kinds any number but 1 will do, and 2 is used.
    const int nTotal = int(m_notImported.size()) == 1 ? m_notImported.front().nCount : 2;
    return CString(nTotal == 1 ? QCoreApplication::translate("MusicXmlImport", "%1 was not imported.").arg(strKinds)
                               : QCoreApplication::translate("MusicXmlImport", "%1 were not imported.").arg(strKinds));
}

} // namespace qv
