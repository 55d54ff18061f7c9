#ifndef (TOP) #declare TOP = 0; #end
#ifndef (LABELS) #declare LABELS = 1; #end

// The box round every position and control point, in the path's units.
#declare LO = POS[0];
#declare HI = POS[0];
#macro Grow(P)
  #declare LO = <min(LO.x, P.x), min(LO.y, P.y), min(LO.z, P.z)>;
  #declare HI = <max(HI.x, P.x), max(HI.y, P.y), max(HI.z, P.z)>;
#end
#for (K, 0, FRAMES - 1) Grow(POS[K]) #end
#for (K, 0, KEYS - 1) Grow(KEY_POS[K]) #end
#declare EXTENT = vlength(HI - LO);

// The picture is drawn in scene units: the path moved so that the middle of
// its box is at the origin, and scaled so that the box is SIZE across.
// POV-Ray misses or flattens objects that are very small, very large or far
// from the origin, which a path in its own units may be.  SIZE scales the
// marks, the arrows and the grid.
#declare SIZE = 10;
#declare CENTRE = (LO + HI) / 2;
#declare UNIT = 1; // scene units per unit of the path
#if (EXTENT > 0) #declare UNIT = SIZE / EXTENT; #end
#declare AT_POS = array[FRAMES];
#for (K, 0, FRAMES - 1) #declare AT_POS[K] = (POS[K] - CENTRE) * UNIT; #end
#declare AT_KEY = array[KEYS];
#declare AT_TAN = array[KEYS];
#for (K, 0, KEYS - 1)
  #declare AT_KEY[K] = (KEY_POS[K] - CENTRE) * UNIT;
  #declare AT_TAN[K] = KEY_TAN[K] * UNIT;
#end
#declare LO = (LO - CENTRE) * UNIT;
#declare HI = (HI - CENTRE) * UNIT;
#declare MARK = 0.006 * SIZE;
// With --orient the up vectors are drawn this long (in scene units).
#declare UP_LEN = 0.05 * SIZE;

// The speed of a frame is its distance to the next frame (the last frame
// takes the one before it), in the path's units.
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
#for (K, 0, KEYS - 1) #declare LONGEST = max(LONGEST, vlength(AT_TAN[K])); #end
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
  #declare DIST = max(DIST, abs(A) / (0.9 * TAN_H) - C, B / (0.66 * TAN_V) - C,
                      -B / (0.9 * TAN_V) - C, 0.2 * SIZE - C);
#end
#macro Fit_All(Spans)
  #for (K, 0, FRAMES - 1) #if (Spans) Span(AT_POS[K]) #else Fit(AT_POS[K]) #end #end
  #for (K, 0, KEYS - 1)
    #local P = AT_KEY[K];
    #local T = AT_KEY[K] + TAN_SCALE * AT_TAN[K];
    #if (Spans) Span(P) Span(T) #else Fit(P) Fit(T) #end
  #end
  #ifdef (UP)
    #for (K, 0, FRAMES - 1)
      #local T = AT_POS[K] + UP_LEN * UP[K];
      #if (Spans) Span(T) #else Fit(T) #end
    #end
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
                           ((V_LO + V_HI) / 2 + 0.12 * TAN_V) * UP_DIR);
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

