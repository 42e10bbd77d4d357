// The property store: numbered, typed settings of the application and of each
// score document.
//
// An owner (IPropertiesOwner) has two sets: the local set, arranged in pages
// and groups and edited in the properties dialog, and the owner set without
// pages. Properties are declared once through the owner's registry, with
// their defaults; the application keeps its values in the settings store
// (auto-saving sets write every change at once), a document carries its
// values in its score file as two property blocks, local set first.
//
// A property block is, for every item in ascending id order, the u32 id and
// the item's entry body (PropertiesItems.h), closed by the id 0.
//
// The operations that put pages and controls on screen (FillPages,
// UpdateDependents, the releases of bindings) are defined with the dialog
// they serve, in PropertyPages.cpp.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"
#include "Mac/MacMFC/Core/Geometry.h"
#include "Mac/MacMFC/Properties/PropertiesItems.h"
#include "Mac/MacMFC/Properties/PropertyStream.h"
#include "Mac/MacMFC/Strings/StringTable.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QStackedWidget;
class QWidget;

namespace qv {

class CListBox;
class CPropertyPagesDialog;
class CPropertySet;
class CView;

// A page of the properties dialog: a list entry and a stacked page.
struct PropertyPage {
    CPropertySet* m_pSet = nullptr;
    StringId m_nTitle = 0;
    // Keyed by the running group index of the whole set, so in declaration order.
    std::map<int, std::unique_ptr<PropertyGroup>> m_groups;

    // Releases the bindings of its groups, in order.
    void ReleaseBindings();
};

// A group of items on a page.
struct PropertyGroup {
    PropertyPage* m_pPage = nullptr;
    CString m_strName;  // when declared with a text
    StringId m_nTitle = 0; // when declared with a string id
    CRect m_rect;
    std::map<PropertyId, CPropertyItem*> m_items; // owned by the set
    // Windows the dialog made for the group; the dialog deletes them when it
    // releases its bindings.
    std::vector<CWnd*> m_ownedWindows;

    // Forgets the bound controls of its items and deletes its owned windows.
    void ReleaseBindings();
};

class CPropertySet {
public:
    explicit CPropertySet(BOOL bAutoSave);
    CPropertySet(const CPropertySet&) = delete;
    CPropertySet& operator=(const CPropertySet&) = delete;
    ~CPropertySet();

    BOOL IsAutoSave() const { return m_bAutoSave; }
    // The caption of the properties dialog for this set.
    const CString& GetName() const { return m_strName; }
    void SetName(const CString& strName) { m_strName = strName; }

    CPropertyItem* FindItem(PropertyId nId) const;
    // The item of the id when it has the given type; null otherwise.
    template <class Item>
    Item* FindTyped(PropertyId nId) const
    {
        CPropertyItem* pItem = FindItem(nId);
        return pItem != nullptr && pItem->GetType() == Item::kType ? static_cast<Item*>(pItem) : nullptr;
    }
    // Takes the item; an id that is already present keeps its first item and
    // the new one is dropped (null is returned then).
    CPropertyItem* AddItem(std::unique_ptr<CPropertyItem> pItem);
    const std::map<PropertyId, std::unique_ptr<CPropertyItem>>& GetItems() const { return m_items; }

    PropertyPage* AddPage(StringId nTitle);
    const std::map<int, std::unique_ptr<PropertyPage>>& GetPages() const { return m_pages; }

    // For every page in index order: the text of its title at the end of the
    // list, and at the same row of the stack the widget prepared for that
    // title (an empty widget when there is none, or when an earlier page
    // already took it). List row i and stacked page i belong together.
    void FillPages(CListBox* pList, QStackedWidget* pStack, const std::map<StringId, QWidget*>& pageWidgets) const;
    // Lets the dialog update the dependent controls of every item, in id order.
    void UpdateDependents(CPropertyPagesDialog& dialog);
    // Forgets every control bound to an item and deletes the windows the
    // groups own; the dialog calls it before its controls go.
    void ReleaseBindings();

    // Each visits the items in ascending id order.
    void SaveAll();  // only an auto-saving set saves
    void ResetEditAll();
    void LoadAll(BOOL bIntoEdit);
    void ExchangeAll(BOOL bToValue);

    // Absent ids and items of another type give FALSE, -1, 0, -1.0, "error"
    // and an empty block.
    BOOL GetBool(PropertyId nId) const;
    int GetInt(PropertyId nId) const;
    DWORD GetDword(PropertyId nId) const;
    double GetDouble(PropertyId nId) const;
    CString GetString(PropertyId nId) const;
    const std::vector<BYTE>& GetBinary(PropertyId nId) const;

