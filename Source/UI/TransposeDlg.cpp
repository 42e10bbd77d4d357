/*
 * Lets the user choose a new clef, a new key or a shift in semitones, and carries the choice out
 * on a range of the score. TransposeScore drives it: stored settings go into the dialog's members,
 * the dialog starts from the key and clef of the music, and after OK the members feed a
 * TransposeJob that runs inside one transaction. One scroll bar serves both clef and key, so
 * m_nBarMode records what its value currently means. The accessors read the controls while the
 * form exists and otherwise fall back on the members, which is why they also work before the
 * dialog is shown.
 */
#include "UI/TransposeDlg.h"

#include "Ids/StringIds.h"
#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/Controls/ProgressSliderSpin.h"
#include "Mac/MacMFC/Dialogs/DataExchange.h"
#include "Mac/MacMFC/Document/Document.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/GDI/Font.h"
#include "Mac/MacMFC/Qt/QtWidgets.h"
#include "Mac/MacMFC/WinApi/Resources.h"
#include "Score/ApplicationProperty.h"
#include "Score/Clef.h"
#include "Score/KeySignature.h"
#include "Score/Measure.h"
#include "Score/Operations/Transaction.h"
#include "Score/Pagging/MusicFont.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Pagging/ScoreSelection.h"
#include "Score/Pagging/StaffLine.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "UI/TransposeJob.h"

#include "ui_TransposeDlg.h"

#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTabWidget>

#include <algorithm>
#include <cstdlib>

