// The directions of exported measures (texts, expressions, rehearsal
// marks, tempo and metronome marks, dynamics, pedal marks, accelerandos,
// ottavas, crescendos and hairpins) and the harmony elements of chord
// symbols.
#include "MusicXmlExporter.h"

#include "IO/XmlWriter.h"
#include "Score/Accelerando.h"
#include "Score/ChordNameAnalysis.h"
#include "Score/Crescendo.h"
#include "Score/DynaSymbol.h"
#include "Score/ETextStyleMgr.h"
#include "Score/GuitarChord.h"
#include "Score/LongChunk.h"
#include "Score/LongPedal.h"
#include "Score/Measure.h"
#include "Score/Ottava.h"
#include "Score/PedalMark.h"
#include "Score/Score.h"
#include "Score/System.h"
#include "Score/TempoMark.h"
#include "Score/TempoRubato.h"
#include "Score/TempoSymbol.h"
#include "Score/Text.h"
#include "Score/TextLines.h"

#include <QtCore/QString>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace qv {

namespace {

// Positions above this word stand above the staff.
constexpr DWORD kAbovePosition = 0x8800600;

// Returns the sign that StartDirection expects: -1 for above, 1 for below. A position exactly at
// the limit counts as below.
int PlacementOfPosition(DWORD nPosition)
{
    return nPosition > kAbovePosition ? -1 : 1;
}

// Puts a newline between lines but none after the last, so a one-line text comes back unchanged
// and a text with no lines gives an empty string.
CString JoinTextLines(const CTextLines& text)
{
    QString strJoined;
    for (int i = 0; i < text.GetLineCount(); ++i) {
        if (i > 0)
            strJoined += QChar('\n');
        // The line is UTF-32, so its length is passed along explicitly and counts code points, not
        // QChar units.
        const std::u32string line = text.GetLine(i);
        strJoined += QString::fromUcs4(line.data(), qsizetype(line.size()));
    }
    return CString(strJoined);
}

// The position of a measure's top line in 1/512 staff space.
int TopLinePosition(const CMeasure* pMeasure)
{
    // Line positions count half spaces, two per staff line, and each half space is 256 units. With
    // five lines and the lowest at 0 the result is (0 + 10 - 2) * 256 = 2048, which is four spaces
    // of 512.
    return (pMeasure->GetLowestLinePos() + 2 * pMeasure->GetLineCount() - 2) * 256;
}

} // namespace

// Writes a complete direction, from start tag to end tag, holding one run of words with a single
// style attribute. nStaff counts from 0 while MusicXML counts staves from 1, hence the + 1 here
// and in the other writers.
void CMusicXmlExporter::WriteWordsDirection(CXmlWriter* pWriter, int nPlacement, const char* pszStyle,
                                            const char* pszValue, const CString& strWords, int nStaff)
{
    StartDirection(pWriter, nPlacement);
    pWriter->StartElement("direction-type", false, false);
    // The second argument of StartElement marks an empty element, which gets no EndElement of its
    // own. The third says that attributes follow, and then CloseStartTag has to end the start tag
    // before any content is written.
    pWriter->StartElement("words", false, true);
    pWriter->WriteAttribute(pszStyle, pszValue);
    pWriter->CloseStartTag();
    pWriter->WriteText(strWords);
    pWriter->EndElement();
    pWriter->EndElement();
    pWriter->WriteIntElement("staff", nStaff + 1);
    pWriter->EndElement();
}

// Leaves the direction element open, so each caller must add its content and then the matching
// EndElement. A placement of 0 leaves the attribute out.
void CMusicXmlExporter::StartDirection(CXmlWriter* pWriter, int nPlacement)
{
    pWriter->StartElement("direction", false, true);
    if (nPlacement != 0)
        pWriter->WriteAttribute("placement", nPlacement > 0 ? "below" : "above");
    pWriter->CloseStartTag();
}

