#include "IO/MusicXML_Import/XmlTree.h"

#include <expat.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>

namespace qv {

CQVXmlBase::CQVXmlBase(CQVXmlDocument* pTree, const CString& strName)
    : m_pTree(pTree)
    , m_strName(strName)
{
    pTree->AddNode(this);
}

CQVXmlElement::CQVXmlElement(CQVXmlDocument* pTree, CQVXmlElement* pParent, const CString& strName)
    : CQVXmlBase(pTree, strName)
    , m_pParent(pParent)
{
    if (pParent == nullptr)
        return;
    if (pParent->m_pLastChild != nullptr)
        pParent->m_pLastChild->m_pNextSibling = this;
    else
        pParent->m_pFirstChild = this;
    pParent->m_pLastChild = this;
    ++pParent->m_nChildCount;
}

void CQVXmlElement::AppendText(const char* pText, int nLength)
{
    m_strText += CString(pText, nLength);
}

bool CQVXmlElement::GetAttribute(const char* pszName, CString* pValue) const
{
    for (const CQVXmlAttribute* pAttribute = m_pFirstAttribute; pAttribute != nullptr;
         pAttribute = pAttribute->GetNextAttribute()) {
        if (pAttribute->IsNamed(pszName)) {
            *pValue = pAttribute->GetValue();
            return true;
        }
    }
    return false;
}

CQVXmlAttribute::CQVXmlAttribute(CQVXmlDocument* pTree, CQVXmlElement* pElement, const CString& strName,
                                 const CString& strValue)
    : CQVXmlBase(pTree, strName)
    , m_pElement(pElement)
    , m_strValue(strValue)
{
    if (pElement->m_pLastAttribute != nullptr)
        pElement->m_pLastAttribute->m_pNextAttribute = this;
    else
        pElement->m_pFirstAttribute = this;
    pElement->m_pLastAttribute = this;
}

void CQVXmlDocument::Clear()
{
    for (CQVXmlBase* pNode : m_nodes)
        delete pNode;
    m_nodes.clear();
    m_nodes.shrink_to_fit();
    m_pRoot = nullptr;
}

namespace {

constexpr int kBlockSize = 1024;

// The deepest nesting of elements a document may have. The deepest paths of
// MusicXML are nine elements long (for example score-partwise, part, measure, direction,
// direction-type, metronome, metronome-note, metronome-tuplet, normal-type);
// 64 leaves room for any program's extension elements. A document nested
// deeper is no MusicXML: it is refused as it is parsed, before its tree is
// built, so that millions of nested elements cost neither the memory of
// their nodes nor the time of the parse.
constexpr std::size_t kMaxDepth = 64;

// The parser's user data: the tree being built and the open elements,
// innermost last. Text is gathered per open element and handed over when
// the element closes, so that a long text is not copied piece by piece.
struct ParseContext {
    CQVXmlDocument* pTree = nullptr;
    XML_Parser parser = nullptr;
    // Expat may still deliver a few callbacks after a stop; they are ignored.
    bool bStopped = false;
    struct Open {
        CQVXmlElement* pElement;
        std::string text;
    };
    std::vector<Open> stack;

    // Elements still open after a fault keep what text they had.
    void FlushOpenTexts()
    {
        for (Open& open : stack) {
            if (!open.text.empty())
                open.pElement->AppendText(open.text.data(), int(open.text.size()));
        }
        stack.clear();
    }
};

void XMLCALL OnStartElement(void* pUserData, const XML_Char* pszName, const XML_Char** ppAttributes)
{
    auto* pContext = static_cast<ParseContext*>(pUserData);
    if (pContext->bStopped)
        return;
    if (pContext->stack.size() >= kMaxDepth) {
        // Stopping makes XML_Parse return an error: the load fails.
        pContext->bStopped = true;
        XML_StopParser(pContext->parser, XML_FALSE);
        return;
    }
    CQVXmlElement* pParent = pContext->stack.empty() ? nullptr : pContext->stack.back().pElement;
    auto* pElement = new CQVXmlElement(pContext->pTree, pParent, CString(pszName));
    if (pParent == nullptr && pContext->pTree->GetRoot() == nullptr)
        pContext->pTree->SetRoot(pElement);
    pContext->stack.push_back({pElement, {}});
    for (int i = 0; ppAttributes[i] != nullptr && ppAttributes[i + 1] != nullptr; i += 2)
        new CQVXmlAttribute(pContext->pTree, pElement, CString(ppAttributes[i]), CString(ppAttributes[i + 1]));
}

void XMLCALL OnEndElement(void* pUserData, const XML_Char*)
{
    auto* pContext = static_cast<ParseContext*>(pUserData);
    if (pContext->bStopped || pContext->stack.empty())
        return;
    ParseContext::Open& open = pContext->stack.back();
    if (!open.text.empty())
        open.pElement->AppendText(open.text.data(), int(open.text.size()));
    pContext->stack.pop_back();
}

void XMLCALL OnCharacterData(void* pUserData, const XML_Char* pText, int nLength)
{
    auto* pContext = static_cast<ParseContext*>(pUserData);
    if (!pContext->bStopped && !pContext->stack.empty() && nLength > 0)
        pContext->stack.back().text.append(pText, size_t(nLength));
}

// Records the fault when an error is asked for; false, for the caller to
// return.
bool SetLoadError(XmlLoadError* pError, const char* pszMessage, int nLine = 0, int nColumn = 0)
{
    if (pError != nullptr) {
        pError->nLine = nLine;
        pError->nColumn = nColumn;
        pError->strMessage = pszMessage != nullptr ? pszMessage : "unknown fault";
    }
    return false;
}

// Feeds the blocks that pRead delivers (bytes read, 0 at the end, -1 on a
// read error) to a parser that fetches nothing from outside the input.
bool ParseBlocks(CQVXmlDocument* pTree, const std::function<int(char*, int)>& read, XmlLoadError* pError)
{
    std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(XML_ParserCreate(nullptr), XML_ParserFree);
    if (!parser)
        return SetLoadError(pError, "no memory for the parser");
    ParseContext context;
    context.pTree = pTree;
    context.parser = parser.get();
    XML_SetUserData(parser.get(), &context);
    XML_SetElementHandler(parser.get(), OnStartElement, OnEndElement);
    XML_SetCharacterDataHandler(parser.get(), OnCharacterData);
    // No parameter entities and no external entity handler: a document type
    // that names a URL or a file is never followed.
    XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);

