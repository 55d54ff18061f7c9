// A ball thrown from the left bounces three times and rolls to a stop.
//
//   tragora bounce.txt bounce.inc
//   grep -c '#case' bounce.inc           # 87 frames: numbers 0 to 86
//   povray -D +Ibounce.pov +Obounce.png +W320 +H240 +KFI0 +KFF86
// The path is the ball's lowest point; the ball sits half a unit above it.
#version 3.7;
global_settings { assumed_gamma 1.0 }

#declare HERMITE_FRAME = frame_number;
#include "bounce.inc"

camera { location <0, 2.5, -13> look_at <0, 1.6, 0> angle 60 }
light_source { <-5, 20, -20> color rgb 1 }
background { color rgb <0.5, 0.65, 0.85> }
plane { y, 0 pigment { checker color rgb 0.35 color rgb 0.45 } }

sphere {
  HERMITE_VEC + <0, 0.5, 0>, 0.5
  pigment { color rgb <0.9, 0.2, 0.15> }
  finish { specular 0.5 }
}
