#pragma once

// The World's elementary functions. Every one returns the correctly rounded result (the double
// nearest to the exact value, ties to even), so a build against any C runtime, on any compiler,
// computes the same bits: two players on different systems fly the same World. The system
// library's functions are faster but may be a unit in the last place off, and not in the same
// places on every system.
//
// Special values follow the C library's rules: NaN in, NaN out; sin and cos of an infinity and
// asin/acos outside [-1, 1] give NaN; atan2 keeps the signs of zeros and handles infinities as
// the C library does; hypot of an infinity is +infinity even when the other argument is NaN.
// The functions assume the default floating-point environment (round to nearest, subnormals kept).

namespace sim {

double detSin(double x);
double detCos(double x);
double detAtan2(double y, double x);
double detHypot(double x, double y);
double detAsin(double x);
double detAcos(double x);

namespace detmath_detail {

// The slow paths on their own, for tests: they decide every input with about 400 bits of working
// precision, where the fast paths above decide all but a tiny share with about 100.
double sinSlow(double x);
double cosSlow(double x);
double atan2Slow(double y, double x);
double asinSlow(double x);
double acosSlow(double x);
double hypotSlow(double x, double y);

// The fast paths alone: false when they cannot decide the rounding (the caller then takes the
// slow path), otherwise the result in out.
bool sinFast(double x, double& out);
bool cosFast(double x, double& out);
bool atan2Fast(double y, double x, double& out);
bool asinFast(double x, double& out);
bool acosFast(double x, double& out);
bool hypotFast(double x, double y, double& out);

}  // namespace detmath_detail

}  // namespace sim
