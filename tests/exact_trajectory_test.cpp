// SPDX-License-Identifier: MIT
// The exact trajectory: the program's drop against figures computed independently, the
// equations of motion on every piece, other balls against a 40-digit evaluation, and
// storage too small refused rather than cut.
#include "sim/exact_trajectory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "sim/ball_model.h"
#include "sim/elementary.h"
#include "sim/validation.h"

namespace balldrop {
namespace {

// The trajectory of the model over [0, until], with storage of its own.
struct Exact {
  ExactDrop drop;
  const ExactTrajectory& e;
  Exact(const BallModel& model, double until) : drop(model, until), e(drop.trajectory()) {}
};

// The drop's contacts and apexes, from the closed form evaluated independently (6 digits).
struct BounceFigures {
  double t_contact, v_contact, t_apex, y_apex;
};

TEST(ExactTrajectory, HasTheIndependentFiguresOfTheFourBounces) {
  const BounceFigures expected[] = {{69.4679, 174.981, 83.4813, 1082.21},
                                    {99.2050, 123.782, 110.189, 633.380},
                                    {121.940, 101.082, 131.285, 449.481},
                                    {141.089, 87.5454, 149.364, 348.683}};
  const Exact x(make_ball_model(), 150.0);
  const ExactTrajectory& e = x.e;
  ASSERT_EQ(e.bounces, 4);
  ASSERT_TRUE(e.complete);
  for (int i = 0; i < 4; ++i) {
    const ExactBounce& b = e.bounce[i];
    const BounceFigures& f = expected[i];
    // Half a unit of the sixth digit.
    EXPECT_NEAR(b.t_contact, f.t_contact, 5e-6 * f.t_contact) << "bounce " << i;
    EXPECT_NEAR(b.v_contact, f.v_contact, 5e-6 * f.v_contact) << "bounce " << i;
    EXPECT_NEAR(b.t_apex, f.t_apex, 5e-6 * f.t_apex) << "bounce " << i;
    EXPECT_NEAR(b.y_apex, f.y_apex, 5e-6 * f.y_apex) << "bounce " << i;
    // The ground at the contact, at rest at the apex.
    EXPECT_NEAR(exact_at(e, b.t_contact).y, 0.0, 1e-9);
    EXPECT_NEAR(exact_at(e, b.t_contact).v, b.v_contact, 1e-9);
    EXPECT_NEAR(exact_at(e, b.t_apex).y, b.y_apex, 1e-9);
    EXPECT_NEAR(exact_at(e, b.t_apex).v, 0.0, 1e-12);
  }
  EXPECT_NEAR(exact_at(e, 150.0).y, 346.700, 5e-4);
  // Up to 150 s only: the fifth contact comes later.
  EXPECT_EQ(exact_contacts(make_ball_model(), 141.0), 3);
}

TEST(ExactTrajectory, SolvesTheEquationsOfMotionOnEveryPiece) {
  // Central differences of the closed form against dy/dt = v and dv/dt = g - k v|v|, in
  // the first fall, a rise, near an apex and in a later fall.
  const BallModel model = make_ball_model();
  const Exact x(model, 150.0);
  const double h = 1e-4;
  for (const double t : {5.0, 40.0, 69.0, 70.0, 83.0, 84.0, 100.0, 149.0}) {
    const ExactPoint before = exact_at(x.e, t - h), here = exact_at(x.e, t),
                     after = exact_at(x.e, t + h);
    EXPECT_NEAR((after.y - before.y) / (2 * h), here.v, 1e-6) << "t " << t;
    EXPECT_NEAR((after.v - before.v) / (2 * h), model.g - model.k * here.v * std::fabs(here.v),
                1e-5)
        << "t " << t;
  }
}

// The order of the first fall's operations, written out: not a check of its value (the
// reference test below is), but of the expression the pinned study tables
// (tests/reference/schemes_table.txt, convergence_table.txt) were computed with, so that a
// regrouping shows here, by name, before it shows there as changed last digits.
TEST(ExactTrajectory, FirstFallIsTheLnCoshFormulaInItsOrder) {
  const BallModel b = make_ball_model();
  const Exact x(b, 150.0);
  for (const double t : {0.0, 0.005, 40.0, 69.46}) {
    const double g_abs = -b.g;
    EXPECT_EQ(exact_at(x.e, t).y,
              b.h0 - b.v_term * b.v_term / g_abs *
                         elementary::log_cosh_tanh(g_abs * t / b.v_term).log_cosh);
  }
}

// Other balls against tools/exact_reference.py, the closed form in 40 digits from the
// same doubles v_term, g and h0: what is left is the double evaluation, which loses
// a few 1e-16 of the drag length v_term^2/|g| plus the height, and rounds each contact
// time to about 1e-16 of itself, which adds up over the bounces. The bound: 3e-16 times
// the drag length and the height, plus 2e-16 t |v| for each contact before t and one more.
struct ReferenceSet {
  const char* name;
  BallParams params;
  int contacts;                 // up to 150 s
  int bounce;                   // a bounce to check
  double t_contact, v_contact;  // its contact, s and m/s
  double t_apex, y_apex;        // its apex, s and m
  double t[3], y[3], v[3];      // three times, s, and the height and velocity there
};

BallParams params_with(double h0, double g, double rho_air, double c_w) {
  BallParams p;
  p.h0 = h0;
  p.g = g;
  p.rho_air = rho_air;
  p.c_w = c_w;
  return p;
}

void PrintTo(const ReferenceSet& s, std::ostream* os) { *os << s.name; }

class AgainstTheReference : public ::testing::TestWithParam<ReferenceSet> {};

TEST_P(AgainstTheReference, HoldsTheDigitsItPromises) {
  const ReferenceSet& r = GetParam();
  const BallModel model = derive_model(r.params, TimeGrid{});
  const double length = model.v_term * model.v_term / -model.g;
  auto bound = [&](double t, double y, double v, int contacts) {
    return 3e-16 * (length + std::fabs(y)) + 2e-16 * t * std::fabs(v) * (contacts + 1);
  };
  const Exact x(model, 150.0);
  ASSERT_EQ(x.e.bounces, r.contacts);
  ASSERT_TRUE(x.e.complete);
  const ExactBounce& b = x.e.bounce[r.bounce];
  // In time: the height's bound at unit speed.
  EXPECT_NEAR(b.t_contact, r.t_contact, bound(b.t_contact, 0.0, 1.0, r.bounce));
  EXPECT_NEAR(b.v_contact, r.v_contact, 1e-12 * r.v_contact);
  EXPECT_NEAR(b.t_apex, r.t_apex, bound(b.t_apex, 0.0, 1.0, r.bounce + 1));
  EXPECT_NEAR(b.y_apex, r.y_apex, bound(b.t_apex, b.y_apex, r.v_contact, r.bounce + 1));
  for (int i = 0; i < 3; ++i) {
    int before = 0;
    while (before < x.e.bounces && x.e.bounce[before].t_contact <= r.t[i]) ++before;
    const ExactPoint p = exact_at(x.e, r.t[i]);
    EXPECT_NEAR(p.y, r.y[i], bound(r.t[i], p.y, p.v, before)) << "t " << r.t[i];
    EXPECT_NEAR(p.v, r.v[i], 1e-12 * std::fabs(r.v[i])) << "t " << r.t[i];
  }
}

INSTANTIATE_TEST_SUITE_P(
    Balls, AgainstTheReference,
    ::testing::Values(
        // The program's ball from 10 m: 57 contacts in 150 s, the 33rd and the last checked.
        ReferenceSet{"FromTenMetres",
                     params_with(10.0, -9.81, 1.225, 0.47),
                     57,
                     32,
                     88.43211869004802244,
                     12.744759661230114240,
                     89.72899246532914198,
                     8.256895618961086099,
                     {0.5, 85.8, 149.9},
                     {8.773910290354730407, 0.3833172145626210243, 7.024317518896573398},
                     {-4.903717811250366457, -12.48247407797723731, 2.440774343447479698}},
        // On Mars: g = -3.71 m/s^2, air of 0.020 kg/m^3; a drag length of 1.9e5 m.
        ReferenceSet{"OnMars",
                     params_with(10000.0, -3.71, 0.020, 0.47),
                     1,
                     0,
                     74.06299325994127372,
                     265.4365545429689085,
                     143.3755141798494060,
                     9053.621071484239299,
                     {30.0, 85.8, 150.0},
                     {8335.329403566226813, 2837.435589465336838, 8972.228132247967983},
                     {-110.6575677645848895, 218.2987109881670490, -24.56987948304159869}},
        // Almost no drag: c_w = 1.5e-4, a drag length of 9.8e6 m, next to the least
        // coefficient sim/validation.h allows for this ball.
        ReferenceSet{"LowDrag",
                     params_with(10000.0, -9.81, 1.225, 1.5e-4),
                     2,
                     1,
                     135.3727304526084221,
                     442.2679100786665089,
                     180.4255548349065136,
                     9959.332710695640771,
                     {30.0, 45.0, 150.0},
                     {5586.162967540927669, 70.73026550043775065, 5418.001907596497030},
                     {-294.2116149473464826, -441.1518347642286452, 298.5669603123223643}}),
    [](const ::testing::TestParamInfo<ReferenceSet>& info) { return info.param.name; });

// With a coefficient of restitution: the rest time and heights before it against
// tools/exact_reference.py --restitution E V_TERM -9.81 10 100 T..., the series in 60
// digits contact by contact down to flights of 1e-20 s, from the doubles v_term of each
// ball (C's %a: 0x1.5e4129cfd4a6fp+7, 0x1.17948c64ffe0ap+3, 0x1.3257a73ad7096p+13) and
// e; the times at a quarter, 0.6 and 0.95 of the rest time. The bound is the one above,
// the contact count that of the double series, and in time the height's bound at unit
// speed, set before the figures were made.
struct RestSet {
  int ball;  // of rest_balls
  const char* name;
  double e;
  double t_rest;  // s
  double t[3];    // s
  double y[3];    // m
};

// The program's ball, a table-tennis ball and the program's with little drag, from 10 m.
BallParams rest_ball(int ball, double e) {
  BallParams p = params_with(10.0, -9.81, 1.225, ball == 2 ? 1.5e-4 : 0.47);
  if (ball == 1) {
    p.r = 0.02;
    p.rho_ball = 84.0;
  }
  p.restitution = e;
  return p;
}

void PrintTo(const RestSet& s, std::ostream* os) { *os << s.name; }

class RestAgainstTheReference : public ::testing::TestWithParam<RestSet> {};

TEST_P(RestAgainstTheReference, HoldsTheRestTimeAndTheHeightsBeforeIt) {
  const RestSet& r = GetParam();
  const BallModel model = derive_model(rest_ball(r.ball, r.e), TimeGrid{});
  const double length = model.v_term * model.v_term / -model.g;
  auto bound = [&](double t, double y, double v, int contacts) {
    return 3e-16 * (length + std::fabs(y)) + 2e-16 * t * std::fabs(v) * (contacts + 1);
  };
  const Exact x(model, 100.0);
  ASSERT_TRUE(x.e.complete);
  EXPECT_NEAR(x.e.t_rest, r.t_rest, bound(r.t_rest, 0.0, 1.0, x.e.bounces));
  for (int i = 0; i < 3; ++i) {
    int before = 0;
    while (before < x.e.bounces && x.e.bounce[before].t_contact <= r.t[i]) ++before;
    const ExactPoint p = exact_at(x.e, r.t[i]);
    EXPECT_NEAR(p.y, r.y[i], bound(r.t[i], p.y, p.v, before)) << "t " << r.t[i];
  }
  // At rest from then on, and every contact before it.
  EXPECT_EQ(exact_at(x.e, r.t_rest * (1.0 + 1e-12)).y, 0.0);
  EXPECT_EQ(exact_at(x.e, 100.0).v, 0.0);
  EXPECT_LT(x.e.bounce[x.e.bounces - 1].t_contact, x.e.t_rest);
}

INSTANTIATE_TEST_SUITE_P(
    Restitution, RestAgainstTheReference,
    ::testing::Values(RestSet{0,
                              "ProgramsBall_05",
                              0.5,
                              4.277784184941696568488074,
                              {1.07, 2.57, 4.06},
                              {4.387624712826697693087502, 1.587432794647538892169298,
                               0.02696999424713323246008349}},
                      RestSet{0,
                              "ProgramsBall_08",
                              0.8,
                              12.79047630925128052384684,
                              {3.2, 7.67, 12.15},
                              {4.404766772783067327555787, 1.601034781841121353197203,
                               0.01159568150171376882613754}},
                      RestSet{0,
                              "ProgramsBall_095",
                              0.95,
                              54.57059422054533518346869,
                              {13.64, 32.74, 51.84},
                              {0.3143422069125244318367371, 0.9400464587745849175719319,
                               0.02087478689153492005030666}},
                      RestSet{1,
                              "TableTennisBall_05",
                              0.5,
                              3.312734943556310818755835,
                              {0.83, 1.99, 3.15},
                              {7.020146902985615492017521, 0.692359176216408674573651,
                               0.008309636621287439530464342}},
                      RestSet{1,
                              "TableTennisBall_08",
                              0.8,
                              6.608711866455918944945041,
                              {1.65, 3.97, 6.28},
                              {0.7885874461677555583910535, 0.38965447757611458061596,
                               0.006407729246997156810842135}},
                      RestSet{1,
                              "TableTennisBall_095",
                              0.95,
                              15.56469154833221135625037,
                              {3.89, 9.34, 14.79},
                              {1.033913827809615223754223, 0.1215743396004309188494483,
                               0.0008297932448097183966367264}},
                      RestSet{2,
                              "LowDrag_05",
                              0.5,
                              4.283527529443462229054586,
                              {1.07, 2.57, 4.07},
                              {4.384266573115799260934515, 1.600490010330125498645068,
                               0.02465712229658760866192522}},
                      RestSet{2,
                              "LowDrag_08",
                              0.8,
                              12.85056875549800381934851,
                              {3.21, 7.71, 12.21},
                              {4.391634570121009371171636, 1.603482482358286189273934,
                               0.008922714492322236739441395}},
                      RestSet{2,
                              "LowDrag_095",
                              0.95,
                              55.68551262358844641439568,
                              {13.92, 33.41, 52.9},
                              {2.011403059874739383326718, 1.45764391200411752586847,
                               0.01009356222423013222247685}}),
    [](const ::testing::TestParamInfo<RestSet>& info) { return info.param.name; });

TEST(ExactTrajectory, WithLittleDragRestsWhenTheBallisticSeriesDoes) {
  // Without drag the contacts after the first, at t1 = sqrt(2 h0/|g|) with v1 = |g| t1,
  // follow flights of 2 v1 e^j/|g|: t_rest = t1 + 2 v1 e / (|g| (1 - e)), 12.8506 s for
  // e = 0.8 from 10 m. The drag shortens each flight and slows each contact by a relative
  // (v/v_term)^2 or less, which over the series is at most (v1/v_term)^2 / (1 - e^2), and
  // the first fall longer by about k h0.
  for (const double e : {0.5, 0.8, 0.95}) {
    const BallModel model = derive_model(rest_ball(2, e), TimeGrid{});
    const double g_abs = 9.81, t1 = std::sqrt(2.0 * 10.0 / g_abs), v1 = g_abs * t1;
    const double closed = t1 + 2.0 * v1 * e / (g_abs * (1.0 - e));
    if (e == 0.8) {
      EXPECT_NEAR(closed, 12.8506, 5e-5);
    }
    const double x1 = v1 / model.v_term;
    const Exact x(model, 100.0);
    EXPECT_NEAR(x.e.t_rest, closed, (closed - t1) * x1 * x1 / (1.0 - e * e) + t1 * model.k * 10.0)
        << "e " << e;
  }
  BallParams p;
  p.h0 = 10.0;
  p.restitution = 0.8;
  // The program's ball from 10 m at e = 0.8: at rest at 12.7905 s (a 50-digit model).
  EXPECT_NEAR(Exact(derive_model(p, TimeGrid{}), 30.0).e.t_rest, 12.7905, 5e-5);
}

TEST(ExactTrajectory, CountsOnlyTheContactsItResolves) {
  // A light ball from 1 m bounces more than a run may hold in 1e5 s when elastic; with
  // e = 0.8 it rests after a few hundred, and the series is never refused.
  BallParams light;
  light.h0 = 1.0;
  light.rho_ball = 10.0;
  EXPECT_EQ(check_duration(light, 1e5).param, Param::duration);
  light.restitution = 0.8;
  EXPECT_EQ(check_duration(light, 1e5).param, Param::none);
  const int n = exact_contacts(derive_ball(light), 1e5);
  EXPECT_GT(n, 50);
  EXPECT_LT(n, 1000);
  // Elastic, the trajectory never rests.
  EXPECT_EQ(Exact(make_ball_model(), 150.0).e.t_rest, HUGE_VAL);
}

// The bits of a double, so that NaN compares equal to NaN.
std::uint64_t bits(double a) {
  std::uint64_t b = 0;
  std::memcpy(&b, &a, sizeof b);
  return b;
}

TEST(ExactTrajectory, HeightAndVelocityAloneHaveExactAtsBits) {
  // The program's ball (the first fall from a half step before the start, its first
  // argument below 2^-27, a rise, an apex, a later fall), a ball that comes to rest
  // (its flights, the rest) and one whose storage was too small (NaN).
  const Exact drop(make_ball_model(), 150.0);
  const Exact resting(derive_model(rest_ball(0, 0.5), TimeGrid{}), 100.0);
  BallParams p;
  p.h0 = 10.0;
  ExactBounce storage[32];
  const ExactTrajectory cut = exact_trajectory(derive_model(p, TimeGrid{}), 150.0, storage, 32);
  struct Case {
    const ExactTrajectory& e;
    std::vector<double> t;
  };
  const Case cases[] = {
      {drop.e, {-0.0025, 0.0, 1e-10, 0.005, 20.0, 40.0, 69.0, 69.5, 70.0, 83.48, 84.0, 150.0}},
      {resting.e, {0.5, 1.4, 1.5, 2.0, 3.0, resting.e.t_rest, 10.0, 100.0}},
      {cut, {1.0, 150.0}},
  };
  // One cursor throughout, the times ascending, then descending: its piece the same, the
  // next, another, or one of another trajectory's.
  ExactCursor cursor;
  for (const Case& c : cases) {
    for (const bool descending : {false, true}) {
      for (std::size_t n = 0; n < c.t.size(); ++n) {
        const double t = c.t[descending ? c.t.size() - 1 - n : n];
        const ExactPoint both = exact_at(c.e, t);
        EXPECT_EQ(bits(exact_height(c.e, t, cursor)), bits(both.y)) << "t " << t;
        EXPECT_EQ(bits(exact_velocity(c.e, t, cursor)), bits(both.v)) << "t " << t;
      }
    }
  }
  // The times above reach every piece: both falls, a rise and the rest.
  EXPECT_LT(exact_at(drop.e, 70.0).y, exact_at(drop.e, 84.0).y);
  EXPECT_GT(exact_at(drop.e, 70.0).v, 0.0);
  EXPECT_EQ(exact_at(resting.e, 10.0).y, 0.0);
}

TEST(ExactTrajectory, RefusesStorageTooSmallRatherThanCutTheBounces) {
  // From 10 m the program's ball bounces 57 times in 150 s.
  BallParams p;
  p.h0 = 10.0;
  const BallModel model = derive_model(p, TimeGrid{});
  ASSERT_EQ(exact_contacts(model, 150.0), 57);
  ExactBounce storage[32];
  const ExactTrajectory e = exact_trajectory(model, 150.0, storage, 32);
  EXPECT_FALSE(e.complete);
  EXPECT_TRUE(std::isnan(exact_at(e, 150.0).y));
  EXPECT_TRUE(std::isnan(exact_at(e, 1.0).v));
  // Counting stops one past the most a run may hold.
  BallParams light;
  light.h0 = 1.0;
  light.rho_ball = 10.0;
  EXPECT_EQ(exact_contacts(derive_model(light, TimeGrid{}), 1e5), exact_contacts_max + 1);
}

TEST(ExactTrajectory, StaysFiniteWhereCoshWouldOverflow) {
  // A light ball of 1 cm from 10 km: v_term = 6.7 m/s and a drag length of 4.6 m, so
  // exp(h0 k) and cosh(c t) overflow a double; the fall is at terminal speed within a
  // few seconds and lands after about 1484 s, then bounces ever lower.
  BallParams p;
  p.r = 0.01;
  p.rho_ball = 100.0;
  const BallModel model = derive_model(p, TimeGrid{});
  const Exact x(model, 1500.0);
  ASSERT_TRUE(x.e.complete);
  ASSERT_GT(x.e.bounces, 1);
  const double v_term = model.v_term, inv_k = v_term * v_term / -model.g;
  // The ln cosh x = x - ln 2 of the large argument: h0 - v_term t + (ln 2)/k.
  const double t = 1000.0;
  EXPECT_NEAR(exact_at(x.e, t).y, 10000.0 - v_term * t + std::log(2.0) * inv_k, 1e-9);
  EXPECT_EQ(exact_at(x.e, t).v, -v_term);
  // The contact: acosh(e^x) = x + ln 2 with x = h0 k, so t = (h0 + ln 2 / k) / v_term.
  EXPECT_NEAR(x.e.bounce[0].t_contact, (10000.0 + std::log(2.0) * inv_k) / v_term, 1e-9);
}

}  // namespace
}  // namespace balldrop
