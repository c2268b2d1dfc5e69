// SPDX-License-Identifier: MIT
// The elementary functions of the exact trajectory, the engine's own: written with +, -,
// *, / and sqrt, which IEEE 754 rounds correctly on every platform, with exact scalings by
// powers of two and comparisons, each expression in the order written. So they give the
// same bits everywhere, under WebAssembly too, where the C library's differ in the last
// bits from one system to the next.
//
// Each one reduces its argument exactly (a split constant, or the exponent), evaluates a
// polynomial on the reduced interval and carries the leading terms as the sum of two
// doubles, so that only the last addition rounds. Against mpmath in 50 digits, over
// 20 000 arguments of each range below (tools/elementary_accuracy.py), the worst error is
// the figure given, in units in the last place of the true value (0.5 is correct
// rounding): below one unit everywhere. Outside those ranges they hold their contract
// (NaN, inf and the limits where the result rounds to them) but were not measured.
#pragma once

namespace balldrop {
namespace elementary {

// e^x, [-40, 709]: 0.52 ulp. Overflows to inf above 709.78; below -708 the result is
// subnormal and may be a unit off.
double exp(double x);

// e^x - 1, [-1500, 709]: 0.56 ulp (0.51 outside [-1, 1]). -1 below -40.
double expm1(double x);

// cosh x, [0, 710]: 0.52 ulp.
double cosh(double x);

// tanh x, [0, 30]: 0.54 ulp. 1 above 22.
double tanh(double x);

// The natural logarithm, [1e-300, 1e304]: 0.55 ulp.
double log(double x);

// ln(1 + x), [-0.9, 1e10]: 0.61 ulp.
double log1p(double x);

// acosh x = ln(x + sqrt(x^2 - 1)), [1, 1e304]: 0.51 ulp.
double acosh(double x);

// asinh x = ln(x + sqrt(x^2 + 1)), [0, 1e300]: 0.60 ulp.
double asinh(double x);

// The arctangent, [0, 1e20]: 0.60 ulp.
double atan(double x);

// The cosine and tangent, |x| < 2^19 pi/2 (NaN beyond): 0.73 and 0.82 ulp on [-0.8, 0.8],
// the trajectory's range, and on [0.8, 1000] 0.68 and 0.78; next to a zero of the cosine
// or of the tangent the reduction's 2^-100 of absolute error may show.
double cos(double x);
double tan(double x);

}  // namespace elementary
}  // namespace balldrop
