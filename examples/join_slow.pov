// A ball rounds a bend; see join.inc.
//
//   tragora join_slow.txt join_slow.inc
//   grep -c '#case' join_slow.inc        # 51 frames: numbers 0 to 50
//   povray -D +Ijoin_slow.pov +Ojoin_slow.png +W320 +H240 +KFI0 +KFF50
#version 3.7;
global_settings { assumed_gamma 1.0 }

#declare HERMITE_FRAME = frame_number;
#include "join_slow.inc"
#include "join.inc"

sphere { HERMITE_VEC, 0.3 pigment { color rgb <1, 0.5, 0.1> } finish { ambient 0.4 } }
