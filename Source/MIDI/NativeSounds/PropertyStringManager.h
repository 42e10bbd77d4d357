// CPropertyStringManager: the base of objects whose whole content lives in
// one string property of the application property set. A derived class gives
// the text form (Parse and Serialise); Load and Save move it between the
// object and the property.
#pragma once

#include "Mac/MacMFC/Properties/Properties.h"

#include <string>

namespace qv {

class CPropertyStringManager {
public:
    explicit CPropertyStringManager(PropertyId nPropertyId) : m_nPropertyId(nPropertyId) {}
    virtual ~CPropertyStringManager() = default;

    // Rebuilds the object from its text form.
    virtual void Parse(const std::string& strText) = 0;
    // Writes the object as its text form.
    virtual void Serialise(std::string& strText) const = 0;

    // Parse of the property's text (empty without the application's
    // property set).
    void Load();
    // The property gets Serialise's text.
    void Save() const;

    PropertyId GetPropertyId() const { return m_nPropertyId; }

private:
    PropertyId m_nPropertyId;
};

} // namespace qv
