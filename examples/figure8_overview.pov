// Preview of figure8.txt: the whole path in one image.
//
//   tragora figure8.txt figure8.inc
//   povray -D +Ifigure8_overview.pov +Ofigure8_overview.png +W480 +H360 +A \
//          Declare=FRAMES=$(grep -c '#case' figure8.inc)
#version 3.7;
global_settings { assumed_gamma 1.0 }

#ifndef (FRAMES) #declare FRAMES = 101; #end
#declare PATH_FILE = "figure8.inc";
// The control points of figure8.txt.
#declare CTRL_POS = array[5] { <0, 1, 0>, <4, 1, 0>, <0, 1, 0>, <-4, 1, 0>, <0, 1, 0> };
#declare CTRL_TAN = array[5] { <5, 0, 5>, <0, 0, -6>, <-5, 0, 5>, <0, 0, -6>, <5, 0, 5> };
#declare TAN_SCALE = 0.25;
#include "preview.inc"

camera { location <0, 11, -7> look_at <0, 0.6, 0> angle 50 }
light_source { <-5, 20, -10> color rgb 1 }
background { color rgb <0.12, 0.13, 0.16> }
plane { y, 0 pigment { checker color rgb 0.35 color rgb 0.45 scale 1 } }

Draw_Path()