namespace qv {

namespace {

CTransposeDlg* g_pOpenTransposeDlg = nullptr;

// Settings properties.
constexpr int kTransposeFlagsProperty = 784;
constexpr int kTransposeModeProperty = 785;
constexpr int kTransposeDirectionProperty = 786;
constexpr int kTransposeSemitonesProperty = 787;
constexpr int kTransposeOctavesProperty = 788;
constexpr int kTransposeStrategyProperty = 789;
// The five options share one stored integer, one bit each; Load and Save must agree on the bits.
constexpr int kTransposeFlagEnharmonic = 0x1;
constexpr int kTransposeFlagAdjustStems = 0x2;
constexpr int kTransposeFlagTransposeSymbols = 0x4;
constexpr int kTransposeFlagAskForChord = 0x8;
constexpr int kTransposeFlagMoveRests = 0x10;

constexpr int kTransposeRangeMessage = 61714;
constexpr int kTransposeMajorSuffix = 24693;
constexpr int kTransposeMinorSuffix = 24692;

// The tonic of the major key of that many fifths: its letter four steps
// on per fifth from C, sharpened once for every seven fifths past F.
CString TransposeMajorTonic(int nFifths)
{
    // The second modulo lifts a negative remainder into 0..6. For -1 fifths, -4 % 7 is -4, plus 7
    // is 3, which is F.
    const int nLetter = ((4 * nFifths) % 7 + 7) % 7;
    // This is (nFifths + 1) / 7 rounded down, while plain division would round toward zero. 6
    // fifths give 7 / 7 = 1, so F#; -2 give -1 rounded down to -1, so Bb; -1 gives 0, a plain F.
    const int nAlteration = nFifths + 1 >= 0 ? (nFifths + 1) / 7 : -((-(nFifths + 1) + 6) / 7);
    const char szLetter[2] = {"CDEFGAB"[nLetter], '\0'};
    CString strName(szLetter);
    for (int i = 0; i < std::abs(nAlteration); ++i)
        strName += nAlteration > 0 ? "#" : "b";
    return strName;
}

// Scroll positions 0..9 of the clef list and the clef types they show.
constexpr int kTransposeClefByPosition[10] = {1, 2, 12, 3, 4, 5, 6, 7, 8, 9};

// The inverse of the table above: type 12 is at position 2. A type that is not in the table goes
// to position 0, which shows type 1.
int TransposeClefPosition(int nType)
{
    for (int i = 0; i < 10; ++i) {
        if (kTransposeClefByPosition[i] == nType)
            return i;
    }
    return 0;
}

// Staff steps above the bottom line of the key signature's accidentals, by
// clef group: sharps, then flats.
struct ThumbKeySteps {
    int sharps[7];
    int flats[7];
};
// Maps a clef type to the table its accidentals follow. Even steps are staff lines and odd steps
// are spaces, so the first treble sharp, 8, sits on the top line, and -1 in the bass flats is the
// space below the staff.
const ThumbKeySteps& ThumbKeyStepsOf(int nClef)
{
    static const ThumbKeySteps treble{{8, 5, 9, 6, 3, 7, 4}, {4, 7, 3, 6, 2, 5, 1}};
    static const ThumbKeySteps bass{{6, 3, 7, 4, 1, 5, 2}, {2, 5, 1, 4, 0, 3, -1}};
    static const ThumbKeySteps mezzo{{5, 2, 6, 3, 7, 4, 8}, {8, 4, 7, 3, 6, 2, 5}};
    static const ThumbKeySteps alto{{7, 4, 8, 5, 9, 6, 3}, {3, 6, 2, 5, 1, 4, 0}};
    static const ThumbKeySteps tenor{{2, 6, 3, 7, 4, 8, 5}, {5, 8, 4, 7, 3, 6, 2}};
    static const ThumbKeySteps soprano{{3, 0, 4, 1, 5, 2, 6}, {6, 2, 5, 1, 4, 0, 3}};
    // Types 8 and 9 place their accidentals as type 2 does; 6 and 7 reach the default and share
    // the table of type 1.
    switch (nClef) {
    case 2:
    case 8:
    case 9:
        return bass;
    case 3:
        return mezzo;
    case 4:
        return alto;
    case 5:
        return tenor;
    case 12:
        return soprano;
    default:
        return treble;
    }
}

CPart* TransposeCurrentPart(ScoreContext* pContext)
{
    if (pContext == nullptr || pContext->GetScore() == nullptr)
        return nullptr;
    // A negative part index counts as the first part.
    return pContext->GetScore()->GetPart(std::max(0, pContext->GetPartIndex()));
}

} // namespace

// ---------------------------------------------------------------- thumbnail

void CThumbKey::OnDraw(CDC* pDC)
{
    CRect rect;
    GetClientRect(&rect);
    // A shift by semitones has no clef or key to show, so the preview is blanked to the dialog's
    // background.
    if (m_nMode == TRANSPOSE_MODE_PITCH) {
        pDC->FillSolidRect(&rect, GetSysColor(COLOR_BTNFACE));
        return;
    }
    pDC->FillSolidRect(&rect, RGB(255, 255, 255));
    const int nTop = rect.top + rect.Height() / 2 - 20;
    for (int i = 0; i < 5; ++i) {
        pDC->MoveTo(rect.left, nTop + 10 * i);
        pDC->LineTo(rect.right, nTop + 10 * i);
    }
    // The font is requested by face name below, so the registration has to come first.
    RegisterMusicFont();
    CFont font;
    font.CreateFont(62, 0, 0, 0, 400, 0, 0, 0, SYMBOL_CHARSET, 0, 0, 0, 0, kMusicFontFace);
    CFont* pOld = pDC->SelectObject(&font);
    pDC->SetBkMode(TRANSPARENT);
    const COLORREF grey = RGB(0xC0, 0xC0, 0xC0);
    // A two-octave clef shows as its octave clef.
    const int nBase = CClefChunk::BaseType(m_nClef);
    // A type outside 1 to 9 and 12 is drawn as type 1, which keeps the choices below within known
    // clefs.
    const int nClef = (nBase >= 1 && nBase <= 9) || nBase == 12 ? nBase : 1;
    // The signature the key is written with.
    const int nKey = WrapKeyFifths(m_nKey);
    // The clef.
    pDC->SetTextColor(m_nMode == TRANSPOSE_MODE_CLEF ? RGB(0, 0, 0) : grey);
    // The letters are character codes in the music font, not text. Three glyphs cover ten types;
    // height and the extra mark tell apart those that share one.
    const char* pszClef = (nClef == 2 || nClef == 8 || nClef == 9) ? "p" : (nClef == 1 || nClef == 6 || nClef == 7) ? "o" : "q";
    // Vertical shift of the clef glyph, negative being up. Types 12, 3, 4 and 5 use the same glyph
    // at 2, -8, -18 and -28, each one staff line higher than the one before.
    int nOffset = -8;
    if (nClef == 4)
        nOffset = -18;
    else if (nClef == 2 || nClef == 5 || nClef == 8 || nClef == 9)
        nOffset = -28;
    else if (nClef == 12)
        nOffset = 2;
    const int nClefY = nTop - 23 + nOffset;
    pDC->TextOut(rect.left + 2, nClefY, pszClef, 1);
    // The extra mark of types 6 to 9, placed relative to the clef: types 6 and 8 have it raised, 7
    // and 9 lowered. Other types match no row and get no mark.
    const struct {
        int nType;
        int dx;
        int dy;
    } eights[] = {{6, 2, -30}, {7, 22, 28}, {8, 2, -14}, {9, 18, 23}};
    for (const auto& eight : eights) {
        if (eight.nType == nClef)
            pDC->TextOut(rect.left + eight.dx, nClefY + eight.dy, ".", 1);
    }
    // The key signature.
    pDC->SetTextColor(m_nMode == TRANSPOSE_MODE_KEY ? RGB(0, 0, 0) : grey);
    // The first accidental starts farther right for the wider clef glyphs.
    int x = rect.left + ((nClef == 1 || nClef == 6 || nClef == 7) ? 32 : (nClef == 2 || nClef == 8 || nClef == 9) ? 38 : 36);
    const ThumbKeySteps& steps = ThumbKeyStepsOf(nClef);
    for (int i = 0; i < std::min(7, std::abs(nKey)); ++i) {
        const int k = nKey > 0 ? steps.sharps[i] : steps.flats[i];
        // One staff step is 5 pixels, half the line distance, so step 8 is drawn 40 pixels above
        // step 0. The 23 is the same glyph correction that the clef uses.
        pDC->TextOut(x, nTop - 23 - 5 * k, nKey > 0 ? "r" : "t", 1);
        x += nKey > 0 ? 12 : 10;
    }
    // The local font is destroyed on return and must not still be selected in the device context
    // by then.
    pDC->SelectObject(pOld);
}

// ---------------------------------------------------------------- settings

void TransposeSettings::Load()
{
    // The 6 passed here is 0x2 + 0x4: with that value stem adjustment and symbol transposition are
    // on and the other three options off.
    const int nFlags = ApplicationIntProperty(kTransposeFlagsProperty, 6);
    bEnharmonic = (nFlags & kTransposeFlagEnharmonic) != 0;
    bAdjustStems = (nFlags & kTransposeFlagAdjustStems) != 0;
    bTransposeSymbols = (nFlags & kTransposeFlagTransposeSymbols) != 0;
    bAskForChord = (nFlags & kTransposeFlagAskForChord) != 0;
    bMoveRests = (nFlags & kTransposeFlagMoveRests) != 0;
    nMode = ApplicationIntProperty(kTransposeModeProperty, 1);
    nDirection = ApplicationIntProperty(kTransposeDirectionProperty, 2);
    nSemitones = ApplicationIntProperty(kTransposeSemitonesProperty, 0);
    nOctaves = ApplicationIntProperty(kTransposeOctavesProperty, 0);
    // Folds a stored value into the two strategies there are: 3 becomes 1 and -1 becomes 0.
    nStrategy = ApplicationIntProperty(kTransposeStrategyProperty, 0) >= 1 ? 1 : 0;
}

void TransposeSettings::Save() const
{
    // The word is rebuilt from zero, so bits other than these five are not carried over from the
    // stored value.
    int nFlags = 0;
    if (bEnharmonic)
        nFlags |= kTransposeFlagEnharmonic;
    if (bAdjustStems)
        nFlags |= kTransposeFlagAdjustStems;
    if (bTransposeSymbols)
        nFlags |= kTransposeFlagTransposeSymbols;
    if (bAskForChord)
        nFlags |= kTransposeFlagAskForChord;
    if (bMoveRests)
        nFlags |= kTransposeFlagMoveRests;
    SetApplicationIntProperty(kTransposeFlagsProperty, nFlags);
    SetApplicationIntProperty(kTransposeModeProperty, nMode);
    SetApplicationIntProperty(kTransposeDirectionProperty, nDirection);
    SetApplicationIntProperty(kTransposeSemitonesProperty, nSemitones);
    SetApplicationIntProperty(kTransposeOctavesProperty, nOctaves);
    SetApplicationIntProperty(kTransposeStrategyProperty, nStrategy);
}

// Fills members and touches no control, so it has to run before the dialog opens; the dialog moves
// the values into its controls while it initialises.
void TransposeSettings::ApplyTo(CTransposeDlg* pDialog) const
{
    pDialog->m_nMode = nMode;
    pDialog->m_nDirection = nDirection;
    pDialog->m_nSemitones = nSemitones;
    pDialog->m_bEnharmonic = bEnharmonic;
    pDialog->m_nOctaves = nOctaves;
    pDialog->m_bAdjustStems = bAdjustStems;
    pDialog->m_bMoveRests = bMoveRests;
    pDialog->m_bTransposeSymbols = bTransposeSymbols;
    pDialog->m_bAskForChord = bAskForChord;
    pDialog->m_nStrategy = nStrategy;
}

// Mode and direction come through the getters because DoDataExchange does not carry their buttons.
// The other values are as fresh as the last data exchange.
void TransposeSettings::ReadFrom(CTransposeDlg* pDialog)
{
    nMode = pDialog->GetMode();
    nDirection = pDialog->GetDirection();
    nSemitones = pDialog->m_nSemitones;
    bEnharmonic = pDialog->m_bEnharmonic;
    nOctaves = pDialog->m_nOctaves;
    bAdjustStems = pDialog->m_bAdjustStems;
    bMoveRests = pDialog->m_bMoveRests;
    bTransposeSymbols = pDialog->m_bTransposeSymbols;
    bAskForChord = pDialog->m_bAskForChord;
    nStrategy = pDialog->m_nStrategy;
}

// ---------------------------------------------------------------- dialog

CTransposeDlg::CTransposeDlg(ScoreContext* pContext, CScoreSelection* pSelection, BOOL bSelection,
                             CWnd* pParentWnd)
    : CDialog(IDD, pParentWnd), m_pContext(pContext), m_pSelection(pSelection)
{
    g_pOpenTransposeDlg = this;
    // The caller's flag alone is not enough: without a selection object the selected range stays
    // unavailable.
    m_bHasSelection = bSelection && pSelection != nullptr;
    // Range modes are 0 for the entire part, 1 for the selection and 2 for a span of measures. The
    // same numbers index the radio buttons in DoDataExchange.
    m_nRangeMode = m_bHasSelection ? 1 : 0;
    if (CPart* pPart = TransposeCurrentPart(pContext)) {
        const CSystemManager* pManager = pPart->GetSystemManager();
        // An empty part has no first or last system to ask, so the measure limits then keep their
        // initial values.
        if (pManager->GetSystemCount() > 0) {
            m_nFirstMeasure = pManager->GetSystem(0)->GetMeasureNumber();
            m_nLastMeasure = pManager->GetLastSystem()->GetMeasureNumber();
        }
    }
    m_nFromMeasure = m_nFirstMeasure;
    m_nThroughMeasure = m_nLastMeasure;
    if (m_bHasSelection && !pSelection->GetMeasures().empty()) {
        // The bounds start crossed, so the first usable measure sets both. Measures 5, 3 and 9
        // give 3 through 9.
        int nLow = 0x7fffffff;
        int nHigh = -0x7fffffff;
        for (const CMeasure* pMeasure : pSelection->GetMeasures()) {
            if (pMeasure->GetSystem() == nullptr)
                continue;
            nLow = std::min(nLow, pMeasure->GetSystem()->GetMeasureNumber());
            nHigh = std::max(nHigh, pMeasure->GetSystem()->GetMeasureNumber());
        }
        // If no selected measure belongs to a system the bounds are still crossed, and the span
        // stays the whole part.
        if (nLow <= nHigh) {
            m_nFromMeasure = nLow;
            m_nThroughMeasure = nHigh;
        }
    }
    RegisterFormFactory<Ui::CTransposeDlg>([this](Ui::CTransposeDlg& ui, QVQtDialog*) {
        // Ties the form's widgets to the IDs that data exchange uses. A spin box and its edit
        // field carry separate IDs, and the numbers are exchanged through the edit field.
        const struct {
            QObject* pWidget;
            int nID;
        } ids[] = {
            {ui.tabWidget, IDC_TAB},
            {ui.pageType, IDC_PAGE_TYPE},
            {ui.pageLimits, IDC_PAGE_LIMITS},
            {ui.radioButtonChangeClef, IDC_CHANGE_CLEF},
            {ui.radioButtonChangeKey, IDC_CHANGE_KEY},
            {ui.labelMajor, IDC_MAJOR},
            {ui.labelMinor, IDC_MINOR},
            {ui.framePreview, IDC_PREVIEW},
            {ui.scrollBar, IDC_SCROLL},
            {ui.checkBoxMoveNotes, IDC_MOVE_NOTES},
            {ui.radioButtonMoveClosest, IDC_MOVE_CLOSEST},
            {ui.radioButtonMoveUp, IDC_MOVE_UP},
            {ui.radioButtonMoveDown, IDC_MOVE_DOWN},
            {ui.spinBoxNOctaves, IDC_OCTAVES_SPIN},
            {ui.spinBoxNOctaves->GetBuddyEdit(), IDC_OCTAVES},
            {ui.spinBoxNSteps, IDC_SEMITONES_SPIN},
            {ui.spinBoxNSteps->GetBuddyEdit(), IDC_SEMITONES},
            {ui.checkBoxEnharmonic, IDC_ENHARMONIC},
            {ui.checkBoxMoveRests, IDC_MOVE_RESTS},
            {ui.checkBoxAdjustStems, IDC_ADJUST_STEMS},
            {ui.checkBoxTransposeSymbols, IDC_TRANSPOSE_SYMBOLS},
            {ui.checkBoxAskForNewChord, IDC_ASK_FOR_CHORD},
            {ui.comboBoxStrategy, IDC_STRATEGY},
            {ui.radioButtonEntire, IDC_ENTIRE},
            {ui.radioButtonSelected, IDC_SELECTED},
            {ui.radioButtonMeasure, IDC_MEASURE},
            {ui.spinBoxMeasureFrom, IDC_FROM_SPIN},
            {ui.spinBoxMeasureFrom->GetBuddyEdit(), IDC_FROM},
            {ui.spinBoxMeasureThrough, IDC_THROUGH_SPIN},
            {ui.spinBoxMeasureThrough->GetBuddyEdit(), IDC_THROUGH},
            {ui.comboBoxPart, IDC_PART},
            {ui.comboBoxPartVoice, IDC_VOICE},
        };
        for (const auto& entry : ids)
            SetControlID(entry.pWidget, entry.nID, 0);
        // Qt emits clicked for user actions but not for setChecked, so the code that sets these
        // buttons does not run the handlers.
        for (QRadioButton* pButton : {static_cast<QRadioButton*>(ui.radioButtonChangeClef), ui.radioButtonChangeKey,
                                      ui.radioButtonChangePitch})
            QObject::connect(pButton, &QRadioButton::clicked, this, [this] { OnChangeType(); });
        QObject::connect(ui.radioButtonEntire, &QRadioButton::clicked, this, [this] { OnRangeClicked(0); });
        QObject::connect(ui.radioButtonSelected, &QRadioButton::clicked, this, [this] { OnRangeClicked(1); });
        QObject::connect(ui.radioButtonMeasure, &QRadioButton::clicked, this, [this] { OnRangeClicked(2); });
        // Unlike clicked, this signal also follows index changes made by code, so the handler can
        // run without a user action.
        QObject::connect(ui.comboBoxPart, qOverload<int>(&QComboBox::currentIndexChanged), this,
                         [this] { OnPartChanged(); });
        // Check boxes and radio buttons have different types; the casts give the list one common
        // type to loop over.
        for (QAbstractButton* pButton : {static_cast<QAbstractButton*>(ui.checkBoxMoveNotes),
                                         static_cast<QAbstractButton*>(ui.radioButtonMoveClosest),
                                         static_cast<QAbstractButton*>(ui.radioButtonMoveUp),
                                         static_cast<QAbstractButton*>(ui.radioButtonMoveDown)})
            QObject::connect(pButton, &QAbstractButton::clicked, this, [this] { OnDirectionChanged(); });
        QObject::connect(ui.checkBoxTransposeSymbols, &QCheckBox::clicked, this,
                         [this] { OnTransposeSymbolsChanged(); });
        // A move of the bar updates the key or the clef, whichever it stands for; the getter for
        // the other one just returns its member.
        QObject::connect(ui.scrollBar, &QScrollBar::valueChanged, this, [this] {
            RefreshKeyNames();
            m_thumb.m_nKey = GetKey();
            m_thumb.m_nClef = GetClef();
            m_thumb.Invalidate();
        });
        QObject::connect(ui.tabWidget, &QTabWidget::currentChanged, this, [this](int nPage) { ShowPage(nPage); });
    });
}

CTransposeDlg::~CTransposeDlg()
{
    // The window goes first, while the preview and the other members that its handlers use still
    // exist.
    DestroyWindow();
    if (g_pOpenTransposeDlg == this)
        g_pOpenTransposeDlg = nullptr;
}

Ui::CTransposeDlg* CTransposeDlg::Form() const
{
    // A null form is a normal state, before the widget exists for example, and callers must test
    // for it.
    QVQtDialog* pWidget = GetDialogWidget();
    return pWidget != nullptr ? pWidget->GetForm<Ui::CTransposeDlg>() : nullptr;
}

bool CTransposeDlg::IsWindowUp() const
{
    return Form() != nullptr;
}

CString CTransposeDlg::MajorKeyName(int nKey)
{
    return TransposeMajorTonic(nKey);
}

CString CTransposeDlg::MinorKeyName(int nKey)
{
    // The relative minor's tonic is the major tonic three fifths on.
    return TransposeMajorTonic(nKey + 3);
}

void CTransposeDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PREVIEW, m_thumb);
    DDX_TextInt(pDX, IDC_SEMITONES, m_nSemitones);
    DDX_TextInt(pDX, IDC_OCTAVES, m_nOctaves);
    DDX_TextInt(pDX, IDC_FROM, m_nFromMeasure);
    // In MFC a validation refers to the control exchanged just before it, so each range check must
    // directly follow its own field.
    DDV_MinMaxInt(pDX, m_nFromMeasure, m_nFirstMeasure, m_nLastMeasure);
    DDX_TextInt(pDX, IDC_THROUGH, m_nThroughMeasure);
    // The lower limit is the start measure read two steps earlier, so the start has to be
    // exchanged first. With a start of 5, an end of 4 is rejected.
    DDV_MinMaxInt(pDX, m_nThroughMeasure, m_nFromMeasure, m_nLastMeasure);
    DDX_Check(pDX, IDC_ENHARMONIC, m_bEnharmonic);
    DDX_Check(pDX, IDC_ADJUST_STEMS, m_bAdjustStems);
    DDX_Check(pDX, IDC_TRANSPOSE_SYMBOLS, m_bTransposeSymbols);
    DDX_Check(pDX, IDC_ASK_FOR_CHORD, m_bAskForChord);
    DDX_Check(pDX, IDC_MOVE_RESTS, m_bMoveRests);
    DDX_CBIndex(pDX, IDC_STRATEGY, m_nStrategy);
    DDX_CBIndex(pDX, IDC_PART, m_nPartIndex);
    DDX_CBIndex(pDX, IDC_VOICE, m_nVoiceIndex);
    if (Ui::CTransposeDlg* pForm = Form()) {
        QRadioButton* ranges[3] = {pForm->radioButtonEntire, pForm->radioButtonSelected, pForm->radioButtonMeasure};
        // Three buttons are kept as one number; when none is checked the old range mode stays.
        if (pDX->m_bSaveAndValidate) {
            for (int i = 0; i < 3; ++i) {
                if (ranges[i]->isChecked())
                    m_nRangeMode = i;
            }
        } else {
            // The clamp keeps an odd range mode from indexing outside the three buttons.
            ranges[std::clamp(m_nRangeMode, 0, 2)]->setChecked(true);
        }
    }
}

