/*
 * Shows the definition of an expression term while it is typed or picked. OnInitDialog parses the
 * library into m_dictionary, settles the language, fills the combo box and looks the term up; from
 * then on the combo box's signals lead to OnTermChanged and the radio buttons to OnLanguage. The
 * list holds one language, but lookups run over the whole dictionary, so a term keeps its
 * definition when the language changes.
 */
#include "UI/ExpressionDlg.h"

#include "Mac/MacMFC/Dialogs/DataExchange.h"
#include "Mac/MacMFC/Qt/QtWidgets.h"
#include "Mac/MacMFC/Windows/WndHandles.h"

#include "ui_ExpressionDlg.h"

#include <QtCore/QFile>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QRadioButton>

namespace qv {

namespace {

constexpr int kExpressionMaxLine = 1023;
constexpr int kExpressionMinLine = 4;

// The language a section header selects, or -1 for an unknown header.
int LanguageOfHeader(const QString& strHeader)
{
    // The position in this array is the language number, so the order must match the kExpression
    // constants: "@German" is lowered to "@german" and gives 1.
    static const char* const kHeaders[] = {"@italian", "@german", "@french", "@english"};
    const QString strLower = strHeader.toLower();
    for (int i = 0; i < int(std::size(kHeaders)); ++i) {
        if (strLower == QLatin1String(kHeaders[i]))
            return i;
    }
    return -1;
}

} // namespace

// ---------------------------------------------------------------- dictionary

BOOL ParseExpressionLibrary(ExpressionDictionary& dictionary, const char* pszPath)
{
    QFile file(QString::fromUtf8(pszPath));
    if (!file.open(QIODevice::ReadOnly))
        return TRUE;
    const QString strText = QString::fromLatin1(file.readAll());
    int nLanguage = kExpressionItalian;
    for (QStringView line : QStringView(strText).split(u'\n')) {
        // A line beyond the format's length keeps its first part; the rest
        // of it is dropped, so reading always goes on with the next line.
        const QString strLine = line.left(kExpressionMaxLine).trimmed().toString();
        // The length is taken after trimming, which also drops the '\r' of a CRLF line end; "a|b"
        // has 3 characters and is skipped.
        if (strLine.size() < kExpressionMinLine)
            continue;
        // An unknown header leaves the current language in force, and no header becomes an entry.
        if (strLine.startsWith(u'@')) {
            const int nHeader = LanguageOfHeader(strLine);
            if (nHeader >= 0)
                nLanguage = nHeader;
            continue;
        }
        ExpressionEntry entry;
        entry.nLanguage = nLanguage;
        // Only the first bar splits: "a|b|c" gives the term "a" and the definition "b|c". Without
        // a bar the term stays empty and the whole line is the definition.
        const qsizetype nBar = strLine.indexOf(u'|');
        if (nBar >= 0) {
            entry.strTerm = CString(strLine.left(nBar));
            entry.strDefinition = CString(strLine.mid(nBar + 1));
        } else {
            entry.strDefinition = CString(strLine);
        }
        dictionary.Entries().push_back(std::move(entry));
    }
    return TRUE;
}

void ExpressionDictionary::FillCombo(CComboBox* pCombo, int nLanguage) const
{
    // The list's texts go to the widget itself: its edit text stays.
    auto* pWidget = pCombo != nullptr ? qobject_cast<QComboBox*>(pCombo->GetSafeHwnd()) : nullptr;
    if (pWidget == nullptr)
        return;
    // Refilling changes the index and the edit text; with signals blocked, OnTermChanged does not
    // run on a half-filled list. The first item added would become the edit text, hence the saving
    // and restoring of strTyped.
    const QSignalBlocker blocker(pWidget);
    const QString strTyped = pWidget->currentText();
    pWidget->clear();
    for (const ExpressionEntry& entry : m_entries) {
        if (entry.nLanguage == nLanguage)
            pWidget->addItem(entry.strTerm.ToQString());
    }
    pWidget->setEditText(strTyped);
}

// A linear search, so of two equal terms the earlier in the file wins, whatever its language. The
// result points into m_entries and holds only until the vector changes.
const ExpressionEntry* ExpressionDictionary::Find(const CString& strTerm) const
{
    for (const ExpressionEntry& entry : m_entries) {
        if (entry.strTerm.CompareNoCase(strTerm) == 0)
            return &entry;
    }
    return nullptr;
}

CString ExpressionDictionary::FindDefinition(const CString& strTerm) const
{
    const ExpressionEntry* pEntry = Find(strTerm);
    return pEntry != nullptr ? pEntry->strDefinition : CString();
}

int ExpressionDictionary::FindLanguage(const CString& strTerm) const
{
    const ExpressionEntry* pEntry = Find(strTerm);
    return pEntry != nullptr ? pEntry->nLanguage : kExpressionItalian;
}

// ---------------------------------------------------------------- dialog

CExpressionDlg::CExpressionDlg(CWnd* pParentWnd) : CDialog(IDD, pParentWnd)
{
    RegisterFormFactory<Ui::CExpressionDlg>([this](Ui::CExpressionDlg& ui, QVQtDialog*) {
        SetControlID(ui.combo1, IDC_TERM, kKindEditComboBox);
        // The ids run on from IDC_ITALIAN so that the index exchanged by DDX_Radio is the language
        // number: IDC_ITALIAN + 2 gives 2, French.
        SetControlID(ui.radio1, IDC_ITALIAN, 0);
        SetControlID(ui.radio2, IDC_ITALIAN + 1, 0);
        SetControlID(ui.radio3, IDC_ITALIAN + 2, 0);
        SetControlID(ui.radio4, IDC_ITALIAN + 3, 0);
        SetControlID(ui.definition, IDC_DEFINITION, 0);
        QObject::connect(ui.combo1, &QComboBox::editTextChanged, this, [this] { OnTermChanged(); });
        QObject::connect(ui.combo1, qOverload<int>(&QComboBox::currentIndexChanged), this,
                         [this] { OnTermSelChanged(); });
        for (QRadioButton* pButton : {ui.radio1, ui.radio2, ui.radio3, ui.radio4})
            QObject::connect(pButton, &QRadioButton::clicked, this, [this] { OnLanguage(); });
    });
}

CExpressionDlg::~CExpressionDlg()
{
    DestroyWindow();
}

// DDX_Radio writes through this reference, so a click changes the choice at once and Cancel does
// not bring the old one back.
int& CExpressionDlg::ChosenLanguage()
{
    static int s_nLanguage = kExpressionItalian;
    return s_nLanguage;
}

void CExpressionDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TERM, m_combo);
    DDX_CBString(pDX, IDC_TERM, m_strTerm);
    DDX_Radio(pDX, IDC_ITALIAN, ChosenLanguage());
    DDX_Text(pDX, IDC_DEFINITION, m_strDefinition);
    DDX_Control(pDX, IDC_DEFINITION, m_definition);
}

