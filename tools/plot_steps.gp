# SPDX-License-Identifier: MIT
# Plots the step size of one adaptive run of balldrop-schemes over time, the contacts and
# apexes marked: what the controller does at a bounce. The run is a file of
#   balldrop-schemes --scheme dop853 --bounce dense --rtol 1e-9 --atol 1e-9 --out steps.csv
# (without --every: a row at each accepted step's end and at each event). Its steps are
# the times from row to row; its contacts the rows where v turns from down to up, its
# apexes those where v turns from up to down. A file whose rows are evenly spaced (a
# fixed-step run, or an adaptive one with --every) holds no step sizes of a controller:
# it is refused (tools/plot_run.gp draws it). The file does not name its scheme or
# tolerances: the title names the file and what its rows show, and LABEL when given.
#   gnuplot -c tools/plot_steps.gp [RUN] [OUT] [LABEL]
#   (defaults steps.csv, steps.png, and no label)

RUN = (ARGC >= 1) ? ARG1 : "steps.csv"
OUT = (ARGC >= 2) ? ARG2 : "steps.png"
LABEL = (ARGC >= 3) ? ARG3 : ""

# gnuplot runs a data file name that starts with "<", and an output name that starts with
# "|", as shell commands. The arguments name files only: refuse both forms.
if (RUN[1:1] eq "<") {
  print sprintf("plot_steps: %s is not a file name (a leading < would run a command)", RUN)
  exit status 1
}
if (OUT[1:1] eq "|") {
  print sprintf("plot_steps: %s is not a file name (a leading | would run a command)", OUT)
  exit status 1
}

set datafile separator comma
set datafile columnheaders

stats RUN using (column("t")) nooutput name "R"
if (!exists("R_records") || R_records < 2) {
  print sprintf("plot_steps: no rows could be read from %s; nothing plotted", RUN)
  exit status 1
}
# A run of balldrop-schemes, and whole (tools/plot_input.gp, beside this script).
script_dir(s) = (strstrt(s, "/") == 0) ? "" : \
  s[1 : strstrt(s, "/")] . script_dir(s[strstrt(s, "/") + 1 :])
PLOT_DIR = script_dir(ARG0)
INPUT = RUN
NAME = "plot_steps"
WHAT = "a run of balldrop-schemes"
HEADER = "t,y,v,y_exact,v_exact,residual"
load PLOT_DIR . "plot_input.gp"

# The steps, each row's time less the row's before: evenly spaced rows are no adaptive
# run's steps (rounding of t = n*dt moves them by far less than 1e-6 of the step).
t_prev = NaN
step(t) = (d = t - t_prev, t_prev = t, (d > 0) ? d : NaN)
stats RUN using (step(column("t"))) nooutput name "G"
if (!exists("G_records") || G_records < 1 || G_invalid > 1) {
  print sprintf("plot_steps: the t column of %s does not increase from row to row: it is " . \
                "not one run; nothing plotted", RUN)
  exit status 1
}
if (G_max - G_min <= 1e-6 * G_max) {
  print sprintf("plot_steps: the rows of %s are evenly spaced, %g s apart (a fixed-step " . \
                "run, or an adaptive one with --every): it holds no step sizes of a " . \
                "controller to draw; nothing plotted (tools/plot_run.gp draws the run)", \
                RUN, G_max)
  exit status 1
}

# The events, counted where v turns, then kept: contacts from down to up, apexes from up
# to down (at an apex's row v is 0).
v_prev = 0
nc = 0
na = 0
turn(t, v) = (v_prev < 0 && v > 0) ? (nc = nc + 1, v_prev = v, 1) : \
             (v_prev > 0 && v <= 0) ? (na = na + 1, v_prev = v, 2) : (v_prev = v, 0)
stats RUN using (turn(column("t"), column("v"))) nooutput
array contact[(nc > 0) ? nc : 1]
array apex[(na > 0) ? na : 1]
v_prev = 0
nc = 0
na = 0
mark(t, v) = (kind = turn(t, v), (kind == 1) ? (contact[nc] = t) : (kind == 2) ? (apex[na] = t) : 0)
stats RUN using (mark(column("t"), column("v"))) nooutput

# The title says what the file shows: the steps, the events, and the label given.
RUN_NAME = RUN . ((strlen(LABEL) > 0) ? " (" . LABEL . ")" : "")
STEPS = sprintf("%d steps of %.3g s to %.3g s", G_records, G_min, G_max)
SUMMARY = sprintf("%s: %s, %d contacts and %d apexes", RUN_NAME, STEPS, nc, na)

load PLOT_DIR . "plot_output.gp"
part = output_open(OUT)
if (part[1:1] eq "!") {
  print cannot_write(OUT, part[2:])
  exit status 1
}
set terminal pngcairo size 1200, 600 font ",11" noenhanced
set output part[2:]
set title sprintf("The step size over time of one adaptive run, from the doubles: %s\n" . \
                  "(its %s; dotted: its %d contacts; dashed: its %d apexes; each event cuts its " . \
                  "step,\nand the run starts again there: with the step that held it " . \
                  "(--restart carry), or by the starting rule (fresh))", RUN_NAME, STEPS, nc, na)
set xlabel "t (s)"
set ylabel "step size (s)"
set logscale y
set format y "1e%L"
set grid xtics ytics
set xrange [0 : R_max]
set xtics 10
set mxtics 2
set key inside bottom right box opaque
do for [i = 1:nc] {
  set arrow from contact[i], graph 0 to contact[i], graph 1 nohead lc rgb "#d55e00" dt 3 lw 2
}
do for [i = 1:na] {
  set arrow from apex[i], graph 0 to apex[i], graph 1 nohead lc rgb "#0072b2" dt 2 lw 1
}
# Each step drawn over the time it spans, a point at its end.
t_prev = 0
plot RUN using (column("t")):(step(column("t"))) with fsteps lw 2 lc rgb "black" \
       title "the step ending at t", \
     t_prev = 0, RUN using (column("t")):(step(column("t"))) with points pt 7 ps 0.8 \
       lc rgb "black" notitle
set output
cause = output_place(part, OUT)
if (strlen(cause) > 0) {
  print cannot_write(OUT, cause)
  exit status 1
}
print sprintf("wrote %s: %s", OUT, SUMMARY)
