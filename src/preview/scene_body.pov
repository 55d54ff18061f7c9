#ifndef (TOP) #declare TOP = 0; #end
#ifndef (LABELS) #declare LABELS = 1; #end

// The box round every position and control point; its size scales the
// marks, the arrows and the grid.
#declare LO = POS[0];
#declare HI = POS[0];
#macro Grow(P)
  #declare LO = <min(LO.x, P.x), min(LO.y, P.y), min(LO.z, P.z)>;
  #declare HI = <max(HI.x, P.x), max(HI.y, P.y), max(HI.z, P.z)>;
#end
#for (K, 0, FRAMES - 1) Grow(POS[K]) #end
#for (K, 0, KEYS - 1) Grow(KEY_POS[K]) #end
#declare SIZE = vlength(HI - LO);
#if (SIZE = 0) #declare SIZE = 1; #end
#declare MARK = 0.006 * SIZE;

// The speed of a frame is its distance to the next frame (the last frame
// takes the one before it).
#declare SPEED = array[FRAMES];
#declare FASTEST = 0;
#for (K, 0, FRAMES - 1)
  #if (K < FRAMES - 1)
    #declare SPEED[K] = vlength(POS[K + 1] - POS[K]);
  #elseif (K > 0)
    #declare SPEED[K] = vlength(POS[K] - POS[K - 1]);
  #else
    #declare SPEED[K] = 0;
  #end
  #declare FASTEST = max(FASTEST, SPEED[K]);
#end

// Tangents are drawn a quarter of their length, shorter where that would
// reach far beyond the path.
#declare LONGEST = 0;
#for (K, 0, KEYS - 1) #declare LONGEST = max(LONGEST, vlength(KEY_TAN[K])); #end
// (POV-Ray works out both sides of a ?:, so divisions are guarded by #if.)
#declare TAN_SCALE = 0.25;
#if (LONGEST > 1.2 * SIZE) #declare TAN_SCALE = 0.3 * SIZE / LONGEST; #end

// The camera looks at the middle of the box, from the front left and
// above, or with TOP straight down (x to the right, z up).  Its view is
// that of a 4:3 picture, widened for a wider picture and heightened for
// a narrower one.  It stands just far enough back that every position,
// control point and arrow tip is inside the picture, below the legend.
#declare AT = (LO + HI) / 2;
#if (TOP)
  #declare DIR = -y;
  #declare SKY = z;
#else
  #declare DIR = -vnormalize(<-0.5, 0.8, -1>);
  #declare SKY = y;
#end
#declare RIGHT_DIR = vnormalize(vcross(SKY, DIR));
#declare UP_DIR = vcross(DIR, RIGHT_DIR);
#declare ASPECT = image_width / image_height;
#declare TAN_V = max(0.35, 0.35 * 4 / 3 / ASPECT);
#declare TAN_H = TAN_V * ASPECT;
#declare DIST = 0;
#macro Fit(P)
  #local Q = P - AT;
  #local A = vdot(Q, RIGHT_DIR);
  #local B = vdot(Q, UP_DIR);
  #local C = vdot(Q, DIR);
  #declare DIST = max(DIST, abs(A) / (0.9 * TAN_H) - C, B / (0.72 * TAN_V) - C,
                      -B / (0.9 * TAN_V) - C, 0.2 * SIZE - C);
#end
#macro Fit_All(Spans)
  #for (K, 0, FRAMES - 1) #if (Spans) Span(POS[K]) #else Fit(POS[K]) #end #end
  #for (K, 0, KEYS - 1)
    #local P = KEY_POS[K];
    #local T = KEY_POS[K] + TAN_SCALE * KEY_TAN[K];
    #if (Spans) Span(P) Span(T) #else Fit(P) Fit(T) #end
  #end
#end
Fit_All(false)
// Then the camera moves across so that the path's picture is centred, and
// steps back again as far as it must.
#declare U_LO = 1; #declare U_HI = -1; #declare V_LO = 1; #declare V_HI = -1;
#macro Span(P)
  #local Q = P - AT;
  #local D = vdot(Q, DIR) + DIST;
  #declare U_LO = min(U_LO, vdot(Q, RIGHT_DIR) / D);
  #declare U_HI = max(U_HI, vdot(Q, RIGHT_DIR) / D);
  #declare V_LO = min(V_LO, vdot(Q, UP_DIR) / D);
  #declare V_HI = max(V_HI, vdot(Q, UP_DIR) / D);
#end
Fit_All(true)
#declare AT = AT + DIST * ((U_LO + U_HI) / 2 * RIGHT_DIR +
                           ((V_LO + V_HI) / 2 + 0.09 * TAN_V) * UP_DIR);
#declare DIST = 0;
Fit_All(false)
#declare LOC = AT - DIST * DIR;
camera {
  location LOC
  direction DIR
  right 2 * TAN_H * RIGHT_DIR
  up 2 * TAN_V * UP_DIR
}
light_source { AT + 4 * SIZE * vnormalize(<-0.6, 1.6, -0.9>) color rgb 1 }
light_source { LOC color rgb 0.25 shadowless }
background { color rgb <0.12, 0.13, 0.16> }

// A ground grid below the path, its lines 1, 2 or 5 times a power of ten
// apart, about an eighth of the path's size.
#declare GRID = pow(10, floor(log(SIZE / 8)));
#declare M = SIZE / 8 / GRID;
#declare GRID = GRID * (M < 1.5 ? 1 : (M < 3.5 ? 2 : (M < 7.5 ? 5 : 10)));
#macro Grid_Lines(Axis)
  texture {
    pigment {
      gradient Axis
      color_map { [0 rgb 0.55] [0.02 rgb 0.55] [0.02 rgbt 1] [0.98 rgbt 1] [0.98 rgb 0.55] }
      scale GRID
    }
  }
