# SPDX-License-Identifier: MIT
# Plots a balldrop trace: the three comparisons of the run at a glance, one PNG with five
# panels over the same time axis. Everything it derives comes from the printed trace, 6
# significant digits per number; the time step is read off the trace's t column.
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
if (!exists("T_records") || T_records < 2) {
  print sprintf("plot_trace: no trace rows could be read from %s; nothing plotted", TRACE)
  exit status 1
}
# It is a trace, and a whole one (tools/plot_input.gp, beside this script).
script_dir(s) = (strstrt(s, "/") == 0) ? "" : \
  s[1 : strstrt(s, "/")] . script_dir(s[strstrt(s, "/") + 1 :])
# Once: ARG0 names this script only until the first load.
PLOT_DIR = script_dir(ARG0)
INPUT = TRACE
NAME = "plot_trace"
WHAT = "a balldrop trace"
HEADER = "t,y,v_y,y_nodrag,vy_nodrag,avyh,x,v_x,KE,PE,E_tot,ay,av_y"
load PLOT_DIR . "plot_input.gp"
# The time step, from the first and the last time of the trace.
dt = (T_max - T_min) / (T_records - 1)
# The first step, from rows 0 and 1: the grid that every row is held to below, so that a
# row missing or out of place is named where it is, not where the mean step first drifts.
stats TRACE every ::1::1 using (column("t")) nooutput name "T1"
dt_first = T1_min - T_min

# The model, computed here from the program's constants in the same way: an aluminium
# ball (2700 kg/m^3) of radius 0.25 m, drag factor k = 0.6125*0.47*A/m (half the density
# of air, drag coefficient of a sphere), |g| = 9.81, h0 = 10000 m; dt is the trace's.
r = 0.25
m = 4.0 / 3.0 * pi * r * r * r * 2700
A = pi * r * r
k = 0.6125 / m * 0.47 * A
v_term = sqrt(9.81 / k)
h0 = 10000.0

# The fall with drag from rest has a closed form: v(t) = -v_term*tanh(9.81*t/v_term) and
# y(t) = h0 - v_term^2/9.81 * ln cosh(9.81*t/v_term), until the ground.
y_exact(t) = h0 - v_term**2 / 9.81 * log(cosh(9.81 * t / v_term))

# One pass over the rows, in order, for what the columns cannot show, and to check that
# the time steps evenly: each t must be T_min + n*dt up to its printing (half a unit of
# its sixth significant digit).
# - dy[n]: the drag ball's y - y_exact(t), until its first ground contact (the first row
#   after row 0 whose v_y points up), NaN from there on;
# - W[n]: the work done by drag before row n, sum of m*k*|v_y|^3*dt over the rows before
#   it (the drag force m*k*v^2 over the distance |v|*dt of each step);
# - res[n]: the energy budget (E_tot + W - E_tot of row 0) as a fraction of the start
#   energy. It would not close even for the exact fall: W stops one step short of the
#   row (at 40 s -8.18e-5 of the start energy) and KE is taken half a step behind PE
#   (-0.19e-5); the scheme's own energy error, +2.73e-5 measured at whole steps, is of
#   the other sign (balldrop-schemes takes these apart); then the trace's 6 digits.
N = int(T_records)
array dy[N]
array W[N]
array res[N]
work = 0.0
E0 = NaN
dy_max = 0.0
dy_t = NaN
res_max = 0.0
res_t = NaN
t_10MJ = -1  # the first time E_tot is below 10 MJ, where its sixth digit becomes 10 J
uneven_row = -1
uneven_t = NaN
twin_row = N
contact_row = N
t_contact = T_max
printing(t) = (t == 0) ? 1e-300 : 0.5 * 10**(floor(log10(abs(t))) - 5) * 1.001
# Row n off the grid of the first step: farther from T_min + n*dt_first than its own
# printing and n times the printing of the first step.
first_off_grid(n, t) = uneven_row < 0 && \
  abs(t - (T_min + n * dt_first)) > printing(t) + n * (printing(T1_min) + printing(T_min))
budget_row(n, t, y, v, E, vn) = ( \
    uneven_t = first_off_grid(n, t) ? t : uneven_t, \
    uneven_row = first_off_grid(n, t) ? n : uneven_row, \
    twin_row = (twin_row == N && n > 0 && vn > 0) ? n : twin_row, \
    t_contact = (contact_row == N && n > 0 && v > 0) ? t : t_contact, \
    contact_row = (contact_row == N && n > 0 && v > 0) ? n : contact_row, \
    E0 = (n == 0) ? E : E0, \
    t_10MJ = (t_10MJ < 0 && E < 1e7) ? t : t_10MJ, \
    res[n + 1] = (E + work - E0) / E0, W[n + 1] = work, \
    res_t = (abs(res[n + 1]) > abs(res_max)) ? t : res_t, \
    res_max = (abs(res[n + 1]) > abs(res_max)) ? res[n + 1] : res_max, \
    work = work + m * k * abs(v)**3 * dt, \
    dy[n + 1] = (contact_row <= n) ? NaN : y - y_exact(t), \
    dy_t = (contact_row > n && abs(dy[n + 1]) > abs(dy_max)) ? t : dy_t, \
    dy_max = (contact_row > n && abs(dy[n + 1]) > abs(dy_max)) ? dy[n + 1] : dy_max, \
    t)
stats TRACE using (budget_row(int($0), column("t"), column("y"), column("v_y"), column("E_tot"), \
                              column("vy_nodrag"))) nooutput name "B"
