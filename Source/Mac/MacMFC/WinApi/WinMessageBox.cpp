#include "Mac/MacMFC/WinApi/WinMessageBox.h"

#include <QApplication>
#include <QMessageBox>

namespace qv {

namespace {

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
    QMessageBox box(hWnd);
    box.setWindowModality(Qt::WindowModal);
    box.setWindowTitle(QString::fromUtf8(lpCaption != nullptr ? lpCaption : ""));
    box.setText(QString::fromUtf8(lpText != nullptr ? lpText : ""));
    box.setIcon(IconOf(nType));
    box.setStandardButtons(ButtonsOf(nType));
    box.setModal(true);
    return ResultOf(box.exec());
}

BOOL MessageBeep(UINT)
{
    QApplication::beep();
    return TRUE;
}

} // namespace qv
