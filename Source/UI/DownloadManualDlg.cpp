/*
 * Hands the dialog's ID to CDialog and adds nothing else.
 */
#include "UI/DownloadManualDlg.h"

namespace qv {

CDownloadManualDlg::CDownloadManualDlg(CWnd* pParentWnd) : CDialog(IDD, pParentWnd) {}

CDownloadManualDlg::~CDownloadManualDlg() = default;

} // namespace qv
