# SPDX-License-Identifier: MIT
# Plots balldrop-schemes' study, three PNG files:
# - OUT_orders.png: |y - y_exact| against dt on log-log axes, at 40 s (before the first
#   contact) and at 150 s (after four bounces), one line per scheme and bounce treatment,
#   with reference slopes 1, 2 and 4;
# - OUT_work.png: the work-precision diagram, |y - y_exact| at 150 s against the
#   evaluations spent to get there;
# - OUT_errors.png: |y - y_exact| over time of one fixed-step scheme at one dt for the
#   three treatments, the exact contacts and apexes marked. Its three runs come from
#     balldrop-schemes --scheme kdk_implicit --bounce mirror --dt 0.005 --out kdk_mirror.csv
#   and the same with contact and events. A run's file names neither its scheme nor its
#   dt: the title names the three files, and the time step read off their t columns,
#   which must step evenly by the same dt over the same times (else they are refused).
#   gnuplot -c tools/plot_schemes.gp [STUDY] [RUNS] [OUT]
#   (defaults schemes.csv, kdk for kdk_mirror.csv, kdk_contact.csv, kdk_events.csv, and
#   schemes for schemes_orders.png, schemes_work.png, schemes_errors.png)

STUDY = (ARGC >= 1) ? ARG1 : "schemes.csv"
RUNS = (ARGC >= 2) ? ARG2 : "kdk"
OUT = (ARGC >= 3) ? ARG3 : "schemes"
treatments = "mirror contact events"
run_file(i) = RUNS . "_" . word(treatments, i) . ".csv"

# gnuplot runs a data file name that starts with "<", and an output name that starts with
# "|", as shell commands. The arguments name files only: refuse both forms.
if (STUDY[1:1] eq "<" || RUNS[1:1] eq "<") {
  print sprintf("plot_schemes: %s is not a file name (a leading < would run a command)", \
                (STUDY[1:1] eq "<") ? STUDY : RUNS)
  exit status 1
}
if (OUT[1:1] eq "|") {
  print sprintf("plot_schemes: %s is not a file name (a leading | would run a command)", OUT)
  exit status 1
}

set datafile separator comma
set datafile columnheaders

# Read every input once before any output is opened: a missing or empty file stops the
# script here with status 1, and no picture is written.
stats STUDY using (column("dt")) nooutput name "S"
if (!exists("S_records") || S_records < 2) {
  print sprintf("plot_schemes: no study rows could be read from %s; nothing plotted", STUDY)
  exit status 1
}
# It is balldrop-schemes' study, and whole (tools/plot_input.gp, beside this script).
script_dir(s) = (strstrt(s, "/") == 0) ? "" : \
  s[1 : strstrt(s, "/")] . script_dir(s[strstrt(s, "/") + 1 :])
# Once: ARG0 names this script only until the first load.
PLOT_DIR = script_dir(ARG0)
INPUT = STUDY
NAME = "plot_schemes"
WHAT = "balldrop-schemes' study"
HEADER = "scheme,bounce,dt,steps,evaluations,err_y_40,order_err_y_40,err_y_150," . \
         "order_err_y_150,err_y_max,t_err_y_max,t_contact,err_t_contact,residual_150," . \
         "order_residual_150,trace_residual_150,tolerance,accepted,rejected"
