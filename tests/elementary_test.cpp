// SPDX-License-Identifier: MIT
// The engine's elementary functions against their true values: mpmath in 50 digits
// (tools/elementary_accuracy.py --table), each as the nearest double and the rest, over
// the ranges the exact trajectory uses. Each result must be within the worst error
// measured for its function over 20 000 arguments (sim/elementary.h): below one unit in
// the last place, and as good as the C library's.
#include "sim/elementary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace balldrop {
namespace {

// Each result of sim/elementary.h by name, and its measured worst error there.
struct Result {
  const char* name;
  double worst_ulp;
};

constexpr Result results[] = {
    {"exp", 0.52},  {"expm1", 0.56},    {"log1p", 0.60}, {"acosh", 0.51},     {"asinh", 0.62},
    {"atan", 0.58}, {"log_cosh", 0.58}, {"tanh", 0.51},  {"log_ratio", 0.64}, {"tan", 0.63},
};

// The small tangents' worst error in size, in units of 2^-53.
constexpr double tan_absolute = 0.20;

double evaluate(const char* name, double x, double s) {
  const std::string n = name;
  if (n == "exp") return elementary::exp(x);
  if (n == "expm1") return elementary::expm1(x);
  if (n == "log1p") return elementary::log1p(x);
  if (n == "acosh") return elementary::acosh(x);
  if (n == "asinh") return elementary::asinh(x);
  if (n == "atan") return elementary::atan(x);
  if (n == "log_cosh") return elementary::log_cosh_tanh(x).log_cosh;
  if (n == "tanh") return elementary::log_cosh_tanh(x).tanh;
  if (n == "log_ratio") return elementary::log_ratio_tan(x, s).log_ratio;
  return elementary::log_ratio_tan(x, s).tan;
}

struct TrueValue {
  const char* result;
  double x, s;    // the argument, and log_ratio_tan's second
  double hi, lo;  // the true value: hi the nearest double, lo the rest
};

constexpr TrueValue true_values[] = {
    {"exp", 1e-10, 0.0, 1.0000000001, -8.269037096265652e-18},
    {"exp", 0.34657359027997264, 0.0, 1.414213562373095, 1.0897353451090442e-16},
    {"exp", 0.5, 0.0, 1.6487212707001282, -4.731568479435833e-17},
    {"exp", 1.0, 0.0, 2.718281828459045, 1.4456468917292502e-16},
    {"exp", 7.25, 0.0, 1408.1048482046956, -2.4613764761569833e-14},
    {"exp", 100.0, 0.0, 2.6881171418161356e+43, -1.6101271449201627e+27},
    {"exp", 354.5, 0.0, 9.065543260916564e+153, -4.057679343712489e+137},
    {"exp", 700.0, 0.0, 1.0142320547350045e+304, 1.6666571920734673e+287},
    {"exp", -0.75, 0.0, 0.4723665527410147, 1.7984004434373214e-17},
    {"exp", -20.0, 0.0, 2.061153622438558e-09, -4.19755767595054e-26},
    {"expm1", -1e-12, 0.0, -9.999999999995e-13, -2.421793993634571e-29},
    {"expm1", -0.3, 0.0, -0.2591817793182821, -1.805530505953e-18},
    {"expm1", -0.3466, 0.0, -0.2929118930589812, 7.82727133733149e-18},
    {"expm1", -0.5, 0.0, -0.3934693402873666, -6.593178415491414e-19},
    {"expm1", -1.0, 0.0, -0.6321205588285577, -1.2428753672788363e-17},
    {"expm1", -2.5, 0.0, -0.9179150013761012, -4.64380980895493e-17},
    {"expm1", -11.0, 0.0, -0.9999832982992097, -2.13451801262536e-17},
    {"expm1", -37.0, 0.0, -0.9999999999999999, -2.5691826205074996e-17},
    {"expm1", 0.3, 0.0, 0.3498588075760031, 1.6549155728191776e-17},
    {"expm1", 30.0, 0.0, 10686474581523.463, -0.0007436345313492586},
    {"log1p", 1e-17, 0.0, 1e-17, -5.000000000000001e-35},
    {"log1p", 3e-16, 0.0, 2.9999999999999994e-16, 4.303806576313249e-33},
    {"log1p", 1e-08, 0.0, 9.999999950000001e-09, -4.779087200456198e-25},
    {"log1p", 0.01, 0.0, 0.009950330853168083, -2.877651526717895e-19},
    {"log1p", 0.2, 0.0, 0.18232155679395465, -1.2293584505723786e-17},
    {"log1p", 0.41, 0.0, 0.3435897043900769, -1.81427225919764e-17},
    {"log1p", 0.5, 0.0, 0.4054651081081644, -2.8811380259626426e-18},
    {"log1p", 0.9999, 0.0, 0.6930971793099037, -1.927190095201281e-17},
    {"acosh", 1.0000000000000002, 0.0, 2.1073424255447014e-08, 1.478246810224244e-24},
    {"acosh", 1.001, 0.0, 0.04471763360830685, -1.5112553013717277e-18},
    {"acosh", 1.5, 0.0, 0.9624236501192069, -4.651563402692547e-17},
    {"acosh", 2.0, 0.0, 1.3169578969248168, -8.682250844852022e-17},
    {"acosh", 10.0, 0.0, 2.993222846126381, 1.1064435035101492e-16},
    {"acosh", 100000000.0, 0.0, 19.11382792451231, -7.307997362960176e-17},
    {"acosh", 300000000.0, 0.0, 20.21244021318042, -1.2517937483825514e-15},
    {"acosh", 1e+300, 0.0, 691.4686750787737, -3.4959947505732075e-14},
    {"asinh", 1e-09, 0.0, 1e-09, -1.6666666666666669e-28},
    {"asinh", 0.0001, 0.0, 9.999999983333334e-05, -4.433476213739752e-21},
    {"asinh", 0.01, 0.0, 0.009999833340832888, -4.498989430941035e-19},
    {"asinh", 0.2, 0.0, 0.19869011034924142, 6.850334806769482e-19},
    {"asinh", 0.5, 0.0, 0.48121182505960347, -2.3257817013462736e-17},
    {"asinh", 0.75, 0.0, 0.6931471805599453, 2.3190468138462996e-17},
    {"asinh", 0.99, 0.0, 0.8742848121872949, -3.626809285052408e-18},
    {"atan", 1e-09, 0.0, 1e-09, -3.3333333333333338e-28},
    {"atan", 0.1, 0.0, 0.09966865249116204, -5.190520336352787e-18},
    {"atan", 0.4374, 0.0, 0.4123265040890595, 2.0213819957252785e-17},
    {"atan", 0.4376, 0.0, 0.4124943729413507, -2.7204731457335787e-17},
    {"atan", 0.6874, 0.0, 0.6022194384555589, -5.2757322851677527e-17},
    {"atan", 0.6876, 0.0, 0.6023552474742138, -2.4065465804885862e-17},
    {"atan", 0.9, 0.0, 0.7328151017865066, 5.30568089079825e-17},
    {"atan", 0.999, 0.0, 0.784897913314115, 4.1964939359345536e-17},
    {"atan", 1.2, 0.0, 0.8760580505981934, -1.1378122277616624e-17},
    {"atan", 3.0, 0.0, 1.2490457723982544, -2.196203799612311e-18},
    {"log_cosh", 1e-08, 0.0, 5e-17, 2.3040334134777836e-33},
    {"log_cosh", 0.001, 0.0, 4.999999166666889e-07, -1.9596021267231656e-23},
    {"log_cosh", 0.1, 0.0, 0.0049916888216465305, 2.9234942250315486e-19},
    {"log_cosh", 0.5, 0.0, 0.12011450695827752, 1.9682270993151944e-18},
    {"log_cosh", 1.0, 0.0, 0.4337808304830272, 7.081895146469789e-18},
    {"log_cosh", 3.0, 0.0, 2.309328504577785, -1.7067696833019535e-17},
    {"log_cosh", 20.0, 0.0, 19.306852819440056, -1.6842766508209062e-15},
    {"log_cosh", 39.9, 0.0, 39.20685281944005, 1.8641886737243033e-15},
    {"log_cosh", 40.1, 0.0, 39.406852819440054, 1.8641886737243033e-15},
    {"log_cosh", 700.0, 0.0, 699.3068528194401, -5.497923018708371e-14},
    {"tanh", 1e-09, 0.0, 1e-09, -3.3333333333333338e-28},
    {"tanh", 0.01, 0.0, 0.00999966667999946, 2.249494707259477e-19},
    {"tanh", 0.25, 0.0, 0.24491866240370913, -1.6036228849882693e-18},
    {"tanh", 0.55, 0.0, 0.5005202111902353, -2.2927568355840214e-17},
    {"tanh", 1.0, 0.0, 0.7615941559557649, 3.7090214482164924e-17},
    {"tanh", 3.0, 0.0, 0.9950547536867305, -1.2991892863562624e-17},
    {"tanh", 10.0, 0.0, 0.9999999958776927, 3.693278996616596e-17},
    {"tanh", 19.0, 0.0, 0.9999999999999999, 4.823964662155506e-17},
    {"log_ratio", 0.9, 1e-12, 8.99999999999095e-13, 3.3727189340749573e-29},
    {"log_ratio", 0.9, 0.3, 0.1999196931748153, 7.584143768433073e-18},
    {"log_ratio", 0.9, 0.7328, 0.29666342252483524, -1.818619205346592e-17},
    {"log_ratio", 0.5, 0.2, 0.076406482988635, -3.4140094317964323e-19},
    {"log_ratio", 0.5, 0.46, 0.11156512311664141, 4.9189622910380536e-18},
    {"log_ratio", 0.05, 0.01, 0.00044989086729921133, 1.3288400740939978e-20},
    {"log_ratio", 0.05, 0.0499, 0.001248438394263428, 4.552892444722371e-21},
    {"log_ratio", 0.0001, 5e-05, 3.7499999911458336e-09, 1.447158175013691e-25},
    {"tan", 0.9, 1e-12, 0.89999999999819, -3.4029519782957104e-18},
    {"tan", 0.9, 0.3, 0.46203264840191244, 1.3934018796803367e-17},
    {"tan", 0.9, 0.7328, 1.5101786507745039e-05, -2.101528523601134e-22},
    {"tan", 0.5, 0.2, 0.26993109369720036, -2.47885475716315e-18},
    {"tan", 0.5, 0.46, 0.003647625178100634, 1.882523358181298e-19},
    {"tan", 0.05, 0.01, 0.039979676148903756, -1.7881184529285507e-18},
    {"tan", 0.05, 0.0499, 5.839572200914191e-05, 4.940944537183013e-22},
    {"tan", 0.0001, 5e-05, 4.9999999708333335e-05, 2.301645329075986e-21},
};

TEST(Elementary, EachIsWithinItsWorstErrorOfTheTrueValue) {
  for (const TrueValue& c : true_values) {
    double worst = -1.0;
    for (const Result& r : results) {
      if (std::strcmp(r.name, c.result) == 0) worst = r.worst_ulp;
    }
    ASSERT_GT(worst, 0.0) << c.result;
    // f - hi is exact (the two are close), so the error is that less lo; for the small
    // tangents (next to the apex) in units of 2^-53, as sim/elementary.h states it.
    const bool absolute = std::strcmp(c.result, "tan") == 0 && std::fabs(c.hi) < 0.125;
    const double unit = absolute ? 0x1p-53 : std::ldexp(1.0, std::ilogb(c.hi) - 52);
    const double error = std::fabs((evaluate(c.result, c.x, c.s) - c.hi) - c.lo) / unit;
    EXPECT_LE(error, absolute ? tan_absolute : worst)
        << c.result << "(" << c.x << ", " << c.s << ")";
  }
}

// The bits of a double, so that NaN compares equal to NaN: any NaN as one, for the sign
// and payload of a NaN that arithmetic makes are no part of the result IEEE 754 defines,
// and compilers differ in them (built by g++ 11 at -O3, tan_minus past the reduction's
// range gives -NaN where log_ratio_tan gives +NaN); every output writes a NaN as nan.
std::uint64_t bits(double a) {
  if (std::isnan(a)) return 0x7ff8000000000000u;
  std::uint64_t b = 0;
  std::memcpy(&b, &a, sizeof b);
  return b;
}

TEST(Elementary, EachPartAloneHasThePairsBits) {
  // Every branch: below 2^-27, up to 1/2, beyond it, beyond 40, negative, NaN; the sine
  // and cosine within pi/4 and reduced beyond it, x below and above 1, s past 2^19 pi/2.
  for (const double x :
       {0.0, 1e-9, -1e-9, 0.3, -0.3, 0.5, 0.7, -2.0, 17.25, 39.9, 40.5, -100.0, std::nan("")}) {
    const elementary::LogCoshTanh both = elementary::log_cosh_tanh(x);
    EXPECT_EQ(bits(elementary::log_cosh(x)), bits(both.log_cosh)) << "x " << x;
    EXPECT_EQ(bits(elementary::tanh(x)), bits(both.tanh)) << "x " << x;
  }
  for (const double x : {1e-6, 0.2, 0.9, 1.5}) {
    for (const double s : {0.0, 1e-7, 0.1, 0.5, 0.78, -0.3, 0.8, 1.2, 2.0, -1.0, 1e6}) {
      const elementary::LogRatioTan both = elementary::log_ratio_tan(x, s);
      EXPECT_EQ(bits(elementary::log_ratio(x, s)), bits(both.log_ratio)) << x << ", " << s;
      EXPECT_EQ(bits(elementary::tan_minus(x, s)), bits(both.tan)) << x << ", " << s;
    }
  }
}

TEST(Elementary, HasTheExactValuesAndLimits) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(elementary::exp(0.0), 1.0);
  EXPECT_EQ(elementary::expm1(0.0), 0.0);
  EXPECT_EQ(elementary::log1p(0.0), 0.0);
  EXPECT_EQ(elementary::acosh(1.0), 0.0);
  EXPECT_EQ(elementary::atan(0.0), 0.0);
  EXPECT_EQ(elementary::log_cosh_tanh(0.0).log_cosh, 0.0);
  EXPECT_EQ(elementary::log_cosh_tanh(0.0).tanh, 0.0);
  EXPECT_EQ(elementary::log_ratio_tan(0.5, 0.0).log_ratio, 0.0);
  EXPECT_EQ(elementary::log_ratio_tan(0.5, 0.0).tan, 0.5);
  // The ends of the ranges: the limit where it rounds to it, overflow beyond.
  EXPECT_EQ(elementary::expm1(-50.0), -1.0);
  EXPECT_EQ(elementary::log_cosh_tanh(25.0).tanh, 1.0);
  EXPECT_EQ(elementary::exp(710.0), inf);
  EXPECT_EQ(elementary::atan(inf), 1.5707963267948966);  // pi/2 rounded
  // Odd functions.
  EXPECT_EQ(elementary::asinh(-0.3), -elementary::asinh(0.3));
  EXPECT_EQ(elementary::atan(-0.3), -elementary::atan(0.3));
}

}  // namespace
}  // namespace balldrop
