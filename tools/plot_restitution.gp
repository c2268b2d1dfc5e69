# SPDX-License-Identifier: MIT
# Draws a ball that comes to rest, from balldrop-schemes' files, in three panels:
#   (a) the exact height, its contacts piling up toward the rest time, and the runs
#       beside it, each a one-run file of the same drop, such as
#         balldrop-schemes --scheme rk4 --bounce events --dt 0.01 \
#           --restitution 0.8 --h0 10 --until 30 --out rk4_events.csv
#   (b) the rest time's error against dt of each fixed-step scheme and treatment of the
#       restitution study (balldrop-schemes --restitution-study, restitution.csv);
#   (c) one run with --rest none (NONE) beside the same run with the rule (RULE).
# The exact height is the first run's y_exact, the exact rest time the study's (t_rest
# minus err_t_rest). The files name neither their scheme nor their step: the key names
# each file, how its rows are spaced (read off its t column) and what it does at the end.
#   gnuplot -c tools/plot_restitution.gp [STUDY] [OUT] [NONE] [RULE] [RUN ...]
#   (defaults restitution.csv, restitution.png, rest_none.csv, rest_rule.csv and, without
#   a RUN, RULE as the one run of (a); at most five runs)

STUDY = (ARGC >= 1) ? ARG1 : "restitution.csv"
OUT = (ARGC >= 2) ? ARG2 : "restitution.png"
NONE = (ARGC >= 3) ? ARG3 : "rest_none.csv"
RULE = (ARGC >= 4) ? ARG4 : "rest_rule.csv"
NRUNS = (ARGC >= 5) ? ARGC - 4 : 1
array RUNS[NRUNS]
if (ARGC < 5) { RUNS[1] = RULE }
if (ARGC >= 5) { RUNS[1] = ARG5 }
if (ARGC >= 6) { RUNS[2] = ARG6 }
if (ARGC >= 7) { RUNS[3] = ARG7 }
if (ARGC >= 8) { RUNS[4] = ARG8 }
if (ARGC >= 9) { RUNS[5] = ARG9 }

# gnuplot runs a data file name that starts with "<", and an output name that starts with
# "|", as shell commands. The arguments name files only: refuse both forms.
not_a_name(f) = sprintf("plot_restitution: %s is not a file name (a leading < would run " . \
                        "a command)", f)
do for [f in "STUDY NONE RULE"] {
  if (value(f)[1:1] eq "<") { print not_a_name(value(f)); exit status 1 }
}
do for [i = 1:NRUNS] {
  if (RUNS[i][1:1] eq "<") { print not_a_name(RUNS[i]); exit status 1 }
}
if (OUT[1:1] eq "|") {
  print sprintf("plot_restitution: %s is not a file name (a leading | would run a command)", OUT)
  exit status 1
}

set datafile separator comma
set datafile columnheaders

# Each file read once before any output is opened: a missing or empty file stops the
# script here with status 1, and no picture is written; then its header and its lines
# (tools/plot_input.gp, beside this script).
script_dir(s) = (strstrt(s, "/") == 0) ? "" : \
  s[1 : strstrt(s, "/")] . script_dir(s[strstrt(s, "/") + 1 :])
# Once: ARG0 names this script only until the first load.
PLOT_DIR = script_dir(ARG0)
NAME = "plot_restitution"
stats STUDY using (0) nooutput name "S"
if (!exists("S_records") || S_records < 1) {
  print sprintf("plot_restitution: no study rows could be read from %s; nothing plotted", STUDY)
  exit status 1
}
INPUT = STUDY
WHAT = "balldrop-schemes' restitution study"
HEADER = "scheme,bounce,dt,tolerance,evaluations,t_rest,err_t_rest,order_err_t_rest," . \
         "err_y_5,y_end"
load PLOT_DIR . "plot_input.gp"

# The exact rest time: t_rest - err_t_rest of the study's rows that rest, the same double
# in each (t_rest and the exact time lie within a factor 2, so their difference is exact).
stats STUDY using (column("t_rest") - column("err_t_rest")) nooutput name "X"
if (!exists("X_records") || X_records < 1) {
  print sprintf("plot_restitution: no row of %s rests: it has no rest time; nothing plotted", \
                STUDY)
  exit status 1
}
t_exact = X_min

