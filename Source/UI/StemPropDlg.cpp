/*
 * Shows and edits a note's or rest's duration, dots, head, ornament accidentals and the playback
 * amounts of its articulations. The playback tabs share one set of controls, which SwitchPage
 * moves from page to page; it stores the page being left in its record and loads the next. Each
 * amount arrives as a byte, is shown as a number in a record, and OnOK packs it into a byte again.
 * OnOK must therefore store the open page before it reads the records. Application defaults are
 * read and written along the way.
 */
#include "UI/StemPropDlg.h"

#include "Mac/MacMFC/Controls/ProgressSliderSpin.h"
#include "Mac/MacMFC/Dialogs/DataExchange.h"
#include "Mac/MacMFC/Qt/QtWidgets.h"
#include "Mac/MacMFC/Windows/WndHandles.h"
#include "Score/ApplicationProperty.h"
#include "Score/ArticulationSet.h"
#include "Score/DurationChunk.h"
#include "Score/Note.h"
#include "Score/Stem.h"

#include "ui_StemPropDlg.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace qv {

namespace {

// Per kind: tab text, first of its three page texts, range, the amount the
// byte is shown above (tenuto and accents add to the whole), property and
// factory byte.
struct StemPropsKind {
    UINT nTabText;
    UINT nFirstText;
    int nMinimum;
    int nMaximum;
    // Added to the stored amount for display and taken off again in OnOK: a tenuto byte of 30
    // shows as 130. nMaximum less this must fit in seven bits; for accents that is 200 - 100 =
    // 100.
    int nShownAbove;
    int nProperty;
    int nFactory;
};
// Indexed directly by kind, so the rows must stay in the order of the KIND_ values. The tabs have
// an order of their own, and a tab number is no index into this table.
constexpr StemPropsKind kStemPropsKinds[CStemPropDlg::kKinds] = {
    {63010, 63014, 25, 90, 0, 1068, 50},    // staccato
    {63011, 63017, 105, 150, 100, 1064, 30}, // tenuto
    {63012, 63020, 25, 90, 0, 1066, 50},    // fermata
    {63013, 63023, 110, 200, 100, 1065, 15}, // accents
};
constexpr UINT kStemPropsTurnTitle = 52038;
constexpr UINT kStemPropsMordentTitle = 52039;
// Duration codes: whole notes and longer have no head type to choose;
// quarters and longer have no half beam.
constexpr int kStemPropsFirstHeadCode = 3;
// Compared with the stem's duration code; from this code on the half-beam box is shown.
constexpr int kStemPropsFirstHalfBeamCode = 5;

CString StemPropsText(UINT nId)
{
    CString strText;
    strText.LoadString(nId);
    return strText;
}

} // namespace

