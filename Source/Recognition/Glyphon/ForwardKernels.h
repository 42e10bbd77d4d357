// The inner loops of the networks' forward pass: many running sums at once,
// each over the same run of inputs, and the tanh of each neuron. Besides the
// plain loops they come in SSE2 and AVX2 forms, chosen once at run time from
// what the processor has.
//
// Every form gives the same bits: each sum starts at zero and adds its
// products one by one in input order, with a rounded multiply and a rounded
// add (never a fused multiply-add); the vector forms only work on several
// sums side by side.
#pragma once

#include <cstddef>
#include <span>

namespace glyphon {

enum class KernelForm { Plain, Sse2, Avx2 };

// sums[o] = rows[0][o] * factors[0] + rows[1][o] * factors[1] + ... added in
// that order, for o below count, where rows[k] starts at rows + k * stride;
// for each of sets runs of depth factors one after another (the weights of
// several maps), their sums one after another, count apart.
void AccumulateColumns(const float* rows, std::size_t stride, std::size_t count, const float* factors,
                       std::size_t depth, std::size_t sets, float* sums);
// The same through a given form, which must be one of SupportedKernelForms.
void AccumulateColumnsWith(KernelForm form, const float* rows, std::size_t stride, std::size_t count,
                           const float* factors, std::size_t depth, std::size_t sets, float* sums);

// out[i] = tanh(in[i]) for i below count, bit for bit the C library's tanhf
// (the algorithm of the GNU C library's single-precision tanh and expm1,
// done on a vector of values at once; arguments below 2^-55 or from 22 up,
// infinities and NaNs go to the library). in and out may be the same.
void TanhColumns(const float* in, float* out, std::size_t count);
void TanhColumnsWith(KernelForm form, const float* in, float* out, std::size_t count);

// The forms this processor runs, the plain loop first; the last one is the
// one AccumulateColumns uses.
std::span<const KernelForm> SupportedKernelForms();

} // namespace glyphon
