// Preview of join_even.txt: the whole path in one image, each frame's
// sphere coloured by its speed.
//
//   tragora join_even.txt join_even.inc
//   povray -D +Ijoin_even_overview.pov +Ojoin_even_overview.png +W480 +H360 +A \
//          Declare=FRAMES=$(grep -c '#case' join_even.inc)
#version 3.7;
global_settings { assumed_gamma 1.0 }

#ifndef (FRAMES) #declare FRAMES = 41; #end
#declare PATH_FILE = "join_even.inc";
#include "join.inc"
#include "preview.inc"

Draw_Path()
