// "Expression": the words of an expression mark, typed or picked from the
// built-in dictionary of musical expressions (Italian, German, French and
// English terms), with the definition of the term shown as it is typed.
// The dictionary is the Latin-1 text ":/expressions.mdt", read each time the
// dialog opens: "@language" lines start a section, every other line is a
// term, '|' and its definition. GUI thread only.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Controls/ComboBox.h"
#include "Mac/MacMFC/Controls/StaticTabTree.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"
#include "Score/Pagging/ObjectPromptFields.h"

#include <vector>

namespace qv {

// Languages of the dictionary's sections.
inline constexpr int kExpressionItalian = 0;
inline constexpr int kExpressionGerman = 1;
inline constexpr int kExpressionFrench = 2;
inline constexpr int kExpressionEnglish = 3;

struct ExpressionEntry {
    int nLanguage = kExpressionItalian;
    CString strTerm;       // UTF-8
    CString strDefinition; // UTF-8
};

class ExpressionDictionary {
public:
    std::vector<ExpressionEntry>& Entries() { return m_entries; }
    const std::vector<ExpressionEntry>& Entries() const { return m_entries; }

    // The terms of the language in file order, in place of the list's items.
    void FillCombo(CComboBox* pCombo, int nLanguage) const;
    // The definition of the first entry of any language whose term is the
    // text, ASCII letters compared without case; empty when none.
    CString FindDefinition(const CString& strTerm) const;
    // The language of that entry; Italian when none.
    int FindLanguage(const CString& strTerm) const;

private:
    const ExpressionEntry* Find(const CString& strTerm) const;

    std::vector<ExpressionEntry> m_entries;
};

// Appends the entries of the file to the dictionary. A file that cannot be
// opened gives none. A line longer than 1023 characters keeps its first
// 1023. FALSE only when the text cannot be read at all.
BOOL ParseExpressionLibrary(ExpressionDictionary& dictionary, const char* pszPath);

class CExpressionDlg : public CDialog, public CExpressionDlgIds, public ExpressionFields {
    Q_OBJECT
public:
    static constexpr const char* kLibraryPath = ":/expressions.mdt";

    explicit CExpressionDlg(CWnd* pParentWnd = nullptr);
    ~CExpressionDlg() override;

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    // Another language: its terms are listed, the typed text stays.
    virtual void OnLanguage();
    // The definition of the text typed or picked.
    virtual void OnTermChanged();
    virtual void OnTermSelChanged();

    const ExpressionDictionary& GetDictionary() const { return m_dictionary; }
    // The language chosen last, kept while the program runs.
    static int& ChosenLanguage();

    CString m_strDefinition;

private:
    ExpressionDictionary m_dictionary;
    CComboBox m_combo;
    CStatic m_definition;
};

} // namespace qv
