/*
 * Keeps typed properties in sets, declares them together with the dialog controls that edit them,
 * and carries them to and from a stream. Creating a local or owner set attaches the registry to
 * it; Register calls then add items to the set created last, and Declare calls bind controls to
 * the item added just before. Later access goes from the owner's accessors to a set, which looks
 * the item up by id and type. In a stream each set is a block of entries closed by id 0.
 */
#include "Mac/MacMFC/Properties/Properties.h"

#include "Base/Logging.h"

#include <cstring>
#include <iomanip>
#include <type_traits>

namespace qv {

namespace {

constexpr int kDialogCancel = 2;

// The static is built at the first call, so a runner can be installed even during static
// initialisation. It starts empty, which RunPropertiesDialog tests for.
PropertiesDialogRunner& DialogRunner()
{
    static PropertiesDialogRunner runner;
    return runner;
}

// An entry with no body (a command) is followed at once by the next id, whose
// first byte is 0 for every id the program uses.
constexpr BYTE kNoBody = 0;

// The layout of an entry body by the item's type: a file path is stored as
// a string, and a command has no body.
int BodyLayoutOf(int nType)
{
    // Two types with the same result can read each other's entries: one stored with the string
    // type byte is accepted by an item declared as a file path, and the reverse. A command gives
    // 0, which equals the byte seen after its id.
    switch (nType) {
    case CPropertyItem_filepath::kType:
        return CPropertyItem_string::kType;
    case CPropertyItem_command::kType:
        return kNoBody;
    default:
        return nType;
    }
}

} // namespace

// ------------------------------------------------------------------- set

CPropertySet::CPropertySet(BOOL bAutoSave)
    : m_bAutoSave(bAutoSave ? 1 : 0)
{
}

CPropertySet::~CPropertySet() = default;

const std::vector<BYTE>& CPropertySet::EmptyBlock()
{
    // GetBinary returns a reference, so its fallback must be an object that outlives the call.
    static const std::vector<BYTE> empty;
    return empty;
}

CPropertyItem* CPropertySet::FindItem(PropertyId nId) const
{
    const auto found = m_items.find(nId);
    return found != m_items.end() ? found->second.get() : nullptr;
}

// The set owns the item from here on and the caller gets a borrowed pointer. Null means that the
// id was taken: the rejected item is then destroyed on return. The id is read first because pItem
// may be empty after the move.
CPropertyItem* CPropertySet::AddItem(std::unique_ptr<CPropertyItem> pItem)
{
    const PropertyId id = pItem->GetId();
    const auto [position, added] = m_items.try_emplace(id, std::move(pItem));
    if (!added) {
        LOG(WARNING) << "Property " << id << " is declared twice; the first declaration is kept";
        return nullptr;
    }
    return position->second.get();
}

PropertyPage* CPropertySet::AddPage(StringId nTitle)
{
    auto pPage = std::make_unique<PropertyPage>();
    pPage->m_pSet = this;
    pPage->m_nTitle = nTitle;
    // Pages are numbered by the count so far, so the third page gets index 2.
    const int index = int(m_pages.size());
    return m_pages.emplace(index, std::move(pPage)).first->second.get();
}

void CPropertySet::SaveAll()
{
    // A set made without auto-save is not saved even by an explicit call.
    if (!m_bAutoSave)
        return;
    for (const auto& [id, pItem] : m_items)
        pItem->Save();
}

void CPropertySet::ResetEditAll()
{
    for (const auto& [id, pItem] : m_items)
        pItem->ResetEdit();
}

void CPropertySet::LoadAll(BOOL bIntoEdit)
{
    for (const auto& [id, pItem] : m_items)
        pItem->Load(bIntoEdit);
}

void CPropertySet::ExchangeAll(BOOL bToValue)
{
    for (const auto& [id, pItem] : m_items)
        pItem->Exchange(bToValue);
}

// The typed getters answer a fixed value when the set has no item of that id and type. For an int
// this is -1, which a caller cannot tell from a stored -1.
BOOL CPropertySet::GetBool(PropertyId nId) const
{
    const auto* pItem = FindTyped<CPropertyItem_bool>(nId);
    return pItem != nullptr ? pItem->GetValue() : FALSE;
}

int CPropertySet::GetInt(PropertyId nId) const
{
    const auto* pItem = FindTyped<CPropertyItem_int>(nId);
    return pItem != nullptr ? pItem->GetValue() : -1;
}

DWORD CPropertySet::GetDword(PropertyId nId) const
{
    const auto* pItem = FindTyped<CPropertyItem_dword>(nId);
    return pItem != nullptr ? pItem->GetDwordValue() : 0;
}

double CPropertySet::GetDouble(PropertyId nId) const
{
    const auto* pItem = FindTyped<CPropertyItem_double>(nId);
    return pItem != nullptr ? pItem->GetValue() : -1.0;
}

// File paths are texts as well.
CString CPropertySet::GetString(PropertyId nId) const
{
    const CPropertyItem* pItem = FindItem(nId);
    // FindTyped looks for a single item type, so the two text types are tested by hand here.
    if (pItem == nullptr ||
        (pItem->GetType() != CPropertyItem_string::kType && pItem->GetType() != CPropertyItem_filepath::kType))
        return CString("error");
    // The cast also serves file path items, so that class has to stay derived from
    // CPropertyItem_string.
    return static_cast<const CPropertyItem_string*>(pItem)->GetValue();
}

const std::vector<BYTE>& CPropertySet::GetBinary(PropertyId nId) const
{
    const auto* pItem = FindTyped<CPropertyItem_binary>(nId);
    return pItem != nullptr ? pItem->GetValue() : EmptyBlock();
}

// Shared by the setters: an id that is not declared, or is declared with another type, is ignored
// without a message. With auto-save on, each change is saved at once, so ten calls save ten times.
template <class Item, class Value>
void CPropertySet::SetTyped(PropertyId nId, const Value& value)
{
    Item* pItem = FindTyped<Item>(nId);
    if (pItem == nullptr)
        return;
    pItem->SetValue(value);
    if (m_bAutoSave)
        pItem->Save();
}

void CPropertySet::SetBool(PropertyId nId, BOOL bValue)
{
    SetTyped<CPropertyItem_bool>(nId, bValue);
}

void CPropertySet::SetInt(PropertyId nId, int nValue)
{
    SetTyped<CPropertyItem_int>(nId, nValue);
}

void CPropertySet::SetDword(PropertyId nId, DWORD nValue)
{
    // The item takes its value as an int, so a 32-bit 0xFFFFFFFF is passed on as -1; GetDword
    // reads it through GetDwordValue.
    SetTyped<CPropertyItem_dword>(nId, int(nValue));
}

void CPropertySet::SetString(PropertyId nId, const CString& strValue)
{
    CPropertyItem* pItem = FindItem(nId);
    // The item's declared type picks the setter. SetTyped for plain strings would not find a file
    // path item and would drop the change.
    if (pItem != nullptr && pItem->GetType() == CPropertyItem_filepath::kType)
        SetTyped<CPropertyItem_filepath>(nId, strValue);
    else
        SetTyped<CPropertyItem_string>(nId, strValue);
}

void CPropertySet::SetBinary(PropertyId nId, const std::vector<BYTE>& value)
{
    SetTyped<CPropertyItem_binary>(nId, value);
}

// An entry is the four id bytes as they lie in memory, followed by whatever WriteRoz adds. Since
// id 0 closes the block, no item may have the id 0. An empty set still writes the closing four
// bytes.
void CPropertySet::WriteBlock(IPropertyStreamWriter& writer) const
{
    for (const auto& [id, pItem] : m_items) {
        writer.WriteRaw(&id, 4);
        pItem->WriteRoz(writer);
    }
    const PropertyId end = 0;
    writer.WriteRaw(&end, 4);
}

// Items that the block does not mention keep their values. Entries read before a failure stay
// applied, so FALSE does not mean that the set is unchanged.
BOOL CPropertySet::ReadBlock(IPropertyStreamReader& reader)
{
    for (;;) {
        // The id starts at 0, so a read that delivers nothing ends the loop as the closing id
        // would.
        PropertyId id = 0;
        reader.ReadRaw(&id, 4);
        if (id == 0)
            return TRUE;
        // The entry's type byte tells how long its body is. It is only looked
        // at here (returning to the remembered offset also holds at the very
        // end of a short stream).
        const int typeOffset = reader.GetPosition();
        BYTE type = 0;
        reader.ReadRaw(&type, 1);
        reader.SetPosition(typeOffset);

        CPropertyItem* pItem = FindItem(id);
        // Layouts are compared, not types, so a string entry still fits a file path item. ReadRoz
        // starts at the type byte, which is why the position was put back.
        if (pItem != nullptr && BodyLayoutOf(pItem->GetType()) == BodyLayoutOf(type)) {
            pItem->ReadRoz(reader);
            continue;
        }
        // A property stored with another type than this set declares (a file
        // of another program version, or a damaged one) would be misread by
        // the declared layout: the item keeps its value and the entry is read
        // past by its own type, like one of a property not declared at all.
        if (pItem != nullptr)
            LOG(WARNING) << "Property block: property " << id << " at offset " << typeOffset
                         << " is stored with the type byte 0x" << std::hex << std::setw(2) << std::setfill('0')
                         << int(type) << " instead of 0x" << std::setw(2) << pItem->GetType()
                         << "; it keeps its value";
        // The byte looked at already belongs to the next id, and the reader stands in front of it,
        // so there is nothing to skip.
        if (type == kNoBody)
            continue;
        // A temporary item of the stored type moves the reader past the body; what it read is
        // thrown away with it.
        if (std::unique_ptr<CPropertyItem> pSkipped = CreatePropertyItemOfType(type, id)) {
            pSkipped->ReadRoz(reader);
            continue;
        }
        LOG(ERROR) << "Property block: entry of property " << id << " at offset " << reader.GetPosition()
                   << " has the unknown type byte 0x" << std::hex << std::setw(2) << std::setfill('0') << int(type)
                   << "; the rest of the block cannot be read";
        // Without the body's length the start of the next id cannot be found, so reading on would
        // take data for ids.
        return FALSE;
    }
}

// -------------------------------------------------------------- registry

void CPropertyRegistry::Attach(CPropertySet* pSet)
{
    // The registry's counters restart at 0 while a set numbers pages by those it holds. The two
    // agree only if the set is attached before it has any pages, as ReplaceSet does.
    m_pSet = pSet;
    m_pPage = nullptr;
    m_nPageCount = 0;
    m_pGroup = nullptr;
    m_nGroupCount = 0;
    m_pLastItem = nullptr;
}

CPropertyItem* CPropertyRegistry::AddItem(std::unique_ptr<CPropertyItem> pItem)
{
    // Cleared first, so that after a refused registration the Declare calls that follow are
    // dropped and do not land on an earlier item.
    m_pLastItem = nullptr;
    if (m_pSet == nullptr)
        return nullptr;
    // This has to come before the move, after which pItem no longer refers to the item.
    pItem->SetGroup(m_pGroup);
    CPropertyItem* pAdded = m_pSet->AddItem(std::move(pItem));
    if (pAdded == nullptr)
        return nullptr;
    // The group stores a plain pointer; the set remains the owner.
    if (m_pGroup != nullptr)
        m_pGroup->m_items.try_emplace(pAdded->GetId(), pAdded);
    m_pLastItem = pAdded;
    return pAdded;
}

PropertyPage* CPropertyRegistry::AddPage(StringId nTitle)
{
    if (m_pSet == nullptr)
        return nullptr;
    m_pPage = m_pSet->AddPage(nTitle);
    ++m_nPageCount;
    return m_pPage;
}

PropertyGroup* CPropertyRegistry::AddGroup(PropertyGroup group)
{
    if (m_pPage == nullptr)
        return nullptr;
    group.m_pPage = m_pPage;
    auto pGroup = std::make_unique<PropertyGroup>(std::move(group));
    // Group numbers run on across pages: after two groups on the first page, the first group of
    // the second page gets key 2. Items registered from now on join this group.
    m_pGroup = m_pPage->m_groups.emplace(m_nGroupCount++, std::move(pGroup)).first->second.get();
    return m_pGroup;
}

PropertyGroup* CPropertyRegistry::AddGroup(StringId nTitle, const CRect& rect)
{
    PropertyGroup group;
    group.m_nTitle = nTitle;
    group.m_rect = rect;
    return AddGroup(std::move(group));
}

PropertyGroup* CPropertyRegistry::AddGroup(const CString& strName, const CRect& rect)
{
    PropertyGroup group;
    group.m_strName = strName;
    group.m_rect = rect;
    return AddGroup(std::move(group));
}

// All Declare methods end here. The role decides the control id, and without a last item the
// control is discarded, so an item has to be registered before its controls are declared.
void CPropertyRegistry::AddControl(PropertyControl control, int nRole)
{
    if (m_pLastItem == nullptr)
        return;
    const int id = int(m_pLastItem->GetId());
    if (nRole == ROLE_EDIT) {
        // Radio buttons of one item take consecutive ids: for item 0x500 the indexes 0, 1 and 2
        // give 0x500, 0x501 and 0x502. Ids of items must therefore lie further apart than their
        // number of buttons.
        control.m_nControlId = control.m_nKind == PROPERTY_CONTROL_RADIO ? id + control.m_nIndex : id;
        m_pLastItem->SetPrimaryControlKind(control.m_nKind);
    } else if (nRole == ROLE_DEPENDENT) {
        // Adding keeps the id apart from that of the item's edit control, which uses the plain id.
        control.m_nControlId = id + kDependentIdBit;
    } else {
        // Controls of any other role get an id that does not depend on the item, so they cannot be
        // traced back to it by id.
        control.m_nControlId = control.m_nKind == PROPERTY_CONTROL_STATIC ? 0 : 0xFFFF;
    }
    // Pages count from 0 here; a control declared before the first page gets -1.
    control.m_nPage = m_nPageCount - 1;
    m_pLastItem->GetControls().push_back(std::move(control));
}

void CPropertyRegistry::DeclareStatic(const CString& strCaption, const CRect& rect, int nRole, int nExtra1,
                                      int nExtra2)
{
    PropertyControl control;
    control.m_nKind = PROPERTY_CONTROL_STATIC;
    control.m_labels = {strCaption};
    control.m_rect = rect;
    control.m_nExtra1 = nExtra1;
    control.m_nExtra2 = nExtra2;
    AddControl(std::move(control), nRole);
}

void CPropertyRegistry::DeclareStatic(StringId nCaption, const CRect& rect, int nRole, int nExtra1, int nExtra2)
{
    // The StringId forms load the text at declaration and keep only the text, so the control does
    // not look the string up again.
    DeclareStatic(LoadStringText(nCaption), rect, nRole, nExtra1, nExtra2);
}

void CPropertyRegistry::DeclareButton(const CString& strCaption, const CRect& rect, int nRole)
{
    PropertyControl control;
    control.m_nKind = PROPERTY_CONTROL_BUTTON;
    control.m_labels = {strCaption};
    control.m_rect = rect;
    AddControl(std::move(control), nRole);
}

void CPropertyRegistry::DeclareButton(StringId nCaption, const CRect& rect, int nRole)
{
    DeclareButton(LoadStringText(nCaption), rect, nRole);
}

void CPropertyRegistry::DeclareCheck(const CString& strCaption, const CRect& rect, int nRole)
{
    PropertyControl control;
    control.m_nKind = PROPERTY_CONTROL_CHECK;
    control.m_labels = {strCaption};
    control.m_rect = rect;
    AddControl(std::move(control), nRole);
}

void CPropertyRegistry::DeclareCheck(StringId nCaption, const CRect& rect, int nRole)
{
    DeclareCheck(LoadStringText(nCaption), rect, nRole);
}

void CPropertyRegistry::DeclareRadio(StringId nCaption, const CRect& rect, int nRole, int nIndex)
{
    PropertyControl control;
    control.m_nKind = PROPERTY_CONTROL_RADIO;
    control.m_labels = {LoadStringText(nCaption)};
    control.m_rect = rect;
    // One call declares one button; nIndex is its offset within the item's group of buttons and
    // feeds into the control id.
    control.m_nIndex = nIndex;
    AddControl(std::move(control), nRole);
}

void CPropertyRegistry::DeclareEdit(const CRect& rect, int nRole, int nSubKind, int nMin, int nMax,
                                    const CRect& rectCaption, const CString& strCaption)
{
    PropertyControl control;
    control.m_nKind = PROPERTY_CONTROL_EDIT;
    control.m_nSubKind = nSubKind;
    control.m_nMin = nMin;
    control.m_nMax = nMax;
    control.m_rect = rect;
    control.m_rectCaption = rectCaption;
    // Without a caption the label list stays empty, whereas DeclareStatic stores a label even for
    // an empty text.
    if (!strCaption.IsEmpty())
        control.m_labels = {strCaption};
    AddControl(std::move(control), nRole);
}

void CPropertyRegistry::DeclareSpin(const CRect& rect, int nRole, int nMin, int nMax)
{
    PropertyControl control;
    control.m_nKind = PROPERTY_CONTROL_SPIN;
    control.m_nMin = nMin;
    control.m_nMax = nMax;
    control.m_rect = rect;
    AddControl(std::move(control), nRole);
}

void CPropertyRegistry::DeclareRealSpin(const CRect& rect, int nRole, double dMin, double dMax)
{
    PropertyControl control;
    control.m_nKind = PROPERTY_CONTROL_REAL_SPIN;
    // Real limits have fields of their own, so fractions such as 0.5 are not cut off as they would
    // be in m_nMin and m_nMax.
    control.m_dMin = dMin;
    control.m_dMax = dMax;
    control.m_rect = rect;
    AddControl(std::move(control), nRole);
}

void CPropertyRegistry::DeclareCombo(const std::vector<CString>& entries, const CRect& rect, int nRole, BYTE bFlag)
{
    PropertyControl control;
    control.m_nKind = PROPERTY_CONTROL_COMBO;
    control.m_labels = entries;
    control.m_rect = rect;
    control.m_bFlag = bFlag;
    AddControl(std::move(control), nRole);
}

void CPropertyRegistry::DeclareCombo(const std::vector<StringId>& entries, const CRect& rect, int nRole, BYTE bFlag)
{
    std::vector<CString> texts;
    // The texts keep the order of the ids, so an entry's position is the same in both lists.
    for (StringId id : entries)
        texts.push_back(LoadStringText(id));
    DeclareCombo(texts, rect, nRole, bFlag);
}

void CPropertyRegistry::DeclareSlider(const CRect& rect, int nMin, int nMax, int nRole, int nSubKind,
                                      const CRect& rectCaption, const CString& strCaption)
{
    PropertyControl control;
    control.m_nKind = PROPERTY_CONTROL_SLIDER;
    control.m_nSubKind = nSubKind;
    control.m_nMin = nMin;
    control.m_nMax = nMax;
    control.m_rect = rect;
    control.m_rectCaption = rectCaption;
    if (!strCaption.IsEmpty())
        control.m_labels = {strCaption};
    AddControl(std::move(control), nRole);
}

// ----------------------------------------------------------------- owner

IPropertiesOwner*& GetAppPointerSlot()
{
    // Callers get a reference to the pointer itself, so they can set it as well as read it. It
    // starts as null and does not own the object.
    static IPropertiesOwner* s_pOwner = nullptr;
    return s_pOwner;
}

IPropertiesOwner::IPropertiesOwner()
    : m_pRegistry(std::make_unique<CPropertyRegistry>())
    , m_defaultFont{}
{
    m_defaultFont.lfHeight = 10;
    // The name takes 16 bytes with its closing zero, which fits the 32 characters of a LOGFONT
    // face name. The constructor has zeroed the other fields.
    std::strcpy(m_defaultFont.lfFaceName, "Times New Roman");
}

IPropertiesOwner::~IPropertiesOwner() = default;

void IPropertiesOwner::ReplaceSet(std::unique_ptr<CPropertySet>& pSet, BOOL bAutoSave)
{
    // The registry must not point into the set that is going away.
    m_pRegistry->Attach(nullptr);
    // The old set and all its items are destroyed here, so pointers that earlier Register calls
    // returned for it are no longer valid.
    pSet = std::make_unique<CPropertySet>(bAutoSave);
    m_pRegistry->Attach(pSet.get());
}

void IPropertiesOwner::CreateLocalSet(BOOL bAutoSave)
{
    ReplaceSet(m_pLocalSet, bAutoSave);
}

void IPropertiesOwner::CreateOwnerSet(BOOL bAutoSave)
{
    ReplaceSet(m_pOwnerSet, bAutoSave);
}

void IPropertiesOwner::SetLocalSetName(const CString& strName)
{
    // The name belongs to the set object: a call before CreateLocalSet does nothing, and a
    // replaced set takes its name with it.
    if (m_pLocalSet)
        m_pLocalSet->SetName(strName);
}

std::vector<CPropertySet*> IPropertiesOwner::SetsInOrder() const
{
    std::vector<CPropertySet*> sets;
    for (CPropertySet* pSet : {m_pLocalSet.get(), m_pOwnerSet.get()}) {
        if (pSet != nullptr)
            sets.push_back(pSet);
    }
    return sets;
}

// The item gets its default before it is loaded, and its value before it joins the set. The result
// is null when no set is attached or the id is already declared, so callers must test it before
// use.
template <class Item, class Value>
Item* IPropertiesOwner::Register(std::unique_ptr<Item> pItem, BOOL bLoad, const Value& defaultValue)
{
    pItem->SetDefault(defaultValue);
    if (bLoad)
        pItem->Load(FALSE);
    else
        pItem->SetValue(defaultValue);
    return static_cast<Item*>(m_pRegistry->AddItem(std::move(pItem)));
}

CPropertyItem_bool* IPropertiesOwner::RegisterBool(PropertyId nId, BOOL bLoad, BOOL bDefault)
{
    return Register(std::make_unique<CPropertyItem_bool>(nId), bLoad, bDefault);
}

CPropertyItem_int* IPropertiesOwner::RegisterInt(PropertyId nId, BOOL bLoad, int nDefault)
{
    return Register(std::make_unique<CPropertyItem_int>(nId), bLoad, nDefault);
}

CPropertyItem_dword* IPropertiesOwner::RegisterDword(PropertyId nId, BOOL bLoad, DWORD nDefault)
{
    // The default is handed over as an int, in the same form as SetDword passes a value.
    return Register(std::make_unique<CPropertyItem_dword>(nId), bLoad, int(nDefault));
}

CPropertyItem_double* IPropertiesOwner::RegisterDouble(PropertyId nId, BOOL bLoad, double dDefault)
{
    return Register(std::make_unique<CPropertyItem_double>(nId), bLoad, dDefault);
}

CPropertyItem_binary* IPropertiesOwner::RegisterBinary(PropertyId nId, BOOL bLoad,
                                                       const std::vector<BYTE>& defaultValue)
{
    return Register(std::make_unique<CPropertyItem_binary>(nId), bLoad, defaultValue);
}

namespace {

template <class Item>
std::unique_ptr<Item> NewTextItem(PropertyId nId, BOOL bLoad, const CString& strDefault, BOOL bEmptyIsMissing)
{
    auto pItem = std::make_unique<Item>(nId);
    pItem->SetDefault(strDefault);
    // The default is also set as the value before loading, so the item holds it even if Load
    // changes nothing.
    pItem->SetValue(strDefault);
    if (bLoad) {
        pItem->Load(FALSE);
        // A stored empty text counts as absent only on request. With the default "A", a loaded ""
        // becomes "A" when bEmptyIsMissing is set and stays "" otherwise.
        if (bEmptyIsMissing && pItem->GetValue().IsEmpty())
            pItem->SetValue(strDefault);
    }
    return pItem;
}

} // namespace

CPropertyItem_string* IPropertiesOwner::RegisterString(PropertyId nId, BOOL bLoad, const CString& strDefault,
                                                       BOOL bEmptyIsMissing)
{
    auto pItem = NewTextItem<CPropertyItem_string>(nId, bLoad, strDefault, bEmptyIsMissing);
    return static_cast<CPropertyItem_string*>(m_pRegistry->AddItem(std::move(pItem)));
}

CPropertyItem_filepath* IPropertiesOwner::RegisterFilepath(PropertyId nId, BOOL bLoad, const CString& strDefault,
                                                           BOOL bEmptyIsMissing)
{
    auto pItem = NewTextItem<CPropertyItem_filepath>(nId, bLoad, strDefault, bEmptyIsMissing);
    return static_cast<CPropertyItem_filepath*>(m_pRegistry->AddItem(std::move(pItem)));
}

CPropertyItem_font* IPropertiesOwner::RegisterFont(PropertyId nId, BOOL bLoad, const LOGFONT& defaultValue)
{
    return Register(std::make_unique<CPropertyItem_font>(nId), bLoad, defaultValue);
}

CPropertyItem_command* IPropertiesOwner::RegisterCommand(PropertyId nId, int nCommandId)
{
    // A command has neither a default nor a stored value, so it goes to the registry without
    // passing through Register.
    return static_cast<CPropertyItem_command*>(
        m_pRegistry->AddItem(std::make_unique<CPropertyItem_command>(nId, nCommandId)));
}

namespace {

// An owner's accessors forward to one of its sets; a missing set gives the
// getter's fallback and ignores a change.
template <class Result>
Result ValueOf(const CPropertySet* pSet, Result (CPropertySet::*getter)(PropertyId) const, PropertyId nId,
               std::type_identity_t<Result> missing)
{
    // The type of missing is taken from the getter alone. Otherwise the int 0 that GetDword passes
    // would clash with DWORD and the call would not compile.
    return pSet != nullptr ? (pSet->*getter)(nId) : missing;
}

template <class Value>
void Change(CPropertySet* pSet, void (CPropertySet::*setter)(PropertyId, Value), PropertyId nId,
            std::type_identity_t<Value> value)
{
    if (pSet != nullptr)
        (pSet->*setter)(nId, value);
}

} // namespace

BOOL IPropertiesOwner::GetBool(PropertyId nId) const
{
    return ValueOf(m_pOwnerSet.get(), &CPropertySet::GetBool, nId, FALSE);
}

int IPropertiesOwner::GetInt(PropertyId nId) const
{
    // Here 0 means that there is no owner set; an owner set without such an int item answers -1.
    return ValueOf(m_pOwnerSet.get(), &CPropertySet::GetInt, nId, 0);
}

DWORD IPropertiesOwner::GetDword(PropertyId nId) const
{
    return ValueOf(m_pOwnerSet.get(), &CPropertySet::GetDword, nId, 0);
}

CString IPropertiesOwner::GetString(PropertyId nId) const
{
    // No owner set gives an empty text, while a set without such a text item answers "error".
    return ValueOf(m_pOwnerSet.get(), &CPropertySet::GetString, nId, CString());
}

const std::vector<BYTE>& IPropertiesOwner::GetBinary(PropertyId nId) const
{
    // A reference is passed through here, so the fallback has to be the static block and not a
    // temporary vector.
    return ValueOf(m_pOwnerSet.get(), &CPropertySet::GetBinary, nId, CPropertySet::EmptyBlock());
}

void IPropertiesOwner::SetBool(PropertyId nId, BOOL bValue)
{
    Change(m_pOwnerSet.get(), &CPropertySet::SetBool, nId, bValue);
}

void IPropertiesOwner::SetInt(PropertyId nId, int nValue)
{
    Change(m_pOwnerSet.get(), &CPropertySet::SetInt, nId, nValue);
}

void IPropertiesOwner::SetDword(PropertyId nId, DWORD nValue)
{
    Change(m_pOwnerSet.get(), &CPropertySet::SetDword, nId, nValue);
}

void IPropertiesOwner::SetString(PropertyId nId, const CString& strValue)
{
    Change(m_pOwnerSet.get(), &CPropertySet::SetString, nId, strValue);
}

void IPropertiesOwner::SetBinary(PropertyId nId, const std::vector<BYTE>& value)
{
    Change(m_pOwnerSet.get(), &CPropertySet::SetBinary, nId, value);
}

BOOL IPropertiesOwner::GetLocalBool(PropertyId nId) const
{
    return ValueOf(m_pLocalSet.get(), &CPropertySet::GetBool, nId, FALSE);
}

int IPropertiesOwner::GetLocalInt(PropertyId nId) const
{
    return ValueOf(m_pLocalSet.get(), &CPropertySet::GetInt, nId, 0);
}

DWORD IPropertiesOwner::GetLocalDword(PropertyId nId) const
{
    return ValueOf(m_pLocalSet.get(), &CPropertySet::GetDword, nId, 0);
}

CString IPropertiesOwner::GetLocalString(PropertyId nId) const
{
    return ValueOf(m_pLocalSet.get(), &CPropertySet::GetString, nId, CString());
}

double IPropertiesOwner::GetLocalDouble(PropertyId nId) const
{
    // As with the ints, a missing set gives 0.0 but a missing item gives -1.0.
    return ValueOf(m_pLocalSet.get(), &CPropertySet::GetDouble, nId, 0.0);
}

void IPropertiesOwner::SetLocalBool(PropertyId nId, BOOL bValue)
{
    Change(m_pLocalSet.get(), &CPropertySet::SetBool, nId, bValue);
}

void IPropertiesOwner::SetLocalInt(PropertyId nId, int nValue)
{
    Change(m_pLocalSet.get(), &CPropertySet::SetInt, nId, nValue);
}

void IPropertiesOwner::SetLocalDword(PropertyId nId, DWORD nValue)
{
    Change(m_pLocalSet.get(), &CPropertySet::SetDword, nId, nValue);
}

namespace {

// The blocks of a score file, local set first, always come in pairs: an empty
// stand-in writes the block of a missing set, or reads past it. Stops at the
// first block that visit answers FALSE for.
template <class Visit>
BOOL ForEachBlock(CPropertySet* pLocalSet, CPropertySet* pOwnerSet, Visit visit)
{
    for (CPropertySet* pSet : {pLocalSet, pOwnerSet}) {
        CPropertySet standIn(FALSE);
        if (!visit(pSet != nullptr ? *pSet : standIn))
            return FALSE;
    }
    return TRUE;
}

} // namespace

void IPropertiesOwner::WriteRoz(IPropertyStreamWriter& writer) const
{
    ForEachBlock(m_pLocalSet.get(), m_pOwnerSet.get(), [&writer](const CPropertySet& set) {
        set.WriteBlock(writer);
        return TRUE;
    });
}

// If the local block fails, the owner block is not tried, because the reader is not at its start.
// Values already read into the local set remain.
BOOL IPropertiesOwner::ReadRoz(IPropertyStreamReader& reader)
{
    return ForEachBlock(m_pLocalSet.get(), m_pOwnerSet.get(),
                        [&reader](CPropertySet& set) { return set.ReadBlock(reader); });
}

void IPropertiesOwner::ResetAll()
{
    for (CPropertySet* pSet : SetsInOrder()) {
        // The order matters: the edit copies are reset first and then taken over as values. The
        // other way round, the values would receive the old edits.
        pSet->ResetEditAll();
        pSet->ExchangeAll(TRUE);
    }
}

void IPropertiesOwner::ReloadAll()
{
    for (CPropertySet* pSet : SetsInOrder()) {
        // Loading goes into the edit copies, and the exchange then brings the loaded data into the
        // values, the same path as in ResetAll.
        pSet->LoadAll(TRUE);
        pSet->ExchangeAll(TRUE);
    }
}

int IPropertiesOwner::RunPropertiesDialog(CView* pView, BOOL bReloadOnDefaults, int nInitialPage)
{
    // Without a local set or an installed runner no dialog can appear, and the caller gets the
    // answer of a cancelled one.
    if (!m_pLocalSet || !DialogRunner())
        return kDialogCancel;
    // Fills the edit copies from the current values, so that leftovers of an earlier dialog do not
    // show up. Only the local set is offered for editing.
    m_pLocalSet->ExchangeAll(FALSE);
    return DialogRunner()(*m_pLocalSet, pView, bReloadOnDefaults, nInitialPage);
}

void IPropertiesOwner::SetPropertiesDialogRunner(PropertiesDialogRunner runner)
{
    DialogRunner() = std::move(runner);
}

} // namespace qv
