# SPDX-License-Identifier: MIT
# Plots balldrop-schemes' study, three PNG files:
# - OUT_orders.png: |y - y_exact| against dt on log-log axes, at 40 s (before the first
#   contact) and at 150 s (after four bounces), one line per scheme and bounce treatment,
#   with reference slopes 1, 2 and 4;
# - OUT_work.png: the work-precision diagram, |y - y_exact| at 150 s against the
#   evaluations spent to get there;
# - OUT_errors.png: |y - y_exact| over time of kick-drift-kick at one dt for the three
#   treatments, the exact contacts and apexes marked. Its three runs come from
#     balldrop-schemes --scheme kdk_implicit --bounce mirror --dt 0.005 --out kdk_mirror.csv
#   and the same with contact and events.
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
R_dt = 0
stats run_file(2) every ::1::1 using (R_dt = column("t")) nooutput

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
          "(each evaluation of g - k v|v| or closed-form drag solve, root finding included; the adaptive\n" . \
          "schemes dopri5 and dop853 over rtol = atol = 1e-3 .. 1e-13, DOP853's evaluations with three of its\n" . \
          "interpolant, read at 40 s; the dense treatment's triangles point down;\n" . \
          "the triangles of Euler's and kick-drift-kick's events lie within 0.05 % in error and 0.16 % in\n" . \
          "evaluations of their contact's squares)"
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
set title sprintf("Kick-drift-kick at dt = %g s: |y - y_exact| over time, from the doubles " . \
                  "(dotted: the exact contacts; dashed: the apexes)", R_dt)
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
# Until the first contact the three runs are one; contact and events stay within 2.4e-9 m
# of each other all along (their errors reach 2.2e-5 m): drawn wide to narrow, so that
# each shows, and the key says so.
treatment_note(b) = (b == 1) ? " (until the first contact the three are one)" : \
                    (b == 2) ? " (beneath events: within 2.4e-9 m of it)" : ""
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
print sprintf("wrote %s_orders.png, %s_work.png and %s_errors.png", OUT, OUT, OUT)
