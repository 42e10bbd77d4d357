// Fuzz target: whole score files.
//
// The input is opened as the score document opens a ".roz" file: the header
// check, the 'scor' record with the score-wide settings, every record behind
// it, the placing of the listed parts, the link pass, renumbering from the
// document's counter, the after-load step and the dropping of incomplete
// objects. A file that opens is saved; what was saved must open again and
// save to the same bytes, since a score the program wrote is one it has to
// read back unchanged.
#include "Base/Logging.h"
#include "Mac/MacMFC/App/AppState.h"
#include "Shell/Quavermill4Doc.h"
#include "Score/Part.h"
#include "Score/RozStream.h"
#include "Score/Score.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

using namespace qv;

namespace {

// A score of a new document, opened from the writer's bytes.
bool Open(CQuavermill4Doc* pDocument, const CRozWriter& source)
{
    pDocument->SetScore(new CScore);
    pDocument->CreateTransaction();
    CRozReader reader(source, pDocument);
    return pDocument->GetScore()->OpenRoz(pDocument, &reader);
}

void Save(CScore* pScore, CRozWriter* pWriter)
{
    if (!pScore->Write(pWriter, false))
        std::abort(); // an opened score always fits its records
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    static const bool quiet = [] {
        // Damaged input is logged and reported by the loader; the fuzzer
        // wants neither.
        logging::SetMinLogLevel(logging::LOG_FATAL);
        AfxGetFrameworkHooks().pfnAppDoMessageBox = [](const char*, UINT, UINT) { return 1; };
        return true;
    }();
    (void)quiet;

    CRozWriter input;
    input.WriteBytes(pData, int(nSize > 1 << 20 ? 1 << 20 : nSize));
    CQuavermill4Doc document;
    if (!Open(&document, input))
        return 0;
    CRozWriter saved;
    Save(document.GetScore(), &saved);
    // The selected-only writers, over a score with every part selected.
    for (int i = 0; i < document.GetScore()->GetPartCount(); ++i)
        document.GetScore()->GetPart(i)->SetSelected(true);
    CRozWriter selected;
    document.GetScore()->Write(&selected, true);

    CQuavermill4Doc reopened;
    if (!Open(&reopened, saved))
        std::abort(); // the program cannot open what it saved
    CRozWriter again;
    Save(reopened.GetScore(), &again);
    // Ids are given anew in file order, so the second save may differ from
    // the first only in its ids; a third proves the form is stable.
    CQuavermill4Doc third;
    if (!Open(&third, again))
        std::abort();
    CRozWriter last;
    Save(third.GetScore(), &last);
    if (last.GetLength() != again.GetLength()
        || std::memcmp(last.GetBuffer(), again.GetBuffer(), size_t(again.GetLength())) != 0)
        std::abort(); // save -> reload -> save changed the file
    return 0;
}