// Writes a whole direction: the printed mark, the staff if nStaff is not negative, and the
// playback loudness. The printed letters and the velocity are independent, so a mark with unusual
// letters still plays at its stored velocity.
void CMusicXmlExporter::WriteDynamics(CXmlWriter* pWriter, int nPlacement, int nKind, int nVelocity, int nStaff,
                                      const CString& strOwnText)
{
    static const char* const kDynamicsNames[] = {"ppp", "pp", "p",  "mp",   "mf",   "f", "ff",
                                                 "fff", "sf", "sfz", "pppp", "ffff", "fp"};
    // The letters a mark prints instead of its level's: MusicXML's own
    // element where it has one, else as other dynamics.
    static const char* const kOtherNames[] = {"sfp", "sfpp", "sfzp", "fz", "rf", "rfz", "sffz", "pf", "n"};
    StartDirection(pWriter, nPlacement);
    pWriter->StartElement("direction-type", false, false);
    pWriter->StartElement("dynamics", false, false);
    // Kinds 3 to 15 index the 13 names above, from 3 for "ppp" to 15 for "fp". Own text counts
    // when it differs from the name of its kind: kind 8 with the text "f" still gives the plain f
    // element, while kind 8 with "sfp" gives sfp. The range test must come first, as it guards the
    // array access.
    const bool bOwnText = !strOwnText.IsEmpty() && (nKind < 3 || nKind > 15 || strOwnText != kDynamicsNames[nKind - 3]);
    if (bOwnText) {
        const auto other = std::find_if(std::begin(kOtherNames), std::end(kOtherNames),
                                        [&strOwnText](const char* pszName) { return strOwnText == pszName; });
        if (other != std::end(kOtherNames)) {
            pWriter->StartElement(*other, true, false);
        } else {
            pWriter->StartElement("other-dynamics", false, false);
            pWriter->WriteText(strOwnText);
            pWriter->EndElement();
        }
    } else if (nKind >= 3 && nKind <= 15) {
        pWriter->StartElement(kDynamicsNames[nKind - 3], true, false);
    }
    pWriter->EndElement();
    pWriter->EndElement();
    if (nStaff >= 0)
        pWriter->WriteIntElement("staff", nStaff + 1);
    pWriter->StartElement("sound", true, true);
    // MusicXML gives loudness as a percentage of a forte velocity of 90. Velocity 90 becomes 100,
    // and 64 becomes 6400 / 90 = 71 because the integer division drops the fraction.
    pWriter->WriteAttributeInt("dynamics", nVelocity * 100 / 90);
    pWriter->CloseStartTag();
    // Closes the direction itself, since the empty sound element needs no end call.
    pWriter->EndElement();
}

// Converts a metronome rate to quarter notes per minute, the unit of the tempo attribute. It
// writes just the sound element, so the caller must have a direction open and close it afterwards.
void CMusicXmlExporter::WriteSoundTempo(CXmlWriter* pWriter, int nCode, int nDots, int nBeatsPerMinute)
{
    static const float kUnits[] = {8.0f, 4.0f, 2.0f, 1.0f, 0.5f, 0.25f, 0.125f, 0.0625f, 0.03125f};
    // The unit is a note's length in quarters, from 8 for code 1 down through 1 for code 4. A code
    // outside 1 to 9 counts as a quarter, which also keeps the index inside the table.
    const float u = nCode >= 1 && nCode <= 9 ? kUnits[nCode - 1] : 1.0f;
    // Each dot adds half of the previous addition, which sums to 2u - u / 2^dots. A dotted eighth
    // at 45 has u = 0.5, so the factor is 1 - 0.25 = 0.75 and the rate 33.75; the added 0.5 makes
    // the int conversion below round it to 34.
    const float fTempo = float(nBeatsPerMinute) * (2.0f * u - u / std::pow(2.0f, float(nDots))) + 0.5f;
    pWriter->StartElement("sound", true, true);
    pWriter->WriteAttributeInt("tempo", int(fTempo));
    pWriter->CloseStartTag();
}

