// The typed items of the property store: one numbered setting each, with its
// value, the edit value the properties dialog works on, and its default.
//
// Items keep their values in the settings store, section "Settings", entry =
// the property id in lower-case hexadecimal ("90" for 144), and write
// themselves into the property blocks of score files (PropertyStream.h).
#pragma once

#include "Mac/MacMFC/Strings/CString.h"
#include "Mac/MacMFC/GDI/Font.h"
#include "Mac/MacMFC/Core/Geometry.h"
#include "Mac/MacMFC/Properties/PropertyStream.h"
#include "Mac/MacMFC/Strings/StringTable.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

#include <memory>
#include <vector>

namespace qv {

class CPropertyPagesDialog;
class CWnd;
struct PropertyGroup;

using PropertyId = std::uint32_t;

// How a control on a property page shows its item (the properties dialog
// reads these declarations to configure the controls of its page forms).
enum PropertyControlKind : int {
    PROPERTY_CONTROL_STATIC = 1,     // static text, or a colour swatch for a colour property
    PROPERTY_CONTROL_BUTTON = 2,
    PROPERTY_CONTROL_CHECK = 3,
    PROPERTY_CONTROL_RADIO = 4,
    PROPERTY_CONTROL_EDIT = 6,       // sub-kind 7: a spin button with the next control id sits beside it
    PROPERTY_CONTROL_SPIN = 7,
    PROPERTY_CONTROL_REAL_SPIN = 8,
    PROPERTY_CONTROL_COMBO = 9,
    PROPERTY_CONTROL_SLIDER = 10,
};

// One declared control of an item.
struct PropertyControl {
    int m_nKind = 0;
    int m_nSubKind = 0;
    BYTE m_bFlag = 0;            // combo boxes
    int m_nIndex = 0;            // radio buttons: the value the button stands for
    int m_nMin = 0;              // edits, spin controls and sliders
    int m_nMax = 0;
    double m_dMin = 0.0;         // real spin controls
    double m_dMax = 0.0;
    std::vector<CString> m_labels; // caption, combo entries, or an optional side caption
    CRect m_rect;
    CRect m_rectCaption;         // the optional side caption of edits and sliders
    int m_nExtra1 = 0;           // static texts
    int m_nExtra2 = 0;
    int m_nControlId = 0;
    int m_nPage = -1;            // the page that was current at the declaration
};

class CPropertyItem {
public:
    static constexpr int kType = 'u';

    CPropertyItem(PropertyId nId, int nType);
    CPropertyItem(const CPropertyItem&) = delete;
    CPropertyItem& operator=(const CPropertyItem&) = delete;
    virtual ~CPropertyItem();

    // Writes the value to the settings store.
    virtual void Save() = 0;
    // TRUE: edit value into value; FALSE: value into edit value.
    virtual void Exchange(BOOL bToValue) = 0;
    // Default into edit value.
    virtual void ResetEdit() = 0;
    // The stored value (the default when there is none or it does not
    // convert) into the edit value (TRUE) or the value (FALSE).
    virtual void Load(BOOL bIntoEdit) = 0;
    // The item's entry body in a score file's property block.
    virtual void ReadRoz(IPropertyStreamReader& reader);
    virtual void WriteRoz(IPropertyStreamWriter& writer) const;

    PropertyId GetId() const { return m_nId; }
    int GetType() const { return m_nType; }
    PropertyGroup* GetGroup() const { return m_pGroup; }
    void SetGroup(PropertyGroup* pGroup) { m_pGroup = pGroup; }

    // The control kind that edits the item (set by its role-1 declaration).
    int GetPrimaryControlKind() const { return m_nPrimaryControlKind; }
    void SetPrimaryControlKind(int nKind) { m_nPrimaryControlKind = nKind; }
    std::vector<PropertyControl>& GetControls() { return m_controls; }
    const std::vector<PropertyControl>& GetControls() const { return m_controls; }
    // The dialog's controls bound to the item while the dialog is open (not owned).
    std::vector<CWnd*>& GetBoundControls() { return m_boundControls; }
    const std::vector<CWnd*>& GetBoundControls() const { return m_boundControls; }
    void ClearControls() { m_boundControls.clear(); }