CStemPropDlg::CStemPropDlg(CWnd* pParentWnd) : CDialog(IDD, pParentWnd)
{
    RegisterFormFactory<Ui::CStemPropDlg>([this](Ui::CStemPropDlg& ui, QVQtDialog*) {
        SetControlID(ui.static3, IDC_DURATION_LABEL, 0);
        SetControlID(ui.combo7, IDC_DURATION, 0);
        SetControlID(ui.static4, IDC_DOTS_LABEL, 0);
        SetControlID(ui.combo8, IDC_DOTS, 0);
        SetControlID(ui.static2, IDC_HALF_BEAM_LABEL, 0);
        SetControlID(ui.combo6, IDC_HALF_BEAM, 0);
        SetControlID(ui.static1, IDC_HEAD_GROUP, 0);
        SetControlID(ui.combo1, IDC_HEAD_TYPE, 0);
        SetControlID(ui.check1, IDC_APPLY_SIMILAR, kKindCheckBox);
        SetControlID(ui.check2, IDC_APPLY_SELECTED, kKindCheckBox);
        SetControlID(ui.staticMordent, IDC_ORNAMENT_GROUP, 0);
        SetControlID(ui.staticUp, IDC_UP_LABEL, 0);
        SetControlID(ui.combo9, IDC_UPPER_ACCIDENTAL, 0);
        SetControlID(ui.staticDown, IDC_DOWN_LABEL, 0);
        SetControlID(ui.combo10, IDC_LOWER_ACCIDENTAL, 0);
        SetControlID(ui.tabWidget, IDC_TABS, 0);
        SetControlID(ui.infotext, IDC_INFO, 0);
        SetControlID(ui.slider1, IDC_SLIDER, 0);
        SetControlID(ui.spinBox->GetBuddyEdit(), IDC_NUMBER, 0);
        SetControlID(ui.percent, IDC_PERCENT, 0);
        SetControlID(ui.dontuse, IDC_DONT_USE, kKindCheckBox);
        SetControlID(ui.applytoall, IDC_APPLY_TO_ALL, kKindCheckBox);
        SetControlID(ui.applytoall2, IDC_FUTURE_FILES, kKindCheckBox);
        SetControlID(ui.btnBackToDefault, IDC_BACK_TO_DEFAULT, 0);
        SetControlID(ui.btnResetDefaults, IDC_RESET_DEFAULTS, 0);
        // A signal for the page already shown is ignored, so its record is not stored and loaded
        // again without need.
        QObject::connect(ui.tabWidget, &QTabWidget::currentChanged, this, [this](int nTab) {
            if (nTab != m_nCurrentTab)
                SwitchPage(nTab);
        });
        QSlider* pSlider = ui.slider1;
        // actionTriggered comes from user actions, when sliderPosition is already new but value is
        // still the old one. That is why the position is passed on.
        QObject::connect(pSlider, &QAbstractSlider::actionTriggered, this,
                         [this, pSlider] { OnSliderMoved(pSlider->sliderPosition()); });
        // Unlike the slider's signal above, this one also follows setValue and setRange, so
        // LoadRecord has to block it.
        QObject::connect(ui.spinBox, qOverload<int>(&QSpinBox::valueChanged), this,
                         [this](int nValue) { OnNumberChanged(nValue); });
        QObject::connect(ui.dontuse, &QCheckBox::clicked, this, [this] { OnDontUse(); });
        QObject::connect(ui.btnBackToDefault, &QPushButton::clicked, this, [this] { OnBackToDefault(); });
        QObject::connect(ui.btnResetDefaults, &QPushButton::clicked, this, [this] { OnResetDefaults(); });
    });
}

CStemPropDlg::~CStemPropDlg()
{
    // The spin's edit wrapper hangs below the members: it goes while they exist.
    DestroyWindow();
}

// Null while the dialog has no widget, so callers test the result before each use.
Ui::CStemPropDlg* CStemPropDlg::Form() const
{
    QVQtDialog* pWidget = GetDialogWidget();
    return pWidget != nullptr ? pWidget->GetForm<Ui::CStemPropDlg>() : nullptr;
}

// Like FactoryByteOfKind, it expects a kind from 0 to kKinds - 1 and does not check it.
int CStemPropDlg::PropertyOfKind(int nKind)
{
    return kStemPropsKinds[nKind].nProperty;
}

int CStemPropDlg::FactoryByteOfKind(int nKind)
{
    return kStemPropsKinds[nKind].nFactory;
}

void CStemPropDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_CBIndex(pDX, IDC_DURATION, m_nDurationIndex);
    DDX_CBIndex(pDX, IDC_DOTS, m_nDots);
    DDX_CBIndex(pDX, IDC_HEAD_TYPE, m_nHeadType);
    DDX_CBIndex(pDX, IDC_HALF_BEAM, m_nHalfBeamSide);
    DDX_CBIndex(pDX, IDC_UPPER_ACCIDENTAL, m_nUpperAccidental);
    DDX_CBIndex(pDX, IDC_LOWER_ACCIDENTAL, m_nLowerAccidental);
    DDX_Check(pDX, IDC_APPLY_SIMILAR, m_bApplySimilar);
    DDX_Check(pDX, IDC_APPLY_SELECTED, m_bApplySelected);
    DDX_Text(pDX, IDC_ORNAMENT_GROUP, m_strOrnamentTitle);
    DDX_Text(pDX, IDC_INFO, m_strInfo);
    // Slider and number carry the same amount; the handlers set both fields together so that a
    // transfer cannot pull them apart.
    DDX_Slider(pDX, IDC_SLIDER, m_nSlider);
    DDX_TextInt(pDX, IDC_NUMBER, m_nNumber);
    DDX_Check(pDX, IDC_DONT_USE, m_bDontUse);
    DDX_Check(pDX, IDC_APPLY_TO_ALL, m_bApplyToAll);
    DDX_Check(pDX, IDC_FUTURE_FILES, m_bFutureFiles);
}

// Splits the byte into the shown amount and the "don't use" mark. The record and its tab are
// appended together, which keeps the tab number equal to the record's index; SwitchPage depends on
// that.
void CStemPropDlg::AddRecord(int nKind, int nByte)
{
    const StemPropsKind& kind = kStemPropsKinds[nKind];
    Record record;
    record.nKind = nKind;
    record.nValue = (nByte & 0x7F) + kind.nShownAbove;
    record.nMinimum = kind.nMinimum;
    record.nMaximum = kind.nMaximum;
    record.bDontUse = (nByte & kDontUseBit) != 0 ? TRUE : FALSE;
    m_records.push_back(record);
    // Holds the incoming byte until OnOK replaces it with the edited one.
    m_nPlaybackByte[nKind] = nByte & 0xFF;
    // The page starts empty; SwitchPage puts the shared controls into it when it is opened.
    if (Ui::CStemPropDlg* pForm = Form())
        pForm->tabWidget->addTab(new QWidget(pForm->tabWidget), StemPropsText(kind.nTabText).ToQString());
}

// Searches by kind because records lie in tab order. A dialog without a stem has a fermata record
// only, so the other kinds give null.
const CStemPropDlg::Record* CStemPropDlg::FindRecord(int nKind) const
{
    for (const Record& record : m_records) {
        if (record.nKind == nKind)
            return &record;
    }
    return nullptr;
}

// Reads the record, not the check box: a tick on the open page counts once SwitchPage has stored
// it, at the latest in OnOK.
bool CStemPropDlg::ApplyToAll(int nKind) const
{
    const Record* pRecord = FindRecord(nKind);
    return pRecord != nullptr && pRecord->bApplyToAll != FALSE;
}

bool CStemPropDlg::ForFutureFiles(int nKind) const
{
    const Record* pRecord = FindRecord(nKind);
    return pRecord != nullptr && pRecord->bFutureFiles != FALSE;
}

