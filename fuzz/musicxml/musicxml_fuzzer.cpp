// Fuzz target: bytes into the XML element tree, the tree into a score.
//
// The input is read as a MusicXML file in the blocks the loader feeds to
// Expat; whatever tree results is walked node by node and then imported
// into a new score, so that damaged and hostile documents reach every
// reader of the import.
#include "Base/Logging.h"
#include "IO/MusicXML_Import/MusicXmlImporter.h"
#include "IO/MusicXML_Import/XmlTree.h"
#include "Score/Operations/Transaction.h"
#include "Score/Score.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace qv;

namespace {

// Touches every node the way a reader does (names, texts, attributes),
// depth first without recursion: the nesting is the input's.
size_t Walk(const CQVXmlElement* pRoot)
{
    size_t n = 0;
    std::vector<const CQVXmlElement*> pending{pRoot};
    while (!pending.empty()) {
        const CQVXmlElement* p = pending.back();
        pending.pop_back();
        n += size_t(p->GetText().GetLength()) + size_t(p->GetChildCount());
        CString value;
        if (p->GetAttribute("id", &value))
            n += size_t(value.GetLength());
        for (const CQVXmlElement* pChild = p->GetFirstChild(); pChild != nullptr; pChild = pChild->GetNextSibling())
            pending.push_back(pChild);
    }
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    static const bool quiet = [] {
        logging::SetMinLogLevel(logging::LOG_FATAL);
        return true;
    }();
    (void)quiet;

    CQVXmlDocument tree;
    LoadXmlTreeFromMemory(&tree, pData, nSize);
    if (tree.GetRoot() == nullptr)
        return 0;
    Walk(tree.GetRoot());
    // What a damaged file left in the tree is imported too: the importer
    // must cope with any tree, not only complete ones.
    CScore score;
    CTransaction transaction(nullptr, nullptr, nullptr);
    transaction.SetScoreOverride(&score);
    CMusicXmlImporter importer(&score);
    importer.ImportTree(&transaction, &tree);
    return 0;
}
