# SPDX-License-Identifier: MIT
# Plots one run of balldrop-schemes, the file of
#   balldrop-schemes --scheme rk4 --bounce events --dt 0.01 --out run.csv
# (any scheme and treatment, fixed-step or adaptive, with or without --every), in two
# panels over the same time axis: the height and the exact height, and the error
# |y - y_exact| on a logarithmic axis. Its contacts are the rows where v turns from down
# to up, its apexes those where v turns from up to down, each marked where it is found:
# at a located event's own row, else at the first row after it. The file names neither
# its scheme nor its time step: the title names the file, how its rows are spaced (read
# off its t column) and LABEL when given ("rk4 events, dt = 0.01 s").
#   gnuplot -c tools/plot_run.gp [RUN] [OUT] [LABEL]
#   (defaults trajectory.csv, the program's own default, run.png, and no label)

RUN = (ARGC >= 1) ? ARG1 : "trajectory.csv"
OUT = (ARGC >= 2) ? ARG2 : "run.png"
LABEL = (ARGC >= 3) ? ARG3 : ""

# gnuplot runs a data file name that starts with "<", and an output name that starts with
# "|", as shell commands. The arguments name files only: refuse both forms.
if (RUN[1:1] eq "<") {
  print sprintf("plot_run: %s is not a file name (a leading < would run a command)", RUN)
  exit status 1
}
if (OUT[1:1] eq "|") {
  print sprintf("plot_run: %s is not a file name (a leading | would run a command)", OUT)
  exit status 1
}

set datafile separator comma
set datafile columnheaders

# Read the file once before any output is opened: a missing or empty file stops the
# script here with status 1, and no picture is written. Its rows are counted whatever its
# columns, so that another program's file is named as such below.
stats RUN using (0) nooutput name "R"
if (!exists("R_records") || R_records < 2) {
  print sprintf("plot_run: no rows could be read from %s; nothing plotted", RUN)
  exit status 1
}
# A run of balldrop-schemes, and whole (tools/plot_input.gp, beside this script).
script_dir(s) = (strstrt(s, "/") == 0) ? "" : \
  s[1 : strstrt(s, "/")] . script_dir(s[strstrt(s, "/") + 1 :])
# Once: ARG0 names this script only until the first load.
PLOT_DIR = script_dir(ARG0)
INPUT = RUN
NAME = "plot_run"
WHAT = "a run of balldrop-schemes"
HEADER = "t,y,v,y_exact,v_exact,residual"
load PLOT_DIR . "plot_input.gp"
stats RUN using (column("t")) nooutput name "R"

# The spacing of the rows: even (a fixed-step run's dt, or an adaptive run's --every: t
# = n*dt rounded moves them by far less than 1e-6 of the step), or the adaptive run's own
# steps and events. Times that go back are no run; an adaptive run may give two rows at
# one time (a step that ends at an event, and the state after it).
t_prev = NaN
back = 0
gap(t) = (d = t - t_prev, t_prev = t, back = back + (d < 0 ? 1 : 0), (d > 0) ? d : NaN)
stats RUN using (gap(column("t"))) nooutput name "G"
if (!exists("G_records") || G_records < 1 || back > 0) {
  print sprintf("plot_run: the t column of %s goes back from row to row: it is " . \
                "not one run; nothing plotted", RUN)
  exit status 1
}
even = (G_max - G_min <= 1e-6 * G_max)
# An adaptive run's rows are few and uneven: each drawn as a point on its lines.
ROWS_STYLE = even ? "lines" : "linespoints pt 7 ps 0.6"
SPACING = even ? sprintf("%d rows every %g s", R_records, G_max) : \
  sprintf("%d rows %.3g s to %.3g s apart", R_records, G_min, G_max)

# The events, counted where v turns, then kept with their heights.
v_prev = 0
nc = 0
na = 0
turn(v) = (v_prev < 0 && v > 0) ? (nc = nc + 1, v_prev = v, 1) : \
          (v_prev > 0 && v <= 0) ? (na = na + 1, v_prev = v, 2) : (v_prev = v, 0)