# The runs: the runs of (a), NONE and RULE, each whole and a run of the study's drop. A
# run of another drop is refused: its exact height moves after the study's rest time, or
# rests before it, or it starts at another height than the first run.
NALL = NRUNS + 2
array ALL[NALL]
do for [i = 1:NRUNS] { ALL[i] = RUNS[i] }
ALL[NRUNS + 1] = NONE
ALL[NRUNS + 2] = RULE
array H0[NALL]
array ROWS[NALL]
WHAT = "a run of balldrop-schemes"
HEADER = "t,y,v,y_exact,v_exact,residual"
do for [i = 1:NALL] {
  R_records = 0
  stats ALL[i] using (0) nooutput name "R"
  if (R_records < 2) {
    print sprintf("plot_restitution: no rows could be read from %s; nothing plotted", ALL[i])
    exit status 1
  }
  ROWS[i] = R_records
  INPUT = ALL[i]
  load PLOT_DIR . "plot_input.gp"
  stats ALL[i] every ::0::0 using (column("y")) nooutput name "F"
  H0[i] = F_max
  # The first row that moves after the study's rest time, and the first at rest before.
  moving(t) = (column("y_exact") != 0 || column("v_exact") != 0)
  late = NaN
  early = NaN
  seen(t) = (t > t_exact + 1e-9 && moving(t) && late != late) ? (late = t) : \
            (t < t_exact - 1e-6 && !moving(t) && early != early) ? (early = t) : 0
  stats ALL[i] using (seen(column("t")), 0) nooutput
  if (late == late) {
    print sprintf("plot_restitution: %s is not a run of the study's drop: its exact height " . \
                  "still moves at t = %g s, after the study's rest time %.17g s; nothing plotted", \
                  ALL[i], late, t_exact)
    exit status 1
  }
  if (early == early) {
    print sprintf("plot_restitution: %s is not a run of the study's drop: its exact height " . \
                  "rests at t = %g s, before the study's rest time %.17g s; nothing plotted", \
                  ALL[i], early, t_exact)
    exit status 1
  }
  if (H0[i] != H0[1]) {
    print sprintf("plot_restitution: %s starts at %.15g m, %s at %.15g m: not the same drop; " . \
                  "nothing plotted", ALL[i], H0[i], ALL[1], H0[1])
    exit status 1
  }
}

# What each run's rows say: their spacing, when the run rests (the first row of the rows
# at y = 0 and v = 0 that end the file), its end and its lowest height.
array SPACING[NALL]
array EVEN[NALL]
array REST[NALL]
array Y_END[NALL]
array Y_LOW[NALL]
array T_END[NALL]
do for [i = 1:NALL] {
  # An adaptive run may write two rows at one time (an event at a step's end): t must
  # not fall.
  t_prev = NaN
  falls = 0
  gap(t) = (d = t - t_prev, t_prev = t, (d < 0) ? (falls = falls + 1, NaN) : (d > 0) ? d : NaN)
  stats ALL[i] using (gap(column("t"))) nooutput name "G"
  if (falls > 0) {
    print sprintf("plot_restitution: the t column of %s falls from row to row: it is not " . \
                  "one run; nothing plotted", ALL[i])
    exit status 1
  }
  even = (G_max - G_min <= 1e-6 * G_max)
  # An adaptive run's rows are few and uneven: drawn as points, not as chords.
  EVEN[i] = even
  SPACING[i] = even ? sprintf("%d rows every %g s", ROWS[i], G_max) : \
    sprintf("%d rows %.3g s to %.3g s apart", ROWS[i], G_min, G_max)
  rest_t = NaN
  rest_at(t, y, v) = (y == 0 && v == 0) ? ((rest_t == rest_t) ? 0 : (rest_t = t)) : \
    (rest_t = NaN)
  stats ALL[i] using (rest_at(column("t"), column("y"), column("v")), 0) nooutput
  REST[i] = rest_t
  stats ALL[i] using "t":"y" nooutput name "E"
  Y_LOW[i] = E_min_y
  T_END[i] = E_max_x
  stats ALL[i] every ::(E_records - 1) using "y" nooutput name "L"
  Y_END[i] = L_max
}
ends(i) = (REST[i] == REST[i]) ? sprintf("at rest from its row at %g s", REST[i]) : \
  (Y_END[i] < 0) ? sprintf("never rests: sinks to %.6g m by %g s", Y_END[i], T_END[i]) : \
  sprintf("never rests: %.3g m at %g s, lowest %.3g m", Y_END[i], T_END[i], Y_LOW[i])