BOOL CTransposeDlg::OnInitDialog()
{
    Ui::CTransposeDlg* pForm = Form();
    if (pForm != nullptr) {
        // Ranges and list entries are set up before the base class call, because in MFC that call
        // moves the members into the controls, which must be able to take the values.
        pForm->spinBoxMeasureFrom->setRange(m_nFirstMeasure, m_nLastMeasure);
        pForm->spinBoxMeasureThrough->setRange(m_nFirstMeasure, m_nLastMeasure);
        // The same limits are applied again in TransposeScore to the values that come back.
        pForm->spinBoxNSteps->setRange(-12, 12);
        pForm->spinBoxNOctaves->setRange(-2, 2);
        if (CPart* pPart = TransposeCurrentPart(m_pContext)) {
            const CSystemManager* pManager = pPart->GetSystemManager();
            // Staff i has to land at index i + 1, since the rest of the code treats index 0 as no
            // single staff and subtracts one to get the staff.
            for (int i = 0; i < pManager->GetStaffCount(); ++i)
                pForm->comboBoxPart->addItem(QString::fromUtf8(pManager->GetStaff(i)->GetName().GetString()));
        }
    }
    if (!CDialog::OnInitDialog())
        return FALSE;
    if (pForm != nullptr) {
        pForm->framePreview->SetOwner(&m_thumb);
        // Room for the second line of a key beyond seven accidentals, so
        // that the preview does not move as the bar passes seven.
        for (QLabel* pLabel : {pForm->labelMajor, pForm->labelMinor}) {
            pLabel->setMinimumHeight(2 * pLabel->fontMetrics().lineSpacing());
            pLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        }
    }
    // Direction is not part of the data exchange, so its buttons are set here by hand.
    SetDirection(m_nDirection);
    if (pForm != nullptr)
        pForm->radioButtonChangeKey->setChecked(true);
    // The dialog opens in key mode whatever mode the settings brought. The mode must be set before
    // the scroll bar, whose range depends on it.
    m_nMode = TRANSPOSE_MODE_KEY;
    SetupScrollForMode();
    RefreshKeyNames();
    // Clef mode and key mode each remember their own value and part, so that switching away and
    // back loses neither. These are the first values to return to.
    m_nSavedKey = m_nKey;
    m_nSavedClef = m_nClef;
    m_nSavedPartKey = 0;
    int nLineStaff = 0;
    if (m_pContext != nullptr && m_pContext->GetCurrentLine() != nullptr)
        nLineStaff = m_pContext->GetCurrentLine()->GetStaffIndex();
    // Clef mode first proposes the staff of the current line; the added one turns a staff index
    // into a combo index, so staff 0 becomes entry 1.
    m_nSavedPartClef = nLineStaff + 1;
    m_nPartIndex = 0;
    UpdateData(FALSE);
    ShowPage(0);
    // The mode has not changed at this point, so nothing is saved or restored; the call brings the
    // preview and the enabled states in line.
    OnChangeType();
    if (pForm != nullptr) {
        if (QPushButton* pOk = pForm->buttonBox->button(QDialogButtonBox::Ok))
            pOk->setFocus();
    }
    // FALSE tells the framework that the focus was already placed, here on the OK button.
    return FALSE;
}

