# SPDX-License-Identifier: MIT
# Draws the work-precision diagram of balldrop's adaptive pairs and their peers from
# tools/peers.py's peers.csv: |y - y_exact| at 150 s against the evaluations (left) and
# against the least wall time of a whole run (right), one line per solver and setup over
# rtol = atol = 10^(-3 - j/4), j = 0 .. 44. The peers are drawn in two setups, as their
# users write them (dashed, hollow squares) and in balldrop's (solid, filled circles),
# each solver in one colour; balldrop's pairs, in their own setup, in black and grey.
#   gnuplot -c tools/plot_peers.gp [PEERS] [OUT]
#   (defaults docs/peers.csv and docs/peers_work.png)

PEERS = (ARGC >= 1) ? ARG1 : "docs/peers.csv"
OUT = (ARGC >= 2) ? ARG2 : "docs/peers_work.png"

# gnuplot runs a data file name that starts with "<", and an output name that starts with
# "|", as shell commands. The arguments name files only: refuse both forms.
if (PEERS[1:1] eq "<") {
  print sprintf("plot_peers: %s is not a file name (a leading < would run a command)", PEERS)
  exit status 1
}
if (OUT[1:1] eq "|") {
  print sprintf("plot_peers: %s is not a file name (a leading | would run a command)", OUT)
  exit status 1
}

set datafile separator comma
set datafile columnheaders
stats PEERS using (column("evaluations")) nooutput name "P"
if (!exists("P_records") || P_records < 2) {
  print sprintf("plot_peers: no rows could be read from %s; nothing plotted", PEERS)
  exit status 1
}
# The file's first line says when and where it was measured, its second the versions.
shell_quoted(s) = "'" . quote_rest(s) . "'"
quote_rest(s) = (strstrt(s, "'") == 0) ? s : \
  s[1 : strstrt(s, "'") - 1] . "'\\''" . quote_rest(s[strstrt(s, "'") + 1 :])
measured = system("sed -n '1s/^# tools\\/peers.py, measured //p' -- " . shell_quoted(PEERS))
versions = system("sed -n '2s/^# //p' -- " . shell_quoted(PEERS))

# The solvers, each with its colour, and the setups drawn for the peers.
solvers = "balldrop-dop853 balldrop-dopri5 boost-dopri5 boost-fehlberg78 cvode-adams " . \
          "cvode-bdf scipy-RK45 scipy-DOP853 scipy-LSODA"
colours = "black #999999 #0072b2 #56b4e9 #d55e00 #e69f00 #009e73 #cc79a7 #8c510a"
ours(i) = i <= 2
# Per curve: solver i, setup s (1: balldrop's, 2: the users').
setups = "balldrop user"
sel(i, s, v) = (strcol("solver") eq word(solvers, i) && strcol("setup") eq word(setups, s)) \
  ? v : NaN
pos(v) = (abs(v) > 0) ? abs(v) : NaN
# gnuplot would read a variable s among a plot's options as its "smooth": the setup is u.
width(i) = ours(i) ? 3 : 1.5
size(i) = ours(i) ? 1.0 : 0.8
point(u) = (u == 1) ? 7 : 4
title_of(i, s) = ours(i) ? word(solvers, i) : \
  word(solvers, i) . ((s == 1) ? ", balldrop's setup" : ", as users write it")

# The panels: the pairs of order 8 (and Fehlberg's 7(8)), the pairs of order 5, the
# multistep methods, each with the evaluations on its axis; then every solver against the
# wall time. Each panel lists the solvers it draws.
panel_solvers(p) = (p == 1) ? "1 8 4" : (p == 2) ? "2 3 7" : (p == 3) ? "1 5 6 9" : \
  "1 2 3 4 5 6 7 8 9"
panel_title(p) = (p == 1) ? "order 8: balldrop's dop853, SciPy's DOP853, Boost's Fehlberg 7(8)" : \
  (p == 2) ? "order 5: balldrop's dopri5, Boost's dopri5, SciPy's RK45 (Dormand-Prince)" : \
  (p == 3) ? "multistep: CVODE's Adams and BDF, SciPy's LSODA, beside balldrop's dop853" : \
  "every solver against the wall time (C++ left, CVODE in the middle, SciPy right)"

set terminal pngcairo size 1600, 1250 font ",11" noenhanced
set output OUT
set logscale xy
set format x "%g"
set format y "1e%L"
set ytics 10
set mytics 10
set grid xtics ytics
set yrange [1e-14 : 1e1]
set ylabel "|y - y_exact| at 150 s (m)"
set key inside bottom left box opaque font ",10"
set multiplot layout 2, 2 title \
  "balldrop's adaptive pairs beside their peers: work and precision at 150 s over " . \
  "rtol = atol = 10^(-3 - j/4), j = 0 .. 44 (1e-3 .. 1e-14)\n" . \
  "each peer as its users write it (g - k v|v|, the contact an event: dashed, hollow " . \
  "squares) and in balldrop's setup (each piece on one branch g - k v (s v), the apex an " . \
  "event too: solid, filled circles)\n" . \
  "measured " . measured . "; " . versions
do for [p = 1:4] {
  col = (p < 4) ? "evaluations" : "microseconds"
  set title panel_title(p)
  if (p < 4) {
    set xlabel "evaluations of the right-hand side to 150 s, restarts included"
    set xrange [1e2 : 2e4]
  } else {
    set xlabel "least wall time of a whole run (us)"
    set xrange [2 : 2e5]
  }
  list = panel_solvers(p)
  # The panel's n-th solver, and its title there: in the last panel the solver alone, once.
  at(n) = word(list, n) + 0
  key_of(n, u) = (p < 4) ? title_of(at(n), u) : (u == 1) ? word(solvers, at(n)) : ""
  plot for [n = 1:words(list)] for [u = 1:(ours(at(n)) ? 1 : 2)] PEERS \
         using (sel(at(n), u, column(col))):(pos(column("err_y_150"))) with linespoints \
         lw width(at(n)) lc rgb word(colours, at(n)) dt u pt point(u) ps size(at(n)) \
         title key_of(n, u)
}
unset multiplot
set output
print sprintf("wrote %s", OUT)
