// The camera flies once round a monument, always looking at it.
//
//   tragora orbit.txt orbit.inc
//   grep -c '#case' orbit.inc            # 121 frames: numbers 0 to 120
//   povray -D +Iorbit.pov +Oorbit.png +W320 +H240 +KFI0 +KFF119
// Frame 120 is back at the start (it equals frame 0): stop at 119 for a loop.
#version 3.7;
global_settings { assumed_gamma 1.0 }

#declare HERMITE_FRAME = frame_number;
#include "orbit.inc"
#include "orbit_monument.inc"

camera { location HERMITE_VEC look_at <0, 1.5, 0> angle 60 }
light_source { <-10, 40, -20> color rgb 1 }
background { color rgb <0.5, 0.65, 0.85> }
