// Fuzz target: bytes as a compressed MusicXML file (.mxl).
//
// The bytes are opened as a zip archive from memory through libzip, as the
// open of a ".mxl" file opens it: its META-INF/container.xml (or its only
// score entry) names the score, which is uncompressed block by block into
// the XML element tree; the tree that loads is imported into a new score.
#include "Base/Logging.h"
#include "IO/MusicXML_Import/MusicXmlImporter.h"
#include "IO/MusicXML_Import/XmlTree.h"
#include "IO/MusicXmlContainer.h"
#include "Score/Operations/Transaction.h"
#include "Score/Score.h"

#include <cstddef>
#include <cstdint>

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    static const bool quiet = [] {
        logging::SetMinLogLevel(logging::LOG_FATAL);
        return true;
    }();
    (void)quiet;

    CQVXmlDocument tree;
    XmlLoadError error;
    if (!LoadMusicXmlArchiveFromMemory(&tree, pData, nSize, &error) || tree.GetRoot() == nullptr) {
        // A refused archive always says why.
        if (error.strMessage.IsEmpty())
            __builtin_trap();
        return 0;
    }
    CScore score;
    CTransaction transaction(nullptr, nullptr, nullptr);
    transaction.SetScoreOverride(&score);
    CMusicXmlImporter importer(&score);
    importer.ImportTree(&transaction, &tree);
    return 0;
}
