/*
 * Turns the four values of a staff type into an index of a fixed table, and that index back into
 * its row. The dialog fields keep just the index, so the order of the rows is part of what they
 * store.
 */
#include "Score/Pagging/CommandPromptFields.h"

namespace qv {

const StaffPropFields::StaffType StaffPropFields::kStaffTypes[kStaffTypeCount] = {
    {5, 32768, 0, KIND_MELODY},     {6, 32767, 0, KIND_TABLATURE},  {5, 32768, 0, KIND_TABLATURE},
    {4, 32769, 0, KIND_TABLATURE},  {-1, 32769, 0, KIND_TABLATURE}, {1, 32772, 0, KIND_PERCUSSION},
    {3, 32770, 2, KIND_PERCUSSION}, {3, 32770, 0, KIND_PERCUSSION}, {4, 32769, 0, KIND_PERCUSSION},
    {5, 32768, 0, KIND_PERCUSSION},
};

bool StaffPropFields::SelectStaffType(int nLines, int nTopLine, int nHiddenLines, int nKind)
{
    for (int i = 0; i < kStaffTypeCount; ++i) {
        const StaffType& type = kStaffTypes[i];
        if (type.nLines == nLines && type.nTopLine == nTopLine && type.nHiddenLines == nHiddenLines &&
            type.nKind == nKind) {
            m_nStaffType = i;
            return true;
        }
    }
    return false;
}

const StaffPropFields::StaffType& StaffPropFields::GetStaffType() const
{
    // An index outside 0 to 9 yields row 0, so the reference is valid whatever m_nStaffType holds.
    return kStaffTypes[m_nStaffType >= 0 && m_nStaffType < kStaffTypeCount ? m_nStaffType : 0];
}

} // namespace qv
