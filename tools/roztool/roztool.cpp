// roztool: a developer's view of ROZ streams.
//
//   roztool dump FILE             the header, every record (offset, tag,
//                                 length, id) and the object it became, then
//                                 the linked objects as ownership trees
//   roztool dump --times FILE     the musical time of every measure: the
//                                 times of its vertical events, the length
//                                 of its contents and its rhythm check
//   roundtrip FILE OUT            loads the stream (objects linked, ids as
//                                 stored) and saves it again
//   score FILE [OUT]              opens a whole score file as the program
//                                 does (new ids, the linked score), prints
//                                 its settings and parts, and saves it as
//                                 the program saves a score when OUT is given
//   score --tree FILE [OUT]       the same, then the opened score's parts as
//                                 trees (the dump's, with each spanner
//                                 piece's extent), every measure's times
//                                 and rhythm check, and its pages' lines:
//                                 what an open made of the file, to compare
//                                 two builds' opens of it
//
// The object kinds come from the score library's factory, so the tool knows
// every kind the program knows. Exit status: 0 done, 1 the stream is damaged
// or could not be saved, 2 wrong use or an unreadable file.
#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/Strings/TextEncoding.h"
#include "Shell/Quavermill4Doc.h"
#include "Score/Accelerando.h"
#include "Score/Barline.h"
#include "Score/Beam.h"
#include "Score/Clef.h"
#include "Score/Crescendo.h"
#include "Score/DurationChunk.h"
#include "Score/DynaSymbol.h"
#include "Score/Glissando.h"
#include "Score/GuitarChord.h"
#include "Score/Jump.h"
#include "Score/KeySignature.h"
#include "Score/LongChunk.h"
#include "Score/LongPedal.h"
#include "Score/Measure.h"
#include "Score/MeasureChunk.h"
#include "Score/Note.h"
#include "Score/Ottava.h"
#include "Score/Pagging/ScorePage.h"
#include "Score/Pagging/SystemLayout.h"
#include "Score/Part.h"
#include "Score/RozStream.h"
#include "Score/Score.h"
#include "Score/ScoreObjectFactory.h"
#include "Score/Slur.h"
#include "Score/Staff.h"
#include "Score/Stem.h"
#include "Score/TabNote.h"
#include "Score/TabStem.h"
#include "Score/System.h"
#include "Score/Text.h"
#include "Score/TempoMark.h"
#include "Score/TempoRubato.h"
#include "Score/TempoSymbol.h"
#include "Score/Tie.h"
#include "Score/Trill.h"
#include "Score/TimeSignature.h"
#include "Score/Tremolo.h"
#include "Score/Tuplet.h"
#include "Score/VerticalEvent.h"

#include <QtCore/QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace qv;

