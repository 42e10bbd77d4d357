/*
 * Holds the helpers with which page constructors tag widgets and connect signals. The page keeps
 * the dialog pointer without owning it. When it is null, widgets still get their ids, but the
 * connections that would call the dialog are left out.
 */
#include "UI/Properties/PropertiesPage.h"

#include "UI/Properties/DialogPropertiesManager.h"

#include "Mac/MacMFC/Controls/ProgressSliderSpin.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Mac/MacMFC/Windows/Wnd.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>

namespace qv {

QVQtPropertiesPage::QVQtPropertiesPage(CDialogPropertiesManager* pDialog, QWidget* pParent)
    : QWidget(pParent), m_pDialog(pDialog)
{
}

QVQtPropertiesPage::~QVQtPropertiesPage() = default;

bool QVQtPropertiesPage::SelectLanguage(const CString&)
{
    // False tells the caller that this page has no language list; the name is not looked at.
    return false;
}

bool QVQtPropertiesPage::GetSelectedLanguage(CString&) const
{
    return false;
}

void QVQtPropertiesPage::Tag(QWidget* pWidget, int nID)
{
    CWnd::SetControlID(pWidget, nID, 0);
}

void QVQtPropertiesPage::TagSpinEdit(QVQtSpinBox* pSpin, PropertyId nId)
{
    Tag(pSpin->GetBuddyEdit(), int(nId));
    Tag(pSpin, int(nId) + 1);
}

void QVQtPropertiesPage::TagSpinEdit(QSpinBox* pSpin, QLineEdit* pEdit, PropertyId nId)
{
    Tag(pEdit, int(nId));
    Tag(pSpin, int(nId) + 1);
    // Only later changes are copied, not the text present when connecting. The copied text
    // includes the spin box's prefix and suffix.
    connect(pSpin, &QSpinBox::textChanged, pEdit, &QLineEdit::setText, Qt::DirectConnection);
}

void QVQtPropertiesPage::TagColour(QAbstractButton* pButton, QWidget* pSwatch, PropertyId nId)
{
    Tag(pButton, int(nId));
    Tag(pSwatch, int(nId) + CPropertyRegistry::kDependentIdBit);
    ConnectCommand(pButton, nId);
}

void QVQtPropertiesPage::ConnectCommand(QAbstractButton* pButton, PropertyId nId)
{
    if (m_pDialog == nullptr)
        return;
    CDialogPropertiesManager* pDialog = m_pDialog;
    // With the page as context object, Qt drops the connection when the page is destroyed.
    connect(pButton, &QAbstractButton::clicked, this, [pDialog, nId] { pDialog->OnPropertyCommand(UINT(nId)); },
            Qt::DirectConnection);
}

void QVQtPropertiesPage::TagSlider(QSlider* pSlider, QLabel* pValueLabel, PropertyId nId)
{
    Tag(pSlider, int(nId));
    Tag(pValueLabel, int(nId) + 1);
    if (m_pDialog == nullptr)
        return;
    CDialogPropertiesManager* pDialog = m_pDialog;
    connect(
        pSlider, &QSlider::valueChanged, this,
        [pDialog, nId] {
            // The slider is looked up by id on each move, and a move does nothing when the dialog
            // finds no such control.
            if (CWnd* pSliderWnd = pDialog->GetDlgItem(int(nId)))
                pDialog->UpdateSliderLabel(dynamic_cast<CSliderCtrl*>(pSliderWnd));
        },
        Qt::DirectConnection);
}

} // namespace qv