load PLOT_DIR . "plot_input.gp"
do for [i = 1:3] {
  undefine R_records
  stats run_file(i) using (column("t")) nooutput name "R"
  if (!exists("R_records") || R_records < 2) {
    print sprintf("plot_schemes: no rows could be read from %s; nothing plotted " . \
                  "(balldrop-schemes --scheme kdk_implicit --bounce %s --dt 0.005 --out %s)", \
                  run_file(i), word(treatments, i), run_file(i))
    exit status 1
  }
  INPUT = run_file(i)
  WHAT = "a run of balldrop-schemes"
  HEADER = "t,y,v,y_exact,v_exact,residual"
  load PLOT_DIR . "plot_input.gp"
  # Its time step, from row to row: even up to the rounding of t = n*dt (far less than
  # 1e-6 of the step), and the first run's.
  t_prev = NaN
  step(t) = (d = t - t_prev, t_prev = t, d)
  stats run_file(i) using (step(column("t"))) nooutput name "G"
  if (!(G_max - G_min <= 1e-6 * G_max && G_min > 0)) {
    print sprintf("plot_schemes: the rows of %s are not evenly spaced (%g s to %g s apart): " . \
                  "it is not a fixed-step run; nothing plotted", run_file(i), G_min, G_max)
    exit status 1
  }
  if (i == 1) {
    run_dt = G_max
    run_rows = R_records
    run_end = R_max
  }
  if (abs(G_max - run_dt) > 1e-6 * run_dt || R_records != run_rows || R_max != run_end) {
    print sprintf("plot_schemes: %s steps by %g s to %g s, %s by %g s to %g s: the three " . \
                  "runs are drawn at one time step over the same times; nothing plotted", \
                  run_file(i), G_max, R_max, run_file(1), run_dt, run_end)
    exit status 1
  }
}
# The exact contacts (v_exact turns from down to up) and apexes (from up to down), from
# the contact run's exact columns.
array contact[16]
array apex[16]
nc = 0
na = 0
v_prev = 0
mark(t, v) = (v_prev < 0 && v > 0 && nc < 16) ? (nc = nc + 1, contact[nc] = t, v_prev = v) : \
             (v_prev > 0 && v <= 0 && na < 16) ? (na = na + 1, apex[na] = t, v_prev = v) : \
             (v_prev = v)
stats run_file(2) using (mark(column("t"), column("v_exact"))) nooutput
# How far apart the three runs' heights are, row by row (their rows share their times):
# before the first exact contact (all treatments take the same steps until one crosses
# the ground), and contact from events all along.
N = int(run_rows)
array y_mirror[N]
array y_contact[N]
stats run_file(1) using (y_mirror[int($0) + 1] = column("y")) nooutput
stats run_file(2) using (y_contact[int($0) + 1] = column("y")) nooutput
t_first_contact = (nc > 0) ? contact[1] : run_end + 1
apart_before = 0
apart_contact = 0
max3(a, b, c) = (a >= b && a >= c) ? a : (b >= c) ? b : c
apart(n, t, y) = (apart_before = (t < t_first_contact) ? \
                    max3(apart_before, abs(y_mirror[n] - y), abs(y_contact[n] - y)) : apart_before, \
                  apart_contact = max3(apart_contact, abs(y_contact[n] - y), 0), 0)
stats run_file(3) using (apart(int($0) + 1, column("t"), column("y"))) nooutput

# The study's schemes, treatments and their pairs ("rk4:events"), in the order of its rows:
# a scheme added to the study is drawn without a change here.
study_schemes = ""
study_bounces = ""
study_pairs = ""
has(list, w) = strstrt(" " . list . " ", " " . w . " ") > 0
position(list, w, i) = (i > words(list)) ? 0 : (word(list, i) eq w) ? i : position(list, w, i + 1)
# The adaptive schemes' rows come last, with a tolerance (not nan): the pairs before them
# are the fixed-step ones, n_fixed of them, which alone have a time step to plot against.
n_fixed = 0
note(s, b, tol) = (has(study_schemes, s) ? 0 : (study_schemes = study_schemes . " " . s), \
              has(study_bounces, b) ? 0 : (study_bounces = study_bounces . " " . b), \
              has(study_pairs, s . ":" . b) ? 0 : (study_pairs = study_pairs . " " . s . ":" . b), \
              (tol == tol) ? 0 : (n_fixed = words(study_pairs)), \
              0)
