// Correctly rounded sin, cos, atan2, hypot, asin and acos on IEEE doubles.
//
// Each function first evaluates in double-double arithmetic (about 100 correct bits) and rounds
// that to double when the error bound shows that no rounding boundary lies within reach (Ziv's
// test). The rare rest goes to a slow path in 512-bit fixed point (480 fraction bits), whose
// error bound is far below the closest approach of any of these functions to a rounding boundary;
// hypot's slow path decides exactly with error-free sums instead.
//
// Only +, -, *, / and sqrt are used, each correctly rounded by IEEE 754, in an order the compiler
// may not change: this file is built with -ffp-contract=off (no fused multiply-add, which one
// build might use and the other not) and -fno-math-errno (sqrt is the processor's instruction).
// The products are split by Veltkamp and Dekker rather than computed with fma, so that every
// build runs the same operations.

#include "sim/det_math.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace sim {
namespace {

// ---------------------------------------------------------------------------------------------
// Bits and powers of two

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

constexpr double kPiD = 0x1.921fb54442d18p+1;  // the doubles nearest to pi, pi/2, pi/4, 3pi/4
constexpr double kPiO2D = 0x1.921fb54442d18p+0;
constexpr double kPiO4D = 0x1.921fb54442d18p-1;
constexpr double k3PiO4D = 0x1.2d97c7f3321d2p+1;

inline uint64_t bitsOf(double x) {
    return std::bit_cast<uint64_t>(x);
}

// 2^k for -1022 <= k <= 1023.
inline double pow2(int k) {
    return std::bit_cast<double>(uint64_t(k + 1023) << 52);
}

// v * 2^k, exact whenever the result is representable.
double scale2(double v, int k) {
    while (k > 1023) {
        v *= pow2(1023);
        k -= 1023;
    }
    while (k < -1022) {
        v *= pow2(-1022);
        k += 1022;
    }
    return v * pow2(k);
}

// The exponent of a finite nonzero x: 2^e <= |x| < 2^(e+1), subnormals included.
int exponentOf(double x) {
    uint64_t b = bitsOf(x) & 0x7fffffffffffffffull;
    int biased = int(b >> 52);
    if (biased != 0)
        return biased - 1023;
    return (63 - std::countl_zero(b)) - 1074;
}

// The nearest integer of |v| < 2^51 (ties to even).
inline double nearestInt(double v) {
    constexpr double kMagic = 0x1.8p52;
    return (v + kMagic) - kMagic;
}

// ---------------------------------------------------------------------------------------------
// Double-double arithmetic: a value hi + lo with |lo| <= ulp(hi) / 2.

struct DD {
    double hi;
    double lo;
};

inline DD twoSum(double a, double b) {
    double s = a + b;
    double bb = s - a;
    double e = (a - (s - bb)) + (b - bb);
    return {s, e};
}

inline DD fastTwoSum(double a, double b) {  // |a| >= |b| or a == 0
    double s = a + b;
    return {s, b - (s - a)};
}

inline DD split(double a) {
    constexpr double kSplitter = 134217729.0;  // 2^27 + 1
    double t = kSplitter * a;
    double hi = t - (t - a);
    return {hi, a - hi};
}

inline DD twoProd(double a, double b) {
    double p = a * b;
    DD as = split(a);
    DD bs = split(b);
    double e = ((as.hi * bs.hi - p) + as.hi * bs.lo + as.lo * bs.hi) + as.lo * bs.lo;
    return {p, e};
}

inline DD neg(DD a) {
    return {-a.hi, -a.lo};
}

inline DD ddAdd(DD a, DD b) {
    DD s = twoSum(a.hi, b.hi);
    DD t = twoSum(a.lo, b.lo);
    s.lo += t.hi;
    s = fastTwoSum(s.hi, s.lo);
    s.lo += t.lo;
    return fastTwoSum(s.hi, s.lo);
}

inline DD ddSub(DD a, DD b) {
    return ddAdd(a, neg(b));
}

inline DD ddAddD(DD a, double b) {
    DD s = twoSum(a.hi, b);
    s.lo += a.lo;
    return fastTwoSum(s.hi, s.lo);
}

inline DD ddMul(DD a, DD b) {
    DD p = twoProd(a.hi, b.hi);
    p.lo += a.hi * b.lo + a.lo * b.hi;
    return fastTwoSum(p.hi, p.lo);
}

inline DD ddMulD(DD a, double b) {
    DD p = twoProd(a.hi, b);
    p.lo += a.lo * b;
    return fastTwoSum(p.hi, p.lo);
}

inline DD ddDiv(DD a, DD b) {
    double q1 = a.hi / b.hi;
    DD r = ddSub(a, ddMulD(b, q1));
    double q2 = r.hi / b.hi;
    r = ddSub(r, ddMulD(b, q2));
    double q3 = r.hi / b.hi;
    return ddAddD(fastTwoSum(q1, q2), q3);
}

inline DD ddSqrt(DD a) {  // a > 0
    double s = std::sqrt(a.hi);
    DD p = twoProd(s, s);
    double e = (((a.hi - p.hi) - p.lo) + a.lo) / (2.0 * s);
    return fastTwoSum(s, e);
}

// Ziv's test: v approximates the exact value with a relative error below 2^-bits. When every real
// within that bound rounds to the same double, that double is the correctly rounded result.
// The bound is doubled because v.lo +- err is itself rounded once.
inline bool roundDD(DD v, int bits, double& out) {
    double err = std::fabs(v.hi) * pow2(1 - bits);
    double a = v.hi + (v.lo - err);
    double b = v.hi + (v.lo + err);
    if (a != b)
        return false;
    out = a;
    return true;
}

constexpr int kZivBits = 95;  // the fast paths' proven error is below 2^-99

constexpr DD kPiO2 = {0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54};
constexpr DD kPi = {0x1.921fb54442d18p+1, 0x1.1a62633145c07p-53};

// 1/n! for n = 0..29.
constexpr DD kInvFact[30] = {
    {0x1p+0, 0x0p+0},
    {0x1p+0, 0x0p+0},
    {0x1p-1, 0x0p+0},
    {0x1.5555555555555p-3, 0x1.5555555555555p-57},
    {0x1.5555555555555p-5, 0x1.5555555555555p-59},
    {0x1.1111111111111p-7, 0x1.1111111111111p-63},
    {0x1.6c16c16c16c17p-10, -0x1.f49f49f49f49fp-65},
    {0x1.a01a01a01a01ap-13, 0x1.a01a01a01a01ap-73},
    {0x1.a01a01a01a01ap-16, 0x1.a01a01a01a01ap-76},
    {0x1.71de3a556c734p-19, -0x1.c154f8ddc6cp-73},
    {0x1.27e4fb7789f5cp-22, 0x1.cbbc05b4fa99ap-76},
    {0x1.ae64567f544e4p-26, -0x1.c062e06d1f209p-80},
    {0x1.1eed8eff8d898p-29, -0x1.2aec959e14c06p-83},
    {0x1.6124613a86d09p-33, 0x1.f28e0cc748ebep-87},
    {0x1.93974a8c07c9dp-37, 0x1.05d6f8a2efd1fp-92},
    {0x1.ae7f3e733b81fp-41, 0x1.1d8656b0ee8cbp-97},
    {0x1.ae7f3e733b81fp-45, 0x1.1d8656b0ee8cbp-101},
    {0x1.952c77030ad4ap-49, 0x1.ac981465ddc6cp-103},
    {0x1.6827863b97d97p-53, 0x1.eec01221a8b0bp-107},
    {0x1.2f49b46814157p-57, 0x1.2650f61dbdcb4p-112},
    {0x1.e542ba4020225p-62, 0x1.ea72b4afe3c2fp-120},
    {0x1.71b8ef6dcf572p-66, -0x1.d043ae40c4647p-120},
    {0x1.0ce396db7f853p-70, -0x1.aebcdbd20331cp-124},
    {0x1.761b41316381ap-75, -0x1.3423c7d91404fp-130},
    {0x1.f2cf01972f578p-80, -0x1.9ada5fcc1ab14p-135},
    {0x1.3f3ccdd165fa9p-84, -0x1.58ddadf344487p-139},
    {0x1.88e85fc6a4e5ap-89, -0x1.71c37ebd1654p-143},
    {0x1.d1ab1c2dccea3p-94, 0x1.054d0c78aea14p-149},
    {0x1.0a18a2635085dp-98, 0x1.b9e2e28e1aa54p-153},
    {0x1.259f98b4358adp-103, 0x1.eaf8c39dd9bc5p-157},
};

// atan(k/64) for k = 0..64.
constexpr DD kAtanTable[65] = {
    {0x0p+0, 0x0p+0},
    {0x1.fff555bbb729bp-7, -0x1.220c39d4dff5p-61},
    {0x1.ffd55bba97625p-6, -0x1.5ec431444912cp-60},
    {0x1.7fb818430da2ap-5, -0x1.86ef8f794f105p-63},
    {0x1.ff55bb72cfdeap-5, -0x1.c934d86d23f1dp-60},
    {0x1.3f59f0e7c559dp-4, 0x1.ac4ce285df847p-58},
    {0x1.7ee182602f10fp-4, -0x1.cfb654c0c3d98p-58},
    {0x1.be39ebe6f07c3p-4, 0x1.f7b8f29a05987p-58},
    {0x1.fd5ba9aac2f6ep-4, -0x1.cd37686760c17p-59},
    {0x1.1e1fafb043727p-3, -0x1.b485914dacf8cp-59},
    {0x1.3d6eee8c6626cp-3, 0x1.61a3b0ce9281bp-57},
    {0x1.5c9811e3ec26ap-3, -0x1.054ab2c010f3dp-58},
    {0x1.7b97b4bce5b02p-3, 0x1.347b0b4f881cap-58},
    {0x1.9a6a8e96c8626p-3, 0x1.cf601e7b4348ep-59},
    {0x1.b90d7529260a2p-3, 0x1.17b10d2e0e5abp-61},
    {0x1.d77d5df205736p-3, 0x1.c648d1534597ep-57},
    {0x1.f5b75f92c80ddp-3, 0x1.8ab6e3cf7afbdp-57},
    {0x1.09dc597d86362p-2, 0x1.62e47390cb865p-56},
    {0x1.18bf5a30bf178p-2, 0x1.30ca4748b1bf9p-57},
    {0x1.278372057ef46p-2, -0x1.077cdd36dfc81p-56},
    {0x1.362773707ebccp-2, -0x1.963a544b672d8p-57},
    {0x1.44aa436c2af0ap-2, -0x1.5d5e43c55b3bap-56},
    {0x1.530ad9951cd4ap-2, -0x1.2566480884082p-57},
    {0x1.614840309cfe2p-2, -0x1.a725715711fp-56},
    {0x1.6f61941e4def1p-2, -0x1.c63aae6f6e918p-56},
    {0x1.7d5604b63b3f7p-2, 0x1.69c885c2b249ap-56},
    {0x1.8b24d394a1b25p-2, 0x1.b6d0ba3748fa8p-56},
    {0x1.98cd5454d6b18p-2, 0x1.9e6c988fd0a77p-56},
    {0x1.a64eec3cc23fdp-2, -0x1.24dec1b50b7ffp-56},
    {0x1.b3a911da65c6cp-2, 0x1.ae187b1ca504p-56},
    {0x1.c0db4c94ec9fp-2, -0x1.cc1ce70934c34p-56},
    {0x1.cde53432c1351p-2, -0x1.a2cfa4418f1adp-56},
    {0x1.dac670561bb4fp-2, 0x1.a2b7f222f65e2p-56},
    {0x1.e77eb7f175a34p-2, 0x1.0e53dc1bf3435p-56},
    {0x1.f40dd0b541418p-2, -0x1.a3992dc382a23p-57},
    {0x1.0039c73c1a40cp-1, -0x1.b32c949c9d593p-55},
    {0x1.0657e94db30dp-1, -0x1.d5b495f6349e6p-56},
    {0x1.0c6145b5b43dap-1, 0x1.974fa13b5404fp-58},
    {0x1.1255d9bfbd2a9p-1, -0x1.2bdaee1c0ee35p-58},
    {0x1.1835a88be7c13p-1, 0x1.c621cec00c301p-55},
    {0x1.1e00babdefeb4p-1, -0x1.928df287a668fp-58},
    {0x1.23b71e2cc9e6ap-1, 0x1.c421c9f38224ep-57},
    {0x1.2958e59308e31p-1, -0x1.09e73b0c6c087p-56},
    {0x1.2ee628406cbcap-1, 0x1.c5d5e9ff0cf8dp-55},
    {0x1.345f01cce37bbp-1, 0x1.1021137c71102p-55},
    {0x1.39c391cd4171ap-1, -0x1.2304331d8bf46p-55},
    {0x1.3f13fb89e96f4p-1, 0x1.ecf8b492644fp-56},
    {0x1.445065b795b56p-1, -0x1.f76d0163f79c8p-56},
    {0x1.4978fa3269ee1p-1, 0x1.2419a87f2a458p-56},
    {0x1.4e8de5bb6ec04p-1, 0x1.4a33dbeb3796cp-55},
    {0x1.538f57b89061fp-1, -0x1.1bb74abda520cp-55},
    {0x1.587d81f732fbbp-1, -0x1.5e5c9d8c5a95p-56},
    {0x1.5d58987169b18p-1, 0x1.0028e4bc5e7cap-57},
    {0x1.6220d115d7b8ep-1, -0x1.2b785350ee8c1p-57},
    {0x1.66d663923e087p-1, -0x1.6ea6febe8bbbap-56},
    {0x1.6b798920b3d99p-1, -0x1.a80386188c50ep-55},
    {0x1.700a7c5784634p-1, -0x1.8c34d25aadef6p-56},
    {0x1.748978fba8e0fp-1, 0x1.7b2a6165884a1p-59},
    {0x1.78f6bbd5d315ep-1, 0x1.406a08980374p-55},
    {0x1.7d528289fa093p-1, 0x1.560821e2f3aa9p-55},
    {0x1.819d0b7158a4dp-1, -0x1.bf76229d3b917p-56},
    {0x1.85d69576cc2c5p-1, 0x1.6b66e7fc8b8c3p-57},
    {0x1.89ff5ff57f1f8p-1, -0x1.55b9a5e177a1bp-55},
    {0x1.8e17aa99cc05ep-1, -0x1.ec182ab042f61p-56},
    {0x1.921fb54442d18p-1, 0x1.1a62633145c07p-55},
};

// 1/(2n+1) for n = 0..8.
constexpr DD kInvOdd[9] = {
    {0x1p+0, 0x0p+0},
    {0x1.5555555555555p-2, 0x1.5555555555555p-56},
    {0x1.999999999999ap-3, -0x1.999999999999ap-57},
    {0x1.2492492492492p-3, 0x1.2492492492492p-57},
    {0x1.c71c71c71c71cp-4, 0x1.c71c71c71c71cp-58},
    {0x1.745d1745d1746p-4, -0x1.745d1745d1746p-59},
    {0x1.3b13b13b13b14p-4, -0x1.3b13b13b13b14p-58},
    {0x1.1111111111111p-4, 0x1.1111111111111p-60},
    {0x1.e1e1e1e1e1e1ep-5, 0x1.e1e1e1e1e1e1ep-61},
};

// The bits of 2/pi, most significant first: 2/pi = sum kTwoOverPi[j] * 2^(-32 (j + 1)).
constexpr uint32_t kTwoOverPi[56] = {
    0xa2f9836eu, 0x4e441529u, 0xfc2757d1u, 0xf534ddc0u, 0xdb629599u, 0x3c439041u, 0xfe5163abu,
    0xdebbc561u, 0xb7246e3au, 0x424dd2e0u, 0x06492eeau, 0x09d1921cu, 0xfe1deb1cu, 0xb129a73eu,
    0xe88235f5u, 0x2ebb4484u, 0xe99c7026u, 0xb45f7e41u, 0x3991d639u, 0x835339f4u, 0x9c845f8bu,
    0xbdf9283bu, 0x1ff897ffu, 0xde05980fu, 0xef2f118bu, 0x5a0a6d1fu, 0x6d367ecfu, 0x27cb09b7u,
    0x4f463f66u, 0x9e5fea2du, 0x7527bac7u, 0xebe5f17bu, 0x3d0739f7u, 0x8a5292eau, 0x6bfb5fb1u,
    0x1f8d5d08u, 0x56033046u, 0xfc7b6babu, 0xf0cfbc20u, 0x9af4361du, 0xa9e39161u, 0x5ee61b08u,
    0x6599855fu, 0x14a06840u, 0x8dffd880u, 0x4d732731u, 0x06061556u, 0xca73a8c9u, 0x60e27bc0u,
    0x8c6b47c4u, 0x19c367cdu, 0xdce8092au, 0x8359c476u, 0x8b961ca6u, 0xddaf44d1u, 0x5719053eu,
};

// pi/2 in fixed point: the integer word, then 15 fraction words, most significant first.
constexpr uint32_t kPiO2Words[16] = {
    0x00000001u, 0x921fb544u, 0x42d18469u, 0x898cc517u, 0x01b839a2u, 0x52049c11u,
    0x14cf98e8u, 0x04177d4cu, 0x76273644u, 0xa29410f3u, 0x1c6809bbu, 0xdf2a3367u,
    0x9a748636u, 0x605614dbu, 0xe4be286eu, 0x9fc26adau,
};

// ---------------------------------------------------------------------------------------------
// Payne-Hanek reduction: |x| * 2/pi = integer + f with -1/2 <= f < 1/2, exactly in integer
// arithmetic from the bits of 2/pi. K words of them give f to about 32 K - 90 bits.

template <int K>
struct Reduction {
    uint32_t mag[K + 2];  // |f| * 2^fracBits, little-endian words
    int fracBits;
    int quadrant;   // the integer mod 4
    bool negative;  // f < 0
};

inline uint32_t wordAt(const uint32_t* w, int n, int bit) {  // bits [bit, bit + 32), 0 outside
    int idx = bit >> 5;
    auto at = [&](int i) -> uint64_t { return i >= 0 && i < n ? w[i] : 0u; };
    uint64_t v = at(idx) | (at(idx + 1) << 32);
    return uint32_t(v >> (bit & 31));
}

inline bool bitAt(const uint32_t* w, int n, int bit) {
    return bit >= 0 && (bit >> 5) < n && ((w[bit >> 5] >> (bit & 31)) & 1u);
}

template <int K>
Reduction<K> reduce(double ax) {  // ax >= pi/4, finite
    uint64_t b = bitsOf(ax);
    uint64_t m = (b & 0x000fffffffffffffull) | 0x0010000000000000ull;
    int e = int(b >> 52) - 1075;  // ax = m * 2^e
    int j0 = e >= 2 ? (e - 2) / 32 : 0;
    Reduction<K> r{};
    uint32_t n[K + 2] = {};
    const uint32_t mw[2] = {uint32_t(m), uint32_t(m >> 32)};
    for (int j = 0; j < 2; ++j) {
        uint64_t carry = 0;
        for (int i = 0; i < K; ++i) {
            uint64_t t = uint64_t(n[i + j]) + uint64_t(kTwoOverPi[j0 + K - 1 - i]) * mw[j] + carry;
            n[i + j] = uint32_t(t);
            carry = t >> 32;
        }
        for (int i = K + j; carry != 0 && i < K + 2; ++i) {
            uint64_t t = uint64_t(n[i]) + carry;
            n[i] = uint32_t(t);
            carry = t >> 32;
        }
    }
    int s = 32 * (j0 + K) - e;
    int q = int(bitAt(n, K + 2, s)) + 2 * int(bitAt(n, K + 2, s + 1));
    // Keep the fraction: clear every bit from s up.
    for (int i = 0; i < K + 2; ++i) {
        int lo = 32 * i;
        if (lo >= s)
            n[i] = 0;
        else if (lo + 32 > s)
            n[i] &= (1u << (s - lo)) - 1u;
    }
    bool negative = bitAt(n, K + 2, s - 1);
    if (negative) {
        // |f - 1| = 2^s - F: the two's complement within s bits.
        q += 1;
        uint64_t carry = 1;
        for (int i = 0; i < K + 2; ++i) {
            uint64_t t = uint64_t(uint32_t(~n[i])) + carry;
            n[i] = uint32_t(t);
            carry = t >> 32;
        }
        for (int i = 0; i < K + 2; ++i) {
            int lo = 32 * i;
            if (lo >= s)
                n[i] = 0;
            else if (lo + 32 > s)
                n[i] &= (1u << (s - lo)) - 1u;
        }
    }
    for (int i = 0; i < K + 2; ++i)
        r.mag[i] = n[i];
    r.fracBits = s;
    r.quadrant = q & 3;
    r.negative = negative;
    return r;
}

inline int topBit(const uint32_t* w, int n) {
    for (int i = n - 1; i >= 0; --i)
        if (w[i] != 0)
            return 32 * i + 31 - std::countl_zero(w[i]);
    return -1;
}

// ---------------------------------------------------------------------------------------------
// Fast paths

// sin(r) and cos(r) for |r| <= about pi/4, by their Taylor series in r^2: the terms below 2^-60
// of the leading one in plain doubles, the others in double-double. Relative error below 2^-100.
DD sinKernel(DD r) {
    DD z = ddMul(r, r);
    double t = kInvFact[27].hi;
    for (int n = 12; n >= 9; --n)
        t = kInvFact[2 * n + 1].hi - z.hi * t;
    DD acc = {t, 0.0};
    for (int n = 8; n >= 0; --n)
        acc = ddSub(kInvFact[2 * n + 1], ddMul(acc, z));
    return ddMul(r, acc);
}

DD cosKernel(DD r) {
    DD z = ddMul(r, r);
    double t = kInvFact[28].hi;
    for (int n = 13; n >= 9; --n)
        t = kInvFact[2 * n].hi - z.hi * t;
    DD acc = {t, 0.0};
    for (int n = 8; n >= 0; --n)
        acc = ddSub(kInvFact[2 * n], ddMul(acc, z));
    return acc;
}

// Cody-Waite's pi/2 in four parts; k * kC1 is exact for k < 2^21.
constexpr double kTwoOverPiD = 0x1.45f306dc9c883p-1;
constexpr double kC1 = 0x1.921fb544p+0;
constexpr double kC2 = 0x1.0b4611a626331p-34;
constexpr double kC3 = 0x1.1701b839a252p-88;
constexpr double kC4 = 0x1.27044533e63ap-142;

// |x| = k pi/2 + r, |r| <= about pi/4, with r to a relative error below 2^-102. ax >= pi/4.
void reduceFast(double ax, DD& r, int& quadrant) {
    if (ax < 0x1p20) {
        double k = nearestInt(ax * kTwoOverPiD);
        // ax - k C1 is exact (Sterbenz); the rest of k pi/2 is subtracted in double-double. After
        // the first exact step every partial sum is below |r| + 2^-64, so the absolute error is
        // below 2^-103 (|r| + 2^-64) and the result is good when |r| >= 2^-30.
        double r0 = ax - k * kC1;
        DD p2 = twoProd(k, kC2);
        DD p3 = twoProd(k, kC3);
        DD s = twoSum(r0, -p2.hi);
        s = ddAddD(s, -p2.lo);
        s = ddSub(s, p3);
        s = ddAddD(s, -(k * kC4));
        if (std::fabs(s.hi) >= 0x1p-30) {
            r = s;
            quadrant = int(int64_t(k) & 3);
            return;
        }
    }
    Reduction<9> red = reduce<9>(ax);
    int p = topBit(red.mag, 11);
    if (p < 0) {
        r = {0.0, 0.0};
        quadrant = red.quadrant;
        return;
    }
    uint64_t a = (uint64_t(wordAt(red.mag, 11, p - 31)) << 32) | wordAt(red.mag, 11, p - 63);
    uint64_t b = (uint64_t(wordAt(red.mag, 11, p - 95)) << 32) | wordAt(red.mag, 11, p - 127);
    double hi = scale2(double(a >> 11), p - 52 - red.fracBits);
    double lo = scale2(double(((a & 0x7ffull) << 42) | (b >> 22)), p - 105 - red.fracBits);
    DD f = fastTwoSum(hi, lo);
    if (red.negative)
        f = neg(f);
    r = ddMul(f, kPiO2);
    quadrant = red.quadrant;
}

// atan(q) for 0 <= q <= 1: atan(k/64) from the table plus atan(t), t = (q - k/64)/(1 + q k/64),
// |t| <= 1/128, by its series. Relative error below 2^-101.
DD atanKernel(DD q) {
    int k = int(q.hi * 64.0 + 0.5);
    DD t = q;
    if (k > 0) {
        double c = double(k) / 64.0;
        t = ddDiv(ddAddD(q, -c), ddAddD(ddMulD(q, c), 1.0));
    }
    DD z = ddMul(t, t);
    double s = kInvOdd[8].hi;
    for (int n = 7; n >= 4; --n)
        s = kInvOdd[n].hi - z.hi * s;
    DD acc = {s, 0.0};
    for (int n = 3; n >= 0; --n)
        acc = ddSub(kInvOdd[n], ddMul(acc, z));
    return ddAdd(kAtanTable[k], ddMul(t, acc));
}

// ---------------------------------------------------------------------------------------------
// 512-bit fixed point for the slow paths: magnitude w (little-endian, 32 integer bits over 480
// fraction bits) and a sign.

constexpr int kWords = 16;
constexpr int kFracBits = 480;

struct Big {
    uint32_t w[kWords] = {};
    bool neg = false;
};

bool isZero(const Big& a) {
    for (uint32_t v : a.w)
        if (v != 0)
            return false;
    return true;
}

int cmpMag(const Big& a, const Big& b) {
    for (int i = kWords - 1; i >= 0; --i)
        if (a.w[i] != b.w[i])
            return a.w[i] < b.w[i] ? -1 : 1;
    return 0;
}

Big addMag(const Big& a, const Big& b) {
    Big r;
    uint64_t c = 0;
    for (int i = 0; i < kWords; ++i) {
        uint64_t t = uint64_t(a.w[i]) + b.w[i] + c;
        r.w[i] = uint32_t(t);
        c = t >> 32;
    }
    return r;
}

Big subMag(const Big& a, const Big& b) {  // |a| >= |b|
    Big r;
    int64_t c = 0;
    for (int i = 0; i < kWords; ++i) {
        int64_t t = int64_t(a.w[i]) - int64_t(b.w[i]) + c;
        r.w[i] = uint32_t(uint64_t(t));
        c = t < 0 ? -1 : 0;
    }
    return r;
}

Big add(const Big& a, const Big& b) {
    Big r;
    if (a.neg == b.neg) {
        r = addMag(a, b);
        r.neg = a.neg;
    } else if (cmpMag(a, b) >= 0) {
        r = subMag(a, b);
        r.neg = a.neg;
    } else {
        r = subMag(b, a);
        r.neg = b.neg;
    }
    return r;
}

Big negate(Big a) {
    a.neg = !a.neg;
    return a;
}

Big sub(const Big& a, const Big& b) {
    return add(a, negate(b));
}

Big mul(const Big& a, const Big& b) {  // truncated to 480 fraction bits
    uint32_t p[2 * kWords] = {};
    for (int i = 0; i < kWords; ++i) {
        if (a.w[i] == 0)
            continue;
        uint64_t c = 0;
        for (int j = 0; j < kWords; ++j) {
            uint64_t t = uint64_t(p[i + j]) + uint64_t(a.w[i]) * b.w[j] + c;
            p[i + j] = uint32_t(t);
            c = t >> 32;
        }
        p[i + kWords] = uint32_t(c);
    }
    Big r;
    for (int i = 0; i < kWords; ++i)
        r.w[i] = p[i + kFracBits / 32];
    r.neg = a.neg != b.neg;
    return r;
}

Big divSmall(Big a, uint32_t k) {
    uint64_t rem = 0;
    for (int i = kWords - 1; i >= 0; --i) {
        uint64_t cur = (rem << 32) | a.w[i];
        a.w[i] = uint32_t(cur / k);
        rem = cur % k;
    }
    return a;
}

Big shiftRight(const Big& a, int n) {
    Big r;
    r.neg = a.neg;
    if (n >= 32 * kWords)
        return r;
    for (int i = 0; i < kWords; ++i)
        r.w[i] = wordAt(a.w, kWords, 32 * i + n);
    return r;
}

Big fromInt(uint32_t v) {
    Big r;
    r.w[kFracBits / 32] = v;
    return r;
}

// |x| * 2^k, truncated below 2^-480; the value must stay below 2^32.
Big fromDouble(double x, int k = 0) {
    Big r;
    r.neg = std::signbit(x);
    uint64_t b = bitsOf(x) & 0x7fffffffffffffffull;
    if (b == 0)
        return r;
    int biased = int(b >> 52);
    uint64_t m = b & 0x000fffffffffffffull;
    int e;
    if (biased == 0) {
        e = -1074;
    } else {
        m |= 0x0010000000000000ull;
        e = biased - 1075;
    }
    int pos = e + k + kFracBits;  // bit index of m's lowest bit
    for (int i = 0; i < 53; ++i) {
        int bit = pos + i;
        if (((m >> i) & 1u) && bit >= 0 && bit < 32 * kWords)
            r.w[bit >> 5] |= 1u << (bit & 31);
    }
    return r;
}

double toDoubleApprox(const Big& a) {  // for starting values only
    double v = 0.0;
    for (int i = kWords - 1; i >= 0; --i)
        v = v * 0x1p32 + double(a.w[i]);
    v = scale2(v, -kFracBits);
    return a.neg ? -v : v;
}

Big piO2Big() {
    Big r;
    for (int i = 0; i < kWords; ++i)
        r.w[i] = kPiO2Words[kWords - 1 - i];
    return r;
}

// 1/b for b in [1/4, 4], by Newton's iteration from the double estimate.
Big reciprocal(const Big& b) {
    Big y = fromDouble(1.0 / toDoubleApprox(b));
    Big two = fromInt(2);
    for (int i = 0; i < 5; ++i)
        y = mul(y, sub(two, mul(b, y)));
    return y;
}

// sqrt(a) for a in [2^-120, 4]: the argument scaled by an even power of two into [1, 4), times
// Newton's 1/sqrt of it, scaled back.
Big sqrtBig(const Big& a) {
    int half = (kFracBits - topBit(a.w, kWords)) / 2;  // a 4^half in [1, 4)
    Big sa = shiftRight(a, -2 * half);
    Big y = fromDouble(1.0 / std::sqrt(toDoubleApprox(sa)));
    Big three = fromInt(3);
    for (int i = 0; i < 6; ++i)
        y = shiftRight(mul(y, sub(three, mul(sa, mul(y, y)))), 1);
    return shiftRight(mul(sa, y), half);
}

// The double nearest to a * 2^k. The slow paths carry an error below 2^-440 against results of
// at least 2^-63, far closer than any of these functions comes to a rounding boundary in double
// precision, so the rounding of the 480-bit value is the rounding of the exact one.
double roundBig(const Big& a, int k) {
    int p = topBit(a.w, kWords);
    if (p < 0)
        return a.neg ? -0.0 : 0.0;
    int lsb = k - kFracBits;  // exponent of bit 0
    int ue = p + lsb - 52;
    if (ue < -1074)
        ue = -1074;
    int cut = ue - lsb;  // the bits below the last kept one; always many here
    uint64_t m = 0;
    for (int i = p; i >= cut; --i)
        m = (m << 1) | uint64_t(bitAt(a.w, kWords, i));
    // The dropped bits against one half (ties to even, for completeness).
    bool halfBit = bitAt(a.w, kWords, cut - 1);
    bool below = false;
    for (int i = cut - 2; i >= 0 && !below; --i)
        below = bitAt(a.w, kWords, i);
    if (halfBit && (below || (m & 1u)))
        ++m;
    double v = scale2(double(m), ue);
    return a.neg ? -v : v;
}

// sin and cos of |r| <= 0.8 by their series.
Big sinSeries(const Big& r) {
    Big z = mul(r, r);
    Big term = r;
    Big sum = r;
    for (uint32_t n = 1; n < 200; ++n) {
        term = divSmall(mul(term, z), (2 * n) * (2 * n + 1));
        if (isZero(term))
            break;
        sum = (n & 1) ? sub(sum, term) : add(sum, term);
    }
    return sum;
}

Big cosSeries(const Big& r) {
    Big z = mul(r, r);
    z.neg = false;
    Big term = fromInt(1);
    Big sum = term;
    for (uint32_t n = 1; n < 200; ++n) {
        term = divSmall(mul(term, z), (2 * n - 1) * (2 * n));
        if (isZero(term))
            break;
        sum = (n & 1) ? sub(sum, term) : add(sum, term);
    }
    return sum;
}

// atan(t) for 0 <= t <= 1/4 by its series.
Big atanSeries(const Big& t) {
    Big z = mul(t, t);
    Big power = t;
    Big sum = t;
    for (uint32_t n = 1; n < 400; ++n) {
        power = mul(power, z);
        if (isZero(power))
            break;
        Big term = divSmall(power, 2 * n + 1);
        sum = (n & 1) ? sub(sum, term) : add(sum, term);
    }
    return sum;
}

// atan(q) for 0 <= q <= 1: q > 1/2 is reflected (atan q = pi/4 - atan((1-q)/(1+q))), then the
// argument is halved (atan q = 2 atan(q / (1 + sqrt(1 + q^2)))) to below 1/4.
Big atanBig(const Big& q) {
    Big one = fromInt(1);
    Big half = shiftRight(one, 1);
    bool reflect = cmpMag(q, half) > 0;
    Big t = q;
    if (reflect)
        t = mul(sub(one, q), reciprocal(add(one, q)));
    Big h = mul(t, reciprocal(add(one, sqrtBig(add(one, mul(t, t))))));
    Big a = add(atanSeries(h), atanSeries(h));
    if (reflect)
        a = sub(shiftRight(piO2Big(), 1), a);
    return a;
}

// sin or cos of x (cosine when cosine is true).
double sinCosSlow(double x, bool cosine) {
    double ax = std::fabs(x);
    Big r;
    int quadrant = 0;
    if (ax <= kPiO4D) {
        r = fromDouble(ax);
    } else {
        Reduction<17> red = reduce<17>(ax);
        // |f| * 2^480 from |f| * 2^fracBits.
        for (int i = 0; i < kWords; ++i)
            r.w[i] = wordAt(red.mag, 19, 32 * i + red.fracBits - kFracBits);
        r = mul(r, piO2Big());
        r.neg = red.negative;
        quadrant = red.quadrant;
    }
    int which = cosine ? (quadrant + 1) & 3 : quadrant;  // cos x = sin(x + pi/2)
    Big v = (which & 1) ? cosSeries(r) : sinSeries(r);
    bool negative = (which & 2) != 0;
    if (!cosine && std::signbit(x))
        negative = !negative;
    if (negative)
        v = negate(v);
    return roundBig(v, 0);
}

// atan2 of finite nonzero (y, x) whose ratio is not extreme, in fixed point.
double atan2SlowCore(double y, double x) {
    double ay = std::fabs(y), ax = std::fabs(x);
    bool swapped = ay > ax;
    double big = swapped ? ay : ax, small = swapped ? ax : ay;
    int eb = exponentOf(big), es = exponentOf(small);
    Big bigB = fromDouble(big, -eb);  // in [1, 2)
    Big a;
    int k = 0;
    if (eb - es >= 10 && !swapped && !std::signbit(x)) {
        // A small result: atan(q) = q (1 - q^2/3 + ...) with q = (small/big) scaled to [1/2, 2).
        Big q = mul(fromDouble(small, -es), reciprocal(bigB));
        Big w = shiftRight(mul(q, q), 2 * (eb - es));
        Big power = fromInt(1), sum = fromInt(1);
        for (uint32_t n = 1; n < 100; ++n) {
            power = mul(power, w);
            if (isZero(power))
                break;
            Big term = divSmall(power, 2 * n + 1);
            sum = (n & 1) ? sub(sum, term) : add(sum, term);
        }
        a = mul(q, sum);
        k = es - eb;
    } else {
        Big q = mul(fromDouble(small, -eb), reciprocal(bigB));
        a = atanBig(q);
        if (swapped)
            a = sub(piO2Big(), a);
        if (std::signbit(x))
            a = sub(add(piO2Big(), piO2Big()), a);
    }
    if (std::signbit(y))
        a = negate(a);
    return roundBig(a, k);
}

// ---------------------------------------------------------------------------------------------
// Special values and the parts every path shares

bool sinSpecial(double x, double& out) {
    double ax = std::fabs(x);
    if (!(ax < kInf)) {
        out = x - x;  // NaN for NaN and for the infinities
        return true;
    }
    if (ax < 0x1p-26) {  // sin x = x - x^3/6..., closer to x than half an ulp
        out = x;
        return true;
    }
    return false;
}

bool cosSpecial(double x, double& out) {
    double ax = std::fabs(x);
    if (!(ax < kInf)) {
        out = x - x;
        return true;
    }
    if (ax < 0x1p-27) {  // 1 - x^2/2 rounds to 1
        out = 1.0;
        return true;
    }
    return false;
}

bool sinFastCore(double x, double& out) {
    double ax = std::fabs(x);
    DD r = {ax, 0.0};
    int quadrant = 0;
    if (ax > kPiO4D)
        reduceFast(ax, r, quadrant);
    DD v = (quadrant & 1) ? cosKernel(r) : sinKernel(r);
    if (quadrant & 2)
        v = neg(v);
    if (std::signbit(x))
        v = neg(v);
    return roundDD(v, kZivBits, out);
}

bool cosFastCore(double x, double& out) {
    double ax = std::fabs(x);
    DD r = {ax, 0.0};
    int quadrant = 0;
    if (ax > kPiO4D)
        reduceFast(ax, r, quadrant);
    int which = (quadrant + 1) & 3;
    DD v = (which & 1) ? cosKernel(r) : sinKernel(r);
    if (which & 2)
        v = neg(v);
    return roundDD(v, kZivBits, out);
}

// atan2's zeros, infinities and NaNs; and the extreme ratios, where the result is pi/2, pi or
// the quotient y/x itself.
bool atan2Special(double y, double x, double& out) {
    if (y != y || x != x) {
        out = x + y;
        return true;
    }
    bool yneg = std::signbit(y), xneg = std::signbit(x);
    double ay = std::fabs(y), ax = std::fabs(x);
    double sign = yneg ? -1.0 : 1.0;
    if (ay == 0.0) {
        out = xneg ? sign * kPiD : y;
        return true;
    }
    if (ax == 0.0) {
        out = sign * kPiO2D;
        return true;
    }
    if (ay == kInf) {
        out = sign * (ax == kInf ? (xneg ? k3PiO4D : kPiO4D) : kPiO2D);
        return true;
    }
    if (ax == kInf) {
        out = xneg ? sign * kPiD : sign * 0.0;
        return true;
    }
    int ey = exponentOf(ay), ex = exponentOf(ax);
    if (ey - ex > 960) {  // pi/2 -+ a ratio below 2^-959: pi/2 is not near a rounding boundary
        out = sign * kPiO2D;
        return true;
    }
    if (ex - ey > 960) {
        if (xneg) {  // pi - tiny, likewise
            out = sign * kPiD;
            return true;
        }
        // atan(q) = q (1 - d) with 0 < d < 2^-1900: the division's correctly rounded quotient,
        // except when q is exactly halfway between two subnormals (impossible for normal
        // quotients), where the smaller wins.
        double q = ay / ax;
        if (q < 0x1p-1022) {
            // The midpoints around q are (qm -+ 1) 2^-1075; ay/ax is one of them when
            // mx (qm + d) == my 2^(eym - exm + 1075), both sides exact.
            uint64_t qm = uint64_t(scale2(q, 1075));
            uint64_t mx = bitsOf(ax), my = bitsOf(ay);
            int exm = -1074, eym = -1074;
            if (mx >> 52 != 0) {
                mx = (mx & 0x000fffffffffffffull) | 0x0010000000000000ull;
                exm = ex - 52;
            }
            if (my >> 52 != 0) {
                my = (my & 0x000fffffffffffffull) | 0x0010000000000000ull;
                eym = ey - 52;
            }
            double target = scale2(double(my), eym - exm + 1075);
            for (int d = -1; d <= 1; d += 2) {
                if (qm == 0 && d < 0)
                    continue;
                DD p = twoProd(double(mx), double(qm + uint64_t(int64_t(d))));
                if (p.lo == 0.0 && p.hi == target) {
                    // atan is a little below the midpoint: the neighbour toward zero.
                    q = scale2(double((qm + uint64_t(int64_t(d)) - 1) / 2), -1074);
                    break;
                }
            }
        }
        out = sign * q;
        return true;
    }
    return false;
}

bool atan2FastCore(double y, double x, double& out) {
    double ay = std::fabs(y), ax = std::fabs(x);
    bool swapped = ay > ax;
    double big = swapped ? ay : ax, small = swapped ? ax : ay;
    int eb = exponentOf(big);
    double b = scale2(big, -eb), s = scale2(small, -eb);  // b in [1, 2), s >= 2^-961
    double qh = s / b;
    DD p = twoProd(qh, b);
    double ql = ((s - p.hi) - p.lo) / b;
    DD a = atanKernel(fastTwoSum(qh, ql));
    if (swapped)
        a = ddSub(kPiO2, a);
    if (std::signbit(x))
        a = ddSub(kPi, a);
    if (std::signbit(y))
        a = neg(a);
    return roundDD(a, kZivBits, out);
}

// The shared end of asin and acos: s = sqrt(1 - x^2) in double-double, x in (0, 1).
DD cosOfAsin(double ax) {
    return ddSqrt(ddMul(twoSum(1.0, -ax), twoSum(1.0, ax)));
}

// atan(n/d) for DD n, d > 0 with the ratio in [2^-60, 2^60].
DD atanRatio(DD n, DD d) {
    if (n.hi <= d.hi)
        return atanKernel(ddDiv(n, d));
    return ddSub(kPiO2, atanKernel(ddDiv(d, n)));
}

bool asinSpecial(double x, double& out) {
    double ax = std::fabs(x);
    if (x != x) {
        out = x + x;
        return true;
    }
    if (ax > 1.0) {
        out = kNaN;
        return true;
    }
    if (ax == 1.0) {
        out = x * kPiO2D;
        return true;
    }
    if (ax < 0x1p-26) {  // x + x^3/6 rounds to x
        out = x;
        return true;
    }
    return false;
}

bool acosSpecial(double x, double& out) {
    double ax = std::fabs(x);
    if (x != x) {
        out = x + x;
        return true;
    }
    if (ax > 1.0) {
        out = kNaN;
        return true;
    }
    if (x == 1.0) {
        out = 0.0;
        return true;
    }
    if (x == -1.0) {
        out = kPiD;
        return true;
    }
    if (ax < 0x1p-56) {  // pi/2 - x rounds to pi/2
        out = kPiO2D;
        return true;
    }
    return false;
}

bool asinFastCore(double x, double& out) {
    double ax = std::fabs(x);
    DD a = atanRatio({ax, 0.0}, cosOfAsin(ax));
    if (std::signbit(x))
        a = neg(a);
    return roundDD(a, kZivBits, out);
}

bool acosFastCore(double x, double& out) {
    double ax = std::fabs(x);
    DD a = atanRatio(cosOfAsin(ax), {ax, 0.0});
    if (std::signbit(x))
        a = ddSub(kPi, a);
    return roundDD(a, kZivBits, out);
}

double asinAcosSlow(double x, bool acos) {
    double ax = std::fabs(x);
    Big xb = fromDouble(ax);
    Big s = sqrtBig(sub(fromInt(1), mul(xb, xb)));
    Big n = acos ? s : xb, d = acos ? xb : s;
    Big a;
    if (cmpMag(n, d) <= 0) {
        a = atanBig(mul(n, reciprocal(d)));
    } else {
        a = sub(piO2Big(), atanBig(mul(d, reciprocal(n))));
    }
    if (std::signbit(x))
        a = acos ? sub(add(piO2Big(), piO2Big()), a) : negate(a);
    return roundBig(a, 0);
}

// ---------------------------------------------------------------------------------------------
// hypot

bool hypotSpecial(double x, double y, double& out) {
    double ax = std::fabs(x), ay = std::fabs(y);
    if (ax == kInf || ay == kInf) {
        out = kInf;
        return true;
    }
    if (ax != ax || ay != ay) {
        out = x + y;
        return true;
    }
    if (ax < ay) {
        double t = ax;
        ax = ay;
        ay = t;
    }
    if (ay == 0.0) {
        out = ax;
        return true;
    }
    if (exponentOf(ax) - exponentOf(ay) > 60) {  // ax sqrt(1 + tiny) rounds to ax
        out = ax;
        return true;
    }
    if (ax < 0x1p-1022) {
        // Both subnormal: in units of 2^-1074 the result is round(sqrt(a^2 + b^2)) for integers
        // a, b < 2^52, decided exactly with 128-bit integers.
        uint64_t a = bitsOf(ax), b = bitsOf(ay);
        __extension__ typedef unsigned __int128 U128;
        U128 n = U128(a) * a + U128(b) * b;
        uint64_t r = uint64_t(std::sqrt(double(n)));
        while (U128(r) * r > n)
            --r;
        while (U128(r + 1) * (r + 1) <= n)
            ++r;
        if (n > U128(r) * r + r)
            ++r;  // above (r + 1/2)^2 = r^2 + r + 1/4
        out = scale2(double(r), -1074);
        return true;
    }
    return false;
}

// The scaled operands: a in [1, 2), b in [2^-61, a].
void hypotScale(double x, double y, double& a, double& b, int& e) {
    double ax = std::fabs(x), ay = std::fabs(y);
    if (ax < ay) {
        double t = ax;
        ax = ay;
        ay = t;
    }
    e = exponentOf(ax);
    a = scale2(ax, -e);
    b = scale2(ay, -e);
}

bool hypotFastCore(double x, double y, double& out) {
    double a, b;
    int e;
    hypotScale(x, y, a, b, e);
    DD s = ddSqrt(ddAdd(twoProd(a, a), twoProd(b, b)));
    double r;
    if (!roundDD(s, 100, r))
        return false;
    out = scale2(r, e);
    return true;
}

// The sign of an exact sum of doubles (no overflow or underflow), by Shewchuk's expansion sum.
int signOfSum(const double* terms, int n) {
    double e[16];
    int m = 0;
    for (int i = 0; i < n; ++i) {
        double q = terms[i];
        int k = 0;
        for (int j = 0; j < m; ++j) {
            DD s = twoSum(q, e[j]);
            q = s.hi;
            if (s.lo != 0.0)
                e[k++] = s.lo;
        }
        if (q != 0.0)
            e[k++] = q;
        m = k;
    }
    if (m == 0)
        return 0;
    return e[m - 1] > 0.0 ? 1 : -1;
}

// sign(a^2 + b^2 - (c + h)^2), exactly; h is a power of two (or minus one).
int hypotCompare(double a, double b, double c, double h) {
    DD a2 = twoProd(a, a), b2 = twoProd(b, b), c2 = twoProd(c, c);
    double terms[8] = {a2.hi, a2.lo, b2.hi, b2.lo, -c2.hi, -c2.lo, -(2.0 * c * h), -(h * h)};
    return signOfSum(terms, 8);
}

double hypotSlowCore(double x, double y) {
    double a, b;
    int e;
    hypotScale(x, y, a, b, e);
    DD s = ddSqrt(ddAdd(twoProd(a, a), twoProd(b, b)));
    double c = s.hi + s.lo;
    for (int guard = 0; guard < 8; ++guard) {
        double next = std::bit_cast<double>(bitsOf(c) + 1);
        double prev = std::bit_cast<double>(bitsOf(c) - 1);
        int up = hypotCompare(a, b, c, (next - c) * 0.5);
        if (up > 0) {
            c = next;
            continue;
        }
        int down = hypotCompare(a, b, c, (prev - c) * 0.5);
        if (down < 0) {
            c = prev;
            continue;
        }
        // Exactly halfway: to the even neighbour.
        if (up == 0 && (bitsOf(c) & 1u))
            c = next;
        if (down == 0 && (bitsOf(c) & 1u))
            c = prev;
        break;
    }
    return scale2(c, e);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The public functions

namespace detmath_detail {

bool sinFast(double x, double& out) {
    return sinSpecial(x, out) || sinFastCore(x, out);
}
bool cosFast(double x, double& out) {
    return cosSpecial(x, out) || cosFastCore(x, out);
}
bool atan2Fast(double y, double x, double& out) {
    return atan2Special(y, x, out) || atan2FastCore(y, x, out);
}
bool asinFast(double x, double& out) {
    return asinSpecial(x, out) || asinFastCore(x, out);
}
bool acosFast(double x, double& out) {
    return acosSpecial(x, out) || acosFastCore(x, out);
}
bool hypotFast(double x, double y, double& out) {
    return hypotSpecial(x, y, out) || hypotFastCore(x, y, out);
}

double sinSlow(double x) {
    double r;
    return sinSpecial(x, r) ? r : sinCosSlow(x, false);
}
double cosSlow(double x) {
    double r;
    return cosSpecial(x, r) ? r : sinCosSlow(x, true);
}
double atan2Slow(double y, double x) {
    double r;
    return atan2Special(y, x, r) ? r : atan2SlowCore(y, x);
}
double asinSlow(double x) {
    double r;
    return asinSpecial(x, r) ? r : asinAcosSlow(x, false);
}
double acosSlow(double x) {
    double r;
    return acosSpecial(x, r) ? r : asinAcosSlow(x, true);
}
double hypotSlow(double x, double y) {
    double r;
    return hypotSpecial(x, y, r) ? r : hypotSlowCore(x, y);
}

}  // namespace detmath_detail

double detSin(double x) {
    double r;
    return detmath_detail::sinFast(x, r) ? r : sinCosSlow(x, false);
}
double detCos(double x) {
    double r;
    return detmath_detail::cosFast(x, r) ? r : sinCosSlow(x, true);
}
double detAtan2(double y, double x) {
    double r;
    return detmath_detail::atan2Fast(y, x, r) ? r : atan2SlowCore(y, x);
}
double detHypot(double x, double y) {
    double r;
    return detmath_detail::hypotFast(x, y, r) ? r : hypotSlowCore(x, y);
}
double detAsin(double x) {
    double r;
    return detmath_detail::asinFast(x, r) ? r : asinAcosSlow(x, false);
}
double detAcos(double x) {
    double r;
    return detmath_detail::acosFast(x, r) ? r : asinAcosSlow(x, true);
}

}  // namespace sim
