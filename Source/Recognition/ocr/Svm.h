// The character classifier: a binary tree of two-class linear support-vector
// machines over a character's 183 features. Each leaf separates one class
// from everything else ("*"), each inner machine two groups of classes; a
// walk ends at a leaf and names a class ("a", "_A", "sd"), or the leaf's
// class with "*" in front when the leaf decided against it. A separate range
// test rejects vectors that lie outside what was seen of the chosen class.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"

#include <memory>
#include <vector>

namespace qv {

class CVector;
struct OcrContext;

// One machine's trained data: l support vectors of 183 values grouped by
// label in model order, their coefficients (positive for modelLabels[0]),
// and the offset rho.
struct SvmModel {
    int l = 0;
    int modelLabels[2] = {1, -1};
    int vectorCounts[2] = {0, 0};
    double rho = 0;
    const double* supportVectors = nullptr;
    const double* coefficients = nullptr;
};

class CSVM {
public:
    // A machine over a given model (for tools and tests); its label values
    // are the model's, the first side's first.
    CSVM(const char* pszFirstLabel, const char* pszSecondLabel, CSVM* pFirstChild, CSVM* pSecondChild,
         const SvmModel& model, int nFirstValue);
    CSVM(const CSVM&) = delete;
    CSVM& operator=(const CSVM&) = delete;
    // Destroys both sub-trees.
    virtual ~CSVM();

    // The label value the model predicts for the first 183 values of x.
    int Predict(const CVector& x);
    // The walk from this machine down to a leaf; a leaf that decides "*"
    // answers its class with "*" in front when bReject, else its class.
    CString Classify(const CVector& x, bool bReject);

    const CString& GetFirstLabel() const { return m_firstLabel; }
    const CString& GetSecondLabel() const { return m_secondLabel; }
    int GetFirstValue() const { return m_firstValue; }
    int GetSecondValue() const { return m_secondValue; }
    CSVM* GetFirstChild() const { return m_firstChild.get(); }
    CSVM* GetSecondChild() const { return m_secondChild.get(); }
    const SvmModel& GetModel() const { return m_model; }
    // The machine's class name ("CSVM66"); empty for a machine over a given model.
    const char* GetName() const { return m_pszName; }

protected:
    // bPositiveSelectsFirst: which side a decision value above 0 selects.
    CSVM(const char* pszFirstLabel, const char* pszSecondLabel, CSVM* pFirstChild, CSVM* pSecondChild,
         bool bPositiveSelectsFirst, const char* pszMachineName);

private:
    void FoldWeights();

    std::unique_ptr<CSVM> m_firstChild;
    std::unique_ptr<CSVM> m_secondChild;
    CString m_firstLabel;
    CString m_secondLabel;
    int m_firstValue;
    int m_secondValue;
    SvmModel m_model;
    // The support vectors folded by their coefficients (see FoldWeights).
    std::vector<double> m_weights;
    const char* m_pszName;
};

// The root of the whole tree (133 machines, 67 leaves).
std::unique_ptr<CSVM> MakeClassifierTree();

// The tree's answer for x with the context's reject flag; a two-character
// answer beginning with "G" or "g" (the sharp-s leaf) becomes the single
// Mac OS Roman byte 0xA7.
CString ClassifyLabel(OcrContext& context, const CVector& x);
// Whether x lies outside the value ranges seen for the class (c1, c2): c1 is
// 0 for a one-character label c2, else the label's two characters. The sharp
// s is never rejected by range.
bool IsOutsideClassRange(const CVector& x, char c1, char c2);
// The same against a given class-range table (133 rows of 183 values).
bool IsOutsideClassRange(const int* pRanges, const CVector& x, char c1, char c2);
// The class-range row pair of a label, 0 to 65 (0 for labels without one).
int ClassRangeSlot(char c1, char c2);

void BuildClassifierTree(OcrContext& context);
void DestroyClassifierTree(OcrContext& context);

} // namespace qv