// Continues a start tag the caller has opened: adds position and font attributes, closes the tag
// and writes the text. The caller must write its own attributes before the call and end the
// element after it. nLength is a divisor and must not be 0.
void CMusicXmlExporter::WriteTextFormat(CXmlWriter* pWriter, const CString& strLines, CMeasureChunk* pChunk,
                                        int nPosition, int nLength, int nStyle)
{
    const CMeasure* pMeasure = pChunk->GetMeasure();
    const CETextStyleMgr& styles = m_pScore->GetTextStyles();
    const tagETextStyle* pStyle = styles.GetStyle(nStyle);
    // A style number that is not found falls back to the first style. With no styles at all the
    // pointer stays null and the font attributes are left out.
    if (pStyle == nullptr && styles.GetSize() > 0)
        pStyle = &styles.GetAt(0);
    // Without a measure or system the width is 0, so relative-x comes out as 0.
    const double fWidth = pMeasure != nullptr && pMeasure->GetSystem() != nullptr ? pMeasure->GetSystem()->GetWidth() : 0;
    // Measures how far the text stands from the place its time gives it. Drawn at 16384 of 32768
    // with nPosition 256 of 1024, it is off by 0.5 - 0.25 = 0.25 of the width; a width of 5400
    // then gives 1350 / 54 = 25.
    pWriter->WriteAttributeReal("relative-x", (pChunk->GetPosition() / 32768.0 - double(nPosition) / nLength) * fWidth
                                                  / 54.0);
    if (pMeasure != nullptr) {
        // The top byte is masked off both positions before they are subtracted. The difference is
        // in 1/512 staff space, positive when the text stands above the top line.
        const int nOwn = int(DWORD(pChunk->GetPitchPos()) & 0xFFFFFF);
        const int nTop = TopLinePosition(pMeasure) & 0xFFFFFF;
        pWriter->WriteAttributeReal("default-y", double(pMeasure->GetStaffSpace()) * (nOwn - nTop) / 512.0 / 54.0);
    }
    if (pStyle != nullptr) {
        pWriter->WriteAttribute("font-family", pStyle->font.lfFaceName);
        pWriter->WriteAttribute("font-style", pStyle->font.lfItalic != 0 ? "italic" : "normal");
        // A LOGFONT height may be negative, which asks for a character height, but a font size has
        // to be positive.
        pWriter->WriteAttributeInt("font-size", std::abs(int(pStyle->font.lfHeight)));
        pWriter->WriteAttribute("font-weight", pStyle->font.lfWeight >= 700 ? "bold" : "normal");
        pWriter->WriteAttributeColor("color", pStyle->color);
    }
    pWriter->CloseStartTag();
    pWriter->WriteText(strLines);
}

