/*
 * Keeps the list of document templates and applies application-wide operations to it: saving,
 * closing and counting documents, and prompting for a file name. Templates are added one at a
 * time, or moved over from a static waiting list when AddDocTemplate receives null. The prompt
 * collects the templates' filter strings in a NUL-separated raw form, reduces that to the names Qt
 * should list, and shows the request through the same runner as the program's other file choosers.
 */
#include "Mac/MacMFC/Document/DocManager.h"

#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/Document/DocTemplate.h"
#include "Mac/MacMFC/Document/Document.h"
#include "Mac/MacMFC/Dialogs/FileDialog.h"

#include <QApplication>
#include <QStandardPaths>

#include <string>

namespace qv {

namespace {

// Appends one template's entry to a raw filter: its filter name, a NUL, its
// extensions as patterns ("*.a;*.b") and a NUL. Templates without a filter
// name or extensions add nothing.
void AppendFilterEntry(std::string& filter, const CDocTemplate& docTemplate)
{
    CString strFilterName;
    CString strExtensions;
    // Both strings are checked before anything is appended, so a template that is left out leaves
    // no half entry in the filter.
    if (!docTemplate.GetDocString(strFilterName, CDocTemplate::filterName) || strFilterName.IsEmpty()
        || !docTemplate.GetDocString(strExtensions, CDocTemplate::filterExt) || strExtensions.IsEmpty())
        return;

    filter.append(strFilterName.GetString(), size_t(strFilterName.GetLength()));
    filter.push_back('\0');
    CString strToken;
    for (int i = 0; AfxExtractSubString(strToken, strExtensions, i, ';'); ++i) {
        if (strToken.IsEmpty())
            continue;
        // Only the star is added, so each extension must bring its own dot: ".mid;.rmi" becomes
        // "*.mid;*.rmi;" before the last semicolon is replaced.
        filter.push_back('*');
        filter.append(strToken.GetString(), size_t(strToken.GetLength()));
        filter.push_back(';');
    }
    // The final separator becomes the NUL that closes the pattern list. back() is valid here
    // because the non-empty name was appended above.
    if (filter.back() == ';')
        filter.back() = '\0';
}

// The dialog's filter from a raw filter: every run "NUL patterns NUL" becomes
// ";;", so that only the filter names remain, one dialog entry each, and a
// final ";;" is dropped.
QString DialogFilter(const std::string& rawFilter)
{
    std::string dialogFilter;
    size_t nPos = 0;
    for (;;) {
        // nOpen is the NUL after a name and nClose the one after its patterns. For "A", NUL,
        // "*.a", NUL, "B", NUL, "*.b", NUL, the two rounds give "A;;" and "B;;", and the result is
        // "A;;B".
        const size_t nOpen = rawFilter.find('\0', nPos);
        const size_t nClose = nOpen == std::string::npos ? nOpen : rawFilter.find('\0', nOpen + 1);
        if (nClose == std::string::npos) {
            // Without a complete pair of NULs the rest is copied as it is; after a well-formed
            // last entry that rest is empty.
            dialogFilter.append(rawFilter, nPos);
            break;
        }
        dialogFilter.append(rawFilter, nPos, nOpen - nPos).append(";;");
        nPos = nClose + 1;
    }
    if (dialogFilter.ends_with(";;"))
        dialogFilter.resize(dialogFilter.size() - 2);
    return QString::fromUtf8(dialogFilter.data(), qsizetype(dialogFilter.size()));
}

// Shows the request through whatever shows the program's file dialogs (Qt's
// dialogs, or a test's answers): the runner is taken out and put back.
QStringList ShowFileDialog(FileDialogRequest& request)
{
    // SetRunner is the way to get at the current runner, and it hands it over by replacing it. It
    // is put back before the call, so a file dialog opened while this one is up still finds it.
    FileDialogRunner runner = QVQtFileDialog::SetRunner({});
    QVQtFileDialog::SetRunner(runner);
    return runner(request);
}

} // namespace

// bStaticInit stays TRUE until AddDocTemplate(nullptr) has moved the waiting templates out of
// pStaticList.
BOOL CDocManager::bStaticInit = TRUE;
CPtrList* CDocManager::pStaticList = nullptr;
CDocManager* CDocManager::pStaticDocManager = nullptr;

IMPLEMENT_DYNAMIC(CDocManager, CObject)

CDocManager::CDocManager() = default;

// Deletes just the templates marked m_bAutoDelete; the others must be freed by whoever owns them.
// GetNext has already moved pos on when RemoveAt runs, so removing the current entry does not
// disturb the walk.
CDocManager::~CDocManager()
{
    POSITION pos = m_templateList.GetHeadPosition();
    while (pos != nullptr) {
        const POSITION posTemplate = pos;
        auto* pTemplate = static_cast<CDocTemplate*>(m_templateList.GetNext(pos));
        if (pTemplate->m_bAutoDelete) {
            m_templateList.RemoveAt(posTemplate);
            delete pTemplate;
        }
    }
}

void CDocManager::AddDocTemplate(CDocTemplate* pTemplate)
{
    if (pTemplate != nullptr) {
        pTemplate->LoadTemplate();
        m_templateList.AddTail(pTemplate);
        return;
    }

    // A null argument means "take over the waiting list": each entry is added through the branch
    // above, then the list itself is deleted. Clearing the pointer makes a repeated null call
    // harmless.
    if (pStaticList != nullptr) {
        POSITION pos = pStaticList->GetHeadPosition();
        while (pos != nullptr)
            AddDocTemplate(static_cast<CDocTemplate*>(pStaticList->GetNext(pos)));
        delete pStaticList;
        pStaticList = nullptr;
    }
    bStaticInit = FALSE;
}

POSITION CDocManager::GetFirstDocTemplatePosition() const
{
    return m_templateList.GetHeadPosition();
}

CDocTemplate* CDocManager::GetNextDocTemplate(POSITION& pos) const
{
    // A null position gives null, so callers may ask again after the end of the list.
    if (pos == nullptr)
        return nullptr;
    return static_cast<CDocTemplate*>(const_cast<CPtrList&>(m_templateList).GetNext(pos));
}

void CDocManager::RegisterShellFileTypes(BOOL) {}

CDocument* CDocManager::OpenDocumentFile(const char*)
{
    return nullptr;
}

BOOL CDocManager::SaveAllModified()
{
    POSITION pos = GetFirstDocTemplatePosition();
    while (pos != nullptr) {
        // The first template that refuses stops the walk, and later ones are not asked. Those
        // before it have already done their saving.
        if (!GetNextDocTemplate(pos)->SaveAllModified())
            return FALSE;
    }
    return TRUE;
}

void CDocManager::CloseAllDocuments(BOOL bEndSession)
{
    POSITION pos = GetFirstDocTemplatePosition();
    while (pos != nullptr)
        GetNextDocTemplate(pos)->CloseAllDocuments(bEndSession);
}

int CDocManager::GetOpenDocumentCount()
{
    int nOpen = 0;
    POSITION pos = GetFirstDocTemplatePosition();
    while (pos != nullptr) {
        CDocTemplate* pTemplate = GetNextDocTemplate(pos);
        POSITION posDoc = pTemplate->GetFirstDocPosition();
        while (posDoc != nullptr) {
            // Null entries are not counted, so the result is the number of actual documents over
            // the templates.
            if (pTemplate->GetNextDoc(posDoc) != nullptr)
                ++nOpen;
        }
    }
    return nOpen;
}

// Offers the filter of pTemplate, or those of the whole list when it is null. The unnamed
// arguments have no effect on the dialog.
BOOL CDocManager::DoPromptFileName(CString& fileName, UINT, DWORD, BOOL, CDocTemplate* pTemplate)
{
    std::string rawFilter;
    if (pTemplate != nullptr) {
        AppendFilterEntry(rawFilter, *pTemplate);
    } else {
        POSITION pos = GetFirstDocTemplatePosition();
        while (pos != nullptr)
            AppendFilterEntry(rawFilter, *GetNextDocTemplate(pos));
    }

    const QStringList documents = QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation);

    FileDialogRequest request;
    request.kind = FileDialogRequest::Save; // also for open requests routed here
    request.pParent = QApplication::activeWindow();
    // The incoming fileName is the suggested name, placed in the first documents folder Qt
    // reports.
    request.startPath = (documents.isEmpty() ? QString() : documents.first()) + "/" + fileName.ToQString();
    request.filter = DialogFilter(rawFilter);
    // No entry of the dialog equals the raw filter, so the first entry stays selected.
    request.selectedFilter = QString::fromUtf8(rawFilter.data(), qsizetype(rawFilter.size()));

    const QStringList chosen = ShowFileDialog(request);
    const QString strChosen = chosen.isEmpty() ? QString() : chosen.first();
    // Overwritten on cancel as well: fileName is then empty and the result FALSE, so a caller that
    // needs the old name must keep a copy.
    fileName = CString(strChosen);
    return strChosen.isEmpty() ? FALSE : TRUE;
}

BOOL CDocManager::OnDDECommand(char*)
{
    return FALSE;
}

void CDocManager::OnFileNew() {}

void CDocManager::OnFileOpen() {}

} // namespace qv