stats STUDY using (note(strcol("scheme"), strcol("bounce"), column("tolerance"))) nooutput
# For the work diagram's title: the adaptive schemes and their tolerances, and how near
# the events' rows of Euler and kick-drift-kick come to their contact's at the same dt
# (the largest relative difference in |y - y_exact| at 150 s, and in the evaluations).
adaptive_schemes = ""
tol_min = NaN
tol_max = NaN
adaptive(s, tol) = (tol == tol) ? ( \
    has(adaptive_schemes, s) ? 0 : (adaptive_schemes = adaptive_schemes . " " . s), \
    tol_min = (tol_min == tol_min && tol_min <= tol) ? tol_min : tol, \
    tol_max = (tol_max == tol_max && tol_max >= tol) ? tol_max : tol, 0) : 0
stats STUDY using (adaptive(strcol("scheme"), column("tolerance"))) nooutput
# "a", "a and b", "a, b and c".
joined(list) = (words(list) <= 1) ? word(list, 1) : (words(list) == 2) ? \
  word(list, 1) . " and " . word(list, 2) : \
  word(list, 1) . ", " . joined(list[strstrt(list, word(list, 1)) + strlen(word(list, 1)) :])
NS = int(S_records)
array row_scheme[NS]
array row_bounce[NS]
array row_dt[NS]
array row_err[NS]
array row_evals[NS]
keep_row(n) = (row_scheme[n] = strcol("scheme"), row_bounce[n] = strcol("bounce"), \
               row_dt[n] = column("dt"), row_err[n] = abs(column("err_y_150")), \
               row_evals[n] = column("evaluations"), 0)
stats STUDY using (keep_row(int($0) + 1)) nooutput
events_pairs = 0
events_err_apart = 0
events_evals_apart = 0
do for [i = 1:NS] {
  if ((row_scheme[i] eq "euler" || row_scheme[i] eq "kdk_implicit") && row_bounce[i] eq "events") {
    do for [j = 1:NS] {
      if (row_scheme[j] eq row_scheme[i] && row_bounce[j] eq "contact" && row_dt[j] == row_dt[i]) {
        events_pairs = events_pairs + 1
        events_err_apart = max3(events_err_apart, abs(row_err[i] - row_err[j]) / row_err[j], 0)
        events_evals_apart = max3(events_evals_apart, \
                                  abs(row_evals[i] - row_evals[j]) / row_evals[j], 0)
      }
    }
  }
}
pair(i) = word(study_pairs, i)
pair_scheme(i) = pair(i)[1 : strstrt(pair(i), ":") - 1]
pair_bounce(i) = pair(i)[strstrt(pair(i), ":") + 1 :]
s_of(i) = position(study_schemes, pair_scheme(i), 1)
b_of(i) = position(study_bounces, pair_bounce(i), 1)
colour(i) = word("black #0072b2 #009e73 #d55e00 #cc79a7 #e69f00 #56b4e9 #f0e442", \
                 (s_of(i) - 1) % 8 + 1)
dash(i) = b_of(i)
# Where treatments coincide (all of them before the first contact, contact and events
# where no apex is crossed) each stays in sight: wide lines and large markers beneath,
# narrow ones and small markers on top, a filled circle, a hollow square, a triangle.
point(i) = word("7 4 9 11 13 15", (b_of(i) - 1) % 6 + 1) + 0
psize(i) = word("1.3 2.3 0.9 1 1 1", (b_of(i) - 1) % 6 + 1) + 0
lwidth(i) = word("4.5 2.5 1.2 1 1 1", (b_of(i) - 1) % 6 + 1) + 0
title_of(i) = pair_scheme(i) . " " . pair_bounce(i)
sel(i, v) = (strcol("scheme") . ":" . strcol("bounce") eq pair(i)) ? v : NaN
# A logarithmic axis has no place for 0 or NaN: such a point is left out.
pos(v) = (abs(v) > 0) ? abs(v) : NaN
# Reference slopes through one point of the study each: the coarsest located Euler,
# kick-drift-kick and RK4 runs at 40 s.
named(s, b, v) = (strcol("scheme") eq s && strcol("bounce") eq b) ? v : NaN
stats STUDY using (named("euler", "contact", column("dt"))):(pos(column("err_y_40"))) \
  nooutput name "E"