// Returns true when the chunk has been dealt with, which includes cases where nothing is written
// on purpose, and false when it produces no direction. Plain symbols are recognised by their tag
// first; what remains is tested as the start or end marker of a longer line.
bool CMusicXmlExporter::WriteDirectionChunk(CXmlWriter* pWriter, CMeasureChunk* pChunk, int nStaff, int nPosition,
                                            int nLength)
{
    const DWORD nTag = pChunk->GetTag();
    if (nTag == TAG_DYNAMICS_SYMBOL) {
        const auto* pDynamics = static_cast<const CDynaSymbolChunk*>(pChunk);
        WriteDynamics(pWriter, PlacementOfPosition(DWORD(pChunk->GetPitchPos())), pDynamics->GetLevel(),
                      pDynamics->GetVelocity(), nStaff, pDynamics->GetUncommonName());
        return true;
    }
    const int nPlacement = PlacementOfPosition(DWORD(pChunk->GetPitchPos()));
    // Ends the direction-type and names the staff.
    auto finish = [&]() {
        // The direction stays open after this, because a sound element may still have to follow
        // the staff element. Each branch ends the direction itself.
        pWriter->EndElement();
        pWriter->WriteIntElement("staff", nStaff + 1);
    };
    if (nTag == TAG_EXPRESSION || nTag == TAG_TEMPO_WORD) {
        CString strWords = pChunk->GetUncommonName();
        // The chunk's own wording takes precedence; the standard tempo word is looked up only when
        // that is empty. If the lookup gives null, the words stay empty.
        if (nTag == TAG_TEMPO_WORD && strWords.IsEmpty()) {
            if (const char* pszWord = TempoWordName(static_cast<const CTempoSymbolChunk*>(pChunk)->GetWord()))
                strWords = pszWord;
        }
        WriteWordsDirection(pWriter, nPlacement, "font-weight", "bold", strWords, nStaff);
        return true;
    }
    if (nTag == TAG_TEXT || nTag == TAG_REHEARSAL_MARK) {
        const auto* pText = static_cast<const CTextChunk*>(pChunk);
        // Fingerings and figures go with the notes of their event.
        for (const auto* pMap : {&m_fingerings, &m_figuredBass}) {
            for (const auto& [pEvent, texts] : *pMap) {
                // Matches by pointer, so it finds this very text and not another with the same
                // wording. Returning true without output keeps the text from appearing a second
                // time as a direction.
                if (std::find(texts.begin(), texts.end(), pText) != texts.end())
                    return true;
            }
        }
        StartDirection(pWriter, nPlacement);
        pWriter->StartElement("direction-type", false, false);
        pWriter->StartElement(nTag == TAG_TEXT ? "words" : "rehearsal", false, true);
        if (nTag == TAG_REHEARSAL_MARK)
            pWriter->WriteAttribute("enclosure", "rectangle");
        // This call closes the start tag, so the enclosure attribute has to be written before it.
        WriteTextFormat(pWriter, JoinTextLines(pText->GetText()), pChunk, nPosition, nLength,
                        pText->GetText().GetStyle());
        pWriter->EndElement();
        finish();
        pWriter->EndElement();
        return true;
    }
    if (nTag == TAG_PEDAL_MARK) {
        StartDirection(pWriter, nPlacement);
        pWriter->StartElement("direction-type", false, false);
        pWriter->StartElement("pedal", true, true);
        pWriter->WriteAttribute("type", static_cast<const CPedalChunk*>(pChunk)->IsPedalDown() ? "start" : "stop");
        pWriter->CloseStartTag();
        finish();
        pWriter->EndElement();
        return true;
    }
    if (nTag == TAG_TEMPO_MARK || nTag == TAG_TEMPO_RUBATO) {
        // A rubato chunk supplies just a rate, so the quarter note without dots set here becomes
        // its beat unit. A tempo mark overwrites all three values.
        int nCode = 4;
        int nDots = 0;
        int nRate = 0;
        if (nTag == TAG_TEMPO_MARK)
            static_cast<const CTempoMarkChunk*>(pChunk)->GetData(&nCode, &nDots, &nRate);
        else
            nRate = static_cast<const CTempoRubatoChunk*>(pChunk)->GetRubato();
        StartDirection(pWriter, nPlacement);
        pWriter->StartElement("direction-type", false, false);
        pWriter->StartElement("metronome", false, false);
        WriteNoteType(pWriter, "beat-unit", nCode);
        for (int i = 0; i < nDots; ++i)
            pWriter->StartElement("beat-unit-dot", true, false);
        pWriter->WriteIntElement("per-minute", nRate);
        pWriter->EndElement();
        finish();
        // A tempo mark may count in another unit than the quarter and needs converting. A rubato
        // rate already counts quarters and goes out as it is.
        if (nTag == TAG_TEMPO_MARK) {
            WriteSoundTempo(pWriter, nCode, nDots, nRate);
        } else {
            pWriter->StartElement("sound", true, true);
            pWriter->WriteAttributeInt("tempo", int(nRate + 0.5));
            pWriter->CloseStartTag();
        }
        pWriter->EndElement();
        return true;
    }
    const auto* pMarker = dynamic_cast<const CLongChunkEnd*>(pChunk);
    CLongChunkData* pData = pMarker != nullptr ? pMarker->GetData() : nullptr;
    // Stops here for chunks that are not line markers and for markers with no line data; the code
    // below relies on pData being set.
    if (pData == nullptr)
        return false;
    const bool bStart = pMarker->IsStartMarker();
    if (const auto* pPedal = dynamic_cast<const CLongPedalChunkData*>(pData)) {
        const auto* pStep = dynamic_cast<const CLongPedalStepChunk*>(pChunk);
        // A pedal line can have several steps, so the role of this step within the line decides
        // the type, not whether it is a start marker. A step with no role writes nothing.
        const PedalRole role = pStep != nullptr ? pPedal->RoleOf(pStep) : PedalRole::None;
        if (role == PedalRole::None)
            return false;
        // A line from press to release, notched at each change.
        StartDirection(pWriter, 1);
        pWriter->StartElement("direction-type", false, false);
        pWriter->StartElement("pedal", true, true);
        pWriter->WriteAttribute("type", role == PedalRole::Press ? "start" : role == PedalRole::Change ? "change" : "stop");
        pWriter->WriteAttribute("line", "yes");
        pWriter->WriteAttribute("sign", "no");
        pWriter->CloseStartTag();
        finish();
        pWriter->EndElement();
        return true;
    }
    if (const auto* pAccelerando = dynamic_cast<const CAccelerandoChunkData*>(pData)) {
        // The words belong to the beginning of the line, so the end marker produces no direction.
        if (!bStart)
            return false;
        CString strWords = pAccelerando->GetUncommonName();
        // Subtypes 3, 4 and 9 replace the stored name with their fixed abbreviation; any other
        // subtype keeps the stored name.
        switch (pAccelerando->GetSubtype()) {
        case 3: strWords = "accel."; break;
        case 4: strWords = "decel."; break;
        case 9: strWords = "rit."; break;
        default: break;
        }
        WriteWordsDirection(pWriter, -1, "font-style", "italic", strWords, nStaff);
        return true;
    }
    const auto* pOttava = dynamic_cast<const CAll8ChunkData*>(pData);
    const auto* pWedge = dynamic_cast<const CDynamicCommonChunkData*>(pData);
    if (pOttava == nullptr && pWedge == nullptr)
        return false;
    const int nPool = pOttava != nullptr ? POOL_OCTAVE_SHIFT : POOL_WEDGE;
    // MusicXML pairs the start and stop of a line by number. Both markers pass the id of their
    // shared data, and octave shifts and wedges draw on separate pools.
    const int nNumber = bStart ? AllocateNumber(nPool, pData->GetId()) : ReleaseNumber(nPool, pData->GetId());
    // A 0 means there is no number to write. The marker is dropped but still reported as handled,
    // and this must happen before the direction is opened.
    if (nNumber == 0)
        return true;
    // The placement comes from the line's shared data, not from the marker, so both ends get the
    // same side.
    StartDirection(pWriter, PlacementOfPosition(DWORD(pData->GetValue())));
    pWriter->StartElement("direction-type", false, false);
    // The word line ("cresc. - - -") is its words and the dashes after them.
    if (pWedge != nullptr && !pWedge->IsHairpin()) {
        if (bStart) {
            CString strWords = pWedge->GetUncommonName();
            if (strWords.IsEmpty())
                strWords = pWedge->GetSubtype() == DYNAMICS_LOUDER ? "crescendo" : "decrescendo";
            pWriter->StartElement("words", false, true);
            pWriter->WriteAttribute("font-style", "italic");
            pWriter->CloseStartTag();
            pWriter->WriteText(strWords);
            pWriter->EndElement();
            // Ends the direction-type of the words and opens another for the dashes. A start and a
            // stop then reach the lines below with the same elements open, and finish closes the
            // right one in both cases.
            pWriter->EndElement();
            pWriter->StartElement("direction-type", false, false);
        }
        WriteNumberedEmpty(pWriter, "dashes", bStart ? "start" : "stop", nNumber);
        finish();
        pWriter->EndElement();
        return true;
    }
    // An octave shift and a hairpin differ only in name, type and the size attribute. The size is
    // an interval number, 7 per octave plus 1: one octave gives 8 and two give 15.
    pWriter->StartElement(pOttava != nullptr ? "octave-shift" : "wedge", true, true);
    // In MusicXML "down" is for notes printed lower than they sound, as under an 8va line; kind 5
    // takes it and every other kind is written as "up". A stop needs no direction of its own.
    if (!bStart)
        pWriter->WriteAttribute("type", "stop");
    else if (pOttava != nullptr)
        pWriter->WriteAttribute("type", pOttava->GetKind() == 5 ? "down" : "up");
    else
        pWriter->WriteAttribute("type", pWedge->GetSubtype() == 1 ? "crescendo" : "diminuendo");
    pWriter->WriteAttributeInt("number", nNumber);
    // MusicXML's default size is 8, but MuseScore 3 reads a line without one
    // as of size 0 and refuses it.
    if (pOttava != nullptr)
        pWriter->WriteAttributeInt("size", 7 * pOttava->GetOctaves() + 1);
    pWriter->CloseStartTag();
    finish();
    pWriter->EndElement();
    return true;
}

