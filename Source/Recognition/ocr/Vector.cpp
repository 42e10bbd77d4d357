/*
 * Owns a heap array of doubles, or a null pointer when there are no values, and gives each copy an
 * array of its own.
 */
#include "Recognition/ocr/Vector.h"

#include <algorithm>
#include <new>

namespace qv {

IMPLEMENT_DYNAMIC(CVector, CObject)

CVector::CVector(int n) : m_count(n)
{
    if (n < 0)
        throw std::bad_alloc();
    if (n > 0)
        m_values = new double[std::size_t(n)]();
}

CVector::CVector(const CVector& other) : CObject(other)
{
    *this = other;
}

CVector& CVector::operator=(const CVector& other)
{
    if (this == &other)
        return *this;
    delete[] m_values;
    // Cleared before the allocation below: if that throws, the destructor must not delete the old
    // array again.
    m_values = nullptr;
    m_count = other.m_count;
    if (m_count > 0) {
        m_values = new double[std::size_t(m_count)]();
        if (other.m_values)
            std::copy(other.m_values, other.m_values + m_count, m_values);
    }
    return *this;
}

CVector::~CVector()
{
    delete[] m_values;
}

} // namespace qv
