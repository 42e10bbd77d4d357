/*
 * Edits the header texts of a part's first page with their fonts and colours. Texts and boxes
 * travel through DoDataExchange, while the font and colour buttons write straight into the fields
 * as soon as their own dialog ends with OK. The title's and the composer's colour can each be
 * changed from the font dialog or the colour dialog, and both work on the same field.
 */
#include "UI/FirstPageDlg.h"

#include "Mac/MacMFC/Dialogs/CommonDialogs.h"
#include "Mac/MacMFC/Dialogs/DataExchange.h"
#include "Mac/MacMFC/Windows/WndHandles.h"

#include "ui_FirstPageDlg.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace qv {

namespace {

// Screen fonts, effects, TrueType only.
constexpr DWORD kFirstPageFontFlags = 0x40101;

} // namespace

CFirstPageDlg::CFirstPageDlg(CWnd* pParentWnd) : CDialog(IDD, pParentWnd)
{
    RegisterFormFactory<Ui::CFirstPageDlg>([this](Ui::CFirstPageDlg& ui, QVQtDialog*) {
        SetControlID(ui.checkBoxTitle, IDC_TITLE_CHECK, kKindCheckBox);
        SetControlID(ui.checkBoxComposer, IDC_COMPOSER_CHECK, kKindCheckBox);
        SetControlID(ui.checkBoxPartName, IDC_PART_NAME_CHECK, kKindCheckBox);
        SetControlID(ui.lineEditTitle, IDC_TITLE, kKindEdit);
        SetControlID(ui.lineEditComposer, IDC_COMPOSER, kKindEdit);
        SetControlID(ui.lineEditPartName, IDC_PART_NAME, kKindEdit);
        SetControlID(ui.btnTitleFont, IDC_TITLE_FONT, kKindButton);
        SetControlID(ui.btnTitleColor, IDC_TITLE_COLOR, kKindButton);
        SetControlID(ui.btnComposerFont, IDC_COMPOSER_FONT, kKindButton);
        SetControlID(ui.btnComposerColor, IDC_COMPOSER_COLOR, kKindButton);
        const std::pair<QLineEdit*, int> edits[] = {
            {ui.lineEditTitle, IDC_TITLE}, {ui.lineEditComposer, IDC_COMPOSER}, {ui.lineEditPartName, IDC_PART_NAME}};
        // nId is copied by an init-capture because the array lives only while this function runs,
        // and before C++20 a structured binding cannot be captured by its plain name.
        for (const auto& [pEdit, nId] : edits)
            QObject::connect(pEdit, &QLineEdit::textChanged, this, [this, nId = nId] { OnTextChanged(nId); });
        QObject::connect(ui.btnTitleFont, &QPushButton::clicked, this, [this] { OnTitleFont(); });
        QObject::connect(ui.btnTitleColor, &QPushButton::clicked, this, [this] { OnTitleColor(); });
        QObject::connect(ui.btnComposerFont, &QPushButton::clicked, this, [this] { OnComposerFont(); });
        QObject::connect(ui.btnComposerColor, &QPushButton::clicked, this, [this] { OnComposerColor(); });
    });
}

CFirstPageDlg::~CFirstPageDlg() = default;

void CFirstPageDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // The boxes come after the edits: should filling an edit emit textChanged, a one-character
    // title would tick its box, and the stored state then still wins.
    DDX_Text(pDX, IDC_TITLE, m_strTitle);
    DDX_Text(pDX, IDC_COMPOSER, m_strComposer);
    DDX_Text(pDX, IDC_PART_NAME, m_strPartName);
    DDX_Check(pDX, IDC_TITLE_CHECK, m_bTitle);
    DDX_Check(pDX, IDC_COMPOSER_CHECK, m_bComposer);
    DDX_Check(pDX, IDC_PART_NAME_CHECK, m_bPartName);
}

// The length tested is that after the change, so cutting "ab" down to "a" ticks the box too.
void CFirstPageDlg::OnTextChanged(int nId)
{
    auto* pEdit = qobject_cast<QLineEdit*>(GetDlgItem(nId) != nullptr ? GetDlgItem(nId)->GetSafeHwnd() : nullptr);
    // The box is found by its distance from the edit, so the three pairs of ids must lie equally
    // far apart. A missing control gives null and nothing is ticked.
    CWnd* pBox = GetDlgItem(nId - (IDC_TITLE - IDC_TITLE_CHECK));
    auto* pCheck = qobject_cast<QCheckBox*>(pBox != nullptr ? pBox->GetSafeHwnd() : nullptr);
    // Clearing a field leaves its box as it is.
    if (pEdit != nullptr && pCheck != nullptr && pEdit->text().size() == 1)
        pCheck->setChecked(true);
}

void CFirstPageDlg::ChooseFont(LOGFONT* pFont, COLORREF* pColor)
{
    CFontDialog dialog(pFont, kFirstPageFontFlags, nullptr, nullptr);
    // The constructor takes no colour, so it is set before DoModal. The font is not copied back
    // here, since the dialog is built on the caller's LOGFONT.
    dialog.m_cf.rgbColors = *pColor;
    if (dialog.DoModal() == IDOK)
        *pColor = dialog.m_cf.rgbColors;
}

void CFirstPageDlg::ChooseColor(COLORREF* pColor)
{
    CColorDialog dialog(*pColor);
    if (dialog.DoModal() == IDOK)
        *pColor = dialog.GetColor();
}

void CFirstPageDlg::OnComposerFont()
{
    ChooseFont(&m_composerFont, &m_composerColor);
}

void CFirstPageDlg::OnTitleFont()
{
    ChooseFont(&m_titleFont, &m_titleColor);
}

void CFirstPageDlg::OnComposerColor()
{
    ChooseColor(&m_composerColor);
}

void CFirstPageDlg::OnTitleColor()
{
    ChooseColor(&m_titleColor);
}

} // namespace qv
