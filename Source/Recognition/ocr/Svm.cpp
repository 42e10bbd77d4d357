/*
 * Names the character behind a feature vector by walking a binary tree of linear two-way machines.
 * BuildClassifierTree creates the root, whose constructor creates its children and so on down,
 * with weights found in the trained data by class name. ClassifyLabel, which needs that tree,
 * hands the vector to the root; a machine asks Predict for a side and passes the vector to the
 * child there, until a leaf gives the label. Separately, IsOutsideClassRange tests how far a
 * vector lies outside the feature ranges kept for a label.
 */
#include "Recognition/ocr/Svm.h"

#include "Recognition/ocr/CharFeatures.h"
#include "Recognition/ocr/OcrContext.h"
#include "Recognition/ocr/TextOcrData.h"
#include "Recognition/ocr/Vector.h"

#include <algorithm>
#include <cstring>

namespace qv {

namespace {

// The label values of the two sides. Every machine is trained with its
// positive side (the one a decision value above 0 selects) first in model
// order.
constexpr int kFirstValue = 1;
constexpr int kSecondValue = 2;

// A model that answers modelLabels[1] for every vector (its decision value
// is 0), for a build without trained data.
const double kEmptyVector[kCharFeatureCount] = {};
const double kEmptyCoefficient[1] = {0.0};

// Predict returns modelLabels[0] for a decision value above 0, so the flag decides which side's
// value goes there: true gives {1, 2}, false {2, 1}. CSVMo has "*" first, "o" second and false, so
// a positive value selects "o". Without trained data a leaf answers with its "*" side.
SvmModel ModelOf(const char* pszMachineName, bool bPositiveSelectsFirst)
{
    SvmModel model;
    model.modelLabels[0] = bPositiveSelectsFirst ? kFirstValue : kSecondValue;
    model.modelLabels[1] = bPositiveSelectsFirst ? kSecondValue : kFirstValue;
    const textocr::MachineData* pData = textocr::TrainedData().FindMachine(pszMachineName);
    if (!pData) {
        model.l = 1;
        model.vectorCounts[0] = 1;
        model.supportVectors = kEmptyVector;
        model.coefficients = kEmptyCoefficient;
        return model;
    }
    model.l = pData->l;
    model.vectorCounts[0] = pData->vectorCounts[0];
    model.vectorCounts[1] = pData->vectorCounts[1];
    model.rho = pData->rho;
    // These pointers borrow from the trained data, which must stay in place at least until
    // FoldWeights has read it.
    model.supportVectors = pData->supportVectors.data();
    model.coefficients = pData->coefficients.data();
    // The stored labels say which side the positive decision selected in
    // training; they must agree with the tree's.
    if (pData->modelLabels[0] != model.modelLabels[0]) {
        // Labels stored the other way round would swap the machine's answers. The fields already
        // copied are set back, rho included, so the decision value is 0 and the answer stays
        // modelLabels[1].
        model.l = 1;
        model.vectorCounts[0] = 1;
        model.vectorCounts[1] = 0;
        model.rho = 0;
        model.supportVectors = kEmptyVector;
        model.coefficients = kEmptyCoefficient;
    }
    return model;
}

} // namespace

CSVM::CSVM(const char* pszFirstLabel, const char* pszSecondLabel, CSVM* pFirstChild, CSVM* pSecondChild,
           bool bPositiveSelectsFirst, const char* pszMachineName)
    : m_firstChild(pFirstChild),
      m_secondChild(pSecondChild),
      m_firstLabel(pszFirstLabel),
      m_secondLabel(pszSecondLabel),
      m_firstValue(kFirstValue),
      m_secondValue(kSecondValue),
      m_model(ModelOf(pszMachineName, bPositiveSelectsFirst)),
      m_pszName(pszMachineName)
{
    FoldWeights();
}

// Takes a ready model. nFirstValue must be one of its two labels, and the second side gets the
// other: labels {2, 1} with nFirstValue 1 give 2.
CSVM::CSVM(const char* pszFirstLabel, const char* pszSecondLabel, CSVM* pFirstChild, CSVM* pSecondChild,
           const SvmModel& model, int nFirstValue)
    : m_firstChild(pFirstChild),
      m_secondChild(pSecondChild),
      m_firstLabel(pszFirstLabel),
      m_secondLabel(pszSecondLabel),
      m_firstValue(nFirstValue),
      m_secondValue(model.modelLabels[0] == nFirstValue ? model.modelLabels[1] : model.modelLabels[0]),
      m_model(model),
      m_pszName("")
{
    FoldWeights();
}

CSVM::~CSVM() = default;

// With the plain inner product as kernel, the sum over the support vectors
// of coefficient times (vector . x) is (sum of coefficient times vector) . x:
// folding the vectors once makes a machine cost 183 products instead of up
// to 350 x 183, which is what keeps a page of text within its time.
void CSVM::FoldWeights()
{
    // The support vectors lie row after row. With coefficients 0.5 and -0.25 and a feature that is
    // 3 and 2 in the two vectors, its weight becomes 1.5 - 0.5 = 1.
    m_weights.assign(kCharFeatureCount, 0.0);
    for (int i = 0; i < m_model.l; ++i) {
        const double* sv = m_model.supportVectors + std::size_t(i) * kCharFeatureCount;
        const double a = m_model.coefficients[i];
        for (int j = 0; j < kCharFeatureCount; ++j)
            m_weights[std::size_t(j)] += a * sv[j];
    }
}

// A decision value of exactly 0 goes to modelLabels[1], which the empty model counts on. x is read
// through a bare pointer, so it must hold kCharFeatureCount values.
int CSVM::Predict(const CVector& x)
{
    const double* px = x.GetData();
    double s = 0;
    for (int j = 0; j < kCharFeatureCount; ++j)
        s += m_weights[std::size_t(j)] * px[j];
    s -= m_model.rho;
    return s > 0 ? m_model.modelLabels[0] : m_model.modelLabels[1];
}

CString CSVM::Classify(const CVector& x, bool bReject)
{
    const bool bFirst = Predict(x) == m_firstValue;
    if (CSVM* pChild = bFirst ? m_firstChild.get() : m_secondChild.get())
        return pChild->Classify(x, bReject);
    const CString& label = bFirst ? m_firstLabel : m_secondLabel;
    const CString& other = bFirst ? m_secondLabel : m_firstLabel;
    // A "*" side means the leaf did not accept its character. The other label is still given,
    // marked with a leading "*" when bReject is set: CSVMo then answers "*o", otherwise plain "o".
    if (label.GetLength() > 0 && label[0] == '*')
        return bReject ? "*" + other : other;
    return label;
}

CString ClassifyLabel(OcrContext& context, const CVector& x)
{
    CString answer = context.svmRoot->Classify(x, context.reject);
    // Of the leaf labels this catches "gs". The single "g", "_G" and the marked "*gs" pass through
    // unchanged.
    if (answer.GetLength() > 1 && (answer[0] == 'G' || answer[0] == 'g'))
        answer = CString(char(0xA7), 1);
    return answer;
}

// c1 is 0 for a label of one character. Digits take slots 0 to 8, small letters 9 to 34, the 17
// capitals after '_' 35 to 51 and the 14 signs after 's' 52 to 65: "c" gives 11, "_D" 37 and "sd"
// 53. Other pairs fall back to slot 0, which is also that of "1".
int ClassRangeSlot(char c1, char c2)
{
    if (c1 == 0) {
        if (c2 >= '1' && c2 <= '9')
            return c2 - '1';
        if (c2 >= 'a' && c2 <= 'z')
            return 9 + (c2 - 'a');
        return 0;
    }
    const char* pszCapitals = "ABDEFGHIJKLMNQRTY";
    const char* pszSigns = "adefhijlmnqrst";
    // strchr also finds the terminating zero, so c2 must not be 0: '_' with 0 would give 35 + 17 =
    // 52, the slot of "sa".
    if (c1 == '_' && c2 != 0)
        if (const char* p = std::strchr(pszCapitals, c2))
            return 35 + int(p - pszCapitals);
    if (c1 == 's' && c2 != 0)
        if (const char* p = std::strchr(pszSigns, c2))
            return 52 + int(p - pszSigns);
    return 0;
}

bool IsOutsideClassRange(const CVector& x, char c1, char c2)
{
    return IsOutsideClassRange(textocr::TrainedData().classRanges.data(), x, c1, c2);
}

bool IsOutsideClassRange(const int* pRanges, const CVector& x, char c1, char c2)
{
    // ClassRangeSlot would give such a pair slot 0, the range of "1", so it is not tested. A plain
    // "g" arrives with c1 as 0 and is.
    if (c1 == 'g')
        return false;
    const int k = ClassRangeSlot(c1, c2);
    // Slot k owns two rows, the lows at 2k and the highs at 2k + 1; the table's last row is the
    // full scale.
    const int* lo = pRanges + std::size_t(2 * k) * kCharFeatureCount;
    const int* hi = lo + kCharFeatureCount;
    const int* full = pRanges + std::size_t(textocr::kClassRangeRows - 1) * kCharFeatureCount;
    double sum = 0;
    for (int j = 0; j < kCharFeatureCount; ++j) {
        const double excess = std::max(0.0, x[j] - hi[j]) + std::max(0.0, lo[j] - x[j]);
        if (excess > 0) {
            // The part of the full scale that lies outside the class's range;
            // a range that fills the scale leaves no room to measure in.
            const int room = full[j] - hi[j] + lo[j];
            // With full 100, lo 20 and hi 60 the room is 60, so x = 75 adds 15 / 60 = 0.25.
            sum += room > 0 ? excess / room : excess;
        }
    }
    // The mean over 183 features is compared, so a sum of about 0.183 is enough. A single 0.25
    // gives 0.00137 and counts as outside; 10 / 60 would give 0.00091 and pass.
    return sum / kCharFeatureCount >= 0.001;
}

// name, first side, second side, which side a positive decision selects
#define QV_SVM_LEAVES(X) \
    X(CSVM1, "1", "*", true) \
    X(CSVM2, "2", "*", true) \
    X(CSVM3, "3", "*", true) \
    X(CSVM4, "4", "*", true) \
    X(CSVM5, "5", "*", true) \
    X(CSVM6, "6", "*", true) \
    X(CSVM7, "7", "*", true) \
    X(CSVM8, "8", "*", true) \
    X(CSVM9, "9", "*", true) \
    X(CSVMa, "a", "*", true) \
    X(CSVM_A, "_A", "*", true) \
    X(CSVMb, "b", "*", true) \
    X(CSVM_B, "_B", "*", true) \
    X(CSVMc, "c", "*", true) \
    X(CSVMd, "d", "*", true) \
    X(CSVM_D, "_D", "*", true) \
    X(CSVMe, "e", "*", true) \
    X(CSVM_E, "_E", "*", true) \
    X(CSVMf, "f", "*", true) \
    X(CSVM_F, "_F", "*", true) \
    X(CSVMg, "g", "*", true) \
    X(CSVM_G, "_G", "*", true) \
    X(CSVMgs, "*", "gs", false) \
    X(CSVMh, "h", "*", true) \
    X(CSVM_H, "_H", "*", true) \
    X(CSVMi, "i", "*", true) \
    X(CSVM_I, "_I", "*", true) \
    X(CSVMj, "j", "*", true) \
    X(CSVM_J, "_J", "*", true) \
    X(CSVMk, "k", "*", true) \
    X(CSVM_K, "_K", "*", true) \
    X(CSVMl, "l", "*", true) \
    X(CSVM_L, "_L", "*", true) \
    X(CSVMm, "m", "*", true) \
    X(CSVM_M, "_M", "*", true) \
    X(CSVMn, "n", "*", true) \
    X(CSVM_N, "_N", "*", true) \
    X(CSVMo, "*", "o", false) \
    X(CSVMp, "*", "p", false) \
    X(CSVMq, "*", "q", false) \
    X(CSVM_Q, "_Q", "*", true) \
    X(CSVMr, "*", "r", false) \
    X(CSVM_R, "_R", "*", true) \
    X(CSVMsa, "*", "sa", false) \
    X(CSVMs, "*", "s", false) \
    X(CSVMsd, "*", "sd", false) \
    X(CSVMse, "*", "se", false) \
    X(CSVMsf, "*", "sf", false) \
    X(CSVMsh, "*", "sh", false) \
    X(CSVMsi, "*", "si", false) \
    X(CSVMsj, "*", "sj", false) \
    X(CSVMsl, "*", "sl", false) \
    X(CSVMsm, "*", "sm", false) \
    X(CSVMsn, "*", "sn", false) \
    X(CSVMsq, "*", "sq", false) \
    X(CSVMsr, "*", "sr", false) \
    X(CSVMss, "*", "ss", false) \
    X(CSVMst, "*", "st", false) \
    X(CSVMt, "*", "t", false) \
    X(CSVM_T, "_T", "*", true) \
    X(CSVMu, "*", "u", false) \
    X(CSVMv, "*", "v", false) \
    X(CSVMw, "*", "w", false) \
    X(CSVMx, "*", "x", false) \
    X(CSVMy, "*", "y", false) \
    X(CSVM_Y, "_Y", "*", true) \
    X(CSVMz, "*", "z", false)

// The second and third columns name the children. The rows form one tree under CSVM66; the path to
// "4" is CSVM66, CSVM65, CSVM63, CSVM4. Constructors create children by these names, so a chain
// leading back to itself would never end. The name is also the key to the trained data, so a
// renamed machine loses its weights.
#define QV_SVM_INNER_MACHINES(X) \
    X(CSVM01, CSVM1, CSVM_I, true) \
    X(CSVM02, CSVM_H, CSVMn, false) \
    X(CSVM03, CSVM01, CSVMl, true) \
    X(CSVM04, CSVM17, CSVMh, true) \
    X(CSVM05, CSVM03, CSVMi, true) \
    X(CSVM06, CSVM02, CSVMu, true) \
    X(CSVM07, CSVM05, CSVMj, true) \
    X(CSVM08, CSVM07, CSVMt, true) \
    X(CSVM09, CSVM_B, CSVM_R, true) \
    X(CSVM10, CSVM08, CSVMse, true) \
    X(CSVM11, CSVMsh, CSVMsn, true) \
    X(CSVM12, CSVM10, CSVM_J, true) \
    X(CSVM13, CSVM_M, CSVMw, false) \
    X(CSVM14, CSVM12, CSVMss, true) \
    X(CSVM15, CSVM_F, CSVMp, false) \
    X(CSVM16, CSVM14, CSVMsr, true) \
    X(CSVM17, CSVMb, CSVMsf, true) \
    X(CSVM18, CSVM06, CSVM09, true) \
    X(CSVM19, CSVM15, CSVMr, true) \
    X(CSVM20, CSVM13, CSVM18, false) \
    X(CSVM21, CSVM19, CSVM_E, true) \
    X(CSVM22, CSVM16, CSVMsj, true) \
    X(CSVM23, CSVM20, CSVM_D, true) \
    X(CSVM24, CSVM22, CSVMsl, true) \
    X(CSVM25, CSVM2, CSVMz, true) \
    X(CSVM26, CSVM_Y, CSVMv, false) \
    X(CSVM27, CSVM23, CSVM6, false) \
    X(CSVM28, CSVM7, CSVM_T, true) \
    X(CSVM29, CSVM21, CSVM27, false) \
    X(CSVM30, CSVM28, CSVM29, false) \
    X(CSVM31, CSVM11, CSVM24, false) \
    X(CSVM32, CSVMf, CSVMy, true) \
    X(CSVM33, CSVM04, CSVM30, false) \
    X(CSVM34, CSVM32, CSVM67, false) \
    X(CSVM35, CSVM8, CSVMs, true) \
    X(CSVM36, CSVM_G, CSVM_Q, true) \
    X(CSVM37, CSVM34, CSVMk, true) \
    X(CSVM38, CSVM35, CSVM5, false) \
    X(CSVM39, CSVMd, CSVMq, true) \
    X(CSVM41, CSVM31, CSVM37, true) \
    X(CSVM42, CSVM38, CSVM41, false) \
    X(CSVM43, CSVM42, CSVMg, true) \
    X(CSVM44, CSVM36, CSVMo, false) \
    X(CSVM45, CSVM43, CSVMc, true) \
    X(CSVM46, CSVM44, CSVM45, false) \
    X(CSVM47, CSVM46, CSVMm, true) \
    X(CSVM48, CSVM47, CSVM9, true) \
    X(CSVM49, CSVM_K, CSVMx, false) \
    X(CSVM50, CSVM48, CSVMa, true) \
    X(CSVM51, CSVM50, CSVMe, true) \
    X(CSVM52, CSVM51, CSVMsa, true) \
    X(CSVM53, CSVM26, CSVM52, false) \
    X(CSVM54, CSVM53, CSVM_N, true) \
    X(CSVM55, CSVM3, CSVM54, false) \
    X(CSVM56, CSVM49, CSVM55, false) \
    X(CSVM57, CSVM56, CSVMsi, true) \
    X(CSVM58, CSVM39, CSVM_A, true) \
    X(CSVM59, CSVM57, CSVM58, true) \
    X(CSVM60, CSVM59, CSVMsq, true) \
    X(CSVM61, CSVM25, CSVM60, false) \
    X(CSVM62, CSVM61, CSVM_L, true) \
    X(CSVM63, CSVM4, CSVM62, false) \
    X(CSVM64, CSVMsm, CSVMst, true) \
    X(CSVM65, CSVM63, CSVMsd, true) \
    X(CSVM66, CSVM64, CSVM65, false) \
    X(CSVM67, CSVM33, CSVMgs, true)

// Every machine is a class of its own: its constructor binds it to its
// labels, its children and its trained model.
#define QV_DECLARE_SVM(Name, First, Second, PositiveFirst) \
    class Name final : public CSVM {                        \
    public:                                                 \
        Name();                                             \
    };
// The classes are declared before the constructors are defined, because a row may name a machine
// listed further down: CSVM34 takes CSVM67 from the last row.
QV_SVM_LEAVES(QV_DECLARE_SVM)
QV_SVM_INNER_MACHINES(QV_DECLARE_SVM)
#undef QV_DECLARE_SVM

#define QV_DEFINE_SVM_LEAF(Name, First, Second, PositiveFirst) \
    Name::Name() : CSVM(First, Second, nullptr, nullptr, PositiveFirst, #Name) {}
QV_SVM_LEAVES(QV_DEFINE_SVM_LEAF)
#undef QV_DEFINE_SVM_LEAF

// An inner machine's labels are its children's class names without "CSVM".
#define QV_DEFINE_SVM_INNER(Name, First, Second, PositiveFirst)                                          \
    Name::Name() : CSVM(#First + 4, #Second + 4, new First, new Second, PositiveFirst, #Name) {}
QV_SVM_INNER_MACHINES(QV_DEFINE_SVM_INNER)
#undef QV_DEFINE_SVM_INNER

std::unique_ptr<CSVM> MakeClassifierTree()
{
    // The numbers do not follow the depth: CSVM67 sits far below CSVM66, so the highest number is
    // not the root.
    return std::make_unique<CSVM66>();
}

// With reject set, doubtful answers carry the "*" mark. A second call replaces the tree; after
// DestroyClassifierTree this must run again before ClassifyLabel.
void BuildClassifierTree(OcrContext& context)
{
    context.svmRoot = MakeClassifierTree();
    context.reject = true;
}

void DestroyClassifierTree(OcrContext& context)
{
    context.svmRoot.reset();
}

} // namespace qv