    // Replace the value of an item of the right type (nothing otherwise) and,
    // in an auto-saving set, save it at once.
    void SetBool(PropertyId nId, BOOL bValue);
    void SetInt(PropertyId nId, int nValue);
    void SetDword(PropertyId nId, DWORD nValue);
    void SetString(PropertyId nId, const CString& strValue);
    void SetBinary(PropertyId nId, const std::vector<BYTE>& value);

    void WriteBlock(IPropertyStreamWriter& writer) const;
    // Reads a block into the registered items and reads past entries of ids
    // it does not hold. FALSE when an entry of an unknown id has a type
    // whose body cannot be told (the stream cannot be followed further);
    // the reader then stands on that entry's type byte.
    BOOL ReadBlock(IPropertyStreamReader& reader);

    static const std::vector<BYTE>& EmptyBlock();

private:
    template <class Item, class Value>
    void SetTyped(PropertyId nId, const Value& value);

    BYTE m_bAutoSave;
    CString m_strName;
    std::map<int, std::unique_ptr<PropertyPage>> m_pages;
    std::map<PropertyId, std::unique_ptr<CPropertyItem>> m_items;
};

// The declaring state of one owner: which set, page and group declarations
// go to, and the item that control declarations attach to.
class CPropertyRegistry {
public:
    // Control roles: the control edits the item, shows something that
    // depends on it, or is only decoration.
    enum Role { ROLE_EDIT = 1, ROLE_DEPENDENT = 2, ROLE_OTHER = 0 };
    static constexpr int kDependentIdBit = 0x4000;

    void Attach(CPropertySet* pSet);
    CPropertySet* GetSet() const { return m_pSet; }
    CPropertyItem* GetLastItem() const { return m_pLastItem; }
    PropertyPage* GetCurrentPage() const { return m_pPage; }
    PropertyGroup* GetCurrentGroup() const { return m_pGroup; }

    // Enters a new item into the current group and the set; it becomes the
    // item that control declarations attach to. Null without a set or for
    // an id the set already holds.
    CPropertyItem* AddItem(std::unique_ptr<CPropertyItem> pItem);

    // A new page, which becomes current.
    PropertyPage* AddPage(StringId nTitle);
    // A new group on the current page, which becomes current; null without a page.
    PropertyGroup* AddGroup(StringId nTitle, const CRect& rect);
    PropertyGroup* AddGroup(const CString& strName, const CRect& rect);

    // Control declarations, appended to the last registered item; ignored
    // before any item has been registered. Captions given as string ids are
    // loaded as texts.
    void DeclareStatic(StringId nCaption, const CRect& rect, int nRole, int nExtra1, int nExtra2);
    void DeclareStatic(const CString& strCaption, const CRect& rect, int nRole, int nExtra1, int nExtra2);
    void DeclareButton(StringId nCaption, const CRect& rect, int nRole);
    void DeclareButton(const CString& strCaption, const CRect& rect, int nRole);
    void DeclareCheck(StringId nCaption, const CRect& rect, int nRole);
    void DeclareCheck(const CString& strCaption, const CRect& rect, int nRole);
    void DeclareRadio(StringId nCaption, const CRect& rect, int nRole, int nIndex);
    // nSubKind 7: a spin button with the next control id is the edit's buddy.
    void DeclareEdit(const CRect& rect, int nRole, int nSubKind, int nMin, int nMax,
                     const CRect& rectCaption = CRect(), const CString& strCaption = CString());
    void DeclareSpin(const CRect& rect, int nRole, int nMin, int nMax);
    void DeclareRealSpin(const CRect& rect, int nRole, double dMin, double dMax);
    void DeclareCombo(const std::vector<CString>& entries, const CRect& rect, int nRole, BYTE bFlag);
    void DeclareCombo(const std::vector<StringId>& entries, const CRect& rect, int nRole, BYTE bFlag);
    void DeclareSlider(const CRect& rect, int nMin, int nMax, int nRole, int nSubKind,
                       const CRect& rectCaption = CRect(), const CString& strCaption = CString());

private:
    PropertyGroup* AddGroup(PropertyGroup group);
    void AddControl(PropertyControl control, int nRole);

    CPropertySet* m_pSet = nullptr;
    PropertyPage* m_pPage = nullptr;
    int m_nPageCount = 0;
    PropertyGroup* m_pGroup = nullptr;
    int m_nGroupCount = 0;
    CPropertyItem* m_pLastItem = nullptr;
};

// What runs the properties dialog of a set: the view it is opened for (or
// none), whether its Defaults button reloads stored values, and the string id
// of the page to open first (0 or less: the first page). Returns the dialog's
// result.
using PropertiesDialogRunner =
    std::function<int(CPropertySet& set, CView* pView, BOOL bReloadOnDefaults, int nInitialPage)>;

// The property store of the application object and of each score document.
class IPropertiesOwner {
public:
    IPropertiesOwner();
    IPropertiesOwner(const IPropertiesOwner&) = delete;
    IPropertiesOwner& operator=(const IPropertiesOwner&) = delete;
    virtual ~IPropertiesOwner();