if (uneven_row >= 0) {
  print sprintf("plot_trace: the t column of %s does not step evenly by %g s (row %d: t = %g, not %g); nothing plotted", \
                TRACE, dt_first, uneven_row, uneven_t, T_min + uneven_row * dt_first)
  exit status 1
}

# After the twin's first reflection (row twin_row) the reference columns hold placeholder
# zeros, not data: avyh from the row after it, ay and av_y from the row after their one
# negative row. They are not drawn there.
avyh_data(n, v) = (n <= twin_row) ? v : NaN
closed_form_data(n, v) = (n <= twin_row + 1) ? v : NaN

# The picture is drawn in a temporary file and put in OUT's place whole
# (tools/plot_output.gp).
load PLOT_DIR . "plot_output.gp"
part = output_open(OUT)
if (part[1:1] eq "!") {
  print cannot_write(OUT, part[2:])
  exit status 1
}
set terminal pngcairo size 1400, 2200 font ",11" noenhanced
set output part[2:]

set multiplot layout 5, 1 title sprintf("balldrop trace: %s", TRACE) font ",14"
set grid
set key outside right top
set xrange [T_min:T_max]
set lmargin 12
set rmargin 34
set xlabel "t (s)"

set title "Heights: drag against no drag against closed form"
set ylabel "height (m)"
plot TRACE using "t":"y" with lines lw 2 title "y (drag)", \
     "" using "t":"y_nodrag" with lines lw 2 title "y_nodrag", \
     "" using "t":(closed_form_data(int($0), column("ay"))) with lines lc "black" lw 1.5 dt 2 \
        title "ay (closed form)"

set title sprintf("Vertical velocities, with the terminal speed +-v_term = +-%.3f m/s (dotted)", v_term)
set ylabel "velocity (m/s)"
plot TRACE using "t":"v_y" with lines lw 2 title "v_y (drag)", \
     "" using "t":"vy_nodrag" with lines lw 2 title "vy_nodrag", \
     "" using "t":(avyh_data(int($0), column("avyh"))) with lines lc "orange" lw 1.5 dt 4 \
        title "avyh (energy relation)", \
     "" using "t":(closed_form_data(int($0), column("av_y"))) with lines lc "black" lw 1.5 dt 2 \
        title "av_y (closed form)", \
     v_term with lines lc "red" dt 3 title "+-v_term", \
     -v_term with lines lc "red" dt 3 notitle

set title "Energies of the ball with drag, and the work done by drag"
set ylabel "energy (MJ)"
plot TRACE using "t":(column("KE") / 1e6) with lines lw 2 title "KE", \
     "" using "t":(column("PE") / 1e6) with lines lw 2 title "PE", \
     "" using "t":(column("E_tot") / 1e6) with lines lw 2 title "E_tot", \
     "" using "t":(W[int($0) + 1] / 1e6) with lines lw 2 title "W_drag (so far)", \
     "" using "t":((column("E_tot") + W[int($0) + 1]) / 1e6) with lines lc "black" lw 1.5 dt 2 \
        title "E_tot + W_drag"

# The closed form of the twin is one row behind: y_nodrag of row n pairs with ay of row
# n + 1, from the first row until the twin's first reflection (the first row after row 0
# in which vy_nodrag points up). Each row is paired with the one before it as it is read.
set title sprintf("Integration against closed form, up to the first ground contact at t = %g s: the drag ball's\n" . \
          "first-order error (largest %.3f m at t = %.3f s in the printed trace), and the twin, exact up to rounding.\n" . \
          "The band is the trace's 6-digit printing: a height above 1000 m is printed to 0.01 m (+-0.005 m)", \
          t_contact, dy_max, dy_t)
set ylabel "difference (m)"
set xrange [T_min:t_contact]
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
# The twin's points first, beneath the drag ball's band, which they would hide at the start.
plot TRACE using (pair_step(column("t"), column("y_nodrag"), column("vy_nodrag"), column("ay"))):(d) \
       with points pt 7 ps 0.4 lc rgb "#009e73" title "y_nodrag(n) - ay(n + 1)", \
     "" using "t":(dy[int($0) + 1]) with lines lw 2 lc rgb "#9400d3" title "y - y_exact(t) (drag)"

set xrange [T_min:T_max]
set title sprintf("Energy budget: (E_tot + W_drag - E_0) / E_0, largest %.4f %% at t = %.3f s in the printed trace.\n" . \
          "The band is the printing of E_tot to 6 digits: from t = %.1f s, where E_tot falls below 10 MJ,\n" . \
          "its last digit is 10 J instead of 100 J, and the band is ten times thinner", \
          100 * res_max, res_t, t_10MJ)
set ylabel "residual (% of E_0)"
plot TRACE using "t":(100 * res[int($0) + 1]) with lines lw 2 title "budget residual"

unset multiplot
set output
cause = output_place(part, OUT)
if (strlen(cause) > 0) {
  print cannot_write(OUT, cause)
  exit status 1
}
print sprintf("time step read off the trace: %g s", dt)
print sprintf("from the printed trace (6 digits), largest |y - y_exact|: %.6f m at t = %.3f s", abs(dy_max), dy_t)
print sprintf("from the printed trace (6 digits), largest energy-budget residual: %.6e of the start energy at t = %.3f s", abs(res_max), res_t)
print sprintf("wrote %s", OUT)