BOOL CExpressionDlg::OnInitDialog()
{
    if (!CDialog::OnInitDialog())
        return FALSE;
    // Parsing appends, so without this a second opening of the same object would double the
    // entries.
    m_dictionary.Entries().clear();
    ParseExpressionLibrary(m_dictionary, kLibraryPath);
    // A term given by the opener overrides the remembered language; one not in the dictionary
    // selects Italian.
    if (!m_strTerm.IsEmpty())
        ChosenLanguage() = m_dictionary.FindLanguage(m_strTerm);
    if (m_combo.GetSafeHwnd() == nullptr)
        m_combo.Attach(GetDialogWidget()->GetForm<Ui::CExpressionDlg>()->combo1);
    m_dictionary.FillCombo(&m_combo, ChosenLanguage());
    UpdateData(FALSE);
    OnTermChanged();
    return TRUE;
}

void CExpressionDlg::OnLanguage()
{
    UpdateData(TRUE);
    {
        const QSignalBlocker blocker(m_combo.GetSafeHwnd());
        m_dictionary.FillCombo(&m_combo, ChosenLanguage());
    }
    UpdateData(FALSE);
}

void CExpressionDlg::OnTermChanged()
{
    // Only the label is written: the field being typed in keeps its caret.
    UpdateData(TRUE);
    m_strDefinition = m_dictionary.FindDefinition(m_strTerm);
    SetDlgItemText(IDC_DEFINITION, m_strDefinition);
}

void CExpressionDlg::OnTermSelChanged()
{
    OnTermChanged();
}

} // namespace qv
