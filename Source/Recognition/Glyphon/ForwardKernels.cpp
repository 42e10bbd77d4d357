#include "Recognition/Glyphon/ForwardKernels.h"

#include <array>
#include <cmath>
#include <cstdint>

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define GLYPHON_X86_KERNELS 1
#endif

namespace glyphon {

namespace {

void AccumulatePlain(const float* rows, std::size_t stride, std::size_t count, const float* factors,
                     std::size_t depth, std::size_t sets, float* sums)
{
    for (std::size_t set = 0; set < sets; ++set, factors += depth, sums += count) {
        for (std::size_t o = 0; o < count; ++o)
            sums[o] = 0.0f;
        for (std::size_t k = 0; k < depth; ++k) {
            const float* row = rows + k * stride;
            const float factor = factors[k];
            for (std::size_t o = 0; o < count; ++o)
                sums[o] += row[o] * factor;
        }
    }
}

void TanhPlain(const float* in, float* out, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        out[i] = std::tanh(in[i]);
}

#ifdef GLYPHON_X86_KERNELS

// The compiler's vectors of a form, read and written anywhere a float may be
// (no alignment beyond a float's). A cast from one to the other keeps the bits.
struct Lanes4 {
    typedef float Floats __attribute__((vector_size(16), aligned(4), may_alias));
    typedef std::int32_t Ints __attribute__((vector_size(16), aligned(4), may_alias));
    typedef std::uint32_t Bits __attribute__((vector_size(16), aligned(4), may_alias));
};
struct Lanes8 {
    typedef float Floats __attribute__((vector_size(32), aligned(4), may_alias));
    typedef std::int32_t Ints __attribute__((vector_size(32), aligned(4), may_alias));
    typedef std::uint32_t Bits __attribute__((vector_size(32), aligned(4), may_alias));
};

// The vector loop for group sets of factors side by side, written once in
// the compiler's vector types and compiled into each form below: each row is
// read once for the group, block vectors of sums a set stay in registers over
// the whole depth, the rest go one vector at a time, then one float at a time.
template <class Lanes, std::size_t group, std::size_t block>
[[gnu::always_inline]] inline void AccumulateGroup(const float* rows, std::size_t stride, std::size_t count,
                                                   const float* factors, std::size_t depth, float* sums)
{
    using Vec = typename Lanes::Floats;
    constexpr std::size_t lanes = sizeof(Vec) / sizeof(float);
    std::size_t o = 0;
    for (; o + block * lanes <= count; o += block * lanes) {
        Vec s[group][block] = {};
        const float* row = rows + o;
        for (std::size_t k = 0; k < depth; ++k, row += stride) {
            const Vec* in = reinterpret_cast<const Vec*>(row);
#pragma GCC unroll 4
            for (std::size_t g = 0; g < group; ++g) {
                const Vec f = factors[g * depth + k] - Vec{}; // every lane the factor, -0 too
#pragma GCC unroll 4
                for (std::size_t b = 0; b < block; ++b)
                    s[g][b] = s[g][b] + in[b] * f;
            }
        }
        for (std::size_t g = 0; g < group; ++g) {
            for (std::size_t b = 0; b < block; ++b)
                *reinterpret_cast<Vec*>(sums + g * count + o + b * lanes) = s[g][b];
        }
    }
    for (; o + lanes <= count; o += lanes) {
        Vec s[group] = {};
        const float* row = rows + o;
        for (std::size_t k = 0; k < depth; ++k, row += stride) {
#pragma GCC unroll 4
            for (std::size_t g = 0; g < group; ++g)
                s[g] = s[g] + *reinterpret_cast<const Vec*>(row) * (factors[g * depth + k] - Vec{});
        }
        for (std::size_t g = 0; g < group; ++g)
            *reinterpret_cast<Vec*>(sums + g * count + o) = s[g];
    }
    for (std::size_t g = 0; o < count && g < group; ++g)
        AccumulatePlain(rows + o, stride, count - o, factors + g * depth, depth, 1, sums + g * count + o);
}

// Sets four or two at a time: each row read from memory once for several
// (the hidden layer's weights, far more than the caches near the processor
// hold, for several windows), and eight vectors of sums in flight, so that
// the adds, each waiting for the one before it, keep the processor busy.
template <class Lanes>
[[gnu::always_inline]] inline void AccumulateVectors(const float* rows, std::size_t stride, std::size_t count,
                                                     const float* factors, std::size_t depth, std::size_t sets,
                                                     float* sums)
{
    std::size_t set = 0;
    for (; set + 4 <= sets; set += 4)
        AccumulateGroup<Lanes, 4, 2>(rows, stride, count, factors + set * depth, depth, sums + set * count);
    for (; set + 2 <= sets; set += 2)
        AccumulateGroup<Lanes, 2, 4>(rows, stride, count, factors + set * depth, depth, sums + set * count);
    if (set < sets)
        AccumulateGroup<Lanes, 1, 4>(rows, stride, count, factors + set * depth, depth, sums + set * count);
}

// tanh of lanes floats at once: the steps of the C library's tanhf and
// expm1f (fdlibm's) for arguments from 2^-55 up to 22, each step the same
// rounded operation, the branches taken lane by lane through selects.
// Other lanes (zero, tiny, saturated, infinite, NaN) go to the library.
template <class Lanes>
[[gnu::always_inline]] inline void TanhVectors(const float* in, float* out, std::size_t count)
{
    using Vec = typename Lanes::Floats;
    using Ints = typename Lanes::Ints;
    using Bits = typename Lanes::Bits; // exponent arithmetic, wrapping in the lanes whose branch is not taken
    constexpr std::size_t lanes = sizeof(Vec) / sizeof(float);
    constexpr float ln2Hi = 6.9313812256e-01f, ln2Lo = 9.0580006145e-06f, invLn2 = 1.4426950216e+00f;
    constexpr float q1 = -3.3333335072e-02f, q2 = 1.5873016091e-03f, q3 = -7.9365076090e-05f;
    constexpr float q4 = 4.0082177293e-06f, q5 = -2.0109921195e-07f;
    std::size_t o = 0;
    for (; o + lanes <= count; o += lanes) {
        const Vec x = *reinterpret_cast<const Vec*>(in + o);
        const Ints bits = (Ints)x;
        const Ints ix = bits & 0x7fffffff;
        const Vec ax = (Vec)ix;
        const Ints atLeastOne = ix >= 0x3f800000;

        // expm1(y) with y = 2|x| from 1 up, -2|x| below.
        const Vec y = atLeastOne ? 2.0f * ax : -2.0f * ax;
        const Ints iy = (Ints)y & 0x7fffffff;
        const Ints negative = y < 0.0f;
        const Ints reduced = iy > 0x3eb17218;      // |y| > ln2 / 2
        const Ints nearLn2 = iy < 0x3f851592;      // |y| < 1.5 ln2: k = +-1
        const Ints tinyY = iy < 0x33000000;        // |y| < 2^-25: expm1(y) = y
        const Ints rounded = __builtin_convertvector(invLn2 * y + (negative ? -0.5f - Vec{} : 0.5f - Vec{}), Ints);
        const Ints k = reduced ? (nearLn2 ? (negative ? -1 - Ints{} : 1 - Ints{}) : rounded) : Ints{};
        const Vec kf = __builtin_convertvector(k, Vec);
        const Vec hi = y - kf * ln2Hi;
        const Vec lo = kf * ln2Lo;
        const Vec r = reduced ? hi - lo : y;
        const Vec c = reduced ? (hi - r) - lo : Vec{};

        const Vec hfx = 0.5f * r;
        const Vec hxs = r * hfx;
        const Vec r1 = 1.0f + hxs * (q1 + hxs * (q2 + hxs * (q3 + hxs * (q4 + hxs * q5))));
        const Vec t = 3.0f - r1 * hfx;
        const Vec e0 = hxs * ((r1 - t) / (6.0f - r * t));
        const Vec e = (r * (e0 - c) - c) - hxs;
        // 2^-k, and the result's exponent raised by k.
        // 2^-k, and k to add to a result's exponent.
        const Vec twoToMinusK = (Vec)((0x7fu - (Bits)k) << 23);
        const Bits exponentK = (Bits)k << 23;
        const Vec kZero = r - (r * e0 - hxs);
        const Vec kMinusOne = 0.5f * (r - e) - 0.5f;
        const Vec kFar = (Vec)((Bits)(1.0f - (e - r)) + exponentK) - 1.0f;              // k <= -2 or k > 56
        const Vec kBelow23 = (Vec)((Bits)((1.0f - twoToMinusK) - (e - r)) + exponentK); // 2 <= k < 23
        const Vec kFrom23 = (Vec)((Bits)((r - (e + twoToMinusK)) + 1.0f) + exponentK);  // 23 <= k <= 56
        const Vec expm1 = tinyY ? y
                        : k == 0 ? kZero
                        : k == -1 ? kMinusOne
                        : (k <= -2 || k > 56) ? kFar
                        : k < 23 ? kBelow23
                        : kFrom23;

        const Vec z = atLeastOne ? 1.0f - 2.0f / (expm1 + 2.0f) : -expm1 / (expm1 + 2.0f);
        Vec result = bits < 0 ? -z : z;
        // k = 1 needs 0.35 < y < 1.04, which no y here is.
        const Ints library = ix < 0x24000000 || ix >= 0x41b00000;
        for (std::size_t lane = 0; lane < lanes; ++lane) {
            if (library[lane])
                result[lane] = std::tanh(x[lane]);
        }
        *reinterpret_cast<Vec*>(out + o) = result;
    }
    TanhPlain(in + o, out + o, count - o);
}

__attribute__((target("sse2"))) void AccumulateSse2(const float* rows, std::size_t stride, std::size_t count,
                                                      const float* factors, std::size_t depth, std::size_t sets,
                                                      float* sums)
{
    AccumulateVectors<Lanes4>(rows, stride, count, factors, depth, sets, sums);
}

__attribute__((target("avx2"))) void AccumulateAvx2(const float* rows, std::size_t stride, std::size_t count,
                                                      const float* factors, std::size_t depth, std::size_t sets,
                                                      float* sums)
{
    AccumulateVectors<Lanes8>(rows, stride, count, factors, depth, sets, sums);
}

__attribute__((target("sse2"))) void TanhSse2(const float* in, float* out, std::size_t count)
{
    TanhVectors<Lanes4>(in, out, count);
}

__attribute__((target("avx2"))) void TanhAvx2(const float* in, float* out, std::size_t count)
{
    TanhVectors<Lanes8>(in, out, count);
}

#endif

struct KernelForms {
    std::array<KernelForm, 3> forms{};
    std::size_t count = 0;
};

const KernelForms& ProcessorKernelForms()
{
    static const KernelForms forms = [] {
        KernelForms list;
        list.forms[list.count++] = KernelForm::Plain;
#ifdef GLYPHON_X86_KERNELS
        __builtin_cpu_init();
        if (__builtin_cpu_supports("sse2"))
            list.forms[list.count++] = KernelForm::Sse2;
        if (__builtin_cpu_supports("avx2"))
            list.forms[list.count++] = KernelForm::Avx2;
#endif
        return list;
    }();
    return forms;
}

using AccumulateFunction = void (*)(const float*, std::size_t, std::size_t, const float*, std::size_t, std::size_t,
                                    float*);

AccumulateFunction KernelFunctionOf(KernelForm form)
{
    switch (form) {
#ifdef GLYPHON_X86_KERNELS
    case KernelForm::Sse2:
        return AccumulateSse2;
    case KernelForm::Avx2:
        return AccumulateAvx2;
#endif
    default:
        return AccumulatePlain;
    }
}

using TanhFunction = void (*)(const float*, float*, std::size_t);

TanhFunction TanhFunctionOf(KernelForm form)
{
    switch (form) {
#ifdef GLYPHON_X86_KERNELS
    case KernelForm::Sse2:
        return TanhSse2;
    case KernelForm::Avx2:
        return TanhAvx2;
#endif
    default:
        return TanhPlain;
    }
}

} // namespace

std::span<const KernelForm> SupportedKernelForms()
{
    const KernelForms& forms = ProcessorKernelForms();
    return {forms.forms.data(), forms.count};
}

void AccumulateColumnsWith(KernelForm form, const float* rows, std::size_t stride, std::size_t count,
                           const float* factors, std::size_t depth, std::size_t sets, float* sums)
{
    KernelFunctionOf(form)(rows, stride, count, factors, depth, sets, sums);
}

void AccumulateColumns(const float* rows, std::size_t stride, std::size_t count, const float* factors,
                       std::size_t depth, std::size_t sets, float* sums)
{
    static const AccumulateFunction best = KernelFunctionOf(SupportedKernelForms().back());
    best(rows, stride, count, factors, depth, sets, sums);
}

void TanhColumnsWith(KernelForm form, const float* in, float* out, std::size_t count)
{
    TanhFunctionOf(form)(in, out, count);
}

void TanhColumns(const float* in, float* out, std::size_t count)
{
    static const TanhFunction best = TanhFunctionOf(SupportedKernelForms().back());
    best(in, out, count);
}

} // namespace glyphon
