// maketemplates: writes the score templates that a new score starts from
// (Resources/data/templates/*.tpl), one per system template of
// SysTempl.dat except the custom one, built through the score model and
// saved as the program saves a score.
//
//   maketemplates SYSTEMPLATES OUTDIR          writes every template
//   maketemplates --check SYSTEMPLATES DIR     exit 1 unless every template
//                                              in DIR is what would be written
//
// See README.md beside this file for the choices the templates make.
#include "Mac/MacMFC/App/AppState.h"
#include "Shell/Quavermill4Doc.h"
#include "Score/Clef.h"
#include "Score/Measure.h"
#include "Score/Pagging/PageTemplates.h"
#include "Score/Part.h"
#include "Score/RozStream.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/SystemManager.h"
#include "Score/SystemTemplates.h"
#include "Score/Operations/Transaction.h"

#include <QtCore/QCoreApplication>

#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace qv;

namespace {

// Every template has eleven lines of the row's measures per system.
constexpr int kLines = 11;
// The controllers every staff starts with, and their values.
constexpr int kControllers[4][2] = {{7, 100}, {10, 64}, {91, 40}, {93, 0}};

int Usage()
{
    std::fputs("usage: maketemplates SYSTEMPLATES OUTDIR\n       maketemplates --check SYSTEMPLATES DIR\n", stderr);
    return 2;
}

// Tenths of the template file's unit in layout units.
int LayoutUnits(int nTenths)
{
    return nTenths * 127 / 10;
}

// The template's bytes; empty when the score could not be written.
std::vector<BYTE> BuildTemplate(const SystemTemplate& row)
{
    CQuavermill4Doc document;
    auto* pScore = new CScore;
    document.SetScore(pScore);
    CTransaction* pTransaction = document.CreateTransaction();
    pScore->SetTitle("Untitled");

    pTransaction->Begin(IDS_UNDO_INSERT_PART);
    CPart* pPart = pScore->InsertPartUndoable(pTransaction, 0);
    if (pPart == nullptr)
        return {};
    NewPartDescription description;
    description.bShowTitle = true;
    description.bShowComposer = true;
    description.nLines = kLines;
    description.nSystemsPerLine = row.measuresPerSystem;
    description.nLineDistance = row.staves[0].lineSpacingLetter;
    description.nKind = row.percussion ? CPart::kPercussionPart : 0;
    for (int i = 0; i < row.staffCount; ++i) {
        const SystemTemplateStaff& staff = row.staves[size_t(i)];
        NewPartStaff entry;
        entry.nClef = staff.clefCode;
        // A tablature template's last staff is the tablature; a drum
        // template's staves are percussion staves.
        if (row.tablature && i == row.staffCount - 1)
            entry.nClef = CClefChunk::TYPE_TABLATURE;
        if (row.percussion)
            entry.nClef = CClefChunk::TYPE_PERCUSSION;
        entry.nKey = staff.keySignature;
        entry.nTemplate = staff.instrumentTemplate;
        entry.nBracketFlags = staff.groupFlags;
        description.staves.push_back(entry);
    }
    CPageTemplates pageTemplates;
    pPart->SetUpNewPart(pTransaction, description, pageTemplates);

    // Each staff's own size and distance, its track name and controllers.
    CSystemManager* pManager = pPart->GetSystemManager();
    for (int i = 0; i < pManager->GetStaffCount() && i < row.staffCount; ++i) {
        const SystemTemplateStaff& staff = row.staves[size_t(i)];
        CStaff* pStaff = pManager->GetStaff(i);
        const int margin = LayoutUnits(staff.staffDistanceLetter) / 2;
        for (int j = 0; j < pStaff->GetMeasureCount(); ++j) {
            CMeasure* pMeasure = pStaff->GetMeasure(j);
            pMeasure->SetParam(CMeasure::PARAM_STAFF_SPACE, LayoutUnits(staff.lineSpacingLetter));
            pMeasure->SetParam(CMeasure::PARAM_SPACE_ABOVE, margin);
            pMeasure->SetParam(CMeasure::PARAM_SPACE_BELOW, margin);
            if (pStaff->IsTablature())
                pMeasure->SetParam(CMeasure::PARAM_LINE_COUNT, 6);
        }
        CMeasure* pFirst = pStaff->GetMeasure(0);
        pStaff->UpdateTrackNameEvent(pTransaction);
        for (const auto& controller : kControllers)
            pTransaction->InsertControlEvent(pFirst, pTransaction->NewObjectId(), 0, 0, controller[0], controller[1]);
    }
    pTransaction->End();
    pScore->RelayoutParts();

    CRozWriter writer;
    if (!pScore->Write(&writer, false))
        return {};
    return std::vector<BYTE>(writer.GetBuffer(), writer.GetBuffer() + writer.GetLength());
}

std::vector<BYTE> ReadFile(const std::string& strPath)
{
    std::ifstream input(strPath, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const bool bCheck = argc == 4 && std::strcmp(argv[1], "--check") == 0;
    if (!bCheck && argc != 3)
        return Usage();
    const char* pszTable = argv[bCheck ? 2 : 1];
    const std::string folder = argv[bCheck ? 3 : 2];
    SystemTemplateTable table;
    ParseSystemTemplates(&table, pszTable, INT_MAX);
    if (table.count == 0) {
        std::fprintf(stderr, "maketemplates: no system templates in %s\n", pszTable);
        return 2;
    }
    int written = 0;
    int differing = 0;
    for (int i = 0; i < table.count; ++i) {
        const SystemTemplate& row = table.templates[size_t(i)];
        const std::string file = row.file.GetString();
        if (file.size() < 4 || file.compare(file.size() - 4, 4, ".tpl") != 0)
            continue; // the custom type is built from its values
        const std::vector<BYTE> bytes = BuildTemplate(row);
        if (bytes.empty()) {
            std::fprintf(stderr, "maketemplates: %s could not be built\n", row.file.GetString());
            return 1;
        }
        const std::string path = folder + "/" + row.file.GetString();
        if (bCheck) {
            if (ReadFile(path) != bytes) {
                std::fprintf(stderr, "maketemplates: %s is not what the generator writes\n", path.c_str());
                ++differing;
            }
        } else {
            std::ofstream output(path, std::ios::binary | std::ios::trunc);
            output.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
            if (!output) {
                std::fprintf(stderr, "maketemplates: cannot write %s\n", path.c_str());
                return 1;
            }
        }
        ++written;
    }
    std::printf("maketemplates: %d templates %s\n", written, bCheck ? "checked" : "written");
    return differing == 0 ? 0 : 1;
}