BOOL CStemPropDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_records.clear();
    // -1 means no page is open, so the first SwitchPage has nothing to store.
    m_nCurrentTab = -1;
    Ui::CStemPropDlg* pForm = Form();
    if (pForm == nullptr || m_pDuration == nullptr)
        return TRUE;
    {
        // The tabs are added below; the first one added must not switch yet.
        const QSignalBlocker blocker(pForm->tabWidget);
        pForm->tabWidget->clear();
    }
    // Adding the first tab makes it current. SwitchPage would then run its UpdateData(TRUE) before
    // the fields have been shown, and overwrite them with what the bare controls hold.
    pForm->tabWidget->blockSignals(true);
    // Without a note there is no head to choose and nothing similar to apply it to. With one,
    // "apply to selected" is ticked in advance if the note is in the selection and greyed if not.
    if (m_pNote == nullptr) {
        for (QWidget* pWidget : {static_cast<QWidget*>(pForm->combo1), static_cast<QWidget*>(pForm->static1),
                                 static_cast<QWidget*>(pForm->check1), static_cast<QWidget*>(pForm->check2)})
            pWidget->setVisible(false);
    } else if (m_pNote->IsPendingSelected()) {
        m_bApplySelected = TRUE;
    } else {
        pForm->check2->setEnabled(false);
    }
    int nFirstPresent = -1;
    const QList<QWidget*> ornamentRows = {pForm->staticMordent, pForm->staticUp, pForm->combo9, pForm->staticDown,
                                          pForm->combo10};
    if (m_pStem != nullptr) {
        const ArticulationSet& set = m_pStem->GetArticulations();
        if (m_pStem->GetDurationCode() < kStemPropsFirstHalfBeamCode) {
            pForm->combo6->setVisible(false);
            pForm->static2->setVisible(false);
        } else {
            // Short notes show the box even without a beam, but greyed.
            pForm->combo6->setEnabled(m_pStem->GetBeam() != nullptr);
        }
        // One ornament is served, in this order of preference. An inverted mordent keeps only the
        // upper accidental, a mordent only the lower, and a turn both.
        if (set[ArticulationSet::INVERTED_MORDENT] != 0) {
            m_strOrnamentTitle = StemPropsText(kStemPropsMordentTitle);
            pForm->staticDown->setVisible(false);
            pForm->combo10->setVisible(false);
        } else if (set[ArticulationSet::MORDENT] != 0) {
            m_strOrnamentTitle = StemPropsText(kStemPropsMordentTitle);
            pForm->staticUp->setVisible(false);
            pForm->combo9->setVisible(false);
        } else if (set[ArticulationSet::TURN] != 0) {
            m_strOrnamentTitle = StemPropsText(kStemPropsTurnTitle);
        } else {
            for (QWidget* pWidget : ornamentRows)
                pWidget->setVisible(false);
        }
        m_nUpperAccidental = IndexOfAccidentalCode(BYTE(set[ArticulationSet::ORNAMENT_ACCIDENTAL_ABOVE]));
        m_nLowerAccidental = IndexOfAccidentalCode(BYTE(set[ArticulationSet::ORNAMENT_ACCIDENTAL_BELOW]));
        const struct {
            int nKind;
            bool bPresent;
            int nParam;
        } stemKinds[] = {
            {KIND_STACCATO, set[ArticulationSet::STACCATO] != 0, CStemChunk::PARAM_ARTICULATION_10},
            {KIND_TENUTO, set[ArticulationSet::TENUTO] != 0, CStemChunk::PARAM_ARTICULATION_11},
            {KIND_ACCENTS, set[ArticulationSet::ACCENT] != 0 || set[ArticulationSet::SOFT_ACCENT] != 0,
             CStemChunk::PARAM_ARTICULATION_12},
        };
        // Every kind gets a tab, present or not; EnablePage greys the absent ones. The first
        // present kind decides which tab opens: with tenuto and accents on the stem that is tab 1.
        for (const auto& entry : stemKinds) {
            m_bPresent[entry.nKind] = entry.bPresent;
            AddRecord(entry.nKind, m_pStem->GetParam(entry.nParam) & 0xFF);
            if (entry.bPresent && nFirstPresent < 0)
                nFirstPresent = int(m_records.size()) - 1;
        }
    } else {
        pForm->combo6->setVisible(false);
        pForm->static2->setVisible(false);
        for (QWidget* pWidget : ornamentRows)
            pWidget->setVisible(false);
    }
    m_nDurationIndex = IndexOfDurationCode(m_pDuration->GetDurationCode());
    m_nDots = m_pDuration->GetDots();
    m_bPresent[KIND_FERMATA] = m_pDuration->GetFermata() != 0;
    // Added last, so the fermata is tab 3 on a stem and tab 0 without one. It opens first only if
    // no stem articulation is present.
    AddRecord(KIND_FERMATA, m_pDuration->GetFermataValue());
    if (nFirstPresent < 0 && m_bPresent[KIND_FERMATA])
        nFirstPresent = int(m_records.size()) - 1;
    // The fields must be on screen before SwitchPage below reads the form back.
    UpdateData(FALSE);
    const int nTab = nFirstPresent >= 0 ? nFirstPresent : 0;
    pForm->tabWidget->setCurrentIndex(nTab);
    pForm->tabWidget->blockSignals(false);
    // Called directly because the tab widget was silent during setCurrentIndex, and because no
    // signal comes when tab 0 was current already.
    SwitchPage(nTab);
    return TRUE;
}

