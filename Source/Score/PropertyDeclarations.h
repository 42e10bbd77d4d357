// A small writer of property declarations: items with the controls that edit
// them, laid out top to bottom in the current group of a property page. The
// application and the score document declare their properties with it.
#pragma once

#include "Mac/MacMFC/Properties/Properties.h"

#include <vector>

namespace qv {

class PropertyDeclarations {
public:
    explicit PropertyDeclarations(IPropertiesOwner& owner) : m_owner(owner), m_registry(owner.GetPropertyRegistry()) {}

    IPropertiesOwner& Owner() { return m_owner; }
    CPropertyRegistry& Registry() { return m_registry; }

    void Page(StringId nTitle)
    {
        m_registry.AddPage(nTitle);
        m_nTop = 0;
    }
    void Group(StringId nTitle)
    {
        m_registry.AddGroup(nTitle, GroupRect());
    }
    void Group(const CString& strTitle)
    {
        m_registry.AddGroup(strTitle, GroupRect());
    }

    // A caption for the item declared last.
    void Label(StringId nCaption) { m_registry.DeclareStatic(nCaption, NextRow(), CPropertyRegistry::ROLE_OTHER, 0, 0); }
    void Label(const CString& strCaption)
    {
        m_registry.DeclareStatic(strCaption, NextRow(), CPropertyRegistry::ROLE_OTHER, 0, 0);
    }

    void Check(PropertyId nId, BOOL bLoad, BOOL bDefault, StringId nCaption)
    {
        m_owner.RegisterBool(nId, bLoad, bDefault);
        m_registry.DeclareCheck(nCaption, NextRow(), CPropertyRegistry::ROLE_EDIT);
    }
    void Check(PropertyId nId, BOOL bLoad, BOOL bDefault, const CString& strCaption)
    {
        m_owner.RegisterBool(nId, bLoad, bDefault);
        m_registry.DeclareCheck(strCaption, NextRow(), CPropertyRegistry::ROLE_EDIT);
    }
    // A drop-down list whose index is the value.
    void List(PropertyId nId, BOOL bLoad, int nDefault, const std::vector<StringId>& entries, StringId nCaption = 0)
    {
        m_owner.RegisterInt(nId, bLoad, nDefault);
        if (nCaption != 0)
            Label(nCaption);
        m_registry.DeclareCombo(entries, NextRow(), CPropertyRegistry::ROLE_EDIT, 0);
    }
    void List(PropertyId nId, BOOL bLoad, int nDefault, const std::vector<CString>& entries, StringId nCaption = 0)
    {
        m_owner.RegisterInt(nId, bLoad, nDefault);
        if (nCaption != 0)
            Label(nCaption);
        m_registry.DeclareCombo(entries, NextRow(), CPropertyRegistry::ROLE_EDIT, 0);
    }
    // A font-family list of a string item.
    void FontList(PropertyId nId, BOOL bLoad, const CString& strDefault, const std::vector<CString>& families)
    {
        m_owner.RegisterString(nId, bLoad, strDefault, FALSE);
        m_registry.DeclareCombo(families, NextRow(), CPropertyRegistry::ROLE_EDIT, 1);
    }
    // A number field with a spin button over the range.
    void Number(PropertyId nId, BOOL bLoad, int nDefault, int nMin, int nMax, StringId nCaption = 0)
    {
        m_owner.RegisterInt(nId, bLoad, nDefault);
        if (nCaption != 0)
            Label(nCaption);
        m_registry.DeclareEdit(NextRow(), CPropertyRegistry::ROLE_EDIT, kSpinBuddy, nMin, nMax);
    }
    // An integer edit over the range.
    void Integer(PropertyId nId, BOOL bLoad, int nDefault, int nMin, int nMax)
    {
        m_owner.RegisterInt(nId, bLoad, nDefault);
        m_registry.DeclareSpin(NextRow(), CPropertyRegistry::ROLE_EDIT, nMin, nMax);
    }
    // A colour: its caption, the "Change" button and the swatch.
    void Colour(PropertyId nId, BOOL bLoad, DWORD nDefault, const CString& strCaption)
    {
        m_owner.RegisterDword(nId, bLoad, nDefault);
        const CRect rect = NextRow();
        m_registry.DeclareStatic(strCaption, CRect(rect.left, rect.top, 250, rect.bottom), CPropertyRegistry::ROLE_OTHER,
                                 0, 0);
        m_registry.DeclareButton(kChangeButton, CRect(260, rect.top, 360, rect.bottom), CPropertyRegistry::ROLE_EDIT);
        m_registry.DeclareStatic(CString(), CRect(370, rect.top, 490, rect.bottom), CPropertyRegistry::ROLE_DEPENDENT, 0,
                                 0);
    }
    void Colour(PropertyId nId, BOOL bLoad, DWORD nDefault, StringId nCaption)
    {
        CString strCaption;
        strCaption.LoadString(nCaption);
        Colour(nId, bLoad, nDefault, strCaption);
    }
    // A colour shown only as its swatch.
    void Swatch(PropertyId nId, BOOL bLoad, DWORD nDefault)
    {
        m_owner.RegisterDword(nId, bLoad, nDefault);
        m_registry.DeclareStatic(CString(), NextRow(), CPropertyRegistry::ROLE_DEPENDENT, 0, 0);
    }

    // The next row of the current group, in page units (pages are 500 wide).
    CRect NextRow()
    {
        const CRect rect(10, m_nTop, 490, m_nTop + kRowHeight);
        m_nTop += kRowHeight + 4;
        return rect;
    }

    static constexpr StringId kChangeButton = 52004;
    static constexpr int kSpinBuddy = 7;

private:
    static constexpr int kRowHeight = 20;

    CRect GroupRect()
    {
        m_nTop += 8;
        return CRect(0, m_nTop, 500, m_nTop + kRowHeight);
    }

    IPropertiesOwner& m_owner;
    CPropertyRegistry& m_registry;
    int m_nTop = 0;
};

} // namespace qv