    // Binding to the controls of the dialog's page forms (PropertyPages.cpp).
    // Finds the control of every declaration that names one, configures it
    // (spin ranges and buddies, real ranges, combo entries, slider ranges)
    // and binds it; declarations whose control is not on the forms are skipped.
    void BindControls(CWnd& dialog);
    // The bound radio buttons, numbered from 0 in binding order: checks the
    // one numbered nIndex and unchecks the others.
    void SetRadio(int nIndex);
    // The number of the first checked bound radio button; the count of them
    // when none is checked.
    int GetRadio() const;
    // Lets the dialog update every control that depends on the item (the
    // declarations with the id of the item + 0x4000).
    void UpdateDependents(CPropertyPagesDialog& dialog);

protected:
    // The type byte that opens every entry body.
    void WriteTypeByte(IPropertyStreamWriter& writer) const;
    static void SkipTypeByte(IPropertyStreamReader& reader);

private:
    PropertyGroup* m_pGroup = nullptr;
    PropertyId m_nId;
    int m_nType;
    int m_nPrimaryControlKind = 0;
    std::vector<PropertyControl> m_controls;
    std::vector<CWnd*> m_boundControls;
};

// Value, edit value and default of one type, and the copies between them.
template <class T>
class CPropertyValueItem : public CPropertyItem {
public:
    using CPropertyItem::CPropertyItem;

    const T& GetValue() const { return m_value; }
    void SetValue(const T& value) { m_value = value; }
    const T& GetEditValue() const { return m_editValue; }
    void SetEditValue(const T& value) { m_editValue = value; }
    const T& GetDefault() const { return m_default; }
    void SetDefault(const T& value) { m_default = value; }

    void Exchange(BOOL bToValue) override
    {
        if (bToValue)
            m_value = m_editValue;
        else
            m_editValue = m_value;
    }
    void ResetEdit() override { m_editValue = m_default; }

protected:
    T& Target(BOOL bIntoEdit) { return bIntoEdit ? m_editValue : m_value; }

    T m_value{};
    T m_editValue{};
    T m_default{};
};

// A byte block. Its entry body in a score file is its type byte alone.
class CPropertyItem_binary : public CPropertyValueItem<std::vector<BYTE>> {
public:
    static constexpr int kType = 'a';
    explicit CPropertyItem_binary(PropertyId nId) : CPropertyValueItem(nId, kType) {}
    void Save() override;
    void Load(BOOL bIntoEdit) override;
    void ReadRoz(IPropertyStreamReader& reader) override;
    void WriteRoz(IPropertyStreamWriter& writer) const override;
};

// A flag: value and default are bytes, the edit value an int (a check box's state).
class CPropertyItem_bool : public CPropertyItem {
public:
    static constexpr int kType = 'b';
    explicit CPropertyItem_bool(PropertyId nId) : CPropertyItem(nId, kType) {}

    BOOL GetValue() const { return m_bValue; }
    void SetValue(BOOL bValue) { m_bValue = bValue ? 1 : 0; }
    int GetEditValue() const { return m_nEditValue; }
    void SetEditValue(int nValue) { m_nEditValue = nValue; }
    BOOL GetDefault() const { return m_bDefault; }
    void SetDefault(BOOL bValue) { m_bDefault = bValue ? 1 : 0; }

