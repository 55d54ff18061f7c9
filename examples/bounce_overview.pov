// Preview of bounce.txt: the ball's flight and bounces, seen from the side.
//
//   tragora bounce.txt bounce.inc
//   povray -D +Ibounce_overview.pov +Obounce_overview.png +W480 +H360 +A \
//          Declare=FRAMES=$(grep -c '#case' bounce.inc)
#version 3.7;
global_settings { assumed_gamma 1.0 }

#ifndef (FRAMES) #declare FRAMES = 87; #end
#declare PATH_FILE = "bounce.inc";
// The control points of bounce.txt.  Each bounce is two control points at
// the landing: a corner, from the tangent coming down to the one going up.
#declare CTRL_POS = array[10] {
  <-8, 2, 0>, <-4, 0, 0>, <-4, 0, 0>, <-0.5, 0, 0>, <-0.5, 0, 0>,
  <2.5, 0, 0>, <2.5, 0, 0>, <5, 0, 0>, <5, 0, 0>, <7, 0, 0> };
#declare CTRL_TAN = array[10] {
  <4, 8, 0>, <4, -12, 0>, <3.5, 9, 0>, <3.5, -9, 0>, <3, 6, 0>,
  <3, -6, 0>, <2.5, 4, 0>, <2.5, -4, 0>, <2, 0, 0>, <0, 0, 0> };
#declare TAN_SCALE = 0.15;
#include "preview.inc"

camera { location <-0.5, 2.5, -16> look_at <-0.5, 1.3, 0> angle 55 }
light_source { <-5, 20, -20> color rgb 1 }
background { color rgb <0.12, 0.13, 0.16> }
plane { y, -0.1 pigment { checker color rgb 0.35 color rgb 0.45 } }

Draw_Path()
