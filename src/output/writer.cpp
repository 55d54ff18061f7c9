// The include file in the POV-Ray scene language.  A scene sets HERMITE_FRAME
// to a frame number, includes the file and finds that frame's position in
// HERMITE_VEC; any other frame number stops the parse with an error.
#include "writer.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>

namespace {

// Writes one formatted line; the first failed write is recorded.
void Put_Line(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void Put_Line(const char *fmt, ...)
{
    if (FailText[0] != '\0')
        return;
    va_list ap;
    va_start(ap, fmt);
    int n = vfprintf(OutFile, fmt, ap);
    va_end(ap);
    if (n < 0)
        Set_Failure("Writing Output: %s", strerror(errno != 0 ? errno : EIO));
}

} // namespace

void Format_Float(float v, char (&Text)[MaxNumber])
{
    snprintf(Text, sizeof Text, "%f", static_cast<double>(v));
    if (Text[0] != '-' || strspn(Text + 1, "0.") != strlen(Text + 1))
        return;
    memmove(Text, Text + 1, strlen(Text)); // "-0.000000" loses its sign
}

void Start_Output()
{
    char X[MaxNumber], Y[MaxNumber], Z[MaxNumber];
    char DX[MaxNumber], DY[MaxNumber], DZ[MaxNumber];
    Put_Line("// Tragora 1.2 - now using HERMITE_VEC instead of HERMITE_X,Y,Z (adding "
             "semicolons!)\n");
    Put_Line("// Echoing %d Control Points\n", CtrlCnt);
    for (int k = 0; k < CtrlCnt; k++) {
        const CtrlRecTyp &c = CPoints[k];
        Format_Float(c.Vpt.x, X);
        Format_Float(c.Vpt.y, Y);
        Format_Float(c.Vpt.z, Z);
        Format_Float(c.DVpt.x, DX);
        Format_Float(c.DVpt.y, DY);
        Format_Float(c.DVpt.z, DZ);
        Put_Line("// %s %s %s   %s %s %s   %d\n", X, Y, Z, DX, DY, DZ, c.Frames);
    }
    Put_Line("\n#switch(HERMITE_FRAME)\n");
}

void Write_Output(const EndPointRecTyp &Point, int16_t frame)
{
    char X[MaxNumber], Y[MaxNumber], Z[MaxNumber];
    Format_Float(Point.x, X);
    Format_Float(Point.y, Y);
    Format_Float(Point.z, Z);
    Put_Line("    #case (%d)\n", frame);
    Put_Line("        #declare HERMITE_VEC = <%s,%s,%s>;\n", X, Y, Z);
    Put_Line("        #break;\n");
}

void End_Output()
{
    Put_Line("    #else\n");
    Put_Line("        #error \"Invalid Hermite Frame\"\n");
    Put_Line("#end // switch HERMITE_FRAME\n");
}