namespace {

// Gives back 2, the exit status for wrong use, so main can return the call as it stands; the text
// goes to the error output and leaves the listing on stdout alone.
int Usage()
{
    std::fputs("usage: roztool dump [--times] FILE\n       roztool roundtrip FILE OUT\n"
               "       roztool score [--tree] FILE [OUT]\n",
               stderr);
    return 2;
}

// The score's trees print what the layout made of the spanners' pieces too.
bool g_bPieceExtents = false;

// Reads the header when the stream has one (score files and templates);
// streams of the clipboard start with their first record and are version 586.
bool ReadOptionalHeader(CRozReader& reader)
{
    // The test looks at the bytes in the buffer instead of reading them, so a stream without a
    // header is still at its first record afterwards.
    const BYTE* pBytes = reader.GetBuffer();
    // The size is tested first, so memcmp looks at four bytes only when at least six are there. A
    // five-byte stream counts as having no header even when it begins with "ROZ ".
    if (reader.GetSize() >= 6 && pBytes != nullptr
        && (std::memcmp(pBytes, "ROZ ", 4) == 0 || std::memcmp(pBytes, "ZAVI", 4) == 0)) {
        reader.ReadHeader();
        return true;
    }
    // Nothing in a stream without a header tells its version, so it has to be set before the first
    // record is read. The false result tells Dump to print "no header" and Roundtrip to write
    // none.
    reader.SetVersion(ROZ_CURRENT_VERSION);
    return false;
}

// Loads the whole stream and hands the reader to the caller, who owns it. A null result means the
// message is already printed, so callers just return 2.
std::unique_ptr<CRozReader> Open(const char* pszPath)
{
    auto pReader = std::make_unique<CRozReader>(CString(pszPath), nullptr);
    if (!pReader->Load()) {
        std::fprintf(stderr, "roztool: cannot open %s\n", pszPath);
        return nullptr;
    }
    return pReader;
}

// The rest of a spanner's line: its ends, pieces and the kind's values.
void PrintSpanner(CLongChunkData* pData)
{
    // An end that was not linked is a null pointer and prints as 0, so "markers 12 0" is a spanner
    // whose start is object 12 and whose end is missing.
    const auto idOf = [](const CScoreObject* pObject) { return pObject != nullptr ? pObject->GetId() : 0u; };
    std::printf(": %zu pieces", pData->GetPieces().size());
    if (pData->HasMarkers())
        std::printf(", markers %u %u", idOf(pData->GetStart()), idOf(pData->GetEnd()));
    // The casts from here down are separate tests, not a chain of else: an object that passes
    // several of them adds the values of each to the same line.
    if (auto* pTuplet = dynamic_cast<CTupletChunkData*>(pData))
        std::printf(", %d in the time of %d \"%s\", voice %d, brackets 0x%X 0x%X, %zu members",
                    pTuplet->GetActualNotes(), pTuplet->GetNormalNotes(), pTuplet->GetText().GetString(),
                    pTuplet->GetVoice(), pTuplet->GetBracketPitch(0), pTuplet->GetBracketPitch(1),
                    pTuplet->GetMembers().size());
    if (auto* pTie = dynamic_cast<CTieChunkData*>(pData))
        std::printf(", notes %u %u, %s", idOf(pTie->GetStartNote()), idOf(pTie->GetEndNote()),
                    pTie->IsBelow() ? "below" : "above");
    // A stem that is a CStemChunk also shows where the beam ends it; other kinds of CDurationChunk
    // in the beam print their id alone.
    if (auto* pBeam = dynamic_cast<CBeamChunkData*>(pData)) {
        std::printf(", heights 0x%X 0x%X, stems", pBeam->GetStartPitch(), pBeam->GetEndPitch());
        for (const CDurationChunk* pStem : pBeam->GetStems()) {
            if (const auto* pChord = dynamic_cast<const CStemChunk*>(pStem))
                std::printf(" %u (end 0x%X)", pChord->GetId(), unsigned(pChord->GetBeamedStemEnd()));
            else
                std::printf(" %u", pStem->GetId());
        }
    }
    if (auto* pSlur = dynamic_cast<CSlurChunkData*>(pData))
        std::printf(", voice %d, extension %d%%%s, %zu chords", pSlur->GetVoice(), pSlur->GetLegatoExtension(),
                    pSlur->IsLegatoExtensionOff() ? " off" : "", pSlur->GetStems().size());
    if (auto* pDynamics = dynamic_cast<CRelativeDynamicChunkData*>(pData)) {
        std::printf(", subtype %d, voice %d, line 0x%X, %d to %d per mille, %zu chords", pDynamics->GetSubtype(),
                    pDynamics->GetVoice(), unsigned(pDynamics->GetValue()), pDynamics->GetBeginPermill(),
                    pDynamics->GetEndPermill(), pDynamics->GetChords().size());
        // Property 0 is printed as an opening for a hairpin only; the other relative dynamics
        // print their text in its place.
        if (pDynamics->IsHairpin())
            std::printf(", opening %d", pDynamics->GetProperty0());
        else
            std::printf(", text \"%s\"", pDynamics->GetUncommonName().GetString());
    }
    if (auto* pOttava = dynamic_cast<CAll8ChunkData*>(pData))
        std::printf(", kind %d, voice %d, position 0x%X, %zu chords", pOttava->GetKind(), pOttava->GetVoice(),
                    unsigned(pOttava->GetValue()), pOttava->GetStems().size());
    if (auto* pTrill = dynamic_cast<CTrillChunkData*>(pData))
        std::printf(", voice %d, speed %d, accidental %d, position 0x%X, %zu chords", pTrill->GetVoice(),
                    pTrill->GetSpeed(), pTrill->GetAccidental(), unsigned(pTrill->GetValue()),
                    pTrill->GetStems().size());
    // The steps are objects of their own, so they are named by id, each with the number of events
    // it holds.
    if (auto* pPedal = dynamic_cast<CLongPedalChunkData*>(pData)) {
        std::printf(", kind %d, line 0x%X, height %d, steps", pPedal->GetKind(), unsigned(pPedal->GetValue()),
                    pPedal->GetHeight());
        for (const CLongPedalStepChunk* pStep : pPedal->GetSteps())
            std::printf(" %u (%d events)", pStep->GetId(), pStep->GetEventCount());
    }
    if (auto* pGliss = dynamic_cast<CGlissChunkData*>(pData))
        std::printf(", notes %u %u", idOf(pGliss->GetStartNote()), idOf(pGliss->GetEndNote()));
    if (auto* pTremolo = dynamic_cast<CLongTremoloChunkData*>(pData))
        std::printf(", chords %u %u, %d bars", idOf(pTremolo->GetFirstStem()), idOf(pTremolo->GetSecondStem()),
                    pTremolo->GetStrokes());
    if (auto* pAccel = dynamic_cast<CAccelerandoChunkData*>(pData))
        std::printf(", subtype %d, line 0x%X, %d to %d percent, %zu events, text \"%s\"", pAccel->GetSubtype(),
                    unsigned(pAccel->GetValue()), pAccel->GetBeginValue(), pAccel->GetEndValue(),
                    pAccel->GetEvents().size(), pAccel->GetUncommonName().GetString());
    // Prints the curve's control points in order, x as a decimal number and y in hexadecimal like
    // the other vertical positions on these lines.
    if (auto* pArc = dynamic_cast<CArcChunkData*>(pData)) {
        std::printf(", points");
        for (int i = 0; i < CArcChunkData::kPoints; ++i)
            std::printf(" (%d, 0x%X)", pArc->GetPoint(i).x, unsigned(pArc->GetPoint(i).y));
    }
    // The flag is set only by PrintOpenedScore, so a dump, which links objects without opening a
    // score, leaves the extents out.
    if (g_bPieceExtents) {
        std::printf(", extents");
        for (const CLongChunk* pPiece : pData->GetPieces())
            std::printf(" [%d %d %d %d]", pPiece->GetPieceLeft(), pPiece->GetPieceRight(), pPiece->GetLengthBeforeRaw(),
                        pPiece->GetLengthAfterRaw());
    }
    // Ends the line that PrintTree began. Nothing above prints a newline, and PrintTree returns
    // straight after this call, so without it the next object would run on in the same line.
    std::printf("%s\n", pData->IsHidden() ? ", hidden" : "");
}

// One object of a linked tree and, indented below it, what it owns.
void PrintTree(CScoreObject* pObject, int nDepth)
{
    // The factory gives null for a tag it has no class for; such an object is printed as "object"
    // and still shows its tag and id.
    const char* pszClass = CScoreObjectFactory::Instance().GetClassName(pObject->GetTag());
    // The width given to the empty string makes the indent: 2 spaces at depth 0, 4 at depth 1, 6
    // at depth 2. The line is left open for the kind's values.
    std::printf("%*s%s '%s' %u", 2 + 2 * nDepth, "", pszClass != nullptr ? pszClass : "object",
                TagToString(pObject->GetTag()).c_str(), pObject->GetId());
    // The branches from here to the spanners each finish their own line, print what the object
    // owns one level deeper and return. The line has to be finished before the first child is
    // printed, or the child would land on its parent's line.
    if (auto* pPart = dynamic_cast<CPart*>(pObject)) {
        const CSystemManager* pManager = pPart->GetSystemManager();
        std::printf(": \"%s\", %d staves, %d systems, %d page images\n", pPart->GetName().GetString(),
                    pManager->GetStaffCount(), pManager->GetSystemCount(), pPart->GetPageImages().GetCount());
        for (CStaff* pStaff : pManager->GetStaves())
            PrintTree(pStaff, nDepth + 1);
        // Only the first system's left barline is printed. After that each system is followed by
        // its right barline, so the list reads from left to right: barline, system, barline,
        // system, barline.
        if (CSystem* pFirst = pManager->GetFirstSystem(); pFirst != nullptr && pFirst->GetLeftBarline() != nullptr)
            PrintTree(pFirst->GetLeftBarline(), nDepth + 1);
        for (CSystem* pSystem : pManager->GetSystems()) {
            PrintTree(pSystem, nDepth + 1);
            if (pSystem->GetRightBarline() != nullptr)
                PrintTree(pSystem->GetRightBarline(), nDepth + 1);
        }
        return;
    }
    if (auto* pStaff = dynamic_cast<CStaff*>(pObject)) {
        std::printf(": \"%s\", kind %d, flags 0x%X, template %d, %d measures\n", pStaff->GetName().GetString(),
                    pStaff->GetOssiaKind(), unsigned(pStaff->GetFlags()), pStaff->GetTemplate(),
                    pStaff->GetMeasureCount());
        // Spanners can reach over several measures, so they hang below their staff and not below a
        // measure.
        for (CLongChunkData* pData : pStaff->GetLongChunks())
            PrintTree(pData, nDepth + 1);
        return;
    }
    if (auto* pSystem = dynamic_cast<CSystem*>(pObject)) {
        std::printf(": measure %d, width %d, multi-rest %d\n", pSystem->GetMeasureNumber(), pSystem->GetWidth(),
                    pSystem->GetMultiRest());
        // A system can have no measure at an index; the null is passed over and the remaining
        // measures still print.
        for (int i = 0; i < pSystem->GetMeasureCount(); ++i) {
            if (CMeasure* pMeasure = pSystem->GetMeasure(i))
                PrintTree(pMeasure, nDepth + 1);
        }
        // The time signature that starts here, after the measures as it is written.
        if (CTimeSignatureChunk* pTime = pSystem->GetTimeSignature(); pTime != nullptr && pTime->GetOwner() == pSystem)
            PrintTree(pTime, nDepth + 1);
        return;
    }
    // The number of governed systems shows how far the signature reaches. It is printed in full
    // only below the system that owns it, which PrintTree checks through GetOwner.
    if (auto* pTime = dynamic_cast<CTimeSignatureChunk*>(pObject)) {
        std::printf(": %d/%d, measure %d ticks, %zu systems%s%s\n", pTime->GetNumerator(), pTime->GetDenominator(),
                    pTime->GetMeasureLength(), pTime->GetGovernedSystems().size(),
                    pTime->GetShowCourtesy() ? ", courtesy" : "", pTime->IsHidden() ? ", hidden" : "");
        return;
    }
    if (auto* pBarline = dynamic_cast<CBarlineChunk*>(pObject)) {
        std::printf(": type %d, number %d, break %d, endings 0x%X%s, repeat %d\n", pBarline->GetType(),
                    pBarline->GetMeasureNumber(), pBarline->GetLayoutBreak(), unsigned(pBarline->GetEndingNumbers()),
                    pBarline->GetEndingStops() ? ", ending closes" : "", pBarline->GetRepeatCount());
        // Jumps belong to the barline they stand at and print one level below it.
        for (CJumpChunk* pJump : pBarline->GetJumps())
            PrintTree(pJump, nDepth + 1);
        return;
    }
    if (auto* pJump = dynamic_cast<CJumpChunk*>(pObject)) {
        std::printf(": type %d, offset %d, position 0x%X%s\n", pJump->GetType(), pJump->GetXOffset(),
                    unsigned(pJump->GetYPosition()), pJump->IsHidden() ? ", hidden" : "");
        return;
    }
    // The sign is printed for sharps and flats alike: two sharps give "+2 fifths", three flats "-3
    // fifths", and no accidentals "+0 fifths".
    if (auto* pKey = dynamic_cast<CKeySignatureChunk*>(pObject)) {
        std::printf(": %+d fifths, %zu measures%s%s\n", pKey->GetFifths(), pKey->GetGovernedMeasures().size(),
                    pKey->GetShowCourtesy() ? ", courtesy" : "", pKey->IsHidden() ? ", hidden" : "");
        return;
    }
    if (auto* pMeasure = dynamic_cast<CMeasure*>(pObject)) {
        std::printf(": %zu chunks, length %d, content %d\n", pMeasure->GetChunks().size(),
                    pMeasure->GetMeasureLength(), pMeasure->GetContentLength());
        for (CMeasureChunk* pChunk : pMeasure->GetChunks())
            PrintTree(pChunk, nDepth + 1);
        // A key signature governs a number of measures, and more than one of them can give it back
        // from GetKeySignature. Asking for ownership keeps it to one place in the tree.
        if (pMeasure->OwnsKeySignature())
            PrintTree(pMeasure->GetKeySignature(), nDepth + 1);
        return;
    }
    if (auto* pEvent = dynamic_cast<CVerticalEventChunk*>(pObject)) {
        std::printf(" at x %d, time %d, grace %d, %zu lyric lines\n", pEvent->GetPosition(), pEvent->GetEventTime(),
                    pEvent->GetGraceKind(), pEvent->GetLyrics().size());
        // The slots are fixed in number and a voice that has nothing at this event leaves its slot
        // null, so the gaps are skipped.
        for (int slot = 0; slot < CVerticalEventChunk::kVoiceSlots; ++slot) {
            if (CDurationChunk* pVoice = pEvent->GetVoiceChunk(slot))
                PrintTree(pVoice, nDepth + 1);
        }
        return;
    }
    // PrintSpanner writes the rest of the line and its newline, so the object must not go on to
    // the tests below, which would print a second line end.
    if (auto* pData = dynamic_cast<CLongChunkData*>(pObject)) {
        PrintSpanner(pData);
        return;
    }
    // From here on the tests do not return. An object picks up the values of each class it belongs
    // to, the general ones first, and the newline after the last test ends the line for them all.
    if (auto* pChunk = dynamic_cast<CMeasureChunk*>(pObject))
        std::printf(" at x %d, time %d%s", pChunk->GetPosition(), pChunk->GetTime(), pChunk->IsHidden() ? ", hidden" : "");
    if (auto* pClef = dynamic_cast<CClefChunk*>(pObject)) {
        std::printf(", clef type %d, middle C at %d", pClef->GetType(), pClef->GetMiddleCPosition());
        // The label goes before the first string only: pitches 64 and 59 print as ", strings 64
        // 59", and a clef with no tablature strings prints nothing.
        for (size_t i = 0; i < pClef->GetTabStringPitches().size(); ++i)
            std::printf("%s%d", i == 0 ? ", strings " : " ", pClef->GetTabStringPitches()[i]);
    }
    if (auto* pMark = dynamic_cast<CDynaSymbolChunk*>(pObject))
        std::printf(", level %d, velocity %d, text \"%s\", width %d", pMark->GetLevel(), pMark->GetVelocity(),
                    pMark->GetUncommonName().GetString(), pMark->GetWidthFactor());
    if (auto* pExpression = dynamic_cast<CExpressionChunk*>(pObject))
        std::printf(", \"%s\", width %d", pExpression->GetUncommonName().GetString(), pExpression->GetWidthFactor());
    // The lines are stored as UTF-32 and turned into UTF-8 for the output; each is quoted on its
    // own, so that an empty line of the text still shows.
    if (auto* pText = dynamic_cast<CTextChunk*>(pObject)) {
        std::printf(", style %d, lines", pText->GetText().GetStyle());
        for (int i = 0; i < pText->GetText().GetLineCount(); ++i)
            std::printf(" \"%s\"", Utf32ToUtf8(pText->GetText().GetLine(i)).c_str());
    }
    if (auto* pGuitar = dynamic_cast<CGuitarChordChunk*>(pObject))
        std::printf(", chord \"%s\", grid 0x%02X, first fret 0x%02X, appearance %d",
                    pGuitar->GetChordName(true).GetString(), unsigned(pGuitar->GetChordData().Grid()),
                    unsigned(pGuitar->GetChordData().FirstFretByte()), pGuitar->GetAppearanceOverride());
    // GetData hands its three values back through pointers, so the variables start at 0 to have a
    // defined value whatever it fills in.
    if (auto* pMark = dynamic_cast<CTempoMarkChunk*>(pObject)) {
        int beat = 0;
        int dots = 0;
        int bpm = 0;
        pMark->GetData(&beat, &dots, &bpm);
        std::printf(", beat %d, dots %d, %d per minute%s", beat, dots, bpm, pMark->IsShown() ? "" : ", not shown");
    }
    if (auto* pWord = dynamic_cast<CTempoSymbolChunk*>(pObject))
        std::printf(", word %d, tempo %d, text \"%s\", width %d", pWord->GetWord(), pWord->GetTempo(),
                    pWord->GetUncommonName().GetString(), pWord->GetWidthFactor());
    if (auto* pRubato = dynamic_cast<CTempoRubatoChunk*>(pObject))
        std::printf(", rubato %d per mille", pRubato->GetRubato());
    // ITempoChange is asked for apart from the kinds above, so an object of a kind already printed
    // adds its tempo in quarters to the same line, where marks with different beats can be
    // compared.
    if (auto* pTempo = dynamic_cast<ITempoChange*>(pObject))
        std::printf(", quarter tempo %d", pTempo->GetQuarterTempo());
    if (auto* pVoice = dynamic_cast<CDurationChunk*>(pObject))
        std::printf(" voice %d, code %d, dots %d, %d ticks%s", pVoice->GetVoice(), pVoice->GetDurationCode(),
                    pVoice->GetDots(), pVoice->GetTicks(true), pVoice->IsHidden() ? ", hidden" : "");
    // The sign of the value gives the side: below zero is above the staff, above zero is below it,
    // and 0 means there is no fermata.
    if (auto* pVoice = dynamic_cast<CDurationChunk*>(pObject); pVoice != nullptr && pVoice->GetFermata() != 0)
        std::printf(", fermata %s", pVoice->GetFermata() < 0 ? "above" : "below");
    // The marks of a chord (mark bytes and bowing; negative above, positive
    // below), when it has any.
    if (auto* pChord = dynamic_cast<CStemChunk*>(pObject)) {
        // Prints the entries that are not 0 as index=value, leaving out the tremolo strokes. If
        // entries 2 and 5 hold -1 and 1, the line gets ", articulations 2=-1 5=1"; the flag any
        // makes the label appear once, before the first of them.
        const ArticulationSet& marks = pChord->GetArticulations();
        bool any = false;
        for (int i = ArticulationSet::STACCATO; i <= ArticulationSet::SFORZATO; ++i)
            if (marks[i] != 0 && i != ArticulationSet::TREMOLO_STROKES) {
                std::printf("%s%d=%d", any ? " " : ", articulations ", i, int(marks[i]));
                any = true;
            }
    }
    if (auto* pNote = dynamic_cast<CNoteChunk*>(pObject))
        std::printf(" pitch word 0x%X, accidental 0x%02X, sounds %d, velocity %d", pNote->GetPitchWord(),
                    pNote->GetAccidental(), pNote->GetSoundingPitch(false), pNote->GetEffectiveVelocity());
    if (auto* pTabNote = dynamic_cast<CTabulatureNoteChunk*>(pObject))
        std::printf(" string %d, fret %d, sounds %d, velocity %d", pTabNote->GetString(), pTabNote->GetFret(),
                    pTabNote->GetSoundingPitch(false), pTabNote->GetEffectiveVelocity());
    // Ends the line of the kinds that did not return above. It comes before the notes, which are
    // printed by calls of their own on lines of their own.
    std::printf("\n");
    // The notes are what a chord owns, so they follow it one level deeper, the same way for a
    // tablature chord below.
    if (auto* pStem = dynamic_cast<CStemChunk*>(pObject)) {
        for (CNoteChunk* pNote : pStem->GetNotes())
            PrintTree(pNote, nDepth + 1);
    }
    if (auto* pTabStem = dynamic_cast<CTabulatureStemChunk*>(pObject)) {
        for (CTabulatureNoteChunk* pNote : pTabStem->GetNotes())
            PrintTree(pNote, nDepth + 1);
    }
}

// The measure's vertical events in time order, as the rebuild after
// loading worked them out.
void PrintMeasureTimes(const CMeasure* pMeasure)
{
    // The measure is named by its id, which finds it again in the tree printed by PrintTree.
    std::printf("measure %u: times", pMeasure->GetId());
    // Chunks of other kinds, such as clefs, are passed over: the list holds the times of the
    // vertical events alone, in the order the measure keeps its chunks.
    for (const CMeasureChunk* pChunk : pMeasure->GetChunks()) {
        if (const auto* pEvent = dynamic_cast<const CVerticalEventChunk*>(pChunk))
            std::printf(" %d", pEvent->GetEventTime());
    }
    std::printf(", content length %d, %s\n", pMeasure->GetContentLength(),
                pMeasure->HasRhythmError() ? "rhythm error" : "no rhythm error");
}

// The objects the records become once linked, as the trees that write them.
void PrintLinkedObjects(CRozReader* pReader, int nBodyStart, bool bTimesOnly)
{
    // After Dump's walk over the records the reader stands at the end, so it goes back to the
    // first record. With bTimesOnly it is there already and the call changes nothing.
    pReader->SetPosition(nBodyStart);
    CScoreObjectList objects;
    // The result is needed only for the heading: the objects read before the damage are still
    // linked and printed.
    const bool bComplete = CreateScoreObjects(&objects, pReader);
    // The count is taken before linking, so the closing line tells how many objects were read and
    // not how many were kept.
    const size_t read = objects.size();
    LinkLoadedObjects(&objects);
    if (bTimesOnly) {
        // Linking leaves a null where it dropped an object. No test for it is needed here, since
        // dynamic_cast gives null for a null pointer.
        for (CScoreObject* pObject : objects) {
            if (const auto* pMeasure = dynamic_cast<const CMeasure*>(pObject))
                PrintMeasureTimes(pMeasure);
        }
        DeleteRecordTrees(&objects);
        return;
    }
    std::printf("objects after linking%s:\n", bComplete ? "" : " (of the records before the damage)");
    // Objects that are not roots are passed over because they already print below their owner. The
    // null test has to come first, as dropped objects leave nulls in the list.
    for (CScoreObject* pObject : objects) {
        if (pObject != nullptr && IsRecordTreeRoot(pObject))
            PrintTree(pObject, 0);
    }
    // Dropped objects are counted by the nulls in their places: of 50 objects read with 2 nulls,
    // the line says "50 objects, 2 dropped as incomplete".
    const size_t dropped = size_t(std::count(objects.begin(), objects.end(), nullptr));
    std::printf("%zu objects, %zu dropped as incomplete\n", read, dropped);
    // The list holds plain pointers, so the objects have to be freed by hand, and only after the
    // last tree is printed.
    DeleteRecordTrees(&objects);
}

// Goes over the stream twice. The first pass prints the records one by one, each read into an
// object that is thrown away; the second starts again at the first record and prints the linked
// trees. With bTimesOnly the first pass is left out.
int Dump(const char* pszPath, bool bTimesOnly)
{
    auto pReader = Open(pszPath);
    if (pReader == nullptr)
        return 2;
    if (bTimesOnly) {
        // The result is not printed here, but the call is still needed: it sets the version and
        // moves the reader past the header to the first record.
        ReadOptionalHeader(*pReader);
        PrintLinkedObjects(pReader.get(), pReader->GetPosition(), true);
        return 0;
    }
    if (ReadOptionalHeader(*pReader))
        std::printf("header %s version %u\n", TagToString(pReader->GetFormatTag()).c_str(), pReader->GetVersion());
    else
        std::printf("no header: records of version %u\n", pReader->GetVersion());

    const CScoreObjectFactory& factory = CScoreObjectFactory::Instance();
    const int size = pReader->GetSize();
    // Taken after the header is read, so the second pass can return to the first record.
    const int bodyStart = pReader->GetPosition();
    int records = 0;
    while (pReader->GetPosition() < size) {
        const RozRecordFrame frame = pReader->ReadRecordFrame();
        const int start = frame.start;
        const DWORD tag = frame.tag;
        const WORD length = frame.length;
        const DWORD id = frame.id;
        std::printf("%8d  '%s'  length %5u  id %10u", start, TagToString(tag).c_str(), length, id);
        // A record's length counts from its start, so a length of 0 would put the reader back on
        // the same record and the loop would never end.
        if (length == 0) {
            std::printf("  zero length: the stream ends here, damaged\n");
            return 1;
        }
        // A record at 90 with length 30 in a stream of 100 bytes runs 20 bytes past the end. It is
        // still listed, and it is the last one, since the next position is not below the size.
        if (start + int(length) > size)
            std::printf("  runs %d bytes past the end", start + int(length) - size);
        if (const char* pszClass = factory.GetClassName(tag)) {
            // The object the loader would make of this record, read on its own.
            std::unique_ptr<CScoreObject> pObject(factory.Create(tag, id));
            // A length shorter than the record header leaves no body to read, so the object stays
            // as the factory made it.
            if (length >= ROZ_RECORD_HEADER_SIZE)
                pObject->Read(pReader.get());
            // Counted from the record's start, header included, because length is counted the same
            // way. "(read 36 of 40 bytes)" means the kind's Read left 4 bytes of the record
            // untouched.
            const int consumed = pReader->GetPosition() - start;
            std::printf("  -> %s", pszClass);
            if (consumed != int(length))
                std::printf(" (read %d of %u bytes)", consumed, length);
            // Nothing is linked in this pass, so the links are still the plain numbers that were
            // read. A row prints as one bracket: 3 and 7 give "[3 7]".
            const CLinkIdRows& rows = pObject->GetLinkIds();
            for (size_t r = 0; r < rows.size(); ++r) {
                const std::span<const int> row = rows[r];
                std::printf(" [");
                for (size_t i = 0; i < row.size(); ++i)
                    std::printf(i == 0 ? "%d" : " %d", row[i]);
                std::printf("]");
            }
        } else {
            std::printf("  (skipped)");
        }
        std::printf("\n");
        // Moves on by the stored length and not by what Read took, so an object that reads too
        // little or too much does not shift the records after it. Records of unknown kinds are
        // stepped over in the same way.
        pReader->SetPosition(start + int(length));
        ++records;
    }
    std::printf("%d records, %d bytes\n", records, size);
    PrintLinkedObjects(pReader.get(), bodyStart, false);
    return 0;
}

// Reads the records into entries, links the objects, then writes the entries in the order of the
// file. The entries keep that order, while the object list is what linking works on and what frees
// the objects.
int Roundtrip(const char* pszPath, const char* pszOut)
{
    auto pReader = Open(pszPath);
    if (pReader == nullptr)
        return 2;
    // The braces matter: with round brackets this line would declare a function called writer that
    // takes a CString.
    CRozWriter writer{CString(pszOut)};
    // A header is written only when the input had one, so a clipboard stream stays without.
    if (ReadOptionalHeader(*pReader))
        writer.WriteHeader();

    // Every record of a kind the program knows becomes its object; the
    // others are carried over as they stand. Ids stay as stored.
    struct Entry {
        // Gives the tag and id under which a record of an unknown kind is written again.
        RozRecordFrame frame;
        // Null for a kind the factory does not know. The entry does not own the object: linking
        // may drop it and leave this pointer stale, so the writing loop looks for it in the object
        // list before using it.
        CScoreObject* pObject = nullptr;
        // The bytes after the record header, filled only when there is no object.
        std::string body;
    };
    const CScoreObjectFactory& factory = CScoreObjectFactory::Instance();
    std::vector<Entry> entries;
    CScoreObjectList objects;
    const int size = pReader->GetSize();
    while (pReader->GetPosition() < size) {
        Entry entry;
        entry.frame = pReader->ReadRecordFrame();
        // A length below the header size would make the body's size negative, which turns into a
        // huge number as a size_t, and a length of 0 would never move the loop on. The function
        // leaves before Save is called.
        if (entry.frame.length < ROZ_RECORD_HEADER_SIZE) {
            std::fprintf(stderr, "roztool: damaged record at %d\n", entry.frame.start);
            // The objects read so far are not linked yet, but they still have to be freed on this
            // way out.
            DeleteRecordTrees(&objects);
            return 1;
        }
        entry.pObject = factory.Create(entry.frame.tag, entry.frame.id);
        if (entry.pObject != nullptr) {
            entry.pObject->Read(pReader.get());
            objects.push_back(entry.pObject);
        } else {
            // A record that is nothing but its header gives an empty body and is still carried
            // over.
            entry.body.resize(size_t(entry.frame.length - ROZ_RECORD_HEADER_SIZE));
            pReader->ReadBytes(entry.body.data(), int(entry.body.size()));
        }
        // Goes to the end given by the frame, wherever Read stopped, so the next frame is read
        // from the right place.
        pReader->SetPosition(entry.frame.End());
        entries.push_back(std::move(entry));
    }
    // Has to wait until the last record is read, because a record can name the id of an object
    // that comes later in the stream.
    LinkLoadedObjects(&objects);

    // Objects are written as trees, each from its root: a measure writes its
    // chunks, a vertical event its voices. Dropped objects are gone.
    for (const Entry& entry : entries) {
        if (entry.pObject == nullptr) {
            // The body goes out byte for byte under its old tag and id, at the same place among
            // the entries.
            writer.BeginRecord(entry.frame.tag, entry.frame.id);
            writer.WriteBytes(entry.body.data(), int(entry.body.size()));
            writer.EndRecord();
        } else if (std::find(objects.begin(), objects.end(), entry.pObject) != objects.end()
                   && IsRecordTreeRoot(entry.pObject)) {
            // Writes the root together with what it owns, so the records of its children come out
            // here; their own entries write nothing because they are not roots.
            WriteRecordTree(entry.pObject, &writer, false);
        }
    }
    // The trees have been handed to the writer by now, so the objects can be freed before the
    // save, and both ways out below are covered by the one call.
    DeleteRecordTrees(&objects);
    if (!writer.Save()) {
        std::fprintf(stderr, "roztool: cannot save %s\n", pszOut);
        return 1;
    }
    return 0;
}

// What the open made of a score: the trees of its parts, the times and
// rhythm check of every measure, and where its pages' lines stand.
void PrintOpenedScore(CScore* pScore)
{
    // Never set back: the only caller is Score, after which the program ends.
    g_bPieceExtents = true;
    // Each part gives its tree first and then the times of its measures, system by system and
    // staff by staff, so two listings of the same file can be compared line by line.
    for (int i = 0; i < pScore->GetPartCount(); ++i) {
        CPart* pPart = pScore->GetPart(i);
        PrintTree(pPart, 0);
        for (CSystem* pSystem : pPart->GetSystemManager()->GetSystems()) {
            for (int m = 0; m < pSystem->GetMeasureCount(); ++m) {
                if (const CMeasure* pMeasure = pSystem->GetMeasure(m))
                    PrintMeasureTimes(pMeasure);
            }
        }
    }
    // Pages are numbered from 0 here, like the parts in Score. A line's top is asked of the page
    // and not of the line, since the page is what places it.
    for (int i = 0; i < pScore->GetPageCount(); ++i) {
        const CScorePage* pPage = pScore->GetScorePage(i);
        std::printf("page %d:", i);
        for (int l = 0; l < pPage->GetLayoutCount(); ++l) {
            const CSystemLayout* pLine = pPage->GetLayout(l);
            std::printf(" line of %d columns, top %d, width %d;", pLine->GetColumnCount(), pPage->GetLayoutTop(pLine),
                        pLine->GetTotalWidth());
        }
        std::printf("\n");
    }
}

// Opens the file through a document, as the program does, in place of linking bare records as Dump
// does. The summary is printed whether or not a tree or an output file is asked for.
int Score(const char* pszPath, const char* pszOut, bool bTree)
{
    // The messages a user would see go to the error output.
    AfxGetFrameworkHooks().pfnAppDoMessageBox = [](const char* pszText, UINT, UINT) {
        // The answer 1 is IDOK, so a question is answered as if OK were pressed and the tool never
        // waits for a user.
        std::fprintf(stderr, "roztool: %s\n", pszText);
        return 1;
    };
    auto pReader = Open(pszPath);
    if (pReader == nullptr)
        return 2;
    CQuavermill4Doc document;
    auto* pScore = new CScore;
    // The document gets its score and a transaction before OpenRoz, which is passed the document.
    // Nothing in this function deletes the score after handing it over.
    document.SetScore(pScore);
    document.CreateTransaction();
    if (!pScore->OpenRoz(&document, pReader.get())) {
        std::fprintf(stderr, "roztool: %s is no score file this program opens\n", pszPath);
        return 1;
    }
    // As in the program, the file's bytes are let go of before the score is
    // saved again.
    const unsigned version = pReader->GetVersion();
    // The pointer is null from here on, which is why the version was copied out first.
    pReader.reset();
    int unit = 0, dots = 0, rate = 0;
    pScore->GetDefaultTempo(&unit, &dots, &rate);
    // The tempo reads unit.dots = rate: unit 4 with no dots at 120 prints as "tempo 4.0 = 120".
    std::printf("score version %u: \"%s\" by \"%s\", tempo %d.%d = %d, %d instrument templates%s\n",
                version, pScore->GetTitle().GetString(), pScore->GetComposer().GetString(), unit,
                dots, rate, pScore->GetInstrumentTemplates().GetCount(),
                pScore->GetParam(CScore::PARAM_RECOGNISED_LAYOUT) != 0 ? ", recognised layout" : "");
    // The drum part is one of the score's parts and is told from the others by comparing pointers.
    for (int i = 0; i < pScore->GetPartCount(); ++i) {
        CPart* pPart = pScore->GetPart(i);
        const CSystemManager* pManager = pPart->GetSystemManager();
        std::printf("part %d%s: \"%s\", %d staves, %d systems, %d page entries, %d page images\n", i,
                    pPart == pScore->GetDrumPart() ? " (drum part)" : "", pPart->GetName().GetString(),
                    pManager->GetStaffCount(), pManager->GetSystemCount(), pPart->GetPageTemplates().GetPageTemplateCount(),
                    pPart->GetPageImages().GetCount());
    }
    // Printed before the score is written, so the listing shows what the open made and nothing the
    // save might do.
    if (bTree)
        PrintOpenedScore(pScore);
    if (pszOut == nullptr)
        return 0;
    CRozWriter writer{CString(pszOut)};
    // Save is called only when Write succeeded, so a score that could not be written in full is
    // not saved.
    if (!pScore->Write(&writer, false) || !writer.Save()) {
        std::fprintf(stderr, "roztool: cannot save %s\n", pszOut);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Made before any work is done and kept until main returns, as Qt expects the application
    // object to outlive the use of its services.
    QCoreApplication application(argc, argv);
    // Unbuffered, so that what was printed stands even when the tool fails.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    // The number of arguments is tested before argv is looked at, so a call with none never reads
    // argv[1] and ends at the usage text.
    if (argc == 3 && std::strcmp(argv[1], "dump") == 0)
        return Dump(argv[2], false);
    if (argc == 4 && std::strcmp(argv[1], "dump") == 0 && std::strcmp(argv[2], "--times") == 0)
        return Dump(argv[3], true);
    if (argc == 4 && std::strcmp(argv[1], "roundtrip") == 0)
        return Roundtrip(argv[2], argv[3]);
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "score") == 0)
        return Score(argv[2], argc == 4 ? argv[3] : nullptr, false);
    if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "score") == 0 && std::strcmp(argv[2], "--tree") == 0)
        return Score(argv[3], argc == 5 ? argv[4] : nullptr, true);
    return Usage();
}
