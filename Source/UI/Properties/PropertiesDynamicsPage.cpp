#include "UI/Properties/PropertiesDynamicsPage.h"

#include "ui_PropertiesDynamicsPage.h"

namespace qv {

namespace {

constexpr PropertyId kDynamicsDecrescendoEnd = 1023;
constexpr PropertyId kDynamicsDecrescendoStart = 1024;
constexpr PropertyId kDynamicsCrescendoStart = 1028;
constexpr PropertyId kDynamicsCrescendoEnd = 1029;
// The strength of a dynamics mark of kind k is property 1031 + k.
constexpr PropertyId kDynamicsFirstMark = 1031;
constexpr int kDynamicsFirstShownKind = 3;

// Keeps a hairpin pair in order: pLow never above pHigh. The spin box the
// user edits wins; the other follows.
void ConnectDynamicsPair(QSpinBox* pLow, QSpinBox* pHigh)
{
    QObject::connect(pLow, &QSpinBox::valueChanged, pHigh, [pHigh](int nValue) {
        if (nValue > pHigh->value())
            pHigh->setValue(nValue);
    }, Qt::DirectConnection);
    QObject::connect(pHigh, &QSpinBox::valueChanged, pLow, [pLow](int nValue) {
        if (nValue < pLow->value())
            pLow->setValue(nValue);
    }, Qt::DirectConnection);
}

} // namespace

QVQtPropertiesDynamicsPage::QVQtPropertiesDynamicsPage(QWidget* pParent) : QVQtPropertiesFormPage(nullptr, pParent)
{
    Ui::PropertiesDynamicsPage& ui = *Form();
    Tag(ui.spinBoxCrescendoStart, int(kDynamicsCrescendoStart));
    Tag(ui.spinBoxCrescendoEnd, int(kDynamicsCrescendoEnd));
    Tag(ui.spinBoxDecrescendoStart, int(kDynamicsDecrescendoStart));
    Tag(ui.spinBoxDecrescendoEnd, int(kDynamicsDecrescendoEnd));
    // By kind code: hidden, cresc, decresc, ppp, pp, p, mp, mf, f, ff, fff, sfp, sfz, pppp, ffff, fp.
    QSpinBox* marks[] = {ui.spinBoxHidden, ui.spinBoxCresc, ui.spinBoxDecresc, ui.spinBoxPPP, ui.spinBoxPP,
                         ui.spinBoxP,      ui.spinBoxMP,    ui.spinBoxMF,      ui.spinBoxF,   ui.spinBoxFF,
                         ui.spinBoxFFF,    ui.spinBoxSFP,   ui.spinBoxSFZ,     ui.spinBoxPPPP, ui.spinBoxFFFF,
                         ui.spinBoxFP};
    // The kinds without a strength of their own (hidden, cresc, decresc) stay
    // out of sight and out of the exchange: their stored 0 lies below the
    // declared range, which a spin box would turn into 10.
    for (int nKind = kDynamicsFirstShownKind; nKind < int(std::size(marks)); ++nKind)
        Tag(marks[nKind], int(kDynamicsFirstMark) + nKind);
    for (QWidget* pHidden : std::initializer_list<QWidget*>{ui.labelHidden, ui.labelCresc, ui.labelDecresc,
                                                            ui.spinBoxHidden, ui.spinBoxCresc, ui.spinBoxDecresc})
        pHidden->hide();
    // Crescendo: Start never above End; decrescendo: End never above Start.
    ConnectDynamicsPair(ui.spinBoxCrescendoStart, ui.spinBoxCrescendoEnd);
    ConnectDynamicsPair(ui.spinBoxDecrescendoEnd, ui.spinBoxDecrescendoStart);
}

QVQtPropertiesDynamicsPage::~QVQtPropertiesDynamicsPage() = default;

} // namespace qv