void CTransposeDlg::ShowPage(int nPage)
{
    if (Ui::CTransposeDlg* pForm = Form()) {
        // The tab widget's change signal calls back into this method; the test ends that round.
        if (pForm->tabWidget->currentIndex() != nPage)
            pForm->tabWidget->setCurrentIndex(nPage);
    }
}

// Finds the key and clef the music starts with. Selected measures come first, then the measure
// passed in, then the first measure of the current part; with none of these the result is 0 fifths
// and clef type 1. It must run before the dialog opens, since the scroll bar is set from these
// values.
void CTransposeDlg::InitFromMeasure(CMeasure* pMeasure)
{
    m_nKey = 0;
    m_nClef = 1;
    CMeasure* pStart = nullptr;
    if (m_pSelection != nullptr && !m_pSelection->GetMeasures().empty()) {
        pStart = m_pSelection->GetMeasures().front();
        // The lowest staff index, then the lowest system index.
        const auto rank = [](CMeasure* p) {
            // Gives a measure's place as staff, then system. A measure without a manager, or whose
            // staff is not found, counts as staff 0.
            const CSystemManager* pManager = p->GetSystemManager();
            int nStaff = 0;
            if (pManager != nullptr) {
                for (int i = 0; i < pManager->GetStaffCount(); ++i) {
                    if (pManager->GetStaff(i) == p->GetStaff())
                        nStaff = i;
                }
            }
            // Pairs compare by their first number and then by the second, so staff 0 in system 5
            // comes before staff 1 in system 0.
            return std::make_pair(nStaff, p->GetSystemIndex());
        };
        for (CMeasure* pCandidate : m_pSelection->GetMeasures()) {
            if (rank(pCandidate) < rank(pStart))
                pStart = pCandidate;
        }
    } else if (pMeasure != nullptr) {
        pStart = pMeasure;
    } else if (CPart* pPart = TransposeCurrentPart(m_pContext)) {
        const CSystemManager* pManager = pPart->GetSystemManager();
        if (pManager->GetSystemCount() > 0 && pManager->GetStaffCount() > 0)
            pStart = pManager->GetSystem(0)->GetMeasure(0);
    }
    if (pStart != nullptr) {
        m_nKey = pStart->GetKeySignature() != nullptr ? pStart->GetKeySignature()->GetFifths() : 0;
        const CMeasureChunk* pFirst = pStart->GetChunks().empty() ? nullptr : pStart->GetChunks().front();
        // The clef is looked up where the first chunk stands, or at position 0 in a measure
        // without chunks.
        const CClefChunk* pClef = pStart->GetClefAt(pFirst != nullptr ? pFirst->GetPosition() : 0);
        m_nClef = pClef != nullptr ? pClef->GetType() : 1;
    }
    // The values of the music itself are kept apart from the chosen ones; OnChangeType goes back
    // to them for whichever of clef and key is not being edited.
    m_nStartingClef = m_nClef;
    m_nStartingKey = m_nKey;
}

