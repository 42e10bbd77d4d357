// The playback set-up's page of a plug-in device: the library of known
// plug-ins in a list, with Add, Remove and Reset. The plug-in highlighted
// when the page is saved becomes the one the device plays: an instrument
// goes to the top of the in-use list. A derived page supplies both lists,
// its way of adding a plug-in and its defaults. Nothing is stored before
// Save. GUI thread only.
#pragma once

#include "MIDI/NativeSounds/PlaybackSetupWidget.h"

#include "Mac/MacMFC/Dialogs/DialogHost.h"

class QListView;

namespace Ui {
class CNativePluginsManagerWidget;
}

namespace qv {

class CNativePluginsModel;

class CNativePluginsManagerWidget : public QVQtFormWidget, public IPlaybackSetupWidget {
    Q_OBJECT
public:
    explicit CNativePluginsManagerWidget(QWidget* pParent = nullptr);
    ~CNativePluginsManagerWidget() override;

    // The highlighted plug-in into the in-use list, then both lists stored.
    void Save() override;
    // Both lists from their properties; the plug-in in use highlighted.
    void Load() override;

    // The library is what the list shows.
    void SetLibraryModel(CNativePluginsModel* pModel);
    void SetInUseModel(CNativePluginsModel* pModel);
    CNativePluginsModel* GetLibraryModel() const { return m_pLibrary; }
    CNativePluginsModel* GetInUseModel() const { return m_pInUse; }

protected:
    // The derived page hands both models over.
    virtual bool BindModels() = 0;
    // Lets the user add a plug-in to the library.
    virtual void Add() = 0;
    // Puts back the default lists.
    virtual void Defaults() = 0;

    QListView* GetListView();
    // Highlights the library's row of the plug-in in use, if it is listed.
    void SelectInUse();

private:
    Ui::CNativePluginsManagerWidget* Form();
    void OnRemove();
    void OnReset();

    CNativePluginsModel* m_pLibrary = nullptr;
    CNativePluginsModel* m_pInUse = nullptr;
};

} // namespace qv