void CStemPropDlg::SwitchPage(int nTab)
{
    Ui::CStemPropDlg* pForm = Form();
    if (pForm == nullptr)
        return;
    if (QWidget* pPage = nTab >= 0 ? pForm->tabWidget->widget(nTab) : nullptr) {
        if (pPage->layout() == nullptr)
            new QVBoxLayout(pPage);
        // Adding the shared widget to this layout takes it out of the page it was on.
        pPage->layout()->addWidget(pForm->widgetTabContent);
        pForm->widgetTabContent->show();
    }
    // The controls still show the old page here. They must be read and stored before m_nCurrentTab
    // changes, or the old amounts would land in the new page's record.
    UpdateData(TRUE);
    if (m_nCurrentTab >= 0 && m_nCurrentTab < int(m_records.size())) {
        Record& record = m_records[size_t(m_nCurrentTab)];
        record.nValue = m_nNumber;
        record.bDontUse = m_bDontUse;
        record.bApplyToAll = m_bApplyToAll;
        record.bFutureFiles = m_bFutureFiles;
    }
    // With -1 the work ends after storing, which is how OnOK saves the last page.
    m_nCurrentTab = nTab;
    if (nTab < 0 || nTab >= int(m_records.size()))
        return;
    const Record& record = m_records[size_t(nTab)];
    const StemPropsKind& kind = kStemPropsKinds[record.nKind];
    m_strInfo = StemPropsText(kind.nFirstText);
    // The three texts of a kind have consecutive IDs, so for the fermata these are 63021 and
    // 63022.
    SetDlgItemText(IDC_DONT_USE, StemPropsText(kind.nFirstText + 1));
    SetDlgItemText(IDC_APPLY_TO_ALL, StemPropsText(kind.nFirstText + 2));
    // LoadRecord sets m_bDontUse, which EnablePage tests; the transfer comes last to show the
    // loaded fields.
    LoadRecord(record);
    EnablePage();
    UpdateData(FALSE);
}

void CStemPropDlg::LoadRecord(const Record& record)
{
    Ui::CStemPropDlg* pForm = Form();
    if (pForm == nullptr)
        return;
    {
        // Without the blockers the spin would report values halfway through the change, and
        // OnNumberChanged would copy them into the fields.
        const QSignalBlocker sliderBlocker(pForm->slider1);
        const QSignalBlocker spinBlocker(pForm->spinBox);
        // Ranges go before values: after staccato (25 to 90), a tenuto of 130 would otherwise be
        // cut to 90.
        pForm->slider1->setRange(record.nMinimum, record.nMaximum);
        pForm->spinBox->setRange(record.nMinimum, record.nMaximum);
        // The fermata slows down: its slider has the most at the left.
        pForm->slider1->setInvertedAppearance(record.nKind == KIND_FERMATA);
        pForm->slider1->setValue(record.nValue);
        pForm->spinBox->setValue(record.nValue);
    }
    m_nSlider = record.nValue;
    m_nNumber = record.nValue;
    m_bDontUse = record.bDontUse;
    m_bApplyToAll = record.bApplyToAll;
    m_bFutureFiles = record.bFutureFiles;
}