    void Save() override;
    void Exchange(BOOL bToValue) override;
    void ResetEdit() override;
    void Load(BOOL bIntoEdit) override;
    void ReadRoz(IPropertyStreamReader& reader) override;
    void WriteRoz(IPropertyStreamWriter& writer) const override;

private:
    BYTE m_bValue = 0;
    BYTE m_bDefault = 0;
    int m_nEditValue = 0;
};

// Stands for a command (a button on a property page); it has no stored value.
class CPropertyItem_command : public CPropertyItem {
public:
    static constexpr int kType = 'c';
    CPropertyItem_command(PropertyId nId, int nCommandId) : CPropertyItem(nId, kType), m_nCommandId(nCommandId) {}
    int GetCommandId() const { return m_nCommandId; }
    void Save() override {}
    void Exchange(BOOL) override {}
    void ResetEdit() override {}
    void Load(BOOL) override {}

private:
    int m_nCommandId;
};

// A real number, stored in hundredths.
class CPropertyItem_double : public CPropertyValueItem<double> {
public:
    static constexpr int kType = 'd';
    explicit CPropertyItem_double(PropertyId nId) : CPropertyValueItem(nId, kType) {}
    void Save() override;
    void Load(BOOL bIntoEdit) override;
    void ReadRoz(IPropertyStreamReader& reader) override;
    void WriteRoz(IPropertyStreamWriter& writer) const override;
};

// A signed integer; files older than version 528 hold it in one unsigned byte.
class CPropertyItem_int : public CPropertyValueItem<int> {
public:
    static constexpr int kType = 'i';
    explicit CPropertyItem_int(PropertyId nId) : CPropertyValueItem(nId, kType) {}
    void Save() override;
    void Load(BOOL bIntoEdit) override;
    void ReadRoz(IPropertyStreamReader& reader) override;
    void WriteRoz(IPropertyStreamWriter& writer) const override;

protected:
    CPropertyItem_int(PropertyId nId, int nType) : CPropertyValueItem(nId, nType) {}
    // The oldest files keep the value in one unsigned byte.
    virtual bool HasByteLayout(WORD nVersion) const;
};

// A 32-bit value such as a colour; stored as an int, four bytes in every file version.
class CPropertyItem_dword : public CPropertyItem_int {
public:
    static constexpr int kType = '2';
    explicit CPropertyItem_dword(PropertyId nId) : CPropertyItem_int(nId, kType) {}
    DWORD GetDwordValue() const { return DWORD(m_value); }

protected:
    bool HasByteLayout(WORD) const override { return false; }
};

class CPropertyItem_string : public CPropertyValueItem<CString> {
public:
    static constexpr int kType = 's';
    explicit CPropertyItem_string(PropertyId nId) : CPropertyValueItem(nId, kType) {}
    void Save() override;
    void Load(BOOL bIntoEdit) override;
    void ReadRoz(IPropertyStreamReader& reader) override;
    void WriteRoz(IPropertyStreamWriter& writer) const override;

protected:
    CPropertyItem_string(PropertyId nId, int nType) : CPropertyValueItem(nId, nType) {}
};

// A file path: a text property of its own type code.
class CPropertyItem_filepath : public CPropertyItem_string {
public:
    static constexpr int kType = 'p';
    explicit CPropertyItem_filepath(PropertyId nId) : CPropertyItem_string(nId, kType) {}
};

class CPropertyItem_font : public CPropertyValueItem<LOGFONT> {
public:
    static constexpr int kType = 'f';
    explicit CPropertyItem_font(PropertyId nId);
    void Save() override;
    void Load(BOOL bIntoEdit) override;
    void ReadRoz(IPropertyStreamReader& reader) override;
    void WriteRoz(IPropertyStreamWriter& writer) const override;
};

// A new item of the given type code, used to read past an entry that no
// registered item claims; null for a type without a body that can be read.
std::unique_ptr<CPropertyItem> CreatePropertyItemOfType(int nType, PropertyId nId);

// Value x 100 toward zero, as stores and files keep real numbers. Products
// that miss a whole number of hundredths only by the binary rounding of the
// value (2.3 x 100 = 229.99999999999997) count as that number.
int DoubleToHundredths(double dValue);

} // namespace qv
