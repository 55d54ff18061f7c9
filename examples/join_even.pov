// A ball rounds a bend; see join.inc.
//
//   tragora join_even.txt join_even.inc
//   grep -c '#case' join_even.inc        # 41 frames: numbers 0 to 40
//   povray -D +Ijoin_even.pov +Ojoin_even.png +W320 +H240 +KFI0 +KFF40
#version 3.7;
global_settings { assumed_gamma 1.0 }

#declare HERMITE_FRAME = frame_number;
#include "join_even.inc"
#include "join.inc"

sphere { HERMITE_VEC, 0.3 pigment { color rgb <1, 0.5, 0.1> } finish { ambient 0.4 } }
