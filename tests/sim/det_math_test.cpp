// The World's elementary functions against exact results: a table of special values and hard
// cases with the correctly rounded results (computed with MPFR when the table was written), and
// long deterministic streams of inputs whose results must hash to the digest that the MPFR run
// below checked value by value. The Windows build runs the table and the digests under Wine, so
// a pass there shows that both builds compute the same bits.
#include "sim/det_math.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <utility>

#ifdef VTR_HAVE_MPFR
#include <mpfr.h>
#endif

namespace {

using namespace sim;

constexpr double kInf = std::numeric_limits<double>::infinity();
// Any NaN will do as the wanted value, because comparisons go through bitsOf, which folds them
// into one.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The order is part of the test data: the values index the names and kStreamDigests and are added
// to the stream seeds. Moving an entry would change its inputs and pair it with another function's
// digest.
enum class Fn { Sin, Cos, Atan2, Hypot, Asin, Acos };
constexpr Fn kAllFns[] = {Fn::Sin, Fn::Cos, Fn::Atan2, Fn::Hypot, Fn::Asin, Fn::Acos};
// The array is local, but the returned pointer is to a string literal and stays valid.
const char* name(Fn f) {
    const char* names[] = {"sin", "cos", "atan2", "hypot", "asin", "acos"};
    return names[int(f)];
}

// Runs the public function, which may take either path inside. The one-argument functions ignore
// b; for atan2, a is y and b is x.
double call(Fn f, double a, double b) {
    switch (f) {
        case Fn::Sin:
            return detSin(a);
        case Fn::Cos:
            return detCos(a);
        case Fn::Atan2:
            return detAtan2(a, b);
        case Fn::Hypot:
            return detHypot(a, b);
        case Fn::Asin:
            return detAsin(a);
        case Fn::Acos:
            return detAcos(a);
    }
    return 0.0;
}

// Calls the slow path directly, whether or not the fast path could have decided the input. It gets
// the special values of kCases too, so infinities, NaNs and signed zeros have to come out right
// here as well.
double callSlow(Fn f, double a, double b) {
    using namespace detmath_detail;
    switch (f) {
        case Fn::Sin:
            return sinSlow(a);
        case Fn::Cos:
            return cosSlow(a);
        case Fn::Atan2:
            return atan2Slow(a, b);
        case Fn::Hypot:
            return hypotSlow(a, b);
        case Fn::Asin:
            return asinSlow(a);
        case Fn::Acos:
            return acosSlow(a);
    }
    return 0.0;
}

// Returns whether the fast path could settle the rounding. The tests read out as a result after
// true alone; false means the slow path has to decide.
bool callFast(Fn f, double a, double b, double& out) {
    using namespace detmath_detail;
    switch (f) {
        case Fn::Sin:
            return sinFast(a, out);
        case Fn::Cos:
            return cosFast(a, out);
        case Fn::Atan2:
            return atan2Fast(a, b, out);
        case Fn::Hypot:
            return hypotFast(a, b, out);
        case Fn::Asin:
            return asinFast(a, out);
        case Fn::Acos:
            return acosFast(a, out);
    }
    return false;
}

// Bits, with every NaN as one: the World never looks inside a NaN.
uint64_t bitsOf(double x) {
    // Comparing bits keeps +0 and -0 apart, which == would treat as equal, and lets a NaN match a
    // NaN, which == would not.
    return x != x ? 0x7ff8000000000000ull : std::bit_cast<uint64_t>(x);
}

struct Case {
    Fn fn;
    // The sole argument, or y for atan2.
    double a;
    // The second argument, x for atan2; a plain zero where the function takes one argument.
    double b;
    // The correctly rounded result, to be matched bit for bit, including the sign of a zero.
    double want;
};

// Special values, arguments of the reductions' edges, and inputs where this Linux build's C
// library rounds the other way.
const Case kCases[] = {
    // special values
    {Fn::Sin, 0x0p+0, 0x0p+0, 0x0p+0},
    {Fn::Sin, -0x0p+0, 0x0p+0, -0x0p+0},
    {Fn::Sin, kInf, 0x0p+0, kNaN},
    {Fn::Sin, -kInf, 0x0p+0, kNaN},
    {Fn::Sin, kNaN, 0x0p+0, kNaN},
    {Fn::Sin, 0x0.0000000000001p-1022, 0x0p+0, 0x0.0000000000001p-1022},
    {Fn::Sin, -0x0.0000000000001p-1022, 0x0p+0, -0x0.0000000000001p-1022},
    {Fn::Sin, 0x1p-1022, 0x0p+0, 0x1p-1022},
    {Fn::Sin, 0x1p-27, 0x0p+0, 0x1p-27},
    {Fn::Sin, -0x1p-26, 0x0p+0, -0x1p-26},
    {Fn::Sin, 0x1.fffffffffffffp-27, 0x0p+0, 0x1.fffffffffffffp-27},
    {Fn::Cos, 0x0p+0, 0x0p+0, 0x1p+0},
    {Fn::Cos, -0x0p+0, 0x0p+0, 0x1p+0},
    {Fn::Cos, kInf, 0x0p+0, kNaN},
    {Fn::Cos, -kInf, 0x0p+0, kNaN},
    {Fn::Cos, kNaN, 0x0p+0, kNaN},
    {Fn::Cos, 0x0.0000000000001p-1022, 0x0p+0, 0x1p+0},
    {Fn::Cos, -0x0.0000000000001p-1022, 0x0p+0, 0x1p+0},
    {Fn::Cos, 0x1p-1022, 0x0p+0, 0x1p+0},
    {Fn::Cos, 0x1p-27, 0x0p+0, 0x1p+0},
    {Fn::Cos, -0x1p-26, 0x0p+0, 0x1.fffffffffffffp-1},
    {Fn::Cos, 0x1.fffffffffffffp-27, 0x0p+0, 0x1.fffffffffffffp-1},
    {Fn::Atan2, 0x0p+0, 0x0p+0, 0x0p+0},
    {Fn::Atan2, 0x0p+0, -0x0p+0, 0x1.921fb54442d18p+1},
    {Fn::Atan2, 0x0p+0, 0x1p+1, 0x0p+0},
    {Fn::Atan2, 0x0p+0, -0x1p+1, 0x1.921fb54442d18p+1},
    {Fn::Atan2, 0x0p+0, 0x0.0000000000001p-1022, 0x0p+0},
    {Fn::Atan2, 0x0p+0, -0x0.0000000000001p-1022, 0x1.921fb54442d18p+1},
    {Fn::Atan2, -0x0p+0, 0x0p+0, -0x0p+0},
    {Fn::Atan2, -0x0p+0, -0x0p+0, -0x1.921fb54442d18p+1},
    {Fn::Atan2, -0x0p+0, 0x1p+1, -0x0p+0},
    {Fn::Atan2, -0x0p+0, -0x1p+1, -0x1.921fb54442d18p+1},
    {Fn::Atan2, -0x0p+0, 0x0.0000000000001p-1022, -0x0p+0},
    {Fn::Atan2, -0x0p+0, -0x0.0000000000001p-1022, -0x1.921fb54442d18p+1},
    {Fn::Atan2, 0x1.8p+1, 0x0p+0, 0x1.921fb54442d18p+0},
    {Fn::Atan2, 0x1.8p+1, -0x0p+0, 0x1.921fb54442d18p+0},
    {Fn::Atan2, -0x1.8p+1, 0x0p+0, -0x1.921fb54442d18p+0},
    {Fn::Atan2, -0x1.8p+1, -0x0p+0, -0x1.921fb54442d18p+0},
    {Fn::Atan2, 0x0.0000000000001p-1022, 0x0p+0, 0x1.921fb54442d18p+0},
    {Fn::Atan2, 0x0.0000000000001p-1022, -0x0p+0, 0x1.921fb54442d18p+0},
    {Fn::Atan2, kInf, kInf, 0x1.921fb54442d18p-1},
    {Fn::Atan2, kInf, -kInf, 0x1.2d97c7f3321d2p+1},
    {Fn::Atan2, kInf, 0x1.4p+2, 0x1.921fb54442d18p+0},
    {Fn::Atan2, kInf, -0x1.4p+2, 0x1.921fb54442d18p+0},
    {Fn::Atan2, kInf, 0x0p+0, 0x1.921fb54442d18p+0},
    {Fn::Atan2, -kInf, kInf, -0x1.921fb54442d18p-1},
    {Fn::Atan2, -kInf, -kInf, -0x1.2d97c7f3321d2p+1},
    {Fn::Atan2, -kInf, 0x1.4p+2, -0x1.921fb54442d18p+0},
    {Fn::Atan2, -kInf, -0x1.4p+2, -0x1.921fb54442d18p+0},
    {Fn::Atan2, -kInf, 0x0p+0, -0x1.921fb54442d18p+0},
    {Fn::Atan2, 0x1.4p+2, kInf, 0x0p+0},
    {Fn::Atan2, 0x1.4p+2, -kInf, 0x1.921fb54442d18p+1},
    {Fn::Atan2, -0x1.4p+2, kInf, -0x0p+0},
    {Fn::Atan2, -0x1.4p+2, -kInf, -0x1.921fb54442d18p+1},
    {Fn::Atan2, 0x0p+0, kInf, 0x0p+0},
    {Fn::Atan2, 0x0p+0, -kInf, 0x1.921fb54442d18p+1},
    {Fn::Atan2, -0x0p+0, kInf, -0x0p+0},
    {Fn::Atan2, -0x0p+0, -kInf, -0x1.921fb54442d18p+1},
    {Fn::Atan2, kNaN, 0x1p+0, kNaN},
    {Fn::Atan2, 0x1p+0, kNaN, kNaN},
    {Fn::Atan2, kNaN, kInf, kNaN},
    {Fn::Atan2, kInf, kNaN, kNaN},
    {Fn::Atan2, 0x1p-1000, 0x1p+75,
     0x0p+0},  // the quotient is exactly halfway between 0 and the smallest subnormal
    {Fn::Atan2, 0x1.8p-999, 0x1p+75,
     0x0.0000000000001p-1022},  // exactly halfway between two subnormals: the one toward zero
    {Fn::Atan2, -0x1.8p-999, 0x1p+75, -0x0.0000000000001p-1022},
    {Fn::Atan2, 0x1.8p-999, -0x1p+75, 0x1.921fb54442d18p+1},
    {Fn::Atan2, 0x1p+75, 0x1.8p-999, 0x1.921fb54442d18p+0},
    {Fn::Atan2, 0x1.56e1fc2f8f359p-997, 0x1.7e43c8800759cp+996, 0x0p+0},
    {Fn::Atan2, 0x1.56e1fc2f8f359p-997, 0x1.5af1d78b58c4p+66, 0x0.00000000007e8p-1022},
    {Fn::Atan2, 0x1.7e43c8800759cp+996, 0x1.56e1fc2f8f359p-997, 0x1.921fb54442d18p+0},
    {Fn::Atan2, 0x1.56e1fc2f8f359p-997, -0x1.7e43c8800759cp+996, 0x1.921fb54442d18p+1},
    {Fn::Atan2, 0x1.fffffffffffffp+1023, 0x1.fffffffffffffp+1023, 0x1.921fb54442d18p-1},
    {Fn::Atan2, 0x0.0000000000001p-1022, 0x0.0000000000001p-1022, 0x1.921fb54442d18p-1},
    {Fn::Atan2, -0x1.fffffffffffffp+1023, 0x0.0000000000001p-1022, -0x1.921fb54442d18p+0},
    {Fn::Atan2, 0x0.0000000000001p-1022, 0x0.0000000000003p-1022, 0x1.4978fa3269ee1p-2},
    {Fn::Atan2, 0x1p+0, 0x1p+0, 0x1.921fb54442d18p-1},
    {Fn::Atan2, -0x1p+0, -0x1p+0, -0x1.2d97c7f3321d2p+1},
    {Fn::Hypot, kInf, kNaN, kInf},
    {Fn::Hypot, kNaN, kInf, kInf},
    {Fn::Hypot, -kInf, kNaN, kInf},
    {Fn::Hypot, kNaN, 0x1p+0, kNaN},
    {Fn::Hypot, 0x1p+0, kNaN, kNaN},
    {Fn::Hypot, 0x0p+0, 0x0p+0, 0x0p+0},
    {Fn::Hypot, -0x0p+0, -0x0p+0, 0x0p+0},
    {Fn::Hypot, -0x1.8p+1, 0x0p+0, 0x1.8p+1},
    {Fn::Hypot, 0x1.fffffffffffffp+1023, 0x1.fffffffffffffp+1023, kInf},
    {Fn::Hypot, 0x1.fffffffffffffp+1023, 0x1p+0, 0x1.fffffffffffffp+1023},
    {Fn::Hypot, 0x0.00000000017b8p-1022, 0x0.0000000001fap-1022, 0x0.0000000002788p-1022},
    {Fn::Hypot, 0x0.0000000000001p-1022, 0x0.0000000000001p-1022, 0x0.0000000000001p-1022},
    {Fn::Hypot, 0x1p-1022, 0x1p-1022, 0x1.6a09e667f3bcdp-1022},
    {Fn::Hypot, 0x1p-1022, 0x0.0000000000001p-1022, 0x1p-1022},
    {Fn::Hypot, 0x1.8p+1, 0x1p+2, 0x1.4p+2},
    {Fn::Hypot, -0x1.8p+1, -0x1p+2, 0x1.4p+2},
    {Fn::Hypot, 0x1.7e43c8800759cp+996, 0x1.56e1fc2f8f359p-997, 0x1.7e43c8800759cp+996},
    {Fn::Hypot, 0x1p-600, 0x1p-600, 0x1.6a09e667f3bcdp-600},
    {Fn::Hypot, 0x1p+600, 0x1p+600, 0x1.6a09e667f3bcdp+600},
    {Fn::Hypot, 0x1.99bbc246b0c53p+52, 0x1.99bbbf60cfa14p+52,
     0x1.21b9ab85228fap+53},  // exactly halfway: sqrt is the odd integer 10193801824195061
    {Fn::Asin, 0x0p+0, 0x0p+0, 0x0p+0},
    {Fn::Asin, -0x0p+0, 0x0p+0, -0x0p+0},
    {Fn::Asin, 0x1p+0, 0x0p+0, 0x1.921fb54442d18p+0},
    {Fn::Asin, -0x1p+0, 0x0p+0, -0x1.921fb54442d18p+0},
    {Fn::Asin, 0x1.0000000000001p+0, 0x0p+0, kNaN},
    {Fn::Asin, -0x1p+1, 0x0p+0, kNaN},
    {Fn::Asin, kInf, 0x0p+0, kNaN},
    {Fn::Asin, -kInf, 0x0p+0, kNaN},
    {Fn::Asin, kNaN, 0x0p+0, kNaN},
    {Fn::Asin, 0x0.0000000000001p-1022, 0x0p+0, 0x0.0000000000001p-1022},
    {Fn::Asin, 0x1p-57, 0x0p+0, 0x1p-57},
    {Fn::Asin, -0x1p-57, 0x0p+0, -0x1p-57},
    {Fn::Asin, 0x1p-26, 0x0p+0, 0x1p-26},
    {Fn::Asin, 0x1.fffffffffffffp-1, 0x0p+0, 0x1.921fb50442d18p+0},
    {Fn::Asin, -0x1.fffffffffffffp-1, 0x0p+0, -0x1.921fb50442d18p+0},
    {Fn::Asin, 0x1p-1, 0x0p+0, 0x1.0c152382d7366p-1},
    {Fn::Asin, -0x1p-1, 0x0p+0, -0x1.0c152382d7366p-1},
    {Fn::Acos, 0x0p+0, 0x0p+0, 0x1.921fb54442d18p+0},
    {Fn::Acos, -0x0p+0, 0x0p+0, 0x1.921fb54442d18p+0},
    {Fn::Acos, 0x1p+0, 0x0p+0, 0x0p+0},
    {Fn::Acos, -0x1p+0, 0x0p+0, 0x1.921fb54442d18p+1},
    {Fn::Acos, 0x1.0000000000001p+0, 0x0p+0, kNaN},
    {Fn::Acos, -0x1p+1, 0x0p+0, kNaN},
    {Fn::Acos, kInf, 0x0p+0, kNaN},
    {Fn::Acos, -kInf, 0x0p+0, kNaN},
    {Fn::Acos, kNaN, 0x0p+0, kNaN},
    {Fn::Acos, 0x0.0000000000001p-1022, 0x0p+0, 0x1.921fb54442d18p+0},
    {Fn::Acos, 0x1p-57, 0x0p+0, 0x1.921fb54442d18p+0},
    {Fn::Acos, -0x1p-57, 0x0p+0, 0x1.921fb54442d18p+0},
    {Fn::Acos, 0x1p-26, 0x0p+0, 0x1.921fb50442d18p+0},
    {Fn::Acos, 0x1.fffffffffffffp-1, 0x0p+0, 0x1p-26},
    {Fn::Acos, -0x1.fffffffffffffp-1, 0x0p+0, 0x1.921fb52442d18p+1},
    {Fn::Acos, 0x1p-1, 0x0p+0, 0x1.0c152382d7366p+0},
    {Fn::Acos, -0x1p-1, 0x0p+0, 0x1.0c152382d7366p+1},
    // large arguments of sin and cos, and arguments close to multiples of pi/2
    {Fn::Sin, 0x1.6ac5b262ca1ffp+849, 0x0p+0, 0x1p+0},
    {Fn::Sin, 0x1.0f0cf064dd592p+73, 0x0p+0, -0x1.b453ab76bf397p-1},
    {Fn::Sin, 0x1.fffffffffffffp+1023, 0x0p+0, 0x1.452fc98b34e97p-8},
    {Fn::Sin, 0x1p+1023, 0x0p+0, 0x1.205248cbdb76p-1},
    {Fn::Sin, 0x1.7e43c8800759cp+996, 0x0p+0, -0x1.a2c16b010e385p-1},
    {Fn::Sin, 0x1p+20, 0x0p+0, 0x1.526ccb2fc8656p-2},
    {Fn::Sin, 0x1.fffffffffffffp+19, 0x0p+0, 0x1.526ccb2de52a8p-2},
    {Fn::Sin, 0x1.921fb54442d18p+0, 0x0p+0, 0x1p+0},
    {Fn::Sin, 0x1.921fb54442d18p+1, 0x0p+0, 0x1.1a62633145c07p-53},
    {Fn::Sin, 0x1.921fb54442d18p+2, 0x0p+0, -0x1.1a62633145c07p-52},
    {Fn::Sin, 0x1.921fb54442d18p+19, 0x0p+0, -0x1.1a62633145c07p-35},
    {Fn::Sin, 0x1.2d97c7f3321d2p+2, 0x0p+0, -0x1p+0},
    {Fn::Sin, 0x1.e848p+19, 0x0p+0, -0x1.6664b2568d867p-2},
    {Fn::Sin, 0x1.921fb54442d18p-1, 0x0p+0, 0x1.6a09e667f3bccp-1},
    {Fn::Sin, 0x1.921fb54442d19p-1, 0x0p+0, 0x1.6a09e667f3bcdp-1},
    {Fn::Sin, 0x1.9p+6, 0x0p+0, -0x1.03425b78c4db8p-1},
    {Fn::Sin, -0x1.9p+6, 0x0p+0, 0x1.03425b78c4db8p-1},
    {Fn::Sin, 0x1.63p+8, 0x0p+0, -0x1.f9bd0307d1de3p-16},
    {Fn::Sin, 0x1.9639p+16, 0x0p+0, -0x1.40efdf1eb8de7p-16},
    {Fn::Sin, 0x1.921fb54442d18p+2, 0x0p+0, -0x1.1a62633145c07p-52},
    {Fn::Sin, 0x1.c6bf52634p+49, 0x0p+0, 0x1.b76f88136cebap-1},
    {Fn::Cos, 0x1.6ac5b262ca1ffp+849, 0x0p+0, -0x1.14ae72e6ba22fp-61},
    {Fn::Cos, 0x1.0f0cf064dd592p+73, 0x0p+0, 0x1.0be2cef01c8f4p-1},
    {Fn::Cos, 0x1.fffffffffffffp+1023, 0x0p+0, -0x1.fffe62ecfab75p-1},
    {Fn::Cos, 0x1p+1023, 0x0p+0, -0x1.a719f26c232bfp-1},
    {Fn::Cos, 0x1.7e43c8800759cp+996, 0x0p+0, -0x1.2699022adc4c1p-1},
    {Fn::Cos, 0x1p+20, 0x0p+0, 0x1.e33ada92fe2aep-1},
    {Fn::Cos, 0x1.fffffffffffffp+19, 0x0p+0, 0x1.e33ada9352c61p-1},
    {Fn::Cos, 0x1.921fb54442d18p+0, 0x0p+0, 0x1.1a62633145c07p-54},
    {Fn::Cos, 0x1.921fb54442d18p+1, 0x0p+0, -0x1p+0},
    {Fn::Cos, 0x1.921fb54442d18p+2, 0x0p+0, 0x1p+0},
    {Fn::Cos, 0x1.921fb54442d18p+19, 0x0p+0, 0x1p+0},
    {Fn::Cos, 0x1.2d97c7f3321d2p+2, 0x0p+0, -0x1.a79394c9e8a0ap-53},
    {Fn::Cos, 0x1.e848p+19, 0x0p+0, 0x1.df9df9906d32cp-1},
    {Fn::Cos, 0x1.921fb54442d18p-1, 0x0p+0, 0x1.6a09e667f3bcdp-1},
    {Fn::Cos, 0x1.921fb54442d19p-1, 0x0p+0, 0x1.6a09e667f3bccp-1},
    {Fn::Cos, 0x1.9p+6, 0x0p+0, 0x1.b981dbf665fdfp-1},
    {Fn::Cos, -0x1.9p+6, 0x0p+0, 0x1.b981dbf665fdfp-1},
    {Fn::Cos, 0x1.63p+8, 0x0p+0, -0x1.fffffffc18e4cp-1},
    {Fn::Cos, 0x1.9639p+16, 0x0p+0, 0x1.fffffffe6da77p-1},
    {Fn::Cos, 0x1.921fb54442d18p+2, 0x0p+0, 0x1p+0},
    {Fn::Cos, 0x1.c6bf52634p+49, 0x0p+0, -0x1.06c154609d33fp-1},
    // where the C library of this Linux build rounds the other way (glibc 2.36)
    {Fn::Sin, 0x1.d65378ee96e48p+4, 0x0p+0, -0x1.cd1595432669dp-1},  // glibc: -0x1.cd1595432669cp-1
    {Fn::Sin, -0x1.27f2740e1ef5dp+5, 0x0p+0, 0x1.4c13956345d07p-1},  // glibc: 0x1.4c13956345d06p-1
    {Fn::Sin, 0x1.25acf753983d4p+5, 0x0p+0, -0x1.abf2d4d7ad7e5p-1},  // glibc: -0x1.abf2d4d7ad7e4p-1
    {Fn::Cos, -0x1.0f11cd1da7c44p+4, 0x0p+0,
     -0x1.52827526b72e9p-2},                                         // glibc: -0x1.52827526b72eap-2
    {Fn::Cos, 0x1.8af567a7f4354p+6, 0x0p+0, -0x1.bff6d7707a67fp-3},  // glibc: -0x1.bff6d7707a68p-3
    {Fn::Cos, -0x1.1c618bf56f048p+6, 0x0p+0,
     -0x1.97a2f7de4e2d7p-2},  // glibc: -0x1.97a2f7de4e2d6p-2
    {Fn::Atan2, 0x1.3cdf1068a6e3cp+4, 0x1.4c0815014555ap+6,
     0x1.dfa7d80903364p-3},  // glibc: 0x1.dfa7d80903363p-3
    {Fn::Atan2, -0x1.6fcf07bac601p+3, 0x1.4572df3b761dcp+6,
     -0x1.1f6b2ef528ba9p-3},  // glibc: -0x1.1f6b2ef528baap-3
    {Fn::Atan2, -0x1.e38c4094d67abp+5, 0x1.4bef18f6d4c46p+6,
     -0x1.42506cf854b3dp-1},  // glibc: -0x1.42506cf854b3ep-1
    {Fn::Hypot, 0x1.fc4138a3fd3ep+5, 0x1.38272fd238574p+5,
     0x1.2a3aa82f0b606p+6},  // glibc: 0x1.2a3aa82f0b607p+6
    {Fn::Hypot, -0x1.f9917b8cc03cap+5, -0x1.f03ad6e183d12p+5,
     0x1.62345b12413a8p+6},  // glibc: 0x1.62345b12413a9p+6
    {Fn::Hypot, -0x1.e9b04579734a8p+4, 0x1.b3dbbf17476fcp+4,
     0x1.47c8829b31089p+5},  // glibc: 0x1.47c8829b31088p+5
    {Fn::Asin, -0x1.e6387579c9e94p-1, 0x0p+0,
     -0x1.408aa0d861d11p+0},  // glibc: -0x1.408aa0d861d1p+0
    {Fn::Asin, -0x1.287207f4c4adp-3, 0x0p+0,
     -0x1.297d926529c6bp-3},                                         // glibc: -0x1.297d926529c6ap-3
    {Fn::Asin, -0x1.096758402dap-2, 0x0p+0, -0x1.0c77ff3d2cdc7p-2},  // glibc: -0x1.0c77ff3d2cdc6p-2
    {Fn::Acos, 0x1.f4561dc758688p-1, 0x0p+0, 0x1.b5fae5cbbe7d1p-3},  // glibc: 0x1.b5fae5cbbe7dp-3
    {Fn::Acos, 0x1.6bf747a5eb10cp-2, 0x0p+0, 0x1.35193d9c0a949p+0},  // glibc: 0x1.35193d9c0a948p+0
    {Fn::Acos, 0x1.5dba14f95f1fcp-1, 0x0p+0, 0x1.a340885b6b8b1p-1},  // glibc: 0x1.a340885b6b8bp-1
};

// Results within about 2^-106 of a rounding boundary, found by solving for the boundary: the fast
// path must see that it cannot decide them.
const Case kNearBoundary[] = {
    {Fn::Sin, 0x1.7137449123ef7p-26, 0x0p+0, 0x1.7137449123ef6p-26},
    {Fn::Sin, 0x1.4f747439b348bp-25, 0x0p+0, 0x1.4f747439b3489p-25},
    {Fn::Sin, 0x1.8db9cb7511e9ep-25, 0x0p+0, 0x1.8db9cb7511e9bp-25},
    {Fn::Sin, 0x1.bcee70ebe7ecap-25, 0x0p+0, 0x1.bcee70ebe7ec6p-25},
    {Fn::Sin, 0x1.e3cf476542bd1p-25, 0x0p+0, 0x1.e3cf476542bccp-25},
    {Fn::Cos, 0x1.3988e1409212fp-26, 0x0p+0, 0x1.ffffffffffffep-1},
    {Fn::Cos, 0x1.94c583ada5b53p-26, 0x0p+0, 0x1.ffffffffffffdp-1},
    {Fn::Cos, 0x1.deeea11683f49p-26, 0x0p+0, 0x1.ffffffffffffdp-1},
    {Fn::Cos, 0x1.0f876ccdf6cdap-25, 0x0p+0, 0x1.ffffffffffffbp-1},
    {Fn::Cos, 0x1.2c2fc595456a7p-25, 0x0p+0, 0x1.ffffffffffffbp-1},
    {Fn::Cos, 0x1.465655f122ff7p-25, 0x0p+0, 0x1.ffffffffffff9p-1},
    {Fn::Atan2, 0x1.250bfe1b082f5p-26, 0x1p+0, 0x1.250bfe1b082f5p-26},
    {Fn::Atan2, 0x1.a6a58d55e307dp-26, 0x1p+0, 0x1.a6a58d55e307bp-26},
    {Fn::Atan2, 0x1.f51a62037e957p-26, 0x1p+0, 0x1.f51a62037e954p-26},
    {Fn::Atan2, 0x1.0a402fcc79299p-25, 0x1p+0, 0x1.0a402fcc79297p-25},
    {Fn::Asin, 0x1.7137449123ef6p-26, 0x0p+0, 0x1.7137449123ef7p-26},
    {Fn::Asin, 0x1.4f747439b3489p-25, 0x0p+0, 0x1.4f747439b348ap-25},
    {Fn::Asin, 0x1.8db9cb7511e9bp-25, 0x0p+0, 0x1.8db9cb7511e9dp-25},
    {Fn::Asin, 0x1.bcee70ebe7ec6p-25, 0x0p+0, 0x1.bcee70ebe7ec9p-25},
    {Fn::Asin, 0x1.e3cf476542bccp-25, 0x0p+0, 0x1.e3cf476542bdp-25},
    {Fn::Hypot, 0x1.2a6c2caf278dcp+300, 0x1.146609483c213p+274, 0x1.2a6c2caf278dcp+300},
    {Fn::Hypot, 0x1.c5ff3ca60f508p+300, 0x1.54ea50a217304p+274, 0x1.c5ff3ca60f508p+300},
    {Fn::Hypot, 0x1.60c6426beb1f2p+300, 0x1.2c84437352f4p+274, 0x1.60c6426beb1f2p+300},
    {Fn::Hypot, 0x1.b2d94a4f9169ep+300, 0x1.4da601063e01ap+274, 0x1.b2d94a4f9169ep+300},
    {Fn::Hypot, 0x1.0f078b9e474bp+300, 0x1.07685630bc314p+274, 0x1.0f078b9e474bp+300},
    {Fn::Hypot, 0x1.48b33c8c70b4fp+300, 0x1.2214d8a6c8f53p+274, 0x1.48b33c8c70b4fp+300},
};

// Hexfloat output shows the exact doubles, so a miss by one unit in the last place is visible and
// the input can be pasted back into the table.
void expectSame(const Case& c, double got, const char* what) {
    EXPECT_EQ(bitsOf(got), bitsOf(c.want))
        << what << " " << name(c.fn) << "(" << std::hexfloat << c.a << ", " << c.b << ") = " << got
        << ", want " << c.want;
}

// The slow path runs over the whole table too, since the public call would not show a slow-path
// error on an input the fast path settles.
TEST(DetMath, TableOfSpecialValuesAndEdges) {
    for (const Case& c : kCases) {
        expectSame(c, call(c.fn, c.a, c.b), "");
        expectSame(c, callSlow(c.fn, c.a, c.b), "slow path:");
    }
}

TEST(DetMath, NearBoundaryResultsGoToTheSlowPathAndRoundCorrectly) {
    for (const Case& c : kNearBoundary) {
        double fast = 0.0;
        // A true here would be a failure even with the right bits: it would mean the fast path's
        // error bound is too tight to notice how close the boundary is.
        EXPECT_FALSE(callFast(c.fn, c.a, c.b, fast))
            << name(c.fn) << "(" << std::hexfloat << c.a << ") decided by the fast path";
        // With the fast path out, the public call still has to deliver the right bits, which
        // checks the hand-over to the slow path.
        expectSame(c, call(c.fn, c.a, c.b), "");
    }
}

// A deterministic stream of inputs per function: the ranges the World uses (angles within 100
// rad, offsets within 1e5 wu, sines within [-1, 1]), the reductions' edges, small and extreme
// magnitudes, and arbitrary bit patterns (subnormals, infinities and NaNs among them).
struct Stream {
    // The whole state of the stream; equal seeds give equal sequences, which lets separate tests
    // visit the same inputs.
    uint64_t state;
    uint64_t next() {  // splitmix64
        // The state moves by a fixed odd step and wraps modulo 2^64, so it passes through all 2^64
        // values before repeating. Unsigned wrap-around is well defined, here and in the
        // multiplications.
        uint64_t z = (state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    // Keeps the top 53 bits, as many as a double's significand holds, so the conversion and the
    // scaling are exact and the result lies in [0, 1).
    double unit() { return double(next() >> 11) * 0x1p-53; }
    double in(double lo, double hi) { return lo + (hi - lo) * unit(); }
    double anyBits() { return std::bit_cast<double>(next()); }
    // Spreads magnitudes evenly over binary exponents: the power runs from -range to range - 1, so
    // scaled(70) multiplies by 2^-70 up to 2^69.
    double scaled(int range) {
        return in(-1.0, 1.0) * std::ldexp(1.0, int(next() % uint64_t(2 * range)) - range);
    }

    std::pair<double, double> input(Fn fn) {
        // Drawn first, it picks the input class in tenths. Changing a threshold, or the number or
        // order of draws, shifts the rest of the stream and makes the stored digests stale.
        uint64_t kind = next() % 10;
        switch (fn) {
            case Fn::Sin:
            case Fn::Cos:
                // Four tenths are ordinary angles within 100 rad.
                if (kind < 4)
                    return {in(-100.0, 100.0), 0.0};
                // Two tenths stay within 0.8, which just passes pi/4, about 0.785, so both sides
                // of that edge are met.
                if (kind < 6)
                    return {in(-0.8, 0.8), 0.0};
                // One tenth reaches 2e6, beyond 2^20 = 1048576, an edge that kCases also probes
                // from both sides.
                if (kind < 7)
                    return {in(-2e6, 2e6), 0.0};
                // One tenth shrinks toward zero, by factors down to 2^-39, where sin is close to
                // its argument and cos close to 1.
                if (kind < 8)
                    return {in(-1.0, 1.0) * std::ldexp(1.0, -int(next() % 40)), 0.0};
                // One tenth covers magnitudes up to about 2^999, where reducing by pi/2 needs far
                // more digits of pi than a double holds.
                if (kind < 9)
                    return {scaled(1000), 0.0};
                return {anyBits(), 0.0};
            case Fn::Atan2:
            case Fn::Hypot:
                // The braced list evaluates its elements from left to right, so a is drawn before
                // b.
                if (kind < 4)
                    return {in(-1e5, 1e5), in(-1e5, 1e5)};
                if (kind < 7)
                    return {in(-100.0, 100.0), in(-100.0, 100.0)};
                // Scaling the two arguments independently makes one often dwarf the other, giving
                // quotients far from 1 in both directions.
                if (kind < 9)
                    return {scaled(70), scaled(70)};
                return {anyBits(), anyBits()};
            case Fn::Asin:
            case Fn::Acos:
                // Six tenths are spread evenly over the domain [-1, 1].
                if (kind < 6)
                    return {in(-1.0, 1.0), 0.0};
                // Two tenths crowd toward 1 and -1, as close as a factor of 2^-49 brings them; the
                // slope of asin and acos grows without bound there.
                if (kind < 8)
                    return {(next() & 1 ? 1.0 : -1.0) *
                                (1.0 - in(0.0, 1.0) * std::ldexp(1.0, -int(next() % 50))),
                            0.0};
                // One tenth is small, down to a factor of 2^-59, where asin is almost its argument
                // and acos almost pi/2.
                if (kind < 9)
                    return {in(-1.0, 1.0) * std::ldexp(1.0, -int(next() % 60)), 0.0};
                // About half of the random bit patterns have a magnitude above 1, so this class
                // also tests the NaN returned outside the domain.
                return {anyBits(), 0.0};
        }
        return {0.0, 0.0};
    }
};

// Part of the digests' definition: another length gives other digests, so the two have to change
// together.
constexpr int kStreamLength = 200000;

// Folds the results of the first count inputs into one number, so a build without MPFR can still
// check them all. A differing digest tells that some result changed, but not which.
uint64_t streamDigest(Fn fn, int count) {
    // StreamsAreCorrectlyRounded uses the same seed, which is what ties the digests to results
    // checked one by one. Change both or neither.
    Stream s{0x5eed0000ull + uint64_t(fn)};
    uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a over the result bits
    for (int i = 0; i < count; ++i) {
        auto [a, b] = s.input(fn);
        // Folding NaNs first keeps their sign and payload, which may differ between builds, out of
        // the digest.
        uint64_t v = bitsOf(call(fn, a, b));
        // Feeds the eight bytes lowest first by shifting, so the digest does not depend on the
        // machine's byte order.
        for (int k = 0; k < 8; ++k)
            h = (h ^ ((v >> (8 * k)) & 0xffu)) * 0x100000001b3ull;
    }
    return h;
}

// The digests of the streams' results, each result checked against MPFR by the test below.
const uint64_t kStreamDigests[6] = {
    0x45849bcb308edab1ull,  // sin
    0x8f8f701f354819f6ull,  // cos
    0xc20272daf22b5089ull,  // atan2
    0x3bbbdcfc214b676eull,  // hypot
    0x4e5cc5d9bb537fb6ull,  // asin
    0xd37364b17504db6full,  // acos
};

// Needs no MPFR. On a mismatch it prints the digest it got, but that value deserves to be stored
// only once the MPFR stream test passes for the same code.
TEST(DetMath, StreamsGiveTheCheckedBits) {
    for (Fn fn : kAllFns) {
        uint64_t d = streamDigest(fn, kStreamLength);
        EXPECT_EQ(d, kStreamDigests[int(fn)]) << name(fn) << " digest 0x" << std::hex << d;
    }
}

TEST(DetMath, SlowPathsAgreeWithTheFastOnes) {
    for (Fn fn : kAllFns) {
        // A seed of its own gives inputs other than the digested ones.
        Stream s{0xab0000ull + uint64_t(fn)};
        for (int i = 0; i < 2000; ++i) {
            auto [a, b] = s.input(fn);
            double fast = 0.0;
            // An undecided input has no fast result to compare, so it is passed over.
            if (!callFast(fn, a, b, fast))
                continue;
            // Stops at the first difference, as the two paths have to agree wherever the fast one
            // claims an answer.
            ASSERT_EQ(bitsOf(fast), bitsOf(callSlow(fn, a, b)))
                << name(fn) << "(" << std::hexfloat << a << ", " << b << ")";
        }
    }
}

#ifdef VTR_HAVE_MPFR

// The correctly rounded result by MPFR, subnormals and overflow included.
double exact(Fn fn, double a, double b) {
    // MPFR significands lie in [1/2, 1), so its exponents are one above the usual ones: the
    // smallest subnormal 2^-1074 is 1/2 × 2^-1073, and the largest double is just below 2^1024.
    // The setting belongs to MPFR, not to these variables, and stays in force after the return.
    mpfr_set_emin(-1073);
    mpfr_set_emax(1024);
    mpfr_t x, y, r;
    // 53 bits is the precision of a normal double, so the inputs convert exactly and the result is
    // rounded once to that width. The list of variables ends with a null pointer, cast because a
    // variadic call does not convert it.
    mpfr_inits2(53, x, y, r, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_d(x, a, MPFR_RNDN);
    mpfr_set_d(y, b, MPFR_RNDN);
    // Holds MPFR's ternary value: the sign tells whether the rounded result lies above or below
    // the true one, and zero means exact. The two steps after the switch need it.
    int t = 0;
    switch (fn) {
        case Fn::Sin:
            t = mpfr_sin(r, x, MPFR_RNDN);
            break;
        case Fn::Cos:
            t = mpfr_cos(r, x, MPFR_RNDN);
            break;
        case Fn::Atan2:
            // y comes first, as in std::atan2, which matches a and b here.
            t = mpfr_atan2(r, x, y, MPFR_RNDN);
            break;
        case Fn::Hypot:
            t = mpfr_hypot(r, x, y, MPFR_RNDN);
            break;
        case Fn::Asin:
            t = mpfr_asin(r, x, MPFR_RNDN);
            break;
        case Fn::Acos:
            t = mpfr_acos(r, x, MPFR_RNDN);
            break;
    }
    // Brings the result into the exponent range set above, turning an overflow into infinity, and
    // updates t to match.
    t = mpfr_check_range(r, t, MPFR_RNDN);
    // Subnormals have fewer than 53 bits, so a second rounding is due, and t keeps it from going
    // wrong. For atan2(0x1.8p-999, 0x1p+75) the first rounding gives exactly 1.5 × 2^-1074, a tie,
    // but t says the true value is slightly below, so the result is 2^-1074 and not 2^-1073.
    mpfr_subnormalize(r, t, MPFR_RNDN);
    // The value already fits a double, so this conversion does not round again.
    double d = mpfr_get_d(r, MPFR_RNDN);
    mpfr_clears(x, y, r, static_cast<mpfr_ptr>(nullptr));
    return d;
}

// Checks the written tables themselves and not the functions under test, so a mistyped expected
// value is told apart from a wrong result. Builds without MPFR then lean on these same literals.
TEST(DetMathMpfr, TablesHoldTheExactResults) {
    for (const Case& c : kCases)
        EXPECT_EQ(bitsOf(c.want), bitsOf(exact(c.fn, c.a, c.b)))
            << name(c.fn) << std::hexfloat << " " << c.a << " " << c.b;
    for (const Case& c : kNearBoundary)
        EXPECT_EQ(bitsOf(c.want), bitsOf(exact(c.fn, c.a, c.b)))
            << name(c.fn) << std::hexfloat << " " << c.a;
}

// Every result of the digested streams and as many again beyond them: three million inputs in
// all, none misrounded. VTR_DETMATH_INPUTS sets the count per function for a longer run.
TEST(DetMathMpfr, StreamsAreCorrectlyRounded) {
    // 500000 inputs for each of six functions. The first 200000 are the digested ones, because the
    // seed is the same.
    int count = 2 * kStreamLength + 100000;
    if (const char* env = std::getenv("VTR_DETMATH_INPUTS"))
        count = std::atoi(env);
    for (Fn fn : kAllFns) {
        // Has to stay equal to the seed in streamDigest, or the digests would cover inputs that
        // were not checked here.
        Stream s{0x5eed0000ull + uint64_t(fn)};
        int wrong = 0;
        for (int i = 0; i < count; ++i) {
            auto [a, b] = s.input(fn);
            double got = call(fn, a, b), want = exact(fn, a, b);
            // The counter is raised on a mismatch alone, since && skips it otherwise. The first
            // five are printed in full and the rest just counted, which keeps a broad failure
            // readable.
            if (bitsOf(got) != bitsOf(want) && ++wrong <= 5)
                ADD_FAILURE() << name(fn) << "(" << std::hexfloat << a << ", " << b << ") = " << got
                              << ", want " << want;
        }
        EXPECT_EQ(wrong, 0) << name(fn) << ": misrounded of " << count;
    }
}

// Sends ordinary inputs straight to the slow path, since through the public call an error there
// could stay hidden behind the fast path. A third seed keeps these inputs apart from those of the
// other streams.
TEST(DetMathMpfr, SlowPathsAreCorrectlyRounded) {
    for (Fn fn : kAllFns) {
        Stream s{0xcd0000ull + uint64_t(fn)};
        for (int i = 0; i < 3000; ++i) {
            auto [a, b] = s.input(fn);
            double want = exact(fn, a, b);
            // Stops the test at the first wrong result, unlike the long stream test, which counts
            // them.
            ASSERT_EQ(bitsOf(callSlow(fn, a, b)), bitsOf(want))
                << name(fn) << "(" << std::hexfloat << a << ", " << b << ") want " << want;
        }
    }
}

#endif

}  // namespace
