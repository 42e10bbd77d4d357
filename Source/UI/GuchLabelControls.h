// The chord-label controls that the guitar-chord dialog and the chord editor
// share: root and bass with their "#" and "b", tonality, extension,
// augmentation, the long-tonality box and the label preview. Filling them
// from a chord, storing them into it and the tonality list's two forms work
// the same in both dialogs. GUI thread only.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

#include <QtCore/QString>

#include <functional>

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QObject;

namespace qv {

class CGuitarChordChunk;

// A text of the string table, in the interface language.
QString GuchString(UINT nId);

struct CGuchLabelControls : CGuchLabelControlsIds {
    // Flag of a dialog's chord: short tonality names.
    static constexpr int kShortTonalityFlag = 0x10;

    // The controls of a form that names them as both dialogs do.
    template <typename TForm>
    static CGuchLabelControls Of(TForm& ui, QLineEdit* pPreview)
    {
        // The first braces are the id base's, which holds no data.
        return {{}, ui.comboBoxRoot, ui.btnSharpRoot, ui.btnFlatRoot, ui.comboBoxBass, ui.btnSharpBass,
                ui.btnFlatBass, ui.comboBoxTonality, ui.comboBoxExtension, ui.comboBoxAugmentation,
                ui.checkBoxLongTonality, pPreview};
    }

    // Label edits (selection or typing) call onChange; clicks of the note
    // buttons and the long-tonality box call onButton with their id.
    void Connect(QObject* pContext, const std::function<void()>& onChange,
                 const std::function<void(int)>& onButton) const;
    // Root, bass, tonality (in the document's form), extension,
    // augmentation and the long-tonality box from the chord; the preview.
    void Show(const CGuitarChordChunk& chord) const;
    void ShowPreview(const CGuitarChordChunk& chord) const;
    // The tonality items in the document's form, the current one kept
    // selected; the preview.
    void RefreshTonalityItems(const CGuitarChordChunk& chord) const;
    // Stores what the controls say into the chord (tonality in its long
    // form, texts cut to their fields); true when that changed it.
    bool Store(CGuitarChordChunk* pChord) const;
    // "#" and "b" of one note exclude each other: the button clicked wins.
    void ExcludePartner(int nId) const;

    QComboBox* pRoot;
    QAbstractButton* pSharpRoot;
    QAbstractButton* pFlatRoot;
    QComboBox* pBass;
    QAbstractButton* pSharpBass;
    QAbstractButton* pFlatBass;
    QComboBox* pTonality;
    QComboBox* pExtension;
    QComboBox* pAugmentation;
    QAbstractButton* pLongTonality;
    QLineEdit* pPreview;
};

} // namespace qv
