# Plots a balldrop trace: the three comparisons of the run at a glance, one PNG with four
# panels over the same time axis.
#   gnuplot -c tools/plot_trace.gp [TRACE] [OUT]      (defaults trace.csv and trace.png)

TRACE = (ARGC >= 1) ? ARG1 : "trace.csv"
OUT = (ARGC >= 2) ? ARG2 : "trace.png"

# gnuplot runs a data file name that starts with "<", and an output name that starts with
# "|", as shell commands. The arguments name files only: refuse both forms.
if (TRACE[1:1] eq "<") {
  print sprintf("plot_trace: %s is not a file name (a leading < would run a command)", TRACE)
  exit status 1
}
if (OUT[1:1] eq "|") {
  print sprintf("plot_trace: %s is not a file name (a leading | would run a command)", OUT)
  exit status 1
}

set datafile separator comma
set datafile columnheaders

# Read the trace once before the output is opened: a missing, unreadable or empty trace
# stops the script here with status 1, and no picture is written. gnuplot's own warning
# (printed by stats) says which of these it was.
stats TRACE using (column("t")) nooutput name "T"
if (!exists("T_records") || T_records == 0) {
  print sprintf("plot_trace: no trace rows could be read from %s; nothing plotted", TRACE)
  exit status 1
}

# The terminal speed, computed here from the program's constants in the same way
# (mass of an aluminium ball of radius 0.25 m, drag 0.6125*0.47*A/m, |g| = 9.81).
r = 0.25
m = 4.0 / 3.0 * pi * r * r * r * 2700
A = pi * r * r
k = 0.6125 / m * 0.47 * A
v_term = sqrt(9.81 / k)

set terminal pngcairo size 1400, 1800 font ",11" noenhanced
set output OUT

set multiplot layout 4, 1 title sprintf("balldrop trace: %s", TRACE) font ",14"
set grid
set key outside right top
set xrange [T_min:T_max]
set lmargin 12
set rmargin 30
set xlabel "t (s)"

set title "Heights: drag against no drag against closed form"
set ylabel "height (m)"
plot TRACE using "t":"y" with lines lw 2 title "y (drag)", \
     "" using "t":"y_nodrag" with lines lw 2 title "y_nodrag", \
     "" using "t":"ay" with lines lc "black" lw 1.5 dt 2 title "ay (closed form)"

set title sprintf("Vertical velocities, with the terminal speed +-v_term = +-%.3f m/s", v_term)
set ylabel "velocity (m/s)"
plot TRACE using "t":"v_y" with lines lw 2 title "v_y (drag)", \
     "" using "t":"vy_nodrag" with lines lw 2 title "vy_nodrag", \
     "" using "t":"avyh" with lines lc "orange" lw 1.5 dt 4 title "avyh (energy relation)", \
     "" using "t":"av_y" with lines lc "black" lw 1.5 dt 2 title "av_y (closed form)", \
     v_term with lines lc "red" dt 3 title "+v_term", \
     -v_term with lines lc "red" dt 3 title "-v_term"

set title "Energies of the ball with drag"
set ylabel "energy (MJ)"
plot TRACE using "t":(column("KE") / 1e6) with lines lw 2 title "KE", \
     "" using "t":(column("PE") / 1e6) with lines lw 2 title "PE", \
     "" using "t":(column("E_tot") / 1e6) with lines lw 2 title "E_tot"

# The closed form is one row behind: y_nodrag of row n pairs with ay of row n + 1, from
# the first row until the twin's first reflection (the first row after row 0 in which
# vy_nodrag points up). Each row is paired with the one before it as it is read.
set title "Integration against closed form: y_nodrag(row n) - ay(row n + 1), up to the twin's first bounce\n" . \
          "(the trace keeps 6 significant digits: agreement shows only to the last printed digit, about 0.01 m near 10 km)"
set ylabel "difference (m)"
# pair_step is evaluated first in each row (gnuplot reads the using columns in order): it
# forms the difference of the pair that this row closes and returns the time of row n.
prev_y = NaN
prev_t = NaN
bounced = 0
d = NaN
pair_step(t, y, vy, ay) = (d = bounced ? NaN : prev_y - ay, \
                           t_n = prev_t, \
                           bounced = bounced || (vy > 0 && t > 0), \
                           prev_y = y, prev_t = t, t_n)
plot TRACE using (pair_step(column("t"), column("y_nodrag"), column("vy_nodrag"), column("ay"))):(d) \
       with points pt 7 ps 0.4 title "y_nodrag - ay"

unset multiplot
set output
print sprintf("wrote %s", OUT)