// Needs an open page with a record. The whole page follows the presence of the articulation;
// "don't use" then greys just the amount, so its own box can still be unticked.
void CStemPropDlg::EnablePage()
{
    Ui::CStemPropDlg* pForm = Form();
    if (pForm == nullptr || m_nCurrentTab < 0)
        return;
    const bool bPresent = m_bPresent[m_records[size_t(m_nCurrentTab)].nKind];
    for (QWidget* pWidget : {static_cast<QWidget*>(pForm->slider1), static_cast<QWidget*>(pForm->spinBox),
                             static_cast<QWidget*>(pForm->percent), static_cast<QWidget*>(pForm->infotext),
                             static_cast<QWidget*>(pForm->btnBackToDefault),
                             static_cast<QWidget*>(pForm->btnResetDefaults), static_cast<QWidget*>(pForm->dontuse),
                             static_cast<QWidget*>(pForm->applytoall), static_cast<QWidget*>(pForm->applytoall2)}) {
        pWidget->setVisible(true);
        pWidget->setEnabled(bPresent);
    }
    if (bPresent && m_bDontUse != FALSE) {
        pForm->slider1->setEnabled(false);
        pForm->spinBox->setEnabled(false);
        pForm->percent->setEnabled(false);
    }
}

void CStemPropDlg::OnSliderMoved(int nValue)
{
    // Reads the check boxes first, as the write below would otherwise set them back to older field
    // values.
    UpdateData(TRUE);
    m_nSlider = nValue;
    m_nNumber = nValue;
    UpdateData(FALSE);
}

void CStemPropDlg::OnNumberChanged(int nValue)
{
    Ui::CStemPropDlg* pForm = Form();
    if (pForm == nullptr)
        return;
    {
        const QSignalBlocker blocker(pForm->slider1);
        pForm->slider1->setValue(nValue);
    }
    // Taken back from the slider, which limits the number to the page's range, so both fields end
    // up equal.
    m_nSlider = pForm->slider1->value();
    m_nNumber = m_nSlider;
}

void CStemPropDlg::OnDontUse()
{
    // EnablePage tests the field, so the new tick has to be read first.
    UpdateData(TRUE);
    EnablePage();
}

// Returns the open page to the application's stored default, which need not be the factory byte.
// Only the amount and the "don't use" mark change.
void CStemPropDlg::OnBackToDefault()
{
    if (m_nCurrentTab < 0)
        return;
    UpdateData(TRUE);
    Record& record = m_records[size_t(m_nCurrentTab)];
    // LoadRecord fills all page fields from the record. Without these two copies it would undo
    // ticks made since the page was opened.
    record.bApplyToAll = m_bApplyToAll;
    record.bFutureFiles = m_bFutureFiles;
    const StemPropsKind& kind = kStemPropsKinds[record.nKind];
    const int nByte = ApplicationIntProperty(kind.nProperty, kind.nFactory);
    // The same conversion as in AddRecord: an accent byte of 15 shows as 115.
    record.nValue = (nByte & 0x7F) + kind.nShownAbove;
    record.bDontUse = (nByte & kDontUseBit) != 0 ? TRUE : FALSE;
    LoadRecord(record);
    EnablePage();
    UpdateData(FALSE);
}

// Writes the factory byte to the application property at once, without waiting for OK. The open
// page keeps its amount until "back to default" loads the property.
void CStemPropDlg::OnResetDefaults()
{
    if (m_nCurrentTab < 0)
        return;
    const StemPropsKind& kind = kStemPropsKinds[m_records[size_t(m_nCurrentTab)].nKind];
    SetApplicationIntProperty(kind.nProperty, kind.nFactory);
}

void CStemPropDlg::OnOK()
{
    // Stores the open page, whose latest edits are not yet in its record.
    SwitchPage(-1);
    for (const Record& record : m_records) {
        const StemPropsKind& kind = kStemPropsKinds[record.nKind];
        // The reverse of AddRecord: a tenuto shown as 130 gives 30 again, and the mask keeps the
        // amount clear of the upper bit.
        int nByte = (record.nValue - kind.nShownAbove) & 0x7F;
        if (record.bDontUse != FALSE)
            nByte |= kDontUseBit;
        m_nPlaybackByte[record.nKind] = nByte;
        if (record.bFutureFiles != FALSE)
            SetApplicationIntProperty(kind.nProperty, nByte);
    }
    CDialog::OnOK();
}

} // namespace qv