#end
plane {
  y, LO.y - 3 * MARK
  texture { pigment { color rgb 0.3 } }
  Grid_Lines(x)
  Grid_Lines(z)
}

// One small sphere at every frame's position, coloured by its speed:
// yellow at the top speed, through pink to magenta at a stop.
#for (K, 0, FRAMES - 1)
  #local S = 1;
  #if (FASTEST > 0) #local S = SPEED[K] / FASTEST; #end
  sphere {
    POS[K], MARK
    pigment { color rgb <1, 0.1 + 0.75 * S, 0.9 - 0.7 * S> }
    finish { ambient 0.3 }
  }
#end

// Turns an object drawn facing -z (as text is) to face the camera.
#macro Facing()
  matrix <RIGHT_DIR.x, RIGHT_DIR.y, RIGHT_DIR.z, UP_DIR.x, UP_DIR.y, UP_DIR.z,
          DIR.x, DIR.y, DIR.z, 0, 0, 0>
#end
#macro Arrow(From, Vec, Radius)
  #local Len = vlength(Vec);
  #if (Len > 0)
    #local Tip = From + Vec;
    #local Head = min(6 * Radius, 0.4 * Len);
    #local Base = Tip - Head * vnormalize(Vec);
    union {
      #if (Len > Head) cylinder { From, Base, Radius } #end
      cone { Base, 2.5 * Radius, Tip, 0 }
      pigment { color rgb <0.1, 0.4, 1> }
      finish { ambient 0.2 }
    }
  #end
#end

// The control points in red, their tangents as blue arrows, and beside
// each its number and the frame it lands on, the same size everywhere in
// the picture.  Control points at one place share one label.
#for (K, 0, KEYS - 1)
  sphere {
    KEY_POS[K], 2.5 * MARK
    pigment { color rgb <0.9, 0.15, 0.1> }
    finish { ambient 0.2 }
  }
  Arrow(KEY_POS[K], TAN_SCALE * KEY_TAN[K], 0.6 * MARK)
  #local First = true;
  #for (J, 0, K - 1)
    #if (vlength(KEY_POS[J] - KEY_POS[K]) = 0) #local First = false; #end
  #end
  #if (First & LABELS)
    #local Numbers = str(K + 1, 0, 0);
    #local Frames = str(KEY_FRAME[K], 0, 0);
    #local Word = ": frame ";
    #for (J, K + 1, KEYS - 1)
      #if (vlength(KEY_POS[J] - KEY_POS[K]) = 0)
        #local Numbers = concat(Numbers, ", ", str(J + 1, 0, 0));
        #local Frames = concat(Frames, ", ", str(KEY_FRAME[J], 0, 0));
        #local Word = ": frames ";
      #end
    #end
    // On the right of the point, or on its left in the right of the picture.
    #local Q = KEY_POS[K] - LOC;
    #local H = 0.05 * min(TAN_V, TAN_H) * vdot(Q, DIR);
    #local Label = text { ttf "timrom.ttf" concat(Numbers, Word, Frames) 0.01, 0 }
    #local Across = 0.7;
    #if (vdot(Q, RIGHT_DIR) / vdot(Q, DIR) > 0.3 * TAN_H)
      #local Across = -0.7 - (max_extent(Label).x - min_extent(Label).x);
    #end
    object {
      Label
      scale H
      Facing()
      translate KEY_POS[K] + H * (Across * RIGHT_DIR + 0.5 * UP_DIR)
      pigment { color rgb 1 }
      finish { ambient 1 diffuse 0 }
      no_shadow
    }
  #end
#end

// The legend along the top of the picture, just in front of the camera.
// Its units: the picture is 2 high and 2 * ASPECT wide, the legend 1.5
// wide, smaller in a narrower picture.
#macro Figures(V)
  #local Decimals = 0;
  #if (V > 0) #local Decimals = max(0, min(12, 2 - floor(log(V)))); #end
  str(V, 0, Decimals)
#end
#declare LINE = 0.07;
union {
  text {
    ttf "timrom.ttf"
    concat(str(FRAMES, 0, 0), " frames (0 to ", str(FRAMES - 1, 0, 0), "), ",
           str(KEYS, 0, 0), " control points, grid ",
           str(GRID, 0, max(0, -floor(log(GRID) + 0.000001))))
    0.01, 0
    scale LINE translate <0.05, -0.09, 0>
  }
  #for (K, 0, 19)
    box {
      <0.05 + K * 0.02, -0.2, 0>, <0.07 + K * 0.02, -0.15, 0.01>
      pigment { color rgb <1, 0.1 + 0.75 * (K + 0.5) / 20, 0.9 - 0.7 * (K + 0.5) / 20> }
    }
  #end
  text {
    ttf "timrom.ttf" concat("speed 0 to ", Figures(FASTEST), " units per frame")
    0.01, 0
    scale LINE translate <0.5, -0.2, 0>
  }
  pigment { color rgb 1 }
  finish { ambient 1 diffuse 0 }
  no_shadow
  scale min(1, ASPECT / 1.6)
  translate <-ASPECT, 1, 0>
  scale 0.05 * SIZE * TAN_V
  Facing()
  translate LOC + 0.05 * SIZE * DIR
}