    // Replace the set of that kind by an empty one and direct the registry to it.
    void CreateLocalSet(BOOL bAutoSave);
    void CreateOwnerSet(BOOL bAutoSave);
    CPropertySet* GetLocalSet() const { return m_pLocalSet.get(); }
    CPropertySet* GetOwnerSet() const { return m_pOwnerSet.get(); }
    CPropertyRegistry& GetPropertyRegistry() { return *m_pRegistry; }
    void SetLocalSetName(const CString& strName);

    // Height 10, face "Times New Roman", zero elsewhere.
    const LOGFONT& GetDefaultFont() const { return m_defaultFont; }

    // Declarations into the registry's current set. With bLoad the value
    // starts from the settings store (the default when nothing is stored);
    // otherwise it starts as the default.
    CPropertyItem_bool* RegisterBool(PropertyId nId, BOOL bLoad, BOOL bDefault);
    CPropertyItem_int* RegisterInt(PropertyId nId, BOOL bLoad, int nDefault);
    CPropertyItem_dword* RegisterDword(PropertyId nId, BOOL bLoad, DWORD nDefault);
    CPropertyItem_double* RegisterDouble(PropertyId nId, BOOL bLoad, double dDefault);
    CPropertyItem_binary* RegisterBinary(PropertyId nId, BOOL bLoad, const std::vector<BYTE>& defaultValue);
    // bEmptyIsMissing: an empty stored text gives the default.
    CPropertyItem_string* RegisterString(PropertyId nId, BOOL bLoad, const CString& strDefault,
                                         BOOL bEmptyIsMissing);
    CPropertyItem_filepath* RegisterFilepath(PropertyId nId, BOOL bLoad, const CString& strDefault,
                                             BOOL bEmptyIsMissing);
    CPropertyItem_font* RegisterFont(PropertyId nId, BOOL bLoad, const LOGFONT& defaultValue);
    CPropertyItem_command* RegisterCommand(PropertyId nId, int nCommandId);

    // Owner-set values; without the set FALSE, 0, 0, an empty text and an empty block.
    BOOL GetBool(PropertyId nId) const;
    int GetInt(PropertyId nId) const;
    DWORD GetDword(PropertyId nId) const;
    CString GetString(PropertyId nId) const;
    const std::vector<BYTE>& GetBinary(PropertyId nId) const;
    void SetBool(PropertyId nId, BOOL bValue);
    void SetInt(PropertyId nId, int nValue);
    void SetDword(PropertyId nId, DWORD nValue);
    void SetString(PropertyId nId, const CString& strValue);
    void SetBinary(PropertyId nId, const std::vector<BYTE>& value);

    // Local-set values, with the same fallbacks (0.0 for a real number without the set).
    BOOL GetLocalBool(PropertyId nId) const;
    int GetLocalInt(PropertyId nId) const;
    DWORD GetLocalDword(PropertyId nId) const;
    CString GetLocalString(PropertyId nId) const;
    double GetLocalDouble(PropertyId nId) const;
    void SetLocalBool(PropertyId nId, BOOL bValue);
    void SetLocalInt(PropertyId nId, int nValue);
    void SetLocalDword(PropertyId nId, DWORD nValue);

    // The two property blocks of a score file, local set first. ReadRoz
    // answers FALSE when a block cannot be followed (see ReadBlock); the
    // load must fail then.
    void WriteRoz(IPropertyStreamWriter& writer) const;
    BOOL ReadRoz(IPropertyStreamReader& reader);

    // Every value back to its default, or read again from the settings store.
    void ResetAll();
    void ReloadAll();

    // Opens the properties dialog on the local set, its edit values starting
    // as copies of the values. Cancel (2) when there is no local set or no
    // dialog has been installed.
    int RunPropertiesDialog(CView* pView, BOOL bReloadOnDefaults, int nInitialPage);
    // The properties dialog installs itself here.
    static void SetPropertiesDialogRunner(PropertiesDialogRunner runner);

private:
    template <class Item, class Value>
    Item* Register(std::unique_ptr<Item> pItem, BOOL bLoad, const Value& defaultValue);
    void ReplaceSet(std::unique_ptr<CPropertySet>& pSet, BOOL bAutoSave);
    // The two sets in the order the blocks and the bulk operations visit them.
    std::vector<CPropertySet*> SetsInOrder() const;

    std::unique_ptr<CPropertySet> m_pLocalSet;
    std::unique_ptr<CPropertySet> m_pOwnerSet;
    std::unique_ptr<CPropertyRegistry> m_pRegistry;
    LOGFONT m_defaultFont;
};

// The slot through which any code reaches the application's property owner:
// null before the application fills it at start-up, and then every property
// read gives its absent value.
IPropertiesOwner*& GetAppPointerSlot();

} // namespace qv