namespace {

// The signs a figure is printed with, by their MusicXML names; a figure's
// prefix and suffix are read back from the text the import made.
constexpr struct {
    const char* pszName;
    // These are UTF-8 bytes, so the text compared with them must be UTF-8 too, and the lengths
    // reported are in bytes, not characters.
    const char* pszSign;
} kFigureSigns[] = {{"sharp-sharp", "\xE2\x99\xAF\xE2\x99\xAF"}, {"flat-flat", "\xE2\x99\xAD\xE2\x99\xAD"},
                    {"sharp", "\xE2\x99\xAF"},  {"flat", "\xE2\x99\xAD"},  {"natural", "\xE2\x99\xAE"},
                    {"double-sharp", "\xF0\x9D\x84\xAA"}, {"slash", "/"}, {"back-slash", "\\"}, {"plus", "+"}};

// The name of the sign the text begins (or ends) with, and its length.
const char* FigureSign(const std::string& text, bool bAtEnd, size_t* pLength)
{
    // The first match wins, so the doubled signs must stay ahead of the single ones in the table.
    // Otherwise two sharps before a figure would match as "sharp" and leave the second sharp in
    // the number.
    for (const auto& sign : kFigureSigns) {
        const size_t n = std::strlen(sign.pszSign);
        // The size test has to come first: for a text shorter than the sign, text.size() - n would
        // wrap around to a huge offset.
        if (text.size() >= n && text.compare(bAtEnd ? text.size() - n : 0, n, sign.pszSign) == 0) {
            *pLength = n;
            return sign.pszName;
        }
    }
    *pLength = 0;
    // The length is 0 here, so the caller can erase that many bytes without checking whether a
    // sign was found.
    return nullptr;
}

} // namespace