int CTransposeDlg::GetKey()
{
    if (Ui::CTransposeDlg* pForm = Form()) {
        // The bar's value is a key in key mode only; in clef mode it is a list position and must
        // not be read as fifths. The sign is reversed, so a value of -3 means three sharps and
        // stepping the bar back adds a sharp.
        if (m_nBarMode == TRANSPOSE_MODE_KEY)
            m_nKey = -pForm->scrollBar->value();
    }
    return m_nKey;
}

int CTransposeDlg::GetClef()
{
    if (Ui::CTransposeDlg* pForm = Form()) {
        if (m_nBarMode == TRANSPOSE_MODE_CLEF) {
            const int nPosition = pForm->scrollBar->value();
            // A position outside the table falls back to clef type 1.
            m_nClef = nPosition >= 0 && nPosition < 10 ? kTransposeClefByPosition[nPosition] : 1;
        }
    }
    return m_nClef;
}

void CTransposeDlg::SetClef(int nType)
{
    if (Ui::CTransposeDlg* pForm = Form()) {
        if (m_nBarMode == TRANSPOSE_MODE_CLEF)
            pForm->scrollBar->setValue(TransposeClefPosition(nType));
    }
    // Assigned after the bar has moved, because the bar's signal stores the clef of its position.
    // A type that is not in the table would otherwise be left as type 1.
    m_nClef = nType;
}

