#include "UI/WindowPlacement.h"

#include "Mac/MacMFC/App/WinApp.h"
#include "Mac/MacMFC/Strings/CString.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QWidget>

#include <cstdint>
#include <memory>

namespace qv {

namespace {

constexpr UINT kPlacementRectBytes = 8;

struct PlacementString {
    CString strSection;
    CString strEntry;
    CString strDefault;
};

// The text of the id cut at its first and second line feed.
PlacementString LoadPlacementString(UINT nStringId)
{
    PlacementString parts;
    CString strText;
    strText.LoadString(nStringId);
    const QString text = strText.ToQString();
    const int nFirst = text.indexOf(QLatin1Char('\n'));
    if (nFirst < 0) {
        parts.strSection = text;
        return parts;
    }
    parts.strSection = text.left(nFirst);
    const QString rest = text.mid(nFirst + 1);
    const int nSecond = rest.indexOf(QLatin1Char('\n'));
    parts.strEntry = nSecond < 0 ? rest : rest.left(nSecond);
    if (nSecond >= 0)
        parts.strDefault = rest.mid(nSecond + 1);
    return parts;
}

// Read from the right: digits add their value times 1, 10, 100 ...; a minus
// sign negates what was read and ends the reading.
int PlacementDefault(const CString& strDefault)
{
    const char* pszText = strDefault.GetString();
    int nValue = 0;
    int nScale = 1;
    for (int i = strDefault.GetLength() - 1; i >= 0; --i) {
        const char ch = pszText[i];
        if (ch == '-')
            return -nValue;
        if (ch >= '0' && ch <= '9') {
            nValue += (ch - '0') * nScale;
            nScale *= 10;
        }
    }
    return nValue;
}

} // namespace

int GetProfileIntById(UINT nStringId)
{
    const PlacementString parts = LoadPlacementString(nStringId);
    const int nDefault = PlacementDefault(parts.strDefault);
    CWinApp* pApp = AfxGetApp();
    if (pApp == nullptr)
        return nDefault;
    return int(pApp->GetProfileInt(parts.strSection, parts.strEntry, nDefault));
}

BOOL WriteProfileIntById(UINT nStringId, int nValue)
{
    const PlacementString parts = LoadPlacementString(nStringId);
    CWinApp* pApp = AfxGetApp();
    return pApp != nullptr && pApp->WriteProfileInt(parts.strSection, parts.strEntry, nValue) ? TRUE : FALSE;
}

BOOL GetProfileRectById(UINT nStringId, RECT* pRect)
{
    const PlacementString parts = LoadPlacementString(nStringId);
    CWinApp* pApp = AfxGetApp();
    BYTE* pData = nullptr;
    UINT nBytes = 0;
    if (pApp == nullptr || !pApp->GetProfileBinary(parts.strSection, parts.strEntry, &pData, &nBytes))
        return FALSE;
    const std::unique_ptr<BYTE[]> pOwned(pData);
    BYTE bytes[kPlacementRectBytes] = {};
    for (UINT i = 0; i < kPlacementRectBytes && i < nBytes && pData != nullptr; ++i)
        bytes[i] = pData[i];
    const auto coordinate = [&bytes](int nIndex) {
        return LONG(std::int16_t(std::uint16_t(bytes[2 * nIndex] | (bytes[2 * nIndex + 1] << 8))));
    };
    if (pRect != nullptr) {
        pRect->left = coordinate(0);
        pRect->top = coordinate(1);
        pRect->right = coordinate(2);
        pRect->bottom = coordinate(3);
    }
    return TRUE;
}

BOOL WriteProfileRectById(UINT nStringId, const RECT& rect)
{
    const PlacementString parts = LoadPlacementString(nStringId);
    CWinApp* pApp = AfxGetApp();
    if (pApp == nullptr)
        return FALSE;
    BYTE bytes[kPlacementRectBytes];
    const LONG coordinates[4] = {rect.left, rect.top, rect.right, rect.bottom};
    for (int i = 0; i < 4; ++i) {
        bytes[2 * i] = BYTE(coordinates[i] & 0xFF);
        bytes[2 * i + 1] = BYTE((coordinates[i] >> 8) & 0xFF);
    }
    return pApp->WriteProfileBinary(parts.strSection, parts.strEntry, bytes, kPlacementRectBytes);
}

void GetScreenWorkArea(RECT* pRect)
{
    if (pRect != nullptr)
        ScreenWorkArea(pRect);
}

void CentreOnItsScreen(QWidget* pWindow)
{
    if (pWindow == nullptr)
        return;
    QScreen* pScreen = pWindow->screen() != nullptr ? pWindow->screen() : QGuiApplication::primaryScreen();
    if (pScreen == nullptr)
        return;
    const QRect area = pScreen->geometry();
    pWindow->move(area.left() + (area.width() - pWindow->width()) / 2,
                  area.top() + (area.height() - pWindow->height()) / 2);
}

} // namespace qv
