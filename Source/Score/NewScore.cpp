// A new score: from the score template of the chosen system type, or for
// the custom type from a part built to the dialog's system setup.
#include "Score/NewScore.h"

#include "Ids/StringIds.h"
#include "Mac/MacMFC/Strings/StringTable.h"
#include "Score/Measure.h"
#include "Score/Operations/Transaction.h"
#include "Score/Pagging/PageTemplates.h"
#include "Score/Part.h"
#include "Score/RozStream.h"
#include "Score/Score.h"
#include "Score/ScoreDocument.h"
#include "Score/Staff.h"
#include "Score/StaffSetup.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/SystemTemplates.h"
#include "Score/Text.h"
#include "Score/TextLines.h"

#include <QtCore/QCoreApplication>

#include <algorithm>

namespace qv {

namespace {

// The text stands this far left of where its measure area begins.
constexpr int kDrumTextOffset = -4000;
constexpr DWORD kDrumTextPitchPos = 0x08803800;
// System types a custom setup of one, two or three staves becomes.
const char* const kCustomByStaffCount[] = {"IDR_ST_SYSTEM_SOLO_PART", "IDR_ST_SYSTEM_PIANO",
                                           "IDR_ST_SYSTEM_VOCAL_PIANO"};

// What the part set-up asks, from the dialog's settings and system setup.
NewPartDescription DescribeNewPart(const CNewScoreInfo& settings, const StaffSetup& system)
{
    NewPartDescription description;
    description.strName = settings.partName;
    description.bShowTitle = settings.titleFlag != 0;
    description.bShowComposer = settings.composerFlag != 0;
    // The names shift by one level here: systems in the settings becomes the line count of the
    // description, and measuresPerSystem its systems per line.
    description.nLines = settings.systems;
    description.nSystemsPerLine = settings.measuresPerSystem;
    description.nSpacingA = settings.staffSpacing;
    description.nSpacingB = settings.systemSpacing;
    description.nLineDistance = settings.lineSpacing;
    description.bClefAndKey = settings.insertClefs != 0;
    // By now this may no longer be the type picked in the dialog: CreateFromSystemTemplate swaps
    // the custom type for a solo, piano or vocal-piano one when the setup has one to three staves.
    description.nKind = settings.systemType;
    // The clef and key arrays hold NEW_SCORE_STAFF_MAX entries, so a setup of 70 staves is
    // described as 64. A count of zero gives a description without staves.
    const int staves = std::min<int>(system.staffCount, NEW_SCORE_STAFF_MAX);
    for (int i = 0; i < staves; ++i) {
        NewPartStaff staff;
        staff.nClef = settings.clefCodes[size_t(i)];
        staff.nKey = settings.keySignatures[size_t(i)];
        staff.nTemplate = system.rows[size_t(i)].instrumentTemplate;
        staff.nBracketFlags = system.rows[size_t(i)].groupFlags;
        description.staves.push_back(staff);
    }
    return description;
}

} // namespace

CNewScoreInfo::CNewScoreInfo()
    : title(LoadStringText(IDS_UNTITLED).Left(15))
{
    // The two arrays have no initializers of their own and would hold indeterminate values without
    // this call.
    ResetStaffArrays();
}

void CNewScoreInfo::ResetStaffArrays()
{
    clefCodes.fill(1);
    keySignatures.fill(0);
}

CString DrumAccompanimentInstructions()
{
    // Qt finds the translation by the context and the exact source text, so changing either one
    // loses the existing translations. The line breaks matter too: AddDrumAccompanimentText cuts
    // the text at them.
    return CString(QCoreApplication::translate(
        "QObject",
        "To create a new drum accompaniment style:\n1) Build your new rhythmic pattern here (Pay attention to the "
        "time signature).\n2) Push \"Open Map\" to reassign drum sounds. Hit spacebar to test. Push \"Save "
        "Pattern\" when done.\n3) Give your new pattern a name in the \"Name\" field. Push \"Generate\" to "
        "save.\n\nYou will then be able to select it from the Automatic Drum Pattern Library."));
}

// Does nothing when the part is null or has no staff or no first measure.
void AddDrumAccompanimentText(DWORD nId, CPart* pFirstPart)
{
    if (pFirstPart == nullptr)
        return;
    CSystemManager* pManager = pFirstPart->GetSystemManager();
    CStaff* pStaff = pManager->GetStaffCount() > 0 ? pManager->GetStaff(0) : nullptr;
    CMeasure* pMeasure = pStaff != nullptr ? pStaff->GetMeasure(0) : nullptr;
    if (pMeasure == nullptr)
        return;
    auto* pText = new CTextChunk(nId);
    // Until a measure accepts the text it belongs to this function, which therefore has to delete
    // it on refusal.
    if (!pText->SetMeasure(pMeasure)) {
        delete pText;
        return;
    }
    // As a fraction of the measure area, which counts from its left edge.
    const CSystem* pSystem = pMeasure->GetSystem();
    const int left = pSystem != nullptr ? pSystem->GetLeftX() : 0;
    const int area = pSystem != nullptr ? pSystem->GetRightX() - pSystem->GetRightInset() - left : 0;
    // 0x8000 stands for the full width of the area: with left at 0 and an area of 16000, -4000
    // becomes -8192. Without a system the area is 0, and the test keeps the division from running.
    if (area > 0)
        pText->SetPosition(int(double(kDrumTextOffset - left) / double(area) * 0x8000));
    pText->SetPitchPos(kDrumTextPitchPos);
    CTextLines lines;
    lines.RemoveAll();
    const CString text = DrumAccompanimentInstructions();
    const char* pszStart = text.GetString();
    // The loop ends at the terminating null, after the last line has been appended. Two breaks in
    // a row give an empty line, so "a\n\nb" becomes three lines, and an empty text becomes one
    // empty line.
    for (const char* p = pszStart;; ++p) {
        if (*p == '\n' || *p == '\0') {
            lines.AppendLine(CString(pszStart, int(p - pszStart)));
            if (*p == '\0')
                break;
            pszStart = p + 1;
        }
    }
    pText->SetTextData(lines);
}

CPart* CScore::InsertTemplatePart(int nPosition, CTransaction* pTransaction, const CPageTemplate& pageFormat,
                                  const CNewScoreInfo& settings, const StaffSetup& system,
                                  const CPageTemplates& pageTemplates)
{
    (void)pageFormat; // the page templates carry the paper the part is laid out on
    if (pTransaction == nullptr)
        return nullptr;
    // Begin and End must stay paired, so the answer is kept and used for both.
    const bool bStep = pTransaction->HasHistory();
    if (bStep)
        pTransaction->Begin(IDS_UNDO_INSERT_PART);
    CPart* pPart = InsertPartUndoable(pTransaction, nPosition);
    if (pPart != nullptr)
        pPart->SetUpNewPart(pTransaction, DescribeNewPart(settings, system), pageTemplates);
    if (bStep)
        pTransaction->End();
    // Runs even when no part could be inserted; the caller then gets null.
    RelayoutParts();
    return pPart;
}

// The settings and the setup are taken by value because both are rewritten on the way. The custom
// type builds its part from them, while the other types load a stored score.
bool CScore::CreateFromSystemTemplate(IScoreDocument* pDocument, const CPageTemplate& pageFormat,
                                      CNewScoreInfo settings, StaffSetup system,
                                      const CPageTemplates& pageTemplates, const SystemTemplateTable& table)
{
    SetDocument(pDocument);
    const int chosen = settings.systemType;
    const int custom = table.count - 1;
    // The last table entry is the custom type, and a larger number counts as custom too, so the
    // file lookup below stays inside the table.
    const bool bCustom = chosen >= custom;
    // Two staves pick index 1, the piano system. With four or more the custom type itself is kept.
    if (bCustom && system.staffCount >= 1 && system.staffCount <= 3)
        settings.systemType = FindSystemTemplate(table, kCustomByStaffCount[system.staffCount - 1]);
    // Catches a negative choice as well as a replacement type that the table lacks.
    if (settings.systemType < 0 || chosen < 0)
        return false;

    if (!bCustom) {
        CRozReader reader(CString(":/templates/") + table.templates[size_t(chosen)].file, nullptr);
        if (!reader.Load() || !OpenRoz(pDocument, &reader))
            return false;
        if (settings.systemType == FindSystemTemplate(table, "IDR_ST_SYSTEM_DRUM")) {
            DWORD* pCounter = GetIdCounter();
            DWORD id = 0;
            // The counter is raised first and then used: at 41 the text gets id 42, and the
            // counter stays at 42. Without a counter the id is 0.
            if (pCounter != nullptr)
                id = ++*pCounter;
            AddDrumAccompanimentText(id, GetPartCount() > 0 ? GetPart(0) : nullptr);
        }
    }

    // The templates stored in the file give way to the built-in ones.
    m_instrumentTemplates.ResetToDefaults();
    // The custom part is inserted further down, so this loop does not reach its staves.
    for (CPart* pPart : m_parts) {
        CSystemManager* pManager = pPart->GetSystemManager();
        for (int i = 0; i < pManager->GetStaffCount(); ++i)
            pManager->GetStaff(i)->UpdateTrackNameEvent(nullptr);
    }

    if (bCustom) {
        FillStaffSetupFromTemplate(&system, table, settings.systemType, pageFormat.paperKind);
        // DescribeNewPart reads clefs and keys from the settings, not from the setup rows, so the
        // template's values are copied across. Entries beyond the last staff keep clef 1 and key
        // 0.
        settings.ResetStaffArrays();
        const int staves = std::min<int>(system.staffCount, NEW_SCORE_STAFF_MAX);
        for (int i = 0; i < staves; ++i) {
            settings.clefCodes[size_t(i)] = system.rows[size_t(i)].clefCode;
            settings.keySignatures[size_t(i)] = system.rows[size_t(i)].keySignature;
        }
    }
    // Set after the template has been loaded, so that the dialog's title and composer replace what
    // the file brought.
    SetTitle(settings.title);
    SetComposer(settings.composer);
    if (bCustom) {
        CTransaction transaction(pDocument, nullptr, GetIdCounter());
        transaction.Begin(0);
        InsertTemplatePart(0, &transaction, pageFormat, settings, system, pageTemplates);
        transaction.End();
    }

    // The MIDI model's default tempo event follows once that model exists.
    SetDefaultTempo(settings.tempoUnit, settings.tempoDots, settings.tempo);
    // Keeps each part's index equal to its position in the list.
    for (int i = 0; i < GetPartCount(); ++i)
        m_parts[size_t(i)]->SetIndex(i);
    RelayoutParts();

    // A custom part already received the page templates in InsertTemplatePart. A loaded score gets
    // them here and is then laid out again.
    if (!bCustom) {
        CTransaction transaction(pDocument, nullptr, GetIdCounter());
        transaction.Begin(0);
        ApplyPageTemplates(&transaction, pageTemplates, true, nullptr);
        transaction.End();
        RelayoutParts();
    }
    return true;
}

} // namespace qv
