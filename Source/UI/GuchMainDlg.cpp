/*
 * Keeps three things in step with the widgets: the working chord, the library and m_nIndex, the
 * chord's position in that library or -1 for none. A label edit goes from the controls into the
 * chord and then looks for a matching library record; moving the slider or the index goes the
 * other way and loads a record into the chord. Handlers change this state first and call the
 * Refresh methods afterwards. While m_bFilling is set, widget changes are not taken for user
 * edits, and kLibraryModified gathers library changes until the dialog closes.
 */
#include "UI/GuchMainDlg.h"

#include "Ids/PropertyIds.h"
#include "Ids/StringIds.h"
#include "Mac/MacMFC/Dialogs/DataExchange.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Mac/MacMFC/Qt/QtWidgets.h"
#include "Mac/MacMFC/Controls/ProgressSliderSpin.h"
#include "Score/ApplicationProperty.h"
#include "UI/GuchAdvancedDlg.h"
#include "UI/GuchEditDlg.h"
#include "UI/GuchLabelControls.h"
#include "UI/GuchPopupDlg.h"

#include "ui_GuchMainDlg.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>

#include <algorithm>
#include <cstring>
#include <utility>

namespace qv {

namespace {

// Texts of the display list: the score's setting, then appearances 0 to 2.
constexpr UINT kGuchDisplayTexts[] = {55016, 55002, 55003, 55004};
constexpr int kGuchSliderPage = 10;

// The chord the editor starts from: a chord without root gets C, one
// without grid an empty six-string diagram.
void PrepareForEditor(CGuitarChordChunk* pChord)
{
    if ((pChord->GetChordData().Root() & 0x3F) == 0)
        pChord->SetDefaultRoot();
    if (pChord->GetChordData().Grid() == 0)
        pChord->ResetDiagram();
}

} // namespace

CGuchMainDlg::CGuchMainDlg(CWnd* pParentWnd) : CGuchLabelDialog(IDD, pParentWnd)
{
    RegisterFormFactory<Ui::CGuchMainDlg>([this](Ui::CGuchMainDlg& ui, QVQtDialog*) {
        // These ids are what the exchange code uses to reach a widget, as DoDataExchange does with
        // IDC_MATRIX. Each spin box and its buddy edit have separate ids.
        SetControlID(ui.comboBoxRoot, IDC_ROOT, 0);
        SetControlID(ui.btnSharpRoot, IDC_SHARP_ROOT, 0);
        SetControlID(ui.btnFlatRoot, IDC_FLAT_ROOT, 0);
        SetControlID(ui.comboBoxBass, IDC_BASS, 0);
        SetControlID(ui.btnSharpBass, IDC_SHARP_BASS, 0);
        SetControlID(ui.btnFlatBass, IDC_FLAT_BASS, 0);
        SetControlID(ui.comboBoxTonality, IDC_TONALITY, 0);
        SetControlID(ui.comboBoxExtension, IDC_EXTENSION, 0);
        SetControlID(ui.comboBoxAugmentation, IDC_AUGMENTATION, 0);
        SetControlID(ui.lineEditPreview, IDC_PREVIEW, 0);
        SetControlID(ui.checkBoxLongTonality, IDC_LONG_TONALITY, 0);
        SetControlID(ui.comboBoxDisplay, IDC_DISPLAY, 0);
        SetControlID(ui.btnAdd, IDC_ADD, 0);
        SetControlID(ui.btnChange, IDC_CHANGE, 0);
        SetControlID(ui.btnDelete, IDC_DELETE, 0);
        SetControlID(ui.btnReorder, IDC_REORDER, 0);
        SetControlID(ui.checkBoxPrimary, IDC_PRIMARY, 0);
        SetControlID(ui.btnFile, IDC_FILE, 0);
        SetControlID(ui.slider, IDC_SLIDER, 0);
        SetControlID(ui.matrix, IDC_MATRIX, 0);
        SetControlID(ui.labelIndex, IDC_INDEX_LABEL, 0);
        SetControlID(ui.spinBoxFretboardPos, IDC_INDEX_SPIN, 0);
        SetControlID(ui.spinBoxFretboardPos->GetBuddyEdit(), IDC_INDEX_EDIT, 0);
        SetControlID(ui.labelFretboardPos, IDC_FRETBOARD_POSITION, 0);
        SetControlID(ui.spinBoxScale, IDC_SCALE_SPIN, 0);
        SetControlID(ui.spinBoxScale->GetBuddyEdit(), IDC_SCALE_EDIT, 0);
        CGuchLabelControls::Of(ui, ui.lineEditPreview)
            .Connect(this, [this] { OnRebuildLabel(); }, [this](int nId) { OnLabelButton(nId); });
        // The activated signal comes only from a user's choice, so filling this list in
        // OnInitDialog does not call OnDisplayChanged.
        QObject::connect(ui.comboBoxDisplay, qOverload<int>(&QComboBox::activated), this,
                         [this] { OnDisplayChanged(); });
        QObject::connect(ui.btnAdd, &QPushButton::clicked, this, [this] { OnAdd(); });
        QObject::connect(ui.btnChange, &QPushButton::clicked, this, [this] { OnChange(); });
        QObject::connect(ui.btnDelete, &QPushButton::clicked, this, [this] { OnDelete(); });
        QObject::connect(ui.btnReorder, &QPushButton::clicked, this, [this] { OnReorder(); });
        QObject::connect(ui.checkBoxPrimary, &QCheckBox::clicked, this, [this] { OnPrimary(); });
        QObject::connect(ui.btnFile, &QPushButton::clicked, this, [this] { OnFile(); });
        // The guard sits here because OnSliderMoved does not test m_bFilling itself, unlike the
        // two text handlers.
        QObject::connect(ui.slider, &QSlider::valueChanged, this, [this](int nValue) {
            if (!m_bFilling)
                OnSliderMoved(nValue);
        });
        // Typing reaches the spin's text; text put into its edit (id 1153 or
        // 1154) changes it too, even when the number stays the same.
        QObject::connect(ui.spinBoxFretboardPos->GetBuddyEdit(), &QLineEdit::textChanged, this,
                         [this] { OnIndexTextChanged(); });
        QObject::connect(ui.spinBoxFretboardPos, &QSpinBox::textChanged, this, [this] { OnIndexTextChanged(); });
        QObject::connect(ui.spinBoxScale->GetBuddyEdit(), &QLineEdit::textChanged, this, [this] { OnScaleTextChanged(); });
        QObject::connect(ui.spinBoxScale, &QSpinBox::textChanged, this, [this] { OnScaleTextChanged(); });
    });
}

CGuchMainDlg::~CGuchMainDlg()
{
    // Done here, while m_diagram and the library still exist; by the time a base destructor runs,
    // they are gone.
    DestroyWindow();
}

Ui::CGuchMainDlg* CGuchMainDlg::Form() const
{
    QVQtDialog* pWidget = GetDialogWidget();
    return pWidget != nullptr ? pWidget->GetForm<Ui::CGuchMainDlg>() : nullptr;
}

void CGuchMainDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_MATRIX, m_diagram);
}