void CTransposeDlg::SetKey(int nKey)
{
    if (Ui::CTransposeDlg* pForm = Form()) {
        if (m_nBarMode == TRANSPOSE_MODE_KEY)
            pForm->scrollBar->setValue(-nKey);
    }
    // Kept last for the same reason as in SetClef: moving the bar already writes m_nKey through
    // its signal.
    m_nKey = nKey;
}

// Refreshes m_nMode from the buttons as well as returning it, so a caller that needs the former
// mode must copy it first.
int CTransposeDlg::GetMode()
{
    if (Ui::CTransposeDlg* pForm = Form()) {
        if (pForm->radioButtonChangeClef->isChecked())
            m_nMode = TRANSPOSE_MODE_CLEF;
        else if (pForm->radioButtonChangeKey->isChecked())
            m_nMode = TRANSPOSE_MODE_KEY;
        else if (pForm->radioButtonChangePitch->isChecked())
            m_nMode = TRANSPOSE_MODE_PITCH;
    }
    return m_nMode;
}

int CTransposeDlg::GetDirection()
{
    if (Ui::CTransposeDlg* pForm = Form()) {
        // The check box outranks the radio buttons: while it is off, the direction is to stay,
        // whichever button is set.
        if (!pForm->checkBoxMoveNotes->isChecked()) {
            m_nDirection = TRANSPOSE_STAY;
        } else if (pForm->radioButtonMoveUp->isChecked()) {
            m_nDirection = TRANSPOSE_UP;
        } else if (pForm->radioButtonMoveDown->isChecked()) {
            m_nDirection = TRANSPOSE_DOWN;
        } else {
            // Reached when notes are to move but no button is set, as can follow SetDirection with
            // TRANSPOSE_STAY, which sets none. The button is checked so that the form shows what
            // is returned.
            pForm->radioButtonMoveClosest->setChecked(true);
            m_nDirection = TRANSPOSE_CLOSEST;
        }
    }
    return m_nDirection;
}

void CTransposeDlg::SetDirection(int nDirection)
{
    m_nDirection = nDirection;
    if (Ui::CTransposeDlg* pForm = Form()) {
        pForm->checkBoxMoveNotes->setChecked(nDirection != TRANSPOSE_STAY);
        if (nDirection == TRANSPOSE_UP)
            pForm->radioButtonMoveUp->setChecked(true);
        else if (nDirection == TRANSPOSE_CLOSEST)
            pForm->radioButtonMoveClosest->setChecked(true);
        else if (nDirection == TRANSPOSE_DOWN)
            pForm->radioButtonMoveDown->setChecked(true);
    }
}

void CTransposeDlg::SetupScrollForMode()
{
    Ui::CTransposeDlg* pForm = Form();
    if (pForm == nullptr)
        return;
    QScrollBar* pBar = pForm->scrollBar;
    // Changing range or value would emit valueChanged while m_nBarMode still names the former use.
    // Clef position 5 would then be read as a key of -5.
    const QSignalBlocker blocker(pBar);
    // Semitone mode matches neither branch, so the bar and m_nBarMode stay as they were and the
    // getters keep reading the last choice.
    if (m_nMode == TRANSPOSE_MODE_CLEF) {
        // The range matches the ten entries of the clef table.
        pBar->setRange(0, 9);
        pBar->setPageStep(1);
        pBar->setSingleStep(1);
        pBar->setValue(TransposeClefPosition(m_nClef));
        m_nBarMode = TRANSPOSE_MODE_CLEF;
    } else if (m_nMode == TRANSPOSE_MODE_KEY) {
        pBar->setRange(-kMaxKeyFifths, kMaxKeyFifths);
        pBar->setPageStep(1);
        pBar->setSingleStep(1);
        pBar->setValue(-m_nKey);
        m_nBarMode = TRANSPOSE_MODE_KEY;
    }
}

void CTransposeDlg::RefreshKeyNames()
{
    const int nKey = GetKey();
    CString major;
    CString minor;
    major.LoadString(kTransposeMajorSuffix);
    minor.LoadString(kTransposeMinorSuffix);
    // A key beyond seven accidentals names, on a second line, the key it is
    // written as.
    const int nWritten = WrapKeyFifths(nKey);
    // The second part is empty when the key is already written as it is. Key 8 is named G#; if it
    // is written as -4, the second line names Ab.
    const CString strWrittenMajor = nWritten != nKey ? "\n= " + MajorKeyName(nWritten) + major : CString();
    const CString strWrittenMinor = nWritten != nKey ? "\n= " + MinorKeyName(nWritten) + minor : CString();
    SetDlgItemText(IDC_MAJOR, MajorKeyName(nKey) + major + strWrittenMajor);
    SetDlgItemText(IDC_MINOR, MinorKeyName(nKey) + minor + strWrittenMinor);
}

