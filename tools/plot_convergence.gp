# SPDX-License-Identifier: MIT
# Plots balldrop-convergence's study: each error against the time step on log-log axes,
# with reference slopes 1 and 2 a third below the coarsest run's drag error. A first-order
# error falls along slope 1 as dt is halved; the drag-free twin's is rounding only.
#   gnuplot -c tools/plot_convergence.gp [STUDY] [OUT]   (defaults convergence.csv and convergence.png)

STUDY = (ARGC >= 1) ? ARG1 : "convergence.csv"
OUT = (ARGC >= 2) ? ARG2 : "convergence.png"

# gnuplot runs a data file name that starts with "<", and an output name that starts with
# "|", as shell commands. The arguments name files only: refuse both forms.
if (STUDY[1:1] eq "<") {
  print sprintf("plot_convergence: %s is not a file name (a leading < would run a command)", STUDY)
  exit status 1
}
if (OUT[1:1] eq "|") {
  print sprintf("plot_convergence: %s is not a file name (a leading | would run a command)", OUT)
  exit status 1
}

set datafile separator comma
set datafile columnheaders

# Read the study once before the output is opened: a missing or empty file stops the
# script here with status 1, and no picture is written.
stats STUDY using (column("dt")):(abs(column("err_y_40"))) nooutput name "S"
if (!exists("S_records") || S_records < 2) {
  print sprintf("plot_convergence: no study rows could be read from %s; nothing plotted", STUDY)
  exit status 1
}
# It is balldrop-convergence's study, and whole (tools/plot_input.gp, beside this script).
script_dir(s) = (strstrt(s, "/") == 0) ? "" : \
  s[1 : strstrt(s, "/")] . script_dir(s[strstrt(s, "/") + 1 :])
# Once: ARG0 names this script only until the first load.
PLOT_DIR = script_dir(ARG0)
INPUT = STUDY
NAME = "plot_convergence"
WHAT = "balldrop-convergence's study"
HEADER = "dt,steps,err_y_40,order_err_y_40,err_y_max,t_err_y_max,order_err_y_max," . \
         "err_nodrag_40,order_err_nodrag_40,residual_40,order_residual_40"
load PLOT_DIR . "plot_input.gp"
# The coarsest run (the largest dt) anchors the reference slopes.
dt0 = S_max_x
e0 = S_max_y

# The picture is drawn in a temporary file and put in OUT's place whole
# (tools/plot_output.gp).
load PLOT_DIR . "plot_output.gp"
part = output_open(OUT)
if (part[1:1] eq "!") {
  print cannot_write(OUT, part[2:])
  exit status 1
}
set terminal pngcairo size 1000, 750 font ",11" noenhanced
set output part[2:]

set title "Convergence of the leapfrog drop: |error| against the time step dt\n" . \
          "(the drag is taken half a step old: first order; the twin is exact up to rounding)"
set logscale xy
set format y "1e%L"
# Every decade labelled, on both axes.
set xtics 10
set ytics 10
set mxtics 10
set mytics 10
set xlabel "time step dt (s)"
set ylabel "|error| (m; the residual as a fraction of the start energy)"
set grid
set key at graph 0.98, graph 0.45 right top box opaque
set xrange [S_min_x / 1.5 : S_max_x * 1.5]

# A logarithmic axis has no place for 0: an error that is exactly 0 is left out.
pos(v) = (abs(v) > 0) ? abs(v) : NaN

# The reference slopes first, beneath the data, a third below the coarsest run's error so
# that they run beside its line rather than on it.
plot e0 / 3 * (x / dt0) with lines lw 3 lc rgb "#bbbbbb" dt 1 title "slope 1 (a third below)", \
     e0 / 3 * (x / dt0)**2 with lines lw 3 lc rgb "#bbbbbb" dt 2 title "slope 2 (a third below)", \
     STUDY using "dt":(pos(column("err_y_40"))) with linespoints lw 2 pt 7 \
       title "drag ball: y - y_exact at 40 s", \
     "" using "dt":(pos(column("err_y_max"))) with linespoints lw 2 pt 5 \
       title "drag ball: largest before contact", \
     "" using "dt":(pos(column("residual_40"))) with linespoints lw 2 pt 9 \
       title "energy-budget residual at 40 s", \
     "" using "dt":(pos(column("err_nodrag_40"))) with linespoints lw 2 pt 13 \
       title "twin: y_nodrag - closed form at 40 s"

set output
cause = output_place(part, OUT)
if (strlen(cause) > 0) {
  print cannot_write(OUT, cause)
  exit status 1
}
print sprintf("wrote %s", OUT)
