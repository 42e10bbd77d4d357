// Recognition into a new score document: the recognition dialog collects
// the page images, the pages are loaded, the recognition job runs behind a
// progress dialog with one row per worker, and the filled document is
// named after the first item of the page list.
#pragma once

#include "Mac/MacMFC/WinApi/WinDef.h"

namespace qv {

class CMultithreadProgressDlg;
class CProgressDlg;
class CQuavermill4Doc;
class CRecogList;

// The whole run for a new document asked to recognise pages. TRUE when the
// document holds the recognised score; FALSE when the dialog was cancelled,
// the pages could not be loaded, the run was cancelled or no page was
// recognised (the template then discards the document).
BOOL RecognizeToNewDocument(CQuavermill4Doc* pDocument);
// The recognition dialog on a new list: the list on Begin Recognition with
// its pages loaded; null on Cancel or when loading was cancelled.
CRecogList* RunRecognitionDialog(CQuavermill4Doc* pDocument);
// Reads every page item of the list (not the pages inside a part item's
// own list), records the largest page of a sensible resolution and lets
// the page go again. A page that does not load is left for the job to pass
// over. False when the progress dialog was cancelled.
bool PreloadPages(CQuavermill4Doc* pDocument, CRecogList* pList, CProgressDlg* pProgress);
// PreloadPages as the task of a progress dialog whose extra pointer holds
// the list.
bool PreloadPagesTask(CProgressDlg* pProgress, void* pDocument);
// The job of the multi-worker progress dialog: a new score for the
// document, recognised from the document's page list.
bool RecognitionThreadProc(CMultithreadProgressDlg* pDialog, void* pDocument);
// Recognition threads: one per logical processor.
int RecognitionThreadCount();

} // namespace qv