// Writes one figure per line of the text, splitting each into prefix, number and suffix. A sharp
// sign, 6 and a plus become prefix "sharp", figure-number 6 and suffix "plus".
void CMusicXmlExporter::WriteFiguredBass(CXmlWriter* pWriter, const CTextChunk* pText)
{
    pWriter->StartElement("figured-bass", false, false);
    const CTextLines& lines = pText->GetText();
    for (int i = 0; i < lines.GetLineCount(); ++i) {
        std::string text = QString::fromStdU32String(lines.GetLine(i)).toStdString();
        size_t nPrefix = 0;
        const char* pszPrefix = FigureSign(text, false, &nPrefix);
        // The prefix is removed before the suffix is looked for, so a line holding a single sign
        // gives a prefix only and not the same sign twice.
        text.erase(0, nPrefix);
        size_t nSuffix = 0;
        const char* pszSuffix = FigureSign(text, true, &nSuffix);
        text.erase(text.size() - nSuffix);
        pWriter->StartElement("figure", false, false);
        if (pszPrefix != nullptr)
            pWriter->WriteTextElement("prefix", pszPrefix);
        if (!text.empty())
            pWriter->WriteTextElement("figure-number", text.c_str());
        if (pszSuffix != nullptr)
            pWriter->WriteTextElement("suffix", pszSuffix);
        pWriter->EndElement();
    }
    pWriter->EndElement();
}

