/*
 * Moves a chord's label between a CGuitarChordChunk and the widgets of a dialog's form. Connect
 * ties the widgets to the dialog's two callbacks, Show and RefreshTonalityItems write into the
 * widgets, and Store reads them back into the chord. Writing to the combo boxes emits the same
 * signals Connect listens to, so a dialog has to ignore its callbacks while it fills them. A note
 * travels as one byte: letter in the low six bits, 0x40 for sharp, 0x80 for flat.
 */
#include "UI/GuchLabelControls.h"

#include "Score/GuitarChord.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>

#include <algorithm>
#include <initializer_list>
#include <string>

namespace qv {

namespace {

// A root or bass byte from its list and buttons: no letter, no sign.
int GuchNoteByte(int nLetter, const QAbstractButton* pSharp, const QAbstractButton* pFlat)
{
    // The mask keeps the list position out of the two sign bits; position 3 with the sharp button
    // down gives 0x43.
    nLetter &= 0x3F;
    if (nLetter != 0)
        nLetter |= (pSharp->isChecked() ? 0x40 : 0) | (pFlat->isChecked() ? 0x80 : 0);
    return nLetter;
}

} // namespace

QString GuchString(UINT nId)
{
    CString text;
    text.LoadString(nId);
    return QString::fromUtf8(text.GetString());
}

void CGuchLabelControls::Connect(QObject* pContext, const std::function<void()>& onChange,
                                 const std::function<void(int)>& onButton) const
{
    for (QComboBox* pCombo : std::initializer_list<QComboBox*>{pRoot, pBass, pTonality, pExtension, pAugmentation}) {
        // Both signals are needed: one reports a pick from the list, the other a text typed into
        // the edit field.
        QObject::connect(pCombo, qOverload<int>(&QComboBox::currentIndexChanged), pContext, onChange);
        QObject::connect(pCombo, &QComboBox::editTextChanged, pContext, onChange);
    }
    const std::pair<QAbstractButton*, int> buttons[] = {{pSharpRoot, IDC_SHARP_ROOT},
                                                        {pFlatRoot, IDC_FLAT_ROOT},
                                                        {pSharpBass, IDC_SHARP_BASS},
                                                        {pFlatBass, IDC_FLAT_BASS},
                                                        {pLongTonality, IDC_LONG_TONALITY}};
    for (const auto& [pButton, nId] : buttons)
        QObject::connect(pButton, &QAbstractButton::clicked, pContext, [onButton, nId = nId] { onButton(nId); });
}

void CGuchLabelControls::ShowPreview(const CGuitarChordChunk& chord) const
{
    pPreview->setText(QString::fromUtf8(chord.GetChordNameForScore().GetString()));
}

void CGuchLabelControls::Show(const CGuitarChordChunk& chord) const
{
    const CGuitarChunkData& data = chord.GetChordData();
    // The root list starts at letter 1, so letter 0 gives -1 and selects nothing; Store adds the 1
    // back.
    pRoot->setCurrentIndex((data.Root() & 0x3F) - 1);
    pSharpRoot->setChecked((data.Root() & 0x40) != 0);
    pFlatRoot->setChecked((data.Root() & 0x80) != 0);
    // Position 0 of the bass list stands for no bass, so the letter is the position itself; a
    // letter past the end shows the last entry.
    pBass->setCurrentIndex(std::min(data.Bass() & 0x3F, pBass->count() - 1));
    pSharpBass->setChecked((data.Bass() & 0x40) != 0);
    pFlatBass->setChecked((data.Bass() & 0x80) != 0);
    pTonality->setEditText(QString::fromStdString(NormalizeTonality(data.Tonality(), chord.UsesLongTonality())));
    pExtension->setEditText(QString::fromStdString(data.Extension()));
    pAugmentation->setEditText(QString::fromStdString(data.Augmentation()));
    pLongTonality->setChecked((chord.GetDialogFlags() & kShortTonalityFlag) == 0);
    ShowPreview(chord);
}

void CGuchLabelControls::RefreshTonalityItems(const CGuitarChordChunk& chord) const
{
    const QString current = pTonality->currentText();
    const bool bLong = chord.UsesLongTonality();
    int nNoted = -1;
    for (int i = 0; i < pTonality->count(); ++i) {
        const QString item = pTonality->itemText(i);
        // The position is noted before the item is rewritten, because afterwards its text may no
        // longer equal the current one. A typed text that matches no item stays as it is.
        if (nNoted < 0 && item == current)
            nNoted = i;
        const QString normal = QString::fromStdString(NormalizeTonality(item.toStdString(), bLong));
        if (normal != item)
            pTonality->setItemText(i, normal);
    }
    if (nNoted >= 0)
        pTonality->setCurrentIndex(nNoted);
    ShowPreview(chord);
}

bool CGuchLabelControls::Store(CGuitarChordChunk* pChord) const
{
    const int nRoot = GuchNoteByte(pRoot->currentIndex() + 1, pSharpRoot, pFlatRoot);
    const int nBass = GuchNoteByte(std::max(pBass->currentIndex(), 0), pSharpBass, pFlatBass);
    const std::string tonality = pTonality->currentText().toStdString();
    const std::string extension = pExtension->currentText().toStdString();
    const std::string augmentation = pAugmentation->currentText().toStdString();
    return pChord->SetName(BYTE(nRoot), BYTE(nBass), tonality.c_str(), extension.c_str(), augmentation.c_str());
}

void CGuchLabelControls::ExcludePartner(int nId) const
{
    // Indexed by the id's distance from IDC_SHARP_ROOT, so the four ids must stay consecutive and
    // in this order.
    const std::pair<QAbstractButton*, QAbstractButton*> pairs[] = {{pSharpRoot, pFlatRoot}, {pFlatRoot, pSharpRoot},
                                                                   {pSharpBass, pFlatBass}, {pFlatBass, pSharpBass}};
    if (nId < IDC_SHARP_ROOT || nId > IDC_FLAT_BASS)
        return;
    const auto& [pClicked, pPartner] = pairs[nId - IDC_SHARP_ROOT];
    if (pClicked->isChecked())
        pPartner->setChecked(false);
}

} // namespace qv