key_of(i) = sprintf("%s: %s, %s", ALL[i], SPACING[i], ends(i))

# The exact contacts in the first run's rows: where v_exact turns from down to up.
v_prev = 0
nc = 0
turn(v) = (v_prev < 0 && v > 0) ? (nc = nc + 1, v_prev = v, 1) : (v_prev = v, 0)
stats RUNS[1] using (turn(column("v_exact"))) nooutput
array contact_t[(nc > 0) ? nc : 1]
v_prev = 0
nc = 0
mark(t, v) = turn(v) ? (contact_t[nc] = t) : 0
stats RUNS[1] using (mark(column("t"), column("v_exact"))) nooutput
last_contact = (nc > 0) ? contact_t[nc] : NaN

# The study's fixed-step curves: each scheme and treatment with a row that rests; the
# others named in the title as never resting. Its order column gives each curve's range.
schemes = "euler kdk_implicit rk4"
bounces = "mirror contact events dense"
sel(s, b, v) = (strcol("scheme") eq s && strcol("bounce") eq b && column("dt") == column("dt")) \
  ? v : NaN
curves = ""
never = ""
curve_keys = ""
# Per scheme and treatment: its rows, those that rest, their least and largest error and
# order (counted over every row, so that no pass finds no point).
count(s, b, v) = (strcol("scheme") eq s && strcol("bounce") eq b && column("dt") == column("dt"))\
  ? (rows = rows + 1, (v == v) ? (n = n + 1, lo = (v < lo) ? v : lo, hi = (v > hi) ? v : hi) : 0,\
     0) : 0
order(s, b, v) = (strcol("scheme") eq s && strcol("bounce") eq b && v == v) ? \
  (no = no + 1, olo = (v < olo) ? v : olo, ohi = (v > ohi) ? v : ohi, 0) : 0
do for [s in schemes] {
  do for [b in bounces] {
    rows = 0
    n = 0
    lo = 1e300
    hi = -1e300
    no = 0
    olo = 1e300
    ohi = -1e300
    stats STUDY using (count(s, b, column("err_t_rest")) + \
                       order(s, b, column("order_err_t_rest"))) nooutput
    if (rows > 0 && n == 0) {
      never = never . ((strlen(never) > 0) ? ", " : "") . s . " " . b
    }
    if (n > 0) {
      curves = curves . s . ":" . b . " "
      sign = (hi < 0) ? "early" : (lo > 0) ? "late" : "early and late"
      orders = (no > 0) ? sprintf(", order %.1f to %.1f", olo, ohi) : ""
      curve_keys = curve_keys . sprintf("%s %s (%s%s)", s, b, sign, orders) . "|"
    }
  }
}
ncurves = words(curves)
if (ncurves == 0) {
  print sprintf("plot_restitution: no fixed-step row of %s rests; nothing plotted", STUDY)
  exit status 1
}
curve_s(i) = word(curves, i)[1 : strstrt(word(curves, i), ":") - 1]
curve_b(i) = word(curves, i)[strstrt(word(curves, i), ":") + 1 :]
key_at(s, i) = (i == 1) ? s[1 : strstrt(s, "|") - 1] : key_at(s[strstrt(s, "|") + 1 :], i - 1)

SUMMARY = sprintf("the exact rest time %.17g s (%s), %d exact contacts in %s's rows, the last " . \
                  "at %g s; %d fixed-step curves of the rest time's error", t_exact, STUDY, nc, \
                  RUNS[1], last_contact, ncurves)

# The picture is drawn in a temporary file and put in OUT's place whole
# (tools/plot_output.gp).
load PLOT_DIR . "plot_output.gp"
part = output_open(OUT)
if (part[1:1] eq "!") {
  print cannot_write(OUT, part[2:])
  exit status 1
}
set terminal pngcairo size 1300, 1650 font ",11" noenhanced
set output part[2:]
colours = "#000000 #0072b2 #d55e00 #009e73 #cc79a7"
set multiplot layout 3, 1 title sprintf("A ball that comes to rest, from balldrop-schemes' " . \
  "doubles: the exact rest time %.17g s (%s)", t_exact, STUDY)
