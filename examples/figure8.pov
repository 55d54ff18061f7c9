// A glowing ball flying a figure eight above a checkered floor.
//
//   tragora figure8.txt figure8.inc
//   grep -c '#case' figure8.inc          # 101 frames: numbers 0 to 100
//   povray -D +Ifigure8.pov +Ofigure8.png +W320 +H240 +KFI0 +KFF99
// Frame 100 is back at the start (it equals frame 0): stop at 99 for a loop.
#version 3.7;
global_settings { assumed_gamma 1.0 }

#declare HERMITE_FRAME = frame_number;
#include "figure8.inc"

camera { location <0, 7, -9> look_at <0, 0.8, 0> angle 55 }
light_source { <-5, 20, -10> color rgb 1 }
background { color rgb <0.12, 0.13, 0.16> }
plane { y, 0 pigment { checker color rgb 0.35 color rgb 0.45 } }

sphere {
  HERMITE_VEC, 0.3
  pigment { color rgb <1, 0.5, 0.1> }
  finish { ambient 0.4 specular 0.6 }
}