// A ground grid below the path, its lines 1, 2 or 5 times a power of ten of
// the path's units apart, about an eighth of the path's size.
#declare GRID_POWER = floor(log(SIZE / UNIT / 8));
#declare M = SIZE / UNIT / 8 / pow(10, GRID_POWER);
#declare GRID_DIGIT = (M < 1.5 ? 1 : (M < 3.5 ? 2 : (M < 7.5 ? 5 : 1)));
#if (M >= 7.5) #declare GRID_POWER = GRID_POWER + 1; #end
#declare GRID = GRID_DIGIT * pow(10, GRID_POWER);
#macro Grid_Lines(Axis)
  texture {
    pigment {
      gradient Axis
      color_map { [0 rgb 0.55] [0.02 rgb 0.55] [0.02 rgbt 1] [0.98 rgbt 1] [0.98 rgb 0.55] }
      scale GRID * UNIT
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
    AT_POS[K], MARK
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

// With --orient, the up vector of every UP_STEP-th frame (about 40 along
// the path) and of the last, as a green arrow from the frame's sphere: a
// flip or a jolt of the up shows before rendering.
#ifdef (UP)
  #declare UP_STEP = max(1, floor(FRAMES / 40));
  #for (K, 0, FRAMES - 1)
    #if (mod(K, UP_STEP) = 0 | K = FRAMES - 1)
      #local Tip = AT_POS[K] + UP_LEN * UP[K];
      #local Base = Tip - 0.3 * UP_LEN * UP[K];
      union {
        cylinder { AT_POS[K], Base, 0.35 * MARK }
        cone { Base, 0.9 * MARK, Tip, 0 }
        pigment { color rgb <0.2, 0.85, 0.3> }
        finish { ambient 0.2 }
      }
    #end
  #end
#end

// Labels and the legend lie just in front of the camera, nearer than
// anything else in the scene (the camera stands at least 0.2 * SIZE from
// every mark), so that no sphere hides them.  A place in the picture is
// given across and up in the view's tangents: its edges are at -TAN_H and
// TAN_H across, -TAN_V and TAN_V up.
#declare NEAR = 0.05 * SIZE;
#macro Across(P) (vdot(P - LOC, RIGHT_DIR) / vdot(P - LOC, DIR)) #end
#macro Up(P) (vdot(P - LOC, UP_DIR) / vdot(P - LOC, DIR)) #end

// The control points in red, their tangents as blue arrows, and beside
// each its number and the frame it lands on, the same size everywhere in
// the picture.  Control points at one place share one label; a label that
// would overprint one put down before it moves down below that one.
#declare LABEL_H = 0.05 * min(TAN_V, TAN_H); // a label's height in the picture
#declare LABEL_GAP = 0.15 * LABEL_H;
// A long path of more than MAX_LABELS control points has only about
// SPARSE_LABELS of them marked, labelled and given its arrow, every
// LABEL_STEP-th and the last: so many marks would hide the path and so many
// labels the picture, and placing the labels, each against those put down
// before, would take POV-Ray minutes.
#declare MAX_LABELS = 100;
#declare SPARSE_LABELS = 20;
#declare LABEL_STEP = 1;
#if (KEYS > MAX_LABELS) #declare LABEL_STEP = ceil(KEYS / SPARSE_LABELS); #end
#macro Labelled(K) (mod(K, LABEL_STEP) = 0 | K = KEYS - 1) #end
// The labelled control point after J, or KEYS after the last.
#macro Next_Labelled(J)
  (J >= KEYS - 1 ? KEYS : min(KEYS - 1, (floor(J / LABEL_STEP) + 1) * LABEL_STEP))
#end
#declare LABEL_LO = array[KEYS]; // the places the labels take: <across, up>
#declare LABEL_HI = array[KEYS];
#declare LABELS_PUT = 0;
#for (K, 0, KEYS - 1)
  #if (Labelled(K))
    sphere {
      AT_KEY[K], 2.5 * MARK
      pigment { color rgb <0.9, 0.15, 0.1> }
      finish { ambient 0.2 }
    }
    Arrow(AT_KEY[K], TAN_SCALE * AT_TAN[K], 0.6 * MARK)
  #end
  #local First = true;
  #if (LABELS & Labelled(K))
    #local J = 0;
    #while (J < K)
      #if (vlength(KEY_POS[J] - KEY_POS[K]) = 0) #local First = false; #end
      #local J = Next_Labelled(J);
    #end
  #end
  #if (First & LABELS & Labelled(K))
    #local Numbers = str(K + 1, 0, 0);
    #local Frames = str(KEY_FRAME[K], 0, 0);
    #local Word = ": frame ";
    #local J = Next_Labelled(K);
    #while (J < KEYS)
      #if (vlength(KEY_POS[J] - KEY_POS[K]) = 0)
        #local Numbers = concat(Numbers, ", ", str(J + 1, 0, 0));
        #local Frames = concat(Frames, ", ", str(KEY_FRAME[J], 0, 0));
        #local Word = ": frames ";
      #end
      #local J = Next_Labelled(J);
    #end
    #local Label = text { ttf "timrom.ttf" concat(Numbers, Word, Frames) 0.01, 0 }
    #local Low = LABEL_H * min_extent(Label);
    #local High = LABEL_H * max_extent(Label);
    // On the right of the point, or on its left in the right of the picture;
    // its baseline half a label above the point.
    #local A = Across(AT_KEY[K]);
    #local U = A + 0.7 * LABEL_H;
    #if (A > 0.3 * TAN_H) #local U = A - 0.7 * LABEL_H - (High.x - Low.x); #end
    #local V = Up(AT_KEY[K]) + 0.5 * LABEL_H;
    // Each move takes the label a gap and a half beyond one put down before,
    // clear of it whatever the rounding, and always the same way (down in
    // the upper half of the picture, up in the lower), so there are at most
    // as many moves as labels.
    #local Downward = (V > 0);
    #local Moved = true;
    #local Moves = 0;
    #while (Moved & Moves <= LABELS_PUT)
      #local Moved = false;
      #for (J, 0, LABELS_PUT - 1)
        #if (U + Low.x < LABEL_HI[J].x + LABEL_GAP & U + High.x + LABEL_GAP > LABEL_LO[J].x &
             V + Low.y < LABEL_HI[J].y + LABEL_GAP & V + High.y + LABEL_GAP > LABEL_LO[J].y)
          #if (Downward)
            #local V = LABEL_LO[J].y - 1.5 * LABEL_GAP - High.y;
          #else
            #local V = LABEL_HI[J].y + 1.5 * LABEL_GAP - Low.y;
          #end
          #local Moved = true;
        #end
      #end
      #local Moves = Moves + 1;
    #end
    #declare LABEL_LO[LABELS_PUT] = <U + Low.x, V + Low.y, 0>;
    #declare LABEL_HI[LABELS_PUT] = <U + High.x, V + High.y, 0>;
    #declare LABELS_PUT = LABELS_PUT + 1;
    object {
      Label
      scale LABEL_H * NEAR
      Facing()
      translate LOC + NEAR * (DIR + U * RIGHT_DIR + V * UP_DIR)
      pigment { color rgb 1 }
      finish { ambient 1 diffuse 0 }
      no_shadow
    }
  #end
#end

// The text of a number of the path's units: about three figures, and a
// power of ten beyond the numbers that read well in decimals.
#macro Figures(V)
  #local Text = "0";
  #if (V > 0)
    #local E = floor(log(V) + 0.000001);
    #if (E > 6 | E < -6)
      #local Text = concat(str(V / pow(10, E), 0, 2), "e", str(E, 0, 0));
    #else
      #local Text = str(V, 0, max(0, 2 - E));
    #end
  #end
  Text
#end
// The grid's spacing, a digit times a power of ten, written exactly.
#macro Grid_Figures()
  #if (GRID_POWER > 6 | GRID_POWER < -6)
    concat(str(GRID_DIGIT, 0, 0), "e", str(GRID_POWER, 0, 0))
  #else
    str(GRID, 0, max(0, -GRID_POWER))
  #end
#end

// The legend along the top of the picture: the counts, the speeds, the
// scale, and what the include file's six decimals leave of a small path.
#declare LEGEND_COUNTS = concat(str(FRAMES, 0, 0), " frames (0 to ", str(FRAMES - 1, 0, 0),
                                "), ", str(KEYS, 0, 0), " control points");
