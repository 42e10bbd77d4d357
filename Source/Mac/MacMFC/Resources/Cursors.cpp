#include "Mac/MacMFC/Resources/Cursors.h"

#include "Mac/MacMFC/Core/Exceptions.h"
#include "Mac/MacMFC/IO/File.h"
#include "Mac/MacMFC/GDI/Bitmap.h"
#include "Mac/MacMFC/Resources/ResourceMaps.h"

#include <QtWidgets/QWidget>

#include <map>

namespace qv {

namespace {

using CursorCache = std::map<int, CCursor*>;

CursorCache*& CachePointer()
{
    static CursorCache* s_pCache = nullptr;
    return s_pCache;
}

CursorCache& Cache()
{
    CursorCache*& pCache = CachePointer();
    if (pCache == nullptr)
        pCache = new CursorCache;
    return *pCache;
}

// Stores a new cursor under its id. Callers keep the cursors they were given,
// so an id that already has one keeps it and the new one is dropped.
CCursor* Remember(int nID, CCursor* pCursor)
{
    CCursor*& slot = Cache()[nID];
    if (slot != nullptr) {
        delete pCursor;
        return slot;
    }
    slot = pCursor;
    return pCursor;
}

struct StandardCursor {
    int id;
    Qt::CursorShape shape;
};

// The Windows cursor ids and the Qt shapes that stand for them. The "no"
// cursor is blank and the hand an open hand: what the program shows there.
constexpr StandardCursor kStandardCursors[] = {
    {32512, Qt::ArrowCursor},     {32513, Qt::IBeamCursor},    {32514, Qt::WaitCursor},
    {32515, Qt::CrossCursor},     {32516, Qt::UpArrowCursor},  {32640, Qt::SizeAllCursor},
    {32641, Qt::ArrowCursor},     {32642, Qt::SizeFDiagCursor}, {32643, Qt::SizeBDiagCursor},
    {32644, Qt::SizeHorCursor},   {32645, Qt::SizeVerCursor},  {32646, Qt::SizeAllCursor},
    {32648, Qt::BlankCursor},     {32649, Qt::OpenHandCursor}, {32650, Qt::BusyCursor},
    {32651, Qt::WhatsThisCursor},
};

// A cursor file: a 6-byte header, 16-byte directory entries and images of
// whole 4-byte words.
constexpr ULONGLONG kCursorFileRemainder = 2;
// After the hot spot: the rest of the directory entry, the image header and
// two palette entries.
constexpr UINT kBytesAfterHotSpot = 56;

// Reads the hot spot of the first image of a cursor file; FALSE when the file
// does not open, has the wrong length or ends early.
BOOL ReadHotSpot(const char* lpszPath, SHORT* pHotX, SHORT* pHotY)
{
    CFile file;
    if (!file.Open(lpszPath, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary))
        return FALSE;
    BOOL bRead = FALSE;
    try {
        if (file.GetLength() % 4 == kCursorFileRemainder) {
            BYTE header[6], width, height, colours[2], rest[kBytesAfterHotSpot];
            BYTE hotX[2] = {}, hotY[2] = {};
            bRead = file.Read(header, sizeof(header)) == sizeof(header) && file.Read(&width, 1) == 1 &&
                    file.Read(&height, 1) == 1 && file.Read(colours, 2) == 2 && file.Read(hotX, 2) == 2 &&
                    file.Read(hotY, 2) == 2 && file.Read(rest, kBytesAfterHotSpot) == kBytesAfterHotSpot;
            *pHotX = SHORT(hotX[0] | (hotX[1] << 8));
            *pHotY = SHORT(hotY[0] | (hotY[1] << 8));
        }
    } catch (CException* pException) {
        pException->Delete();
        bRead = FALSE;
    }
    file.Abort();
    return bRead;
}

} // namespace

CCursor::~CCursor() = default;

BOOL CCursor::SetOn(QWidget* pWidget) const
{
    if (pWidget != nullptr)
        pWidget->setCursor(m_cursor);
    return TRUE;
}

CNamedPixMapCursor::CNamedPixMapCursor(const QPixmap& pixmap, int nHotX, int nHotY)
    : CCursor(pixmap.isNull() ? QCursor(Qt::ArrowCursor) : QCursor(pixmap, nHotX, nHotY)), m_ptHotSpot(nHotX, nHotY)
{
}

CNamedPixMapCursor::~CNamedPixMapCursor() = default;

BOOL CNamedPixMapCursor::Apply(QWidget* pWidget)
{
    return SetOn(pWidget);
}

CThemeCursor::CThemeCursor(Qt::CursorShape shape) : CCursor(QCursor(shape)), m_nShape(BYTE(shape)) {}

CThemeCursor::~CThemeCursor() = default;

BOOL CThemeCursor::Apply(QWidget* pWidget)
{
    return SetOn(pWidget);
}

CCursor* FindCachedCursor(int nID)
{
    const CursorCache& cache = Cache();
    const auto found = cache.find(nID);
    return found != cache.end() ? found->second : nullptr;
}

CCursor* CreateStandardCursor(int nID)
{
    for (const StandardCursor& standard : kStandardCursors) {
        if (standard.id == nID)
            return Remember(nID, new CThemeCursor(standard.shape));
    }
    return nullptr;
}

CCursor* CreateResourceCursor(int nID)
{
    const char* lpszPath = FindCursorPath(nID);
    SHORT hotX = 0, hotY = 0;
    if (lpszPath == nullptr || !ReadHotSpot(lpszPath, &hotX, &hotY))
        return nullptr;
    const CBitmap image(nID, BITMAP_KIND_CURSOR);
    const QPixmap* pPixmap = image.GetPixmap();
    return Remember(nID, new CNamedPixMapCursor(pPixmap != nullptr ? *pPixmap : QPixmap(), hotX, hotY));
}

CCursor* LoadCursorById(UINT nID)
{
    const int id = WORD(nID);
    if (CCursor* pCursor = FindCachedCursor(id))
        return pCursor;
    if (CCursor* pCursor = CreateStandardCursor(id))
        return pCursor;
    return CreateResourceCursor(id);
}

void FreeCursorCache()
{
    CursorCache*& pCache = CachePointer();
    if (pCache == nullptr)
        return;
    for (auto& [id, pCursor] : *pCache)
        delete pCursor;
    delete pCache;
    pCache = nullptr;
}

} // namespace qv