stats STUDY using (named("kdk_implicit", "contact", column("dt"))):(pos(column("err_y_40"))) \
  nooutput name "K"
stats STUDY using (named("rk4", "events", column("dt"))):(pos(column("err_y_40"))) \
  nooutput name "F"
# Each a third of the way below its point, so that it runs beside the data, not on it.
slope1(x) = E_max_y / 3 * (x / E_max_x)
slope2(x) = K_max_y / 3 * (x / K_max_x)**2
slope4(x) = F_max_y / 3 * (x / F_max_x)**4

# The three pictures are drawn in temporary files and put in place only when all three
# are whole (tools/plot_output.gp).
load PLOT_DIR . "plot_output.gp"
picture(i) = OUT . "_" . word("orders work errors", i) . ".png"
array part[3]
do for [i = 1:3] {
  part[i] = output_open(picture(i))
  if (part[i][1:1] eq "!") {
    do for [j = 1:i - 1] { dropped = output_drop(part[j]) }
    print cannot_write(picture(i), part[i][2:])
    exit status 1
  }
}

set terminal pngcairo size 1500, 700 font ",11" noenhanced
set logscale xy
set format x "%g"
set format y "1e%L"
set xtics 10
set mxtics 10
set ytics 10
set mytics 10
set grid xtics ytics
set xrange [2e-4 : 1]

set output part[1][2:]
set multiplot layout 1, 2 title \
  "The schemes on the same drop: |y - y_exact| against the time step, from the doubles\n" . \
  "(the slopes are the orders: 1 for leapfrog and Euler, 2 for kick-drift-kick, 4 for RK4)"
do for [panel = 1:2] {
  col = (panel == 1) ? "err_y_40" : "err_y_150"
  set title (panel == 1) ? "at 40 s, before the first contact: every scheme shows its order\n(its four treatments coincide: circle, square and both triangles nested)" : \
    "at 150 s, after four bounces: the order kept only with the events located\n(the contact; for RK4 the apex too)"
  set xlabel "time step dt (s)"
  set ylabel "|y - y_exact| (m)"
  set yrange [1e-10 : 1e3]
  # Both panels of one size, the key once, right of the second.
  set lmargin at screen (panel == 1) ? 0.05 : 0.47
  set rmargin at screen (panel == 1) ? 0.42 : 0.84
  if (panel == 1) { unset key } else { set key at screen 0.99, graph 1 right top box font ",10" }
  # The slopes first, beneath the data.
  plot slope1(x) with lines lw 3 lc rgb "#bbbbbb" dt 1 title "slope 1 (a third below)", \
       slope2(x) with lines lw 3 lc rgb "#bbbbbb" dt 2 title "slope 2 (a third below)", \
       slope4(x) with lines lw 3 lc rgb "#bbbbbb" dt 4 title "slope 4 (a third below)", \
       for [i = 1:n_fixed] STUDY \
         using (sel(i, column("dt"))):(pos(column(col))) with linespoints \
         lw lwidth(i) lc rgb colour(i) dt dash(i) pt point(i) ps psize(i) title title_of(i)
}
unset multiplot
unset lmargin
unset rmargin