set grid xtics ytics
set lmargin 12
set rmargin 4

# (a) The exact height over the runs' time, its contacts and its rest time marked.
set title sprintf("The exact height (from %s) and %d runs beside it: %d exact contacts in " . \
  "its rows (dotted), the last at %g s, then at rest from %.6f s (dashed)", RUNS[1], NRUNS, \
  nc, last_contact, t_exact)
set xlabel "t (s)"
set ylabel "height (m)"
set xrange [0 : t_exact + 0.1 * t_exact]
set key inside top right box opaque font ",10"
do for [i = 1:nc] {
  set arrow from contact_t[i], graph 0 to contact_t[i], graph 0.06 nohead lc rgb "#d55e00" lw 1
}
set arrow from t_exact, graph 0 to t_exact, graph 1 nohead lc rgb "#d55e00" dt 2 lw 2
plot RUNS[1] using "t":"y_exact" with lines lw 6 lc rgb "#e69f00" title "y_exact", \
     for [i = 1:NRUNS] RUNS[i] using "t":(EVEN[i] ? column("y") : NaN) with lines lw 1.5 \
       dt i lc rgb word(colours, (i - 1) % 5 + 1) title (EVEN[i] ? key_of(i) : ""), \
     for [i = 1:NRUNS] RUNS[i] using "t":(EVEN[i] ? NaN : column("y")) with points pt 7 \
       ps 0.5 lc rgb word(colours, (i - 1) % 5 + 1) title (EVEN[i] ? "" : key_of(i))
unset arrow

# (b) |t_rest - t_rest exact| against dt, log-log, from the study.
set title sprintf("The rest time's error of the study's fixed-step runs, |t_rest - %.6f s|, " . \
  "against dt%s", t_exact, (strlen(never) > 0) ? "\n(never resting: " . never . ")" : "")
set xlabel "dt (s)"
set ylabel "|t_rest - t_rest exact| (s)"
set logscale xy
set format x "%g"
set format y "1e%L"
set autoscale x
set key inside center left box opaque font ",10"
pos(v) = (abs(v) > 0) ? abs(v) : NaN
array PT[ncurves]
array DT[ncurves]
array LC[ncurves]
do for [i = 1:ncurves] {
  PT[i] = (curve_s(i) eq "rk4") ? 7 : 5
  DT[i] = (curve_b(i) eq "contact") ? 1 : (curve_b(i) eq "events") ? 2 : \
    (curve_b(i) eq "dense") ? 3 : 4
  LC[i] = word(colours, (curve_s(i) eq "rk4") ? 3 : (curve_s(i) eq "euler") ? 4 : 2)
}
plot for [i = 1:ncurves] STUDY using "dt":(pos(sel(curve_s(i), curve_b(i), \
       column("err_t_rest")))) with linespoints lw 2 pt PT[i] ps 1.2 dt DT[i] lc rgb LC[i] \
       title key_at(curve_keys, i)
unset logscale

# (c) NONE beside RULE, around the rest time: the ground at 0, the heights near it.
top = 0
highest(t, y) = (t > t_exact - 2 && y > top) ? (top = y) : 0
stats RULE using (highest(column("t"), column("y")), 0) nooutput
top = (top > 0) ? top : 1
set title sprintf("%s with --rest none beside %s with the rule, around the rest time " . \
  "(dashed): %s", NONE, RULE, ends(NRUNS + 1))
set xlabel "t (s)"
set ylabel "height (m)"
set format x "%g"
set format y "%g"
set xrange [t_exact - 2 : t_exact + 1]
set yrange [-top : 1.2 * top]
set key inside top right box opaque font ",10"
set arrow from t_exact, graph 0 to t_exact, graph 1 nohead lc rgb "#d55e00" dt 2 lw 2
plot 0 with lines lw 1 lc rgb "#999999" notitle, \
     RULE using "t":"y" with lines lw 4 lc rgb "#009e73" title key_of(NRUNS + 2), \
     NONE using "t":"y" with lines lw 1.5 lc rgb "#d55e00" title key_of(NRUNS + 1)

unset multiplot
set output
cause = output_place(part, OUT)
if (strlen(cause) > 0) {
  print cannot_write(OUT, cause)
  exit status 1
}
print sprintf("wrote %s: %s", OUT, SUMMARY)