stats RUN using (turn(column("v"))) nooutput
array contact_t[(nc > 0) ? nc : 1]
array contact_y[(nc > 0) ? nc : 1]
array apex_t[(na > 0) ? na : 1]
array apex_y[(na > 0) ? na : 1]
v_prev = 0
nc = 0
na = 0
# In the same pass the largest error and the first time it is reached.
err(y, y_exact) = abs(y - y_exact)
err_max = 0
err_t = 0
mark(t, y, v, e) = (kind = turn(v), \
                    (e > err_max) ? (err_max = e, err_t = t) : 0, \
                    (kind == 1) ? (contact_t[nc] = t, contact_y[nc] = y) : \
                    (kind == 2) ? (apex_t[na] = t, apex_y[na] = y) : 0)
stats RUN using (mark(column("t"), column("y"), column("v"), \
                      err(column("y"), column("y_exact")))) nooutput
# A logarithmic axis has no place for 0: such a point is left out of the panel.
pos(v) = (v > 0) ? v : NaN

RUN_NAME = RUN . ((strlen(LABEL) > 0) ? " (" . LABEL . ")" : "")
SUMMARY = sprintf("%s: %s, %d contacts and %d apexes, largest |y - y_exact| %.3g m at t = %g s", \
                  RUN_NAME, SPACING, nc, na, err_max, err_t)

# The picture is drawn in a temporary file and put in OUT's place whole
# (tools/plot_output.gp).
load PLOT_DIR . "plot_output.gp"
part = output_open(OUT)
if (part[1:1] eq "!") {
  print cannot_write(OUT, part[2:])
  exit status 1
}
set terminal pngcairo size 1200, 1000 font ",11" noenhanced
set output part[2:]

set multiplot layout 2, 1 title sprintf("One run of balldrop-schemes, from the doubles: %s\n" . \
  "(%s; where v turns: dotted, its %d contacts, dashed, its %d apexes)", RUN_NAME, SPACING, nc, na)
set grid xtics ytics
set xrange [R_min : R_max]
set xlabel "t (s)"
set lmargin 12
set rmargin 4
do for [i = 1:nc] {
  set arrow from contact_t[i], graph 0 to contact_t[i], graph 1 nohead lc rgb "#d55e00" dt 3 lw 2
}
do for [i = 1:na] {
  set arrow from apex_t[i], graph 0 to apex_t[i], graph 1 nohead lc rgb "#0072b2" dt 2 lw 1
}

set title "The height of the run and the exact height (circles: its contacts; diamonds: its apexes)"
set ylabel "height (m)"
# Enough digits for the heights of a short run, which differ in their last ones.
set format y "%.10g"
set key inside top right box opaque
do for [i = 1:nc] {
  set label "" at contact_t[i], contact_y[i] point pt 7 ps 1.3 lc rgb "#d55e00" front
}
do for [i = 1:na] {
  set label "" at apex_t[i], apex_y[i] point pt 13 ps 1.6 lc rgb "#0072b2" front
}
# The exact height wide beneath, the run's narrow on top: where they agree both show.
plot RUN using "t":"y_exact" with lines lw 5 lc rgb "#e69f00" title "y_exact", \
     "" using "t":"y" with @ROWS_STYLE lw 1.5 lc rgb "black" title "y (the run)"
unset label

set ylabel "|y - y_exact| (m)"
set logscale y
set format y "1e%L"
set key inside bottom right box opaque
if (err_max > 0) {
  set title sprintf("The error of the run: |y - y_exact|, largest %.3g m at t = %g s " . \
                    "(an error of exactly 0 is left out)", err_max, err_t)
  plot RUN using "t":(pos(err(column("y"), column("y_exact")))) with @ROWS_STYLE lw 1.5 \
         lc rgb "black" title "|y - y_exact|"
} else {
  # Nothing to draw on a logarithmic axis: the panel says so.
  set title "The error of the run: |y - y_exact| is 0 at every row"
  set yrange [1e-16 : 1]
  unset key
  plot 1e-300 notitle
}

unset multiplot
set output
cause = output_place(part, OUT)
if (strlen(cause) > 0) {
  print cannot_write(OUT, cause)
  exit status 1
}
print sprintf("wrote %s: %s", OUT, SUMMARY)
