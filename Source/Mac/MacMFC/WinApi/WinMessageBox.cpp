/*
 * Shows a Win32-style message box through QMessageBox. The type value is split by masks into an
 * icon and a button set, the box runs its own event loop, and the pressed Qt button is turned back
 * into a Win32 identifier.
 */
#include "Mac/MacMFC/WinApi/WinMessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

namespace qv {

namespace {

// Looks at the icon bits alone: a type of 0x34 leaves 0x30, the warning icon, whatever its
// buttons.
QMessageBox::Icon IconOf(UINT nType)
{
    switch (nType & MB_ICONMASK) {
    case MB_ICONERROR:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// The same 0x34 leaves 0x04 here, Yes and No. MB_OK and types that are not listed get a single OK
// button.
QMessageBox::StandardButtons ButtonsOf(UINT nType)
{
    switch (nType & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MB_ABORTRETRYIGNORE:
        return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    case MB_YESNOCANCEL:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MB_YESNO:
        return QMessageBox::Yes | QMessageBox::No;
    case MB_RETRYCANCEL:
        return QMessageBox::Retry | QMessageBox::Cancel;
    default:
        return QMessageBox::Ok;
    }
}

int ResultOf(int nButton)
{
    // Qt's button values are not the Win32 ones: Ok is 0x400 there and IDOK is 1.
    switch (nButton) {
    case QMessageBox::Ok:
        return IDOK;
    case QMessageBox::Cancel:
        return IDCANCEL;
    case QMessageBox::Abort:
        return IDABORT;
    case QMessageBox::Retry:
        return IDRETRY;
    case QMessageBox::Ignore:
        return IDIGNORE;
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    default:
        return 0;
    }
}

} // namespace

int MessageBoxA(QWidget* hWnd, const char* lpText, const char* lpCaption, UINT nType)
{
    // The box lives on the heap and is watched: a window closed just before
    // (a dialog whose deletion is still pending) may be the owner, and its
    // deletion inside the box's event loop deletes the box with it.
    QPointer<QMessageBox> pBox = new QMessageBox(hWnd);
    pBox->setWindowModality(Qt::WindowModal);
    pBox->setWindowTitle(QString::fromUtf8(lpCaption != nullptr ? lpCaption : ""));
    pBox->setText(QString::fromUtf8(lpText != nullptr ? lpText : ""));
    pBox->setIcon(IconOf(nType));
    pBox->setStandardButtons(ButtonsOf(nType));
    pBox->setModal(true);
    const int nResult = pBox->exec();
    // Null when the owner's deletion took the box along, and deleting null does nothing.
    delete pBox.data();
    return ResultOf(nResult);
}

BOOL MessageBeep(UINT)
{
    QApplication::beep();
    return TRUE;
}

} // namespace qv