void CTransposeDlg::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    Ui::CTransposeDlg* pForm = Form();
    if (pForm == nullptr)
        return;
    QScrollBar* pBar = pForm->scrollBar;
    int nPosition = pBar->value();
    // Codes 0 and 2 step back by one and 1 and 3 step forward, in line with the page step of 1;
    // code 5 takes the given position. Any other code leaves the bar alone.
    switch (nSBCode) {
    case 0:
    case 2:
        --nPosition;
        break;
    case 1:
    case 3:
        ++nPosition;
        break;
    case 5:
        nPosition = int(nPos);
        break;
    default:
        return;
    }
    // No refresh is needed here, since a changed value emits the signal that updates names and
    // preview.
    pBar->setValue(std::clamp(nPosition, pBar->minimum(), pBar->maximum()));
    (void)pScrollBar;
}

void CTransposeDlg::OnChangeType()
{
    // The former mode is taken from the member, and the buttons are read without GetMode, which
    // would overwrite it and hide the change.
    const int nOld = m_nMode;
    int nNew = nOld;
    if (Ui::CTransposeDlg* pForm = Form()) {
        if (pForm->radioButtonChangeClef->isChecked())
            nNew = TRANSPOSE_MODE_CLEF;
        else if (pForm->radioButtonChangePitch->isChecked())
            nNew = TRANSPOSE_MODE_PITCH;
        else
            nNew = TRANSPOSE_MODE_KEY;
        // Brings in the part now shown in the combo box, which is saved for the old mode just
        // below.
        UpdateData(TRUE);
    }
    if (nOld != nNew) {
        // The old value has to be read before SetupScrollForMode gives the bar its new meaning.
        if (nOld == TRANSPOSE_MODE_CLEF) {
            m_nSavedClef = GetClef();
            m_nSavedPartClef = m_nPartIndex;
        } else if (nOld == TRANSPOSE_MODE_KEY) {
            m_nSavedKey = GetKey();
            m_nSavedPartKey = m_nPartIndex;
        }
    }
    m_nMode = nNew;
    if (nOld != nNew || nNew != TRANSPOSE_MODE_PITCH) {
        // The edited value returns to what was last chosen in this mode, and the other returns to
        // that of the music. After picking key 3 in music that starts at 0, clef mode shows key 0,
        // and going back to key mode brings 3 again.
        if (nNew == TRANSPOSE_MODE_CLEF && nOld != nNew) {
            m_nPartIndex = m_nSavedPartClef;
            m_nKey = m_nStartingKey;
            m_nClef = m_nSavedClef;
        } else if (nNew == TRANSPOSE_MODE_KEY && nOld != nNew) {
            m_nPartIndex = m_nSavedPartKey;
            m_nClef = m_nStartingClef;
            m_nKey = m_nSavedKey;
        } else if (nNew == TRANSPOSE_MODE_PITCH) {
            m_nPartIndex = 0;
        }
        SetupScrollForMode();
    }
    // The preview holds its own copies, so each change has to be handed over before it is redrawn.
    m_thumb.m_nMode = m_nMode;
    m_thumb.m_nClef = m_nClef;
    m_thumb.m_nKey = m_nKey;
    m_thumb.Invalidate();
    UpdateControls();
    if (IsWindowUp()) {
        // The restored part reaches the combo box here, and UpdateControls reads that box for the
        // voice list, so it has to run again afterwards.
        UpdateData(FALSE);
        RefreshKeyNames();
        UpdateControls();
    }
}

void CTransposeDlg::OnRangeClicked(int nMode)
{
    m_nRangeMode = nMode;
    UpdateData(TRUE);
    // The exchange can overwrite the mode from the radio buttons; setting it again makes the
    // clicked one win.
    m_nRangeMode = nMode;
    UpdateControls();
}

void CTransposeDlg::OnPartChanged()
{
    UpdateData(TRUE);
    UpdateControls();
}

void CTransposeDlg::OnDirectionChanged()
{
    // Called for its effect: it stores the direction and checks the closest button if none is set.
    GetDirection();
    UpdateControls();
}

void CTransposeDlg::OnTransposeSymbolsChanged()
{
    UpdateControls();
}

void CTransposeDlg::UpdateControls()
{
    Ui::CTransposeDlg* pForm = Form();
    if (pForm == nullptr)
        return;
    const int nMode = m_nMode;
    const bool bMeasure = m_nRangeMode == 2;
    for (QWidget* pWidget : {static_cast<QWidget*>(pForm->spinBoxMeasureFrom),
                             static_cast<QWidget*>(pForm->spinBoxMeasureThrough)})
        pWidget->setEnabled(bMeasure);
    // A voice can be picked for one staff in semitone mode. Index 0 is the entry that stands for
    // no single staff.
    const bool bVoice = pForm->comboBoxPart->currentIndex() > 0 && nMode == TRANSPOSE_MODE_PITCH;
    pForm->comboBoxPartVoice->setEnabled(bVoice);
    // A voice left over from an earlier choice must not limit the job, so it is reset; index 0
    // reaches the job as -1.
    if (!bVoice) {
        pForm->comboBoxPartVoice->setCurrentIndex(0);
        m_nVoiceIndex = 0;
    }
    pForm->radioButtonSelected->setEnabled(m_bHasSelection);
    // The part list applies to the entire range and to a measure span, not to a selection.
    pForm->comboBoxPart->setEnabled(m_nRangeMode != 1);
    for (QWidget* pWidget : {static_cast<QWidget*>(pForm->labelMajor), static_cast<QWidget*>(pForm->labelMinor),
                             static_cast<QWidget*>(pForm->scrollBar)})
        pWidget->setEnabled(nMode != TRANSPOSE_MODE_PITCH);
    pForm->spinBoxNOctaves->setEnabled(nMode == TRANSPOSE_MODE_CLEF);
    pForm->checkBoxMoveNotes->setEnabled(nMode == TRANSPOSE_MODE_KEY);
    // The direction buttons need both key mode and the check box that lets notes move.
    const bool bDirection = nMode == TRANSPOSE_MODE_KEY && pForm->checkBoxMoveNotes->isChecked();
    for (QWidget* pWidget : {static_cast<QWidget*>(pForm->radioButtonMoveClosest),
                             static_cast<QWidget*>(pForm->radioButtonMoveUp),
                             static_cast<QWidget*>(pForm->radioButtonMoveDown)})
        pWidget->setEnabled(bDirection);
    pForm->spinBoxNSteps->setEnabled(nMode == TRANSPOSE_MODE_PITCH);
    pForm->checkBoxEnharmonic->setEnabled(nMode == TRANSPOSE_MODE_PITCH);
    pForm->checkBoxAskForNewChord->setEnabled(pForm->checkBoxTransposeSymbols->isChecked());
}

