// The message box with a check box under its text ("Do not display this
// dialog box in the future"). It looks and answers like a Win32 message box:
// the type's low four bits pick the buttons, bits 4 to 7 the icon, and the
// result is the id of the pressed button (IDOK 1 ... IDNO 7). The box stores
// nothing: it hands the check state back, and the caller keeps it, as a rule
// in a boolean application property that says whether to show the box again.
// GUI thread only (modal).
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"
#include "Mac/MacMFC/Strings/CString.h"

namespace Ui {
class CCheckedMessageBox;
}

namespace qv {

class CCheckedMessageBox : public CDialog, public CCheckedMessageBoxIds {
    Q_OBJECT
public:
    // The caption id that stands for the product title.
    static constexpr int kProductTitleId = 0xE000;

    explicit CCheckedMessageBox(CWnd* pParentWnd = nullptr);
    ~CCheckedMessageBox() override;

    // Each show operation prepares the box and runs it; the result is
    // DoModal's. Standard captions of the button set.
    int Show(const char* pszCaption, const char* pszMessage, const char* pszCheckText, int nType, int nCheck);
    int ShowById(int nCaptionId, int nMessageId, int nCheckTextId, int nType, int nCheck);
    // Two buttons of the given captions (Yes and No answers), no check box,
    // the warning icon; the check state stays as it was.
    int ShowYesNo(int nCaptionId, const char* pszMessage, int nFirstId, int nSecondId);
    // Buttons of the captions given by string id: with the second and third
    // the Yes/No/Cancel set, with only the second the Yes/No set, without the
    // second a lone OK. nExtraType adds the icon bits.
    int ShowCustom(int nCaptionId, int nMessageId, int nCheckTextId, int nFirstId, int nSecondId, int nThirdId,
                   int nExtraType, int nCheck, int nDefaultButton);

    // -1 at once, showing nothing, when no show operation prepared the box.
    int DoModal() override;
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // The first button.
    void OnOK() override;
    // The second button, Escape and the window's close button; a box with
    // only an OK button stays open.
    void OnCancel() override;
    // The third button (Abort/Retry/Ignore and Yes/No/Cancel only).
    virtual void OnThirdButton();
    void OnShowWindow(BOOL bShow, UINT nStatus) override;
    BOOL DestroyWindow() override;

    Ui::CCheckedMessageBox* Form() const;

    int m_nCheck = 0;
    int m_nDefaultButton = -1;

protected:
    friend int CheckedMessageBoxText(int, int, int, const char*, const char*, const char*, int*);

    // Prepares custom captions from texts (null: no such button); the set
    // follows from which buttons are given.
    void PrepareCustom(const CString& strCaption, const CString& strMessage, const CString& strCheckText,
                       const char* pszFirst, const char* pszSecond, const char* pszThird, int nExtraType, int nCheck);
    void EndWithButton(int nButton);
    // The result of the first, second or third button (1..3) for the set.
    int ResultOf(int nButton) const;
    int ButtonSet() const;

    bool m_bPrepared = false;
    bool m_bShowCheckBox = true;
    CString m_strCaption;
    CString m_strMessage;
    CString m_strCheckText;
    int m_nType = 0;
    bool m_bCustomCaptions = false;
    CString m_strButtons[3];
};

// The caption of a string id, with 0xE000 giving the product title.
CString LoadMessageBoxCaption(int nCaptionId);

// A box of the main window (or of pParent) with standard captions. The check
// box starts as *pCheck, or checked without a pointer; the state is written
// back through the pointer.
int CheckedMessageBox(int nCaptionId, int nMessageId, int nCheckTextId, int nType, int* pCheck,
                      CWnd* pParent = nullptr);
// Custom captions from string ids (see ShowCustom); the default button is the
// one named.
int CheckedMessageBoxEx(int nCaptionId, int nMessageId, int nCheckTextId, int nFirstId, int nSecondId, int nThirdId,
                        int nExtraType, int* pCheck, int nDefaultButton);
// Custom captions as UTF-8 texts, null for a missing button.
int CheckedMessageBoxText(int nCaptionId, int nMessageId, int nCheckTextId, const char* pszFirst,
                          const char* pszSecond, const char* pszThird, int* pCheck);

} // namespace qv