// Writes one harmony element: root, kind, bass, altered degrees, an optional fret diagram, then
// the offset and staff. The children follow the order MusicXML prescribes, so new ones must go in
// at their proper place.
void CMusicXmlExporter::WriteHarmony(CXmlWriter* pWriter, CGuitarChordChunk* pSymbol, int nStaff, int nPosition,
                                     int nLength, int nEventPlace)
{
    const CGuitarChunkData& chord = pSymbol->GetChordData();
    // A chord without a root writes nothing, so the test stands before the harmony element is
    // opened.
    if (chord.Root() == 0)
        return;
    const HarmonyDescription harmony = AnalyzeChordName(chord, m_pScore->GetDocumentProperties());
    const CMeasure* pMeasure = pSymbol->GetMeasure();
    const int nStrings = chord.StoredStringCount();
    const int nFrets = chord.StoredFretLineCount();
    // Raises the symbol's position by about 453.54 units for each fret line after the first. Five
    // lines add 4 * 453.54, cut to 1814. Both default-y values below are based on g.
    const int g = int(DWORD(pSymbol->GetPitchPos()) & 0xFFFFFF) + int((nFrets - 1) * 28.346456692913385 * 16);
    const int nTop = pMeasure != nullptr ? TopLinePosition(pMeasure) : 0;
    // Without a measure the staff space is 0, which turns both default-y values into 0.
    const double fSpace = pMeasure != nullptr ? pMeasure->GetStaffSpace() : 0;
    pWriter->StartElement("harmony", false, true);
    const bool bHidden = pSymbol->IsHidden();
    if (bHidden)
        pWriter->WriteAttribute("print-object", "no");
    switch (pSymbol->GetAppearanceOverride()) {
    case 1:
        // A hidden symbol has already had print-object written, and XML does not allow the same
        // attribute twice in one tag. Hidden therefore wins over this override, while print-frame
        // is still set.
        if (!bHidden)
            pWriter->WriteAttribute("print-object", "yes");
        pWriter->WriteAttribute("print-frame", "yes");
        break;
    case 2: pWriter->WriteAttribute("print-frame", "yes"); break;
    case 3: pWriter->WriteAttribute("print-frame", "no"); break;
    default: break;
    }
    pWriter->WriteAttributeReal("default-y", fSpace * (g - nTop) / 512.0 / 54.0);
    pWriter->CloseStartTag();
    pWriter->StartElement("root", false, false);
    pWriter->WriteTextElement("root-step", harmony.RootStep);
    if (harmony.RootAlter != 0)
        pWriter->WriteIntElement("root-alter", harmony.RootAlter);
    pWriter->EndElement();
    pWriter->StartElement("kind", false, true);
    if (harmony.ParenthesesDegrees)
        pWriter->WriteAttribute("parentheses-degrees", "yes");
    if (!harmony.KindText.IsEmpty())
        pWriter->WriteAttribute("text", harmony.KindText);
    pWriter->CloseStartTag();
    pWriter->WriteText(harmony.Kind);
    pWriter->EndElement();
    if (!harmony.BassStep.IsEmpty()) {
        pWriter->StartElement("bass", false, false);
        pWriter->WriteTextElement("bass-step", harmony.BassStep);
        if (harmony.BassAlter != 0)
            pWriter->WriteIntElement("bass-alter", harmony.BassAlter);
        pWriter->EndElement();
    }
    for (const HarmonyDegree& degree : harmony.Degrees) {
        // The last argument must agree with the branch below: CloseStartTag is called just when an
        // attribute was announced. The degree-alter element further down works the same way.
        pWriter->StartElement("degree", false, !degree.PrintObject);
        if (!degree.PrintObject) {
            pWriter->WriteAttribute("print-object", "no");
            pWriter->CloseStartTag();
        }
        pWriter->WriteIntElement("degree-value", degree.Value);
        pWriter->StartElement("degree-alter", false, degree.PlusMinus);
        if (degree.PlusMinus) {
            pWriter->WriteAttribute("plus-minus", "yes");
            pWriter->CloseStartTag();
        }
        pWriter->WriteIntText(degree.Alter);
        pWriter->EndElement();
        pWriter->WriteTextElement("degree-type", degree.Type);
        pWriter->EndElement();
    }
    // A muted or unmarked string is not played: a frame names only the
    // strings that sound (fret 0 would read as an open string), and a grid
    // where none sounds (a symbol that never had a diagram) is no frame.
    const auto sounds = [&chord](int i) {
        // The mark bits of the string word tell whether the string has a dot; the row bits of the
        // same word are read separately when its fret is written.
        return (chord.StringWord(i) & CGuitarChunkData::kMarkMask) == CGuitarChunkData::kDot;
    };
    bool bAnySounds = false;
    for (int i = 0; i < nStrings && !bAnySounds; ++i)
        bAnySounds = sounds(i);
    if (nStrings >= 1 && bAnySounds) {
        pWriter->StartElement("frame", false, true);
        // Sets the top of the frame 408 units, about 0.8 of a staff space, below the default-y of
        // the harmony element.
        pWriter->WriteAttributeReal("default-y", fSpace * (g - 408 - nTop) / 512.0 / 54.0);
        pWriter->WriteAttribute("valign", "top");
        pWriter->CloseStartTag();
        pWriter->WriteIntElement("frame-strings", nStrings);
        pWriter->WriteIntElement("frame-frets", nFrets);
        const int nFirstFret = chord.FirstFret();
        // Written only when the diagram starts higher up the neck; 0 and 1 both mean it starts at
        // the nut.
        if (nFirstFret > 1)
            pWriter->WriteIntElement("first-fret", nFirstFret);
        for (int i = 0; i < nStrings; ++i) {
            if (!sounds(i))
                continue;
            // Row 0 is an open string and stays fret 0 wherever the diagram starts. Other rows
            // count from the first fret: row 2 with first fret 5 is fret 2 + 5 - 1 = 6.
            const int nRow = chord.StringWord(i) & CGuitarChunkData::kRowMask;
            pWriter->StartElement("frame-note", false, false);
            // MusicXML numbers strings from the highest, while the index here runs the other way:
            // of six strings, index 0 is string 6 and index 5 is string 1.
            pWriter->WriteIntElement("string", nStrings - i);
            // A first fret of 0 (none given) is the nut, as 1 is: row 1 is fret 1.
            pWriter->WriteIntElement("fret", nRow != 0 ? nRow + std::max(nFirstFret, 1) - 1 : 0);
            pWriter->EndElement();
        }
        pWriter->EndElement();
    }
    // Turns the distance from the event's place, in 1/32768 of the measure, into time units of
    // nLength: 4096 with a length of 1024 gives 128. The product is formed in 64 bits because it
    // could overflow an int.
    int nOffset = int((long long)(pSymbol->GetPosition() - nEventPlace) * nLength / 32768);
    // At the start of the measure a negative offset would place the chord before the measure, so
    // it is set to 0. Later events may keep a negative offset.
    if (nOffset < 0 && nPosition == 0)
        nOffset = 0;
    pWriter->WriteIntElement("offset", nOffset);
    pWriter->WriteIntElement("staff", nStaff + 1);
    pWriter->EndElement();
}

} // namespace qv