int CGuchMainDlg::SetChord(const CGuitarChordChunk& chord)
{
    m_chord.SetChordData(chord.GetChordData());
    return 1;
}

BOOL CGuchMainDlg::SaveIfModified()
{
    CString strPath;
    // Without a default path nothing is written and the modified bit stays set.
    if (CGuchLibrary::GetDefaultPath(strPath) <= 0 || !IsLibraryModified())
        return FALSE;
    m_library.Save(strPath);
    m_nState &= ~kLibraryModified;
    return TRUE;
}

// ------------------------------------------------------------------ opening

BOOL CGuchMainDlg::OnInitDialog()
{
    // Set before the base class runs, so that changes made to the widgets during the whole set-up
    // are not handled as edits. Both ways out of this method clear it.
    m_bFilling = true;
    CDialog::OnInitDialog();
    // Both bits start set and each would swallow one text change; clearing them lets the user's
    // first edit count.
    m_nState &= ~(kSkipIndexText | kSkipScaleText);
    Ui::CGuchMainDlg* pForm = Form();
    // A library handed in by the caller is kept; only an empty one is loaded.
    if (m_library.GetSize() == 0)
        m_library.LoadLibrary();
    const CGuitarChunkData& data = m_chord.GetChordData();
    // A chord with a root and a grid is looked up in the library; one with a root but no grid has
    // no position. A chord without root starts at the first record, or at -1 when the library is
    // empty.
    if ((data.Root() & 0x3F) != 0)
        m_nIndex = data.Grid() != 0 ? m_library.Find(data) : -1;
    else
        m_nIndex = m_library.GetSize() > 0 ? 0 : -1;
    // Nothing chosen yet in this run: a new chord starts from the library's
    // first chord, the one the index shows (the built-in library's second
    // is C/D, an odd first offer). A chord handed in from the score keeps
    // its own record.
    if (LastGuitarChord().GetChordData().Augmentation() == kNothingChosenYet &&
        data.Augmentation() == kNothingChosenYet) {
        CGuitarChunkData first;
        if (m_library.GetAt(0, &first) >= 0) {
            LastGuitarChord().SetChordData(first);
            m_chord.SetChordData(first);
        }
    }
    // The chord and the index are already set at this point, so only the widget work is left out.
    if (pForm == nullptr) {
        m_bFilling = false;
        return TRUE;
    }
    pForm->matrix->SetOwner(&m_diagram);
    m_diagram.SetColours(CGuchCtrl::kMarkColour, CGuchCtrl::kGridColour);
    // The label keeps its place in the layout while hidden, so the rest of the form does not shift
    // when it comes and goes.
    QSizePolicy keepSpace = pForm->labelMatrix->sizePolicy();
    keepSpace.setRetainSizeWhenHidden(true);
    pForm->labelMatrix->setSizePolicy(keepSpace);
    m_diagram.SetPlaceholder(pForm->labelMatrix);
    pForm->comboBoxDisplay->clear();
    for (UINT nText : kGuchDisplayTexts)
        pForm->comboBoxDisplay->addItem(GuchString(nText));
    // The override is the list position itself: 0 is the score's setting, 1 to 3 are appearances 0
    // to 2.
    pForm->comboBoxDisplay->setCurrentIndex(std::clamp(m_chord.GetAppearanceOverride(), 0, 3));
    FillAugmentationList(pForm->comboBoxAugmentation);
    const QString augmentation = QString::fromStdString(m_chord.GetChordData().Augmentation());
    // An augmentation that the fixed list lacks is added as an item, so the user can pick it again
    // after trying others.
    if (pForm->comboBoxAugmentation->findText(augmentation, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
        pForm->comboBoxAugmentation->addItem(augmentation);
    // The items are rewritten first and the label shown second, so the chord's own tonality has
    // the last word in the edit field.
    RefreshTonality();
    ShowLabel();
    pForm->slider->setPageStep(kGuchSliderPage);
    // The range has to come before the value, because a spin box cuts a value to the range it has
    // at that moment.
    pForm->spinBoxScale->setRange(kMinScale, kMaxScale);
    pForm->spinBoxScale->setValue(m_chord.GetDiagramScale());
    RefreshSliderAndSpin();
    RefreshDiagram();
    RefreshVariantLine();
    RefreshButtons();
    m_bFilling = false;
    return TRUE;
}

std::optional<CGuchLabelControls> CGuchMainDlg::FormLabelControls() const
{
    if (Ui::CGuchMainDlg* pForm = Form())
        return CGuchLabelControls::Of(*pForm, pForm->lineEditPreview);
    return std::nullopt;
}

// ------------------------------------------------------------ the library

void CGuchMainDlg::SetIndexText(int nValue)
{
    Ui::CGuchMainDlg* pForm = Form();
    if (pForm == nullptr)
        return;
    // Written by the dialog itself: not typing.
    const bool bFilling = std::exchange(m_bFilling, true);
    // The value is one-based with 0 for no chord, so library index 4 arrives here as 5.
    pForm->spinBoxFretboardPos->setValue(nValue);
    pForm->spinBoxFretboardPos->GetBuddyEdit()->setText(QString::number(nValue));
    m_bFilling = bFilling;
}

void CGuchMainDlg::RefreshSliderAndSpin()
{
    Ui::CGuchMainDlg* pForm = Form();
    if (pForm == nullptr)
        return;
    const bool bFilling = std::exchange(m_bFilling, true);
    const int count = m_library.GetSize();
    // Pulls the index back when the library has shrunk, and to -1 when it is empty. With 12
    // records the slider then runs from -1 to 11 and the spin box from 0 to 12.
    m_nIndex = std::min(m_nIndex, count - 1);
    pForm->slider->setRange(-1, count - 1);
    pForm->slider->setEnabled(count >= 1);
    pForm->slider->setValue(m_nIndex);
    pForm->spinBoxFretboardPos->setRange(0, count);
    pForm->spinBoxFretboardPos->setEnabled(count >= 1);
    SetIndexText(m_nIndex + 1);
    // Keeps only the text before the first "(", so a repeated call replaces the old range instead
    // of adding a second one: "(1..12)" becomes "(1..13)".
    const QString text = pForm->labelIndex->text();
    pForm->labelIndex->setText(text.section('(', 0, 0) + QStringLiteral("(1..%1)").arg(count));
    m_bFilling = bFilling;
}

void CGuchMainDlg::RefreshDiagram()
{
    // Without a library position the control gets no chord, even though m_chord still carries a
    // label.
    m_diagram.SetChord(m_nIndex >= 0 ? &m_chord : nullptr);
}

void CGuchMainDlg::RefreshVariantLine()
{
    Ui::CGuchMainDlg* pForm = Form();
    if (pForm == nullptr)
        return;
    // Goes in as the library index and comes back as the zero-based place among the variants of
    // the same label; place 2 of 5 is shown as "3/5".
    int rank = m_nIndex;
    const int count = m_library.CountEqual(&rank);
    pForm->labelFretboardPos->setText(QStringLiteral("%1/%2").arg(rank + 1).arg(count));
    const bool bFilling = std::exchange(m_bFilling, true);
    // The count is tested before the subscript, so the library is not indexed when there is no
    // variant.
    pForm->checkBoxPrimary->setChecked(count > 0 && m_library[m_nIndex].IsPrimary());
    // A label with a single variant offers no choice, so its mark cannot be changed here.
    pForm->checkBoxPrimary->setEnabled(count > 1);
    m_bFilling = bFilling;
}

void CGuchMainDlg::RefreshButtons()
{
    Ui::CGuchMainDlg* pForm = Form();
    if (pForm == nullptr)
        return;
    const bool bSelected = m_nIndex >= 0;
    pForm->btnChange->setEnabled(bSelected);
    pForm->btnDelete->setEnabled(bSelected);
    pForm->btnReorder->setEnabled(m_library.GetSize() > 1);
}

void CGuchMainDlg::RefreshAll()
{
    RefreshDiagram();
    RefreshTonality();
    ShowLabel();
    // Comes before the variant line, which uses m_nIndex as a subscript and needs it already
    // limited to the library's size.
    RefreshSliderAndSpin();
    RefreshVariantLine();
    RefreshButtons();
}

void CGuchMainDlg::Reload()
{
    // Loads the record straight into the working chord. When there is none at this index, as with
    // -1, only the diagram is cleared and the label stays.
    if (m_library.GetAt(m_nIndex, &m_chord.GetChordData()) < 0)
        m_chord.ClearDiagram();
    RefreshDiagram();
    RefreshVariantLine();
    ShowLabel();
    RefreshButtons();
}

void CGuchMainDlg::OnSliderMoved(int nPosition)
{
    // Position -1, left of the first record, means no chord. The upper bound is never below the
    // lower one: an empty library makes both -1.
    m_nIndex = std::clamp(nPosition, -1, m_library.GetSize() - 1);
    SetIndexText(m_nIndex + 1);
    Reload();
}

void CGuchMainDlg::OnIndexTextChanged()
{
    Ui::CGuchMainDlg* pForm = Form();
    // Tested before the fill guard, so a change made during filling uses the bit up too.
    if ((m_nState & kSkipIndexText) != 0) {
        m_nState &= ~kSkipIndexText;
        return;
    }
    if (m_bFilling || pForm == nullptr)
        return;
    const QString text = pForm->spinBoxFretboardPos->text();
    const int count = m_library.GetSize();
    // The text counts from 1, so "7" selects index 6. An empty or unreadable text converts to 0
    // and ends up at the first record, while a number past the end goes to the last.
    m_nIndex = count > 0 ? std::clamp(text.toInt() - 1, 0, count - 1) : -1;
    // Rewritten only where it differs, such as "07" to "7", so a proper number is left alone while
    // the user types.
    if (text != QString::number(m_nIndex + 1))
        SetIndexText(m_nIndex + 1);
    // Without the guard, moving the slider would call OnSliderMoved and load the record a second
    // time.
    const bool bFilling = std::exchange(m_bFilling, true);
    pForm->slider->setValue(m_nIndex);
    m_bFilling = bFilling;
    Reload();
}

void CGuchMainDlg::OnScaleTextChanged()
{
    Ui::CGuchMainDlg* pForm = Form();
    if ((m_nState & kSkipScaleText) != 0) {
        m_nState &= ~kSkipScaleText;
        return;
    }
    if (m_bFilling || pForm == nullptr)
        return;
    // Values outside the limits are pulled in at once: 5 becomes 10 and 900 becomes 500.
    const int scale = std::clamp(pForm->spinBoxScale->text().toInt(), kMinScale, kMaxScale);
    if (pForm->spinBoxScale->value() != scale) {
        const bool bFilling = std::exchange(m_bFilling, true);
        pForm->spinBoxScale->setValue(scale);
        m_bFilling = bFilling;
    }
    // The scale goes into the document's property set and not into the chord record, so it takes
    // effect straight away and does not wait for OK. If no set declares the property, nothing is
    // stored.
    if (CPropertySet* pSet = PropertySetDeclaring(m_chord.GetDocumentProperties(), PROP_CHORD_DIAGRAM_SCALE))
        pSet->SetInt(PropertyId(PROP_CHORD_DIAGRAM_SCALE), scale);
    m_diagram.Invalidate();
}

// ---------------------------------------------------------------- the label

void CGuchMainDlg::OnRebuildLabel()
{
    // The order matters: LabelControls may only be called once the form exists, and Store must not
    // run during a fill. An edit that leaves the chord unchanged ends here, without a new search.
    if (m_bFilling || Form() == nullptr || !LabelControls().Store(&m_chord))
        return;
    // The first variant with this label replaces the whole record, diagram included. If there is
    // none, the typed label stays with an empty diagram and the index is -1.
    m_nIndex = m_library.FindLabel(m_chord.GetChordData(), 0);
    if (m_nIndex < 0 || m_library.GetAt(m_nIndex, &m_chord.GetChordData()) < 0)
        m_chord.ClearDiagram();
    // Only the preview is renewed; calling ShowLabel here would write into the fields the user is
    // typing in.
    UpdatePreview();
    RefreshSliderAndSpin();
    RefreshDiagram();
    RefreshVariantLine();
    RefreshButtons();
}

void CGuchMainDlg::SetLongTonality(bool bLong)
{
    if (CPropertySet* pSet = PropertySetDeclaring(m_chord.GetDocumentProperties(), PROP_CHORD_LONG_TONALITY))
        pSet->SetBool(PropertyId(PROP_CHORD_LONG_TONALITY), bLong ? TRUE : FALSE);
}

void CGuchMainDlg::OnLabelButton(int nId)
{
    Ui::CGuchMainDlg* pForm = Form();
    if (pForm == nullptr)
        return;
    // Must come before OnRebuildLabel reads the buttons, or a note could carry both 0x40 and 0x80.
    // Unchecking the partner emits no clicked signal, so this handler is not entered again.
    LabelControls().ExcludePartner(nId);
    if (nId == CGuchLabelControls::IDC_LONG_TONALITY) {
        // Written before RefreshTonality, which renames the items according to the chord's
        // tonality setting.
        SetLongTonality(pForm->checkBoxLongTonality->isChecked());
        RefreshTonality();
    }
    OnRebuildLabel();
}

void CGuchMainDlg::OnDisplayChanged()
{
    if (Ui::CGuchMainDlg* pForm = Form())
        m_chord.SetAppearanceOverride(std::max(pForm->comboBoxDisplay->currentIndex(), 0));
    OnRebuildLabel();
}

// ------------------------------------------------------------- the buttons

void CGuchMainDlg::OnAdd()
{
    // The editor is given this dialog's library to work on. Its result code is not used: if its
    // chord is found in the library afterwards, that chord becomes the current one and the library
    // counts as modified.
    CGuchEditDlg editor(IDS_ADD_GUITAR_CHORDS, this, &m_library);
    editor.GetChord().CopyFrom(m_chord);
    // Prepares the editor's copy, so m_chord keeps its own root and diagram when nothing is added.
    PrepareForEditor(&editor.GetChord());
    editor.DoModal();
    const int found = m_library.Find(editor.GetChord().GetChordData());
    if (found >= 0) {
        m_chord.SetChordData(editor.GetChord().GetChordData());
        m_nState |= kLibraryModified;
        m_nIndex = found;
    }
    RefreshAll();
}

void CGuchMainDlg::OnChange()
{
    if (m_nIndex < 0 || m_library.GetSize() == 0)
        return;
    // No library is passed here; the edited record is put back below, and only after OK.
    CGuchEditDlg editor(IDS_CHANGE_GUITAR_CHORD, this, nullptr);
    editor.GetChord().CopyFrom(m_chord);
    if (editor.DoModal() != IDOK)
        return;
    // Library record and working chord get the same data, since m_nIndex has to keep pointing at
    // the chord on show.
    m_library.SetAt(m_nIndex, editor.GetChord().GetChordData());
    m_chord.SetChordData(editor.GetChord().GetChordData());
    m_nState |= kLibraryModified;
    RefreshAll();
}

void CGuchMainDlg::OnDelete()
{
    if (m_nIndex < 0)
        return;
    m_library.RemoveAt(m_nIndex);
    m_nState |= kLibraryModified;
    // The label survives and serves as the search key: the first remaining variant of it takes
    // over. If that was the last one, the index becomes -1 and the diagram stays empty, so the
    // label fields need no refresh either way.
    m_chord.ClearDiagram();
    m_nIndex = m_library.FindLabel(m_chord.GetChordData(), 0);
    if (m_nIndex >= 0)
        m_library.GetAt(m_nIndex, &m_chord.GetChordData());
    RefreshSliderAndSpin();
    RefreshDiagram();
    RefreshVariantLine();
    RefreshButtons();
}

void CGuchMainDlg::OnReorder()
{
    if (m_library.GetSize() == 0)
        return;
    m_library.Sort();
    // Sorting moves the records, so the old index is worthless and the chord is found again by its
    // content.
    m_nIndex = m_library.Find(m_chord.GetChordData());
    m_nState |= kLibraryModified;
    // Modal, so the index and the modified bit are set before its loop runs.
    ShowReadyPopup(500);
    RefreshSliderAndSpin();
    RefreshVariantLine();
}

void CGuchMainDlg::OnPrimary()
{
    Ui::CGuchMainDlg* pForm = Form();
    if (m_nIndex < 0 || pForm == nullptr)
        return;
    m_nState |= kLibraryModified;
    // The box already shows its new state here. Checking it sorts the library through OnReorder;
    // unchecking only rewrites this one record where it stands.
    if (pForm->checkBoxPrimary->isChecked()) {
        m_library.SetPrimary(m_nIndex);
        OnReorder();
        return;
    }
    CGuitarChunkData record;
    m_library.GetAt(m_nIndex, &record);
    record.SetPrimary(false);
    m_library.SetAt(m_nIndex, record);
}

void CGuchMainDlg::OnFile()
{
    CGuchAdvancedDlg advanced(&m_library, this);
    const int result = advanced.DoModal();
    // These two results leave the library as it was, so the chord and the modified bit are not
    // touched.
    if (result == CGuchAdvancedDlg::kExported || result == CGuchAdvancedDlg::kNothing)
        return;
    m_nState |= kLibraryModified;
    // The return value doubles as the new index: 0 for the first record, negative when the library
    // is empty. In that case the chord falls back to root letter 1 without bass.
    m_nIndex = m_library.GetAt(0, &m_chord.GetChordData());
    if (m_nIndex < 0)
        m_chord.SetName(1, 0, nullptr, nullptr, nullptr);
    ShowLabel();
    RefreshSliderAndSpin();
    RefreshDiagram();
    RefreshVariantLine();
    RefreshButtons();
}

// ----------------------------------------------------------------- closing

void CGuchMainDlg::OnOK()
{
    SaveIfModified();
    LastGuitarChord().CopyFrom(m_chord);
    // The remembered chord outlives the document whose settings it read.
    LastGuitarChord().SetPropertyOwner(nullptr);
    CDialog::OnOK();
}

void CGuchMainDlg::OnCancel()
{
    // Cancel gives up only the caller's chord; library changes are saved just as with OK.
    SaveIfModified();
    LastGuitarChord().CopyFrom(m_chord);
    LastGuitarChord().SetPropertyOwner(nullptr);
    CDialog::OnCancel();
}

// ---------------------------------------------------------------- callers

void RegisterGuitarChordDialog()
{
    // The dialog runs on copies. After OK the record, the display mode and the index go back to
    // the caller, and after any other result nothing does. The caller's library object is not
    // updated in either case.
    SetGuitarChordDialog([](CGuitarChordChunk* pWorking, CGuchLibrary* pLibrary, int* pIndex) {
        CGuchMainDlg dialog;
        dialog.GetWorkingChord().CopyFrom(*pWorking);
        if (pLibrary != nullptr)
            dialog.GetLibrary() = *pLibrary;
        const int result = dialog.DoModal();
        if (result == IDOK) {
            // Copied piece by piece, so the caller's chord keeps its own link to the document's
            // properties.
            pWorking->SetChordData(dialog.GetWorkingChord().GetChordData());
            pWorking->SetAppearanceOverride(dialog.GetWorkingChord().GetAppearanceOverride());
            if (pIndex != nullptr)
                *pIndex = dialog.GetCurrentIndex();
        }
        return result;
    });
}

} // namespace qv