    // A block shorter than the block size is the final one; a source that
    // ends exactly at a block boundary gives an empty final block.
    char buffer[kBlockSize];
    bool bResult = false;
    for (;;) {
        const int nRead = read(buffer, kBlockSize);
        if (nRead < 0) {
            SetLoadError(pError, "the file could not be read to its end");
            break;
        }
        const bool bFinal = nRead < kBlockSize;
        if (XML_Parse(parser.get(), buffer, nRead, bFinal ? XML_TRUE : XML_FALSE) == XML_STATUS_ERROR) {
            // The place of the fault in the text: Expat counts lines from 1
            // and columns from 0.
            SetLoadError(pError,
                         context.bStopped ? "elements are nested too deeply"
                                          : XML_ErrorString(XML_GetErrorCode(parser.get())),
                         int(XML_GetCurrentLineNumber(parser.get())),
                         int(XML_GetCurrentColumnNumber(parser.get())) + 1);
            break;
        }
        if (bFinal) {
            bResult = true;
            break;
        }
    }
    context.FlushOpenTexts();
    return bResult;
}

} // namespace

bool LoadXmlTree(CQVXmlDocument* pTree, const char* pszFileName, XmlLoadError* pError)
{
    if (pTree == nullptr || pszFileName == nullptr)
        return SetLoadError(pError, "no file named");
    // Only a regular file is a document: a folder cannot be read, and a FIFO
    // or a device might never end. O_NONBLOCK keeps the open of a FIFO from
    // waiting for a writer; the file is looked at before it is read.
    const int fd = ::open(pszFileName, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return SetLoadError(pError, std::strerror(errno));
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)
        || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return SetLoadError(pError, "not a regular file");
    }
    std::unique_ptr<std::FILE, decltype(&std::fclose)> file(::fdopen(fd, "rb"), std::fclose);
    if (!file) {
        ::close(fd);
        return SetLoadError(pError, std::strerror(errno));
    }
    return ParseBlocks(pTree, [&file](char* pBuffer, int nSize) -> int {
        const size_t n = std::fread(pBuffer, 1, size_t(nSize), file.get());
        if (n < size_t(nSize) && std::ferror(file.get()))
            return -1;
        return int(n);
    }, pError);
}

bool LoadXmlTreeFromMemory(CQVXmlDocument* pTree, const void* pData, size_t nSize, XmlLoadError* pError)
{
    if (pTree == nullptr || (pData == nullptr && nSize != 0))
        return SetLoadError(pError, "no data");
    const auto* pBytes = static_cast<const char*>(pData);
    size_t offset = 0;
    return ParseBlocks(pTree, [&](char* pBuffer, int nBlock) -> int {
        const size_t n = std::min(size_t(nBlock), nSize - offset);
        if (n > 0)
            std::memcpy(pBuffer, pBytes + offset, n);
        offset += n;
        return int(n);
    }, pError);
}

bool LoadXmlTreeFromReader(CQVXmlDocument* pTree, const std::function<int(char*, int)>& read, XmlLoadError* pError)
{
    if (pTree == nullptr || !read)
        return SetLoadError(pError, "no data");
    return ParseBlocks(pTree, read, pError);
}

} // namespace qv
