// Preview of orbit.txt: the camera's circle round the monument, seen from above.
//
//   tragora orbit.txt orbit.inc
//   povray -D +Iorbit_overview.pov +Oorbit_overview.png +W480 +H360 +A \
//          Declare=FRAMES=$(grep -c '#case' orbit.inc)
#version 3.7;
global_settings { assumed_gamma 1.0 }

#ifndef (FRAMES) #declare FRAMES = 121; #end
#declare PATH_FILE = "orbit.inc";
// The control points of orbit.txt.
#declare CTRL_POS = array[5] { <10, 3, 0>, <0, 3, 10>, <-10, 3, 0>, <0, 3, -10>, <10, 3, 0> };
#declare CTRL_TAN = array[5] { <0, 0, 15.7>, <-15.7, 0, 0>, <0, 0, -15.7>, <15.7, 0, 0>, <0, 0, 15.7> };
#declare TAN_SCALE = 0.25;
#declare MARK_SIZE = 2.5;
#include "preview.inc"
#include "orbit_monument.inc"

camera { location <0, 30, -14> look_at <0, 0, 0> angle 55 }
light_source { <-10, 40, -20> color rgb 1 }
background { color rgb <0.12, 0.13, 0.16> }

Draw_Path()