// ---------------------------------------------------------------- command

int TransposeScore(ScoreContext* pContext, CDocument* pDocument)
{
    // Without a score there is nothing to transpose, and the caller sees the same result as for a
    // cancelled dialog.
    if (pContext == nullptr || pContext->GetScore() == nullptr)
        return IDCANCEL;
    TransposeSettings settings;
    settings.Load();

    // The current selection's measures, kept apart from the context's.
    CScoreSelection selection;
    bool bSelection = false;
    if (CScoreSelection* pCurrent = pContext->GetSelection(); pCurrent != nullptr && !pCurrent->IsEmpty()) {
        // The measure list is built from the selected chunks, so this must come before it is read.
        pCurrent->CollectMeasuresFromChunks();
        for (CMeasure* pMeasure : pCurrent->GetMeasures())
            selection.AddMeasure(pMeasure);
        bSelection = !selection.GetMeasures().empty();
    }

    CTransposeDlg dialog(pContext, bSelection ? &selection : nullptr, bSelection);
    // Settings first, then the key and clef of the music; both must be in place before DoModal
    // initialises the controls from them.
    settings.ApplyTo(&dialog);
    pContext->Sync();
    dialog.InitFromMeasure(nullptr);
    // The key before any change is the base for the interval in key mode, so it is taken before
    // the user can move the bar.
    const int nInitialKey = dialog.GetKey();
    const int nResult = dialog.DoModal();
    if (nResult == IDOK) {
        // DoDataExchange does not limit these two fields, so typed numbers are clamped here,
        // before they are saved and used. 20 semitones become 12.
        dialog.m_nOctaves = std::clamp(dialog.m_nOctaves, -2, 2);
        dialog.m_nSemitones = std::clamp(dialog.m_nSemitones, -12, 12);
        settings.ReadFrom(&dialog);
        settings.Save();
        // Entry 0 gives -1, meaning no single staff; entry 1 gives staff 0.
        const int nStaff = dialog.m_nPartIndex - 1;
        CScoreSelection* pRange = nullptr;
        if (dialog.m_nRangeMode == 0) {
            pRange = pContext->SelectRange(-1, -1, nStaff);
        } else if (dialog.m_nRangeMode == 2) {
            // The dialog works with measure numbers but SelectRange takes system indexes. A number
            // that is not found leaves that end at the first or the last system.
            int nFirst = 0;
            int nLast = -1;
            if (CPart* pPart = TransposeCurrentPart(pContext)) {
                const CSystemManager* pManager = pPart->GetSystemManager();
                nLast = pManager->GetSystemCount() - 1;
                for (int i = 0; i < pManager->GetSystemCount(); ++i) {
                    // The first system with the number wins; with numbers starting at 0, measure 1
                    // is index 1.
                    if (pManager->GetSystem(i)->GetMeasureNumber() == dialog.m_nFromMeasure) {
                        nFirst = i;
                        break;
                    }
                }
                for (int i = 0; i < pManager->GetSystemCount(); ++i) {
                    if (pManager->GetSystem(i)->GetMeasureNumber() == dialog.m_nThroughMeasure) {
                        nLast = i;
                        break;
                    }
                }
            }
            pRange = pContext->SelectRange(nFirst, nLast, nStaff);
        } else {
            pRange = &selection;
        }
        const int nMode = dialog.GetMode();
        // The enharmonic flag is combined with the strategy in semitone mode alone, since its
        // check box is disabled in the other modes.
        TransposeJob job(pContext, pRange, dialog.m_nFromMeasure, dialog.m_nThroughMeasure, nInitialKey,
                         dialog.GetKey(), nStaff, dialog.m_nVoiceIndex - 1, dialog.m_bAdjustStems,
                         dialog.m_bTransposeSymbols, nMode,
                         dialog.m_nStrategy | (nMode == TRANSPOSE_MODE_PITCH && dialog.m_bEnharmonic
                                                   ? TRANSPOSE_SPELL_ENHARMONICALLY
                                                   : 0),
                         dialog.m_bMoveRests);
        CTransaction* pTransaction = pContext->GetTransaction();
        // Without a transaction no notes are changed, but the clean-up below still runs.
        if (pTransaction != nullptr) {
            pTransaction->Begin(IDS_UNDO_TRANSPOSE);
            const int nAsk = dialog.m_bAskForChord ? 1 : 0;
            // The two numbers change meaning with the mode: clef type and octaves, difference in
            // fifths and direction, or semitones and direction. From two sharps to one flat the
            // difference is -1 - 2 = -3.
            if (nMode == TRANSPOSE_MODE_CLEF)
                job.SetInterval(pTransaction, dialog.GetClef(), dialog.m_nOctaves, nAsk);
            else if (nMode == TRANSPOSE_MODE_KEY)
                job.SetInterval(pTransaction, dialog.GetKey() - nInitialKey, dialog.GetDirection(), nAsk);
            else
                job.SetInterval(pTransaction, dialog.m_nSemitones, dialog.GetDirection(), nAsk);
            const int nRan = RunTransposeTask(&job);
            pTransaction->End();
            // The message waits until the transaction has been closed.
            if (nRan == 1 && job.m_bFailed)
                AfxMessageBox(IDS_TRANSPOSITION_FAILED);
        }
    }
    // The range taken for the engine marked its objects selected; dropping
    // only the selection object would leave them highlighted.
    pContext->ResetSelection(true);
    pContext->DropSelection();
    // This and the view update run after Cancel too, because the selection has been dropped in
    // either case.
    pContext->RecalcCurrentPart();
    if (pDocument != nullptr)
        pDocument->UpdateAllViews(nullptr);
    return nResult;
}

} // namespace qv
