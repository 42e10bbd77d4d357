// CVector: the vector of doubles that carries a character's features from
// the feature extraction to the classifiers.
#pragma once

#include "Mac/MacMFC/Core/CObject.h"

namespace qv {

class CVector : public CObject {
    DECLARE_DYNAMIC(CVector)
public:
    CVector() = default;
    // n values, all 0; a negative n fails as an allocation of impossible size.
    explicit CVector(int n);
    CVector(const CVector& other);
    CVector& operator=(const CVector& other);
    ~CVector() override;

    int GetCount() const { return m_count; }
    // The caller keeps nIndex within 0 .. GetCount() - 1.
    void Set(int nIndex, double value) { m_values[nIndex] = value; }
    double operator[](int nIndex) const { return m_values[nIndex]; }
    const double* GetData() const { return m_values; }

private:
    int m_count = 0;
    double* m_values = nullptr;
};

} // namespace qv
