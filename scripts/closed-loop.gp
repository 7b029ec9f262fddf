# Draws the closed loop of the room and the thermostat over its run: the room
# temperature and the setpoint in degrees Celsius above, the heater signal
# below, over the time in hours, in the look of cosim's own plots.
#
#   gnuplot -e "data='closed-loop.csv'; base=273; output='closed-loop.png'" \
#       scripts/closed-loop.gp
#
# `data` holds time, the room's roomTemperatureOutput (kelvin above the base
# temperature `base`), the thermostat's setpoint (kelvin) and the heater
# signal, in this order, after a header line.
set terminal pngcairo noenhanced size 1000,500 font ',10'
set output output
set datafile separator ','
set grid
set lmargin 12
set autoscale xfix
set offsets 0, 0, graph 0.05, graph 0.05
set multiplot layout 2,1
# Room above the curves for the key.
set offsets 0, 0, graph 0.25, graph 0.05
set key top center horizontal
set ylabel 'temperature [degC]'
plot data every ::1 using ($1 / 3600):($2 + base - 273.15) with lines linewidth 1.5 \
         title 'room', \
     data every ::1 using ($1 / 3600):($3 - 273.15) with steps linewidth 1.5 \
         title 'setpoint'
set key off
set offsets 0, 0, graph 0.05, graph 0.05
set ylabel 'heater signal [1]'
set xlabel 'time [h]'
plot data every ::1 using ($1 / 3600):4 with steps linewidth 1.5
unset multiplot
