// The World's correctly rounded elementary functions against the C library's, per call, on
// inputs of the ranges the World uses (angles within 100 rad, offsets within 1e5 wu).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "sim/det_math.h"

namespace {

// A linear congruential generator fills the table, so a given seed and range yield the same values
// on each run. The det and lib versions of a function are therefore timed on identical inputs, and
// neither uses a random device.
std::vector<double> inputs(double lo, double hi, uint64_t seed) {
    // The length must stay a power of two, because unary and binary wrap their index with size() -
    // 1 as a bit mask.
    std::vector<double> v(4096);
    for (double& x : v) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        // The shift keeps the top 53 bits, as many as a double holds exactly, and 2^-53 scales
        // them into [0, 1). With lo = -100 and hi = 100, a fraction of 0.75 gives 50.
        x = lo + (hi - lo) * double(seed >> 11) * 0x1p-53;
    }
    return v;
}

// F is a template argument rather than a runtime parameter, so each instantiation has its callee
// fixed at compile time and can inline it where the definition is visible.
template <double (*F)(double)>
void unary(benchmark::State& state, double lo, double hi) {
    const std::vector<double> v = inputs(lo, hi, 1);
    size_t i = 0;
    for (auto _ : state) {
        // Without this sink the result would be unused, and the compiler could drop the call being
        // timed.
        benchmark::DoNotOptimize(F(v[i]));
        // At the last element, (4095 + 1) & 4095 is 0, so the index wraps without a branch or a
        // division in the timed loop.
        i = (i + 1) & (v.size() - 1);
    }
    state.SetItemsProcessed(state.iterations());
}

template <double (*F)(double, double)>
void binary(benchmark::State& state, double lo, double hi) {
    // Different seeds keep the operands independent. With one seed a[i] would equal b[i], and
    // atan2 would see only points on the diagonal.
    const std::vector<double> a = inputs(lo, hi, 1), b = inputs(lo, hi, 2);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(F(a[i], b[i]));
        i = (i + 1) & (a.size() - 1);
    }
    state.SetItemsProcessed(state.iterations());
}

// The standard function is overloaded, so a plain double wrapper gives the template one
// unambiguous function to take.
double libSin(double x) {
    return std::sin(x);
}
double libCos(double x) {
    return std::cos(x);
}
double libAsin(double x) {
    return std::asin(x);
}
double libAcos(double x) {
    return std::acos(x);
}
double libAtan2(double y, double x) {
    return std::atan2(y, x);
}
double libHypot(double x, double y) {
    return std::hypot(x, y);
}

double slowSin(double x) {
    return sim::detmath_detail::sinSlow(x);
}
double slowAtan2(double y, double x) {
    return sim::detmath_detail::atan2Slow(y, x);
}

// The sim:: qualifier is needed, since an unqualified detSin inside this function would name the
// benchmark itself.
void detSin(benchmark::State& s) {
    unary<sim::detSin>(s, -100.0, 100.0);
}
void libSinB(benchmark::State& s) {
    unary<libSin>(s, -100.0, 100.0);
}
void detCos(benchmark::State& s) {
    unary<sim::detCos>(s, -100.0, 100.0);
}
void libCosB(benchmark::State& s) {
    unary<libCos>(s, -100.0, 100.0);
}
// Inputs up to 1e9 rad are about 1.6e8 full turns, far outside the World's range, so this shows
// what reducing a large angle costs.
void detSinLarge(benchmark::State& s) {
    unary<sim::detSin>(s, -1e9, 1e9);
}
void libSinLarge(benchmark::State& s) {
    unary<libSin>(s, -1e9, 1e9);
}
void detAtan2(benchmark::State& s) {
    binary<sim::detAtan2>(s, -1e5, 1e5);
}
void libAtan2B(benchmark::State& s) {
    binary<libAtan2>(s, -1e5, 1e5);
}
void detHypot(benchmark::State& s) {
    binary<sim::detHypot>(s, -1e5, 1e5);
}
void libHypotB(benchmark::State& s) {
    binary<libHypot>(s, -1e5, 1e5);
}
// Asin and acos are defined only on [-1, 1]; a wider range would time the NaN case instead.
void detAsin(benchmark::State& s) {
    unary<sim::detAsin>(s, -1.0, 1.0);
}
void libAsinB(benchmark::State& s) {
    unary<libAsin>(s, -1.0, 1.0);
}
void detAcos(benchmark::State& s) {
    unary<sim::detAcos>(s, -1.0, 1.0);
}
void libAcosB(benchmark::State& s) {
    unary<libAcos>(s, -1.0, 1.0);
}
// The slow paths alone: what a call near a rounding boundary costs.
void slowSinB(benchmark::State& s) {
    unary<slowSin>(s, -100.0, 100.0);
}
void slowAtan2B(benchmark::State& s) {
    binary<slowAtan2>(s, -1e5, 1e5);
}

// Registration order is run order, so each det figure is followed by its library counterpart in
// the report.
BENCHMARK(detSin);
BENCHMARK(libSinB);
BENCHMARK(detCos);
BENCHMARK(libCosB);
BENCHMARK(detSinLarge);
BENCHMARK(libSinLarge);
BENCHMARK(detAtan2);
BENCHMARK(libAtan2B);
BENCHMARK(detHypot);
BENCHMARK(libHypotB);
BENCHMARK(detAsin);
BENCHMARK(libAsinB);
BENCHMARK(detAcos);
BENCHMARK(libAcosB);
BENCHMARK(slowSinB);
BENCHMARK(slowAtan2B);

}  // namespace

BENCHMARK_MAIN();
