// The element tree the MusicXML importer walks: a whole file read with
// Expat into element and attribute nodes, owned by one tree object. Names,
// texts and values are the UTF-8 bytes Expat delivers; element text is the
// concatenation of every piece of character data while the element was the
// innermost open one (white space between children included, never trimmed).
#pragma once

#include "Mac/MacMFC/Strings/CString.h"

#include <cstddef>
#include <functional>
#include <vector>

namespace qv {

class CQVXmlDocument;

class CQVXmlBase {
public:
    // The node joins its tree's node list, which alone deletes it.
    CQVXmlBase(CQVXmlDocument* pTree, const CString& strName);
    CQVXmlBase(const CQVXmlBase&) = delete;
    CQVXmlBase& operator=(const CQVXmlBase&) = delete;
    virtual ~CQVXmlBase() = default;

    CQVXmlDocument* GetTree() const { return m_pTree; }
    // As written in the file, namespace prefix included.
    const CString& GetName() const { return m_strName; }
    bool IsNamed(const char* pszName) const { return m_strName == pszName; }

private:
    CQVXmlDocument* m_pTree;
    CString m_strName;
};

class CQVXmlAttribute;

class CQVXmlElement : public CQVXmlBase {
public:
    // Links itself as the parent's last child (the root when there is none).
    CQVXmlElement(CQVXmlDocument* pTree, CQVXmlElement* pParent, const CString& strName);

    CQVXmlElement* GetParent() const { return m_pParent; }
    CQVXmlElement* GetNextSibling() const { return m_pNextSibling; }
    CQVXmlElement* GetFirstChild() const { return m_pFirstChild; }
    CQVXmlElement* GetLastChild() const { return m_pLastChild; }
    CQVXmlAttribute* GetFirstAttribute() const { return m_pFirstAttribute; }
    CQVXmlAttribute* GetLastAttribute() const { return m_pLastAttribute; }
    int GetChildCount() const { return m_nChildCount; }
    bool HasChildren() const { return m_pFirstChild != nullptr; }
    const CString& GetText() const { return m_strText; }
    void AppendText(const char* pText, int nLength);
    void SetText(const CString& strText) { m_strText = strText; }

    // The value of the first attribute named exactly so; false, and the
    // value left alone, when there is none.
    bool GetAttribute(const char* pszName, CString* pValue) const;

private:
    friend class CQVXmlAttribute;

    CQVXmlElement* m_pParent;
    CQVXmlElement* m_pNextSibling = nullptr;
    CQVXmlElement* m_pFirstChild = nullptr;
    CQVXmlElement* m_pLastChild = nullptr;
    CQVXmlAttribute* m_pFirstAttribute = nullptr;
    CQVXmlAttribute* m_pLastAttribute = nullptr;
    int m_nChildCount = 0;
    CString m_strText;
};

class CQVXmlAttribute : public CQVXmlBase {
public:
    // Appends itself to the element's attribute list.
    CQVXmlAttribute(CQVXmlDocument* pTree, CQVXmlElement* pElement, const CString& strName, const CString& strValue);

    CQVXmlElement* GetElement() const { return m_pElement; }
    const CString& GetValue() const { return m_strValue; }
    CQVXmlAttribute* GetNextAttribute() const { return m_pNextAttribute; }

private:
    CQVXmlElement* m_pElement;
    CString m_strValue;
    CQVXmlAttribute* m_pNextAttribute = nullptr;
};

class CQVXmlDocument {
public:
    CQVXmlDocument() = default;
    CQVXmlDocument(const CQVXmlDocument&) = delete;
    CQVXmlDocument& operator=(const CQVXmlDocument&) = delete;
    ~CQVXmlDocument() { Clear(); }
    // Deletes every node in creation order; the tree is empty after.
    void Clear();

    CQVXmlElement* GetRoot() const { return m_pRoot; }
    void SetRoot(CQVXmlElement* pRoot) { m_pRoot = pRoot; }
    void AddNode(CQVXmlBase* pNode) { m_nodes.push_back(pNode); }
    size_t GetNodeCount() const { return m_nodes.size(); }

private:
    CQVXmlElement* m_pRoot = nullptr;
    std::vector<CQVXmlBase*> m_nodes;
};

// Why a load failed: the line and column (from 1) where the parser met the
// fault, 0 for a fault of no place in the text (the file cannot be opened or
// read), and what the fault is, in English.
struct XmlLoadError {
    int nLine = 0;
    int nColumn = 0;
    CString strMessage;
};

// Reads the named file (UTF-8 name) into the empty tree, in blocks of 1024
// bytes. True when the parser accepted the whole file; false when it cannot
// be opened or read, is not well-formed XML or nests elements deeper than 64
// (the tree may then hold what was read before the fault), and the error,
// when one is asked for, says where and why. No DTD or external entity is
// ever fetched.
bool LoadXmlTree(CQVXmlDocument* pTree, const char* pszFileName, XmlLoadError* pError = nullptr);
// The same over bytes in memory (fed to the parser in the same blocks).
bool LoadXmlTreeFromMemory(CQVXmlDocument* pTree, const void* pData, size_t nSize, XmlLoadError* pError = nullptr);
// The same over the blocks the reader fills (bytes given, 0 at the end, -1
// for a read error); a block it fills short of the size asked for is the
// last one.
bool LoadXmlTreeFromReader(CQVXmlDocument* pTree, const std::function<int(char*, int)>& read,
                           XmlLoadError* pError = nullptr);

} // namespace qv
