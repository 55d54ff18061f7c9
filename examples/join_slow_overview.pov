// Preview of join_slow.txt: the whole path in one image, each frame's
// sphere coloured by its speed.
//
//   tragora join_slow.txt join_slow.inc
//   povray -D +Ijoin_slow_overview.pov +Ojoin_slow_overview.png +W480 +H360 +A \
//          Declare=FRAMES=$(grep -c '#case' join_slow.inc)
#version 3.7;
global_settings { assumed_gamma 1.0 }

#ifndef (FRAMES) #declare FRAMES = 51; #end
#declare PATH_FILE = "join_slow.inc";
#include "join.inc"
#include "preview.inc"

Draw_Path()