set output part[2][2:]
set terminal pngcairo size 1200, 700 font ",11" noenhanced
set title "Work and precision at 150 s: |y - y_exact| against the evaluations spent, from the doubles\n" . \
          "(each evaluation of g - k v|v| or closed-form drag solve, root finding included" . \
          ((words(adaptive_schemes) > 0) ? sprintf("; the adaptive\nschemes %s over rtol = atol = %g .. %g", \
                                                   joined(adaptive_schemes), tol_max, tol_min) : "") . \
          (has(adaptive_schemes, "dop853") ? ", DOP853's evaluations with three of its\n" . \
                                             "interpolant, read at 40 s" : "") . \
          "; the dense treatment's triangles point down" . \
          ((events_pairs > 0) ? sprintf(";\nthe triangles of Euler's and kick-drift-kick's events " . \
                                        "lie within %.2g %% in error and %.2g %% in\nevaluations " . \
                                        "of their contact's squares", 100 * events_err_apart, \
                                        100 * events_evals_apart) : "") . ")"
set xlabel "evaluations to 150 s"
set format x "1e%L"
set ylabel "|y - y_exact| at 150 s (m)"
set xrange [1e2 : 1e6]
set yrange [1e-12 : 1e3]
set key outside right top box font ",10"
plot for [i = 1:words(study_pairs)] STUDY \
       using (sel(i, column("evaluations"))):(pos(column("err_y_150"))) with linespoints \
       lw lwidth(i) lc rgb colour(i) dt dash(i) pt point(i) ps psize(i) title title_of(i)

set output part[3][2:]
set terminal pngcairo size 1200, 600 font ",11" noenhanced
RUNS_NAMED = sprintf("%s, %s and %s at dt = %g s", run_file(1), run_file(2), run_file(3), run_dt)
set title sprintf("%s: |y - y_exact| over time, from the doubles\n" . \
                  "(dt read off their t columns; dotted: the exact contacts; dashed: the apexes)", \
                  RUNS_NAMED)
set xlabel "t (s)"
set ylabel "|y - y_exact| (m)"
unset logscale x
set format x "%g"
set xtics 10
set mxtics 2
set xrange [0 : 150]
set yrange [1e-12 : 1e2]
set key inside top left box opaque
unset arrow
do for [i = 1:nc] {
  set arrow from contact[i], graph 0 to contact[i], graph 1 nohead lc rgb "#666666" dt 3 lw 2
}
do for [i = 1:na] {
  set arrow from apex[i], graph 0 to apex[i], graph 1 nohead lc rgb "#666666" dt 2 lw 1
}
# The three runs may coincide (for kick-drift-kick at 0.005 s: one until the first
# contact, contact within 2.4e-9 m of events all along, where their errors reach 2.4e-5
# m): drawn wide to narrow, so that each shows, and the key says how near they are.
treatment_note(b) = (b == 1) ? ((apart_before == 0) ? \
                                 " (until the first contact the three are one)" : \
                                 sprintf(" (until the first contact within %.2g m of the others)", \
                                         apart_before)) : \
                    (b == 2) ? ((apart_contact == 0) ? " (beneath events: the same heights)" : \
                                 sprintf(" (beneath events: within %.2g m of it)", apart_contact)) : \
                    ""
plot for [b = 1:3] run_file(b) every 4 using "t":(pos(column("y") - column("y_exact"))) \
       with lines lw word("5 3 1.2", b) lc rgb word("#e69f00 #0072b2 #000000", b) \
       title word(treatments, b) . treatment_note(b)

set output
do for [i = 1:3] {
  cause = output_whole(part[i])
  if (strlen(cause) > 0) {
    do for [j = 1:3] { dropped = output_drop(part[j]) }
    print cannot_write(picture(i), cause)
    exit status 1
  }
}
do for [i = 1:3] {
  cause = output_place(part[i], picture(i))
  if (strlen(cause) > 0) {
    do for [j = i + 1:3] { dropped = output_drop(part[j]) }
    print cannot_write(picture(i), cause)
    exit status 1
  }
}
print sprintf("wrote %s, %s and %s: %s; mirror%s, contact%s", picture(1), picture(2), \
              picture(3), RUNS_NAMED, treatment_note(1), treatment_note(2))