#if (LABEL_STEP > 1)
  #declare LEGEND_COUNTS = concat(LEGEND_COUNTS, ", 1 in ", str(LABEL_STEP, 0, 0),
                                  " shown");
#end
#declare LEGEND_SPEED = concat("speed 0 to ", Figures(FASTEST), " units per frame");
#if (EXTENT = 0)
  #declare LEGEND_SCALE = concat("every frame at <", vstr(3, CENTRE, ", ", 0, 6),
                                 ">: one point to the include file's six decimals");
#else
  #declare LEGEND_SCALE = concat("the path ", Figures(EXTENT), " units across");
  // Where it lies, when that is far for its size.
  #if (vlength(CENTRE) > 10 * EXTENT)
    #declare LEGEND_SCALE = concat(LEGEND_SCALE, " round <",
      vstr(3, CENTRE, ", ", 0, max(0, min(6, 2 - floor(log(EXTENT))))), ">");
  #end
  #declare LEGEND_SCALE = concat(LEGEND_SCALE, ", grid ", Grid_Figures());
  #if (EXTENT < 0.001)
    #declare LEGEND_SCALE = concat(LEGEND_SCALE,
                                   "; positions to the include file's six decimals");
  #end
#end
// Its units: the picture is 2 high and 2 * ASPECT wide, the legend 1.5
// wide, smaller in a narrower picture.
#declare LINE = 0.07;
union {
  text { ttf "timrom.ttf" LEGEND_COUNTS 0.01, 0 scale LINE translate <0.05, -0.09, 0> }
  #for (K, 0, 19)
    box {
      <0.05 + K * 0.02, -0.2, 0>, <0.07 + K * 0.02, -0.15, 0.01>
      pigment { color rgb <1, 0.1 + 0.75 * (K + 0.5) / 20, 0.9 - 0.7 * (K + 0.5) / 20> }
    }
  #end
  text { ttf "timrom.ttf" LEGEND_SPEED 0.01, 0 scale LINE translate <0.5, -0.2, 0> }
  text { ttf "timrom.ttf" LEGEND_SCALE 0.01, 0 scale LINE translate <0.05, -0.3, 0> }
  pigment { color rgb 1 }
  finish { ambient 1 diffuse 0 }
  no_shadow
  scale min(1, ASPECT / 1.6)
  translate <-ASPECT, 1, 0>
  scale NEAR * TAN_V
  Facing()
  translate LOC + NEAR * DIR
}
