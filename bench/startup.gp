# Start-up times of both programs, one point a run, over a box of their spread.
#   gnuplot -e "samples='startup.csv'; picture='startup.png'" bench/startup.gp
set terminal pngcairo size 720,420 font "DejaVu Sans,10"
set output picture
set datafile separator ","
set key off
set title "Start-up to window mapped, interleaved runs on a private Xvfb"
set ylabel "milliseconds"
set xtics ("project1" 1, "bare GTK 2 window" 2)
set xrange [0.4:2.6]
set grid ytics
set style fill solid 0.2 border -1
set style boxplot nooutliers
set boxwidth 0.5
set jitter spread 0.4
set pointsize 0.8
program(name) = strcol(1) eq name ? $3 : NaN
plot samples using (1):(program("project1")) with boxplot lc rgb "#3465a4", \
     samples using (1):(program("project1")) with points pt 7 lc rgb "#3465a4", \
     samples using (2):(program("reference")) with boxplot lc rgb "#888a85", \
     samples using (2):(program("reference")) with points pt 7 lc rgb "#888a85"
