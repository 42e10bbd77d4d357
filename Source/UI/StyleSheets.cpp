/*
 * Builds the sheets as plain text from rule templates whose placeholders take a widget state and a
 * picture path. The builders keep no state, so the caller has to set the returned text on a widget
 * itself. Rules are appended in a deliberate order, because among equally specific Qt rules the
 * later one wins.
 */
#include "UI/StyleSheets.h"

#include "Mac/MacMFC/GDI/Bitmap.h"
#include "Mac/MacMFC/Resources/ResourceMaps.h"

namespace qv {

namespace {

// The resource path of a picture id as a sheet's url takes it; empty without one.
QString SheetPicturePath(int nPictureId)
{
    const char* pPath = FindIconPath(nPictureId);
    return pPath != nullptr ? QString::fromUtf8(pPath) : QString();
}

QString SliderOrientation(bool bHorizontal)
{
    return bHorizontal ? QStringLiteral("horizontal") : QStringLiteral("vertical");
}

} // namespace

QString BuildToolButtonStyleSheet(int nNormal, int nChecked, int nHover, int nDisabled)
{
    // Both placeholders are filled by one arg call, so a percent sign in a path is never taken for
    // a placeholder.
    const QString rule = QStringLiteral("QToolButton%1 { border: none; image: url(%2) top center no-repeat;}\n");
    QString sheet = rule.arg(QString(), SheetPicturePath(nNormal));
    // Hover comes before checked and disabled, so a checked button under the mouse keeps its
    // checked picture. With normal 10, checked 20 and the other two 0, the sheet has three rules:
    // the plain one, ":checked" and ":pressed".
    if (nHover != 0)
        sheet += rule.arg(QStringLiteral(":hover"), SheetPicturePath(nHover));
    if (nChecked != 0) {
        sheet += rule.arg(QStringLiteral(":checked"), SheetPicturePath(nChecked));
        sheet += rule.arg(QStringLiteral(":pressed"), SheetPicturePath(nChecked));
    }
    if (nDisabled != 0)
        sheet += rule.arg(QStringLiteral(":disabled"), SheetPicturePath(nDisabled));
    return sheet;
}

QString BuildCheckBoxStyleSheet(int nUnchecked, int nChecked, int nHover, int nDisabled)
{
    const QString rule = QStringLiteral("QCheckBox::indicator%1 { image: url(%2); subcontrol-position: center; }");
    QString sheet = rule.arg(QStringLiteral(":unchecked"), SheetPicturePath(nUnchecked));
    // The order of this table is the order of precedence, the last matching state winning.
    const std::pair<const char*, int> states[] = {{":hover", nHover}, {":checked", nChecked}, {":disabled", nDisabled}};
    for (const auto& [state, picture] : states) {
        if (picture != 0)
            sheet += rule.arg(QLatin1String(state), SheetPicturePath(picture));
    }
    return sheet;
}

QString BuildSliderStyleSheet(int nGroove, int nHandle, int nAddPage, int nSubPage, bool bHorizontal)
{
    const QString orientation = SliderOrientation(bHorizontal);
    const QString pictureRule = "QSlider%1:" + orientation + " { image: url(%2) top center no-repeat; %3 }\n";
    // A page without a picture gets zero extent along the slider's direction: width when
    // horizontal, height when vertical.
    const QString zeroRule = "QSlider%1:" + orientation + " { " +
                             (bHorizontal ? QStringLiteral("width") : QStringLiteral("height")) + ": 0px; }\n";
    QString sheet = pictureRule.arg(QStringLiteral("::groove"), SheetPicturePath(nGroove), QString());
    if (nHandle != 0) {
        // The handle takes its picture's own size.
        CBitmap bitmap;
        bitmap.LoadBitmap(nHandle, 0);
        // A picture 14 wide and 20 high gives "width: 14; height: 20;" as the third argument;
        // groove and pages pass an empty string there.
        const CSize size = bitmap.GetSize();
        const QString extent = QStringLiteral("width: %1; height: %2;").arg(size.cx).arg(size.cy);
        sheet += pictureRule.arg(QStringLiteral("::handle"), SheetPicturePath(nHandle), extent);
    }
    const std::pair<const char*, int> pages[] = {{"::add-page", nAddPage}, {"::sub-page", nSubPage}};
    for (const auto& [page, picture] : pages) {
        if (picture != 0)
            sheet += pictureRule.arg(QLatin1String(page), SheetPicturePath(picture), QString());
        else
            sheet += zeroRule.arg(QLatin1String(page));
    }
    return sheet;
}

// These rules name one more state than the plain handle rule, so they override its picture while
// the size set there still holds.
QString BuildSliderHandleStyleSheet(int nChecked, int nHover, int nDisabled, bool bHorizontal)
{
    const QString rule =
        "QSlider::handle:" + SliderOrientation(bHorizontal) + ":%1 { border: none; image: url(%2)}\n";
    QString sheet;
    const std::pair<const char*, int> states[] = {
        {":hover", nHover}, {":checked", nChecked}, {":pressed", nChecked}, {":disabled", nDisabled}};
    for (const auto& [state, picture] : states) {
        if (picture != 0)
            sheet += rule.arg(QLatin1String(state), SheetPicturePath(picture));
    }
    return sheet;
}

QString BuildHorizontalSliderStyleSheet(int nGroove, int nHandle, int nHandleChecked, int nHandleHover,
                                        int nHandleDisabled)
{
    // The two zeros stand for the page pictures, so both pages get the zero width rule.
    return BuildSliderStyleSheet(nGroove, nHandle, 0, 0, true) +
           BuildSliderHandleStyleSheet(nHandleChecked, nHandleHover, nHandleDisabled, true);
}

} // namespace qv
