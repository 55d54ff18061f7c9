// The preview scene.  Its data (every frame's position, the control points,
// their tangents and the frames they land on) is written with the include
// file's own number format and buffer, so the scene holds exactly the
// positions a scene including the include file would read, in the same
// digits on every platform.  Everything derived from them (speeds, the box
// round the path, the camera, the grid) is computed by POV-Ray when it reads
// the scene: the scene's text depends on nothing but the positions.  That
// part, the same for every path, is scene_body.pov, built into the program.
#include "scene.h"

#include <cstring>

#include "../output/writer.h"
#include "../path/hermite.h"
#include "scene_body.h"

namespace {

// Copies a string literal to p, giving the end.
template <size_t N> char *Put_Lit(char *p, const char (&Text)[N])
{
    memcpy(p, Text, N - 1);
    return p + N - 1;
}

// Writes a string literal.
template <size_t N> void Put_Lit(const char (&Text)[N]) { Put_Text(Text, N - 1); }

// Room for a name in the scene: a name of MaxName - 1 bytes with each byte
// quoted, in four ('\''), and the quotes and "+I" round it.
const int MaxShown = 4 * MaxName + 8;

// Writes a name in a comment: bytes that are not printable ASCII (a line
// end would close the comment) become '?'.
void Put_Name(const char *Name)
{
    char Shown[MaxName];
    size_t n = 0;
    for (; Name[n] != '\0' && n < sizeof Shown - 1; n++) {
        unsigned char c = static_cast<unsigned char>(Name[n]);
        Shown[n] = c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
    }
    Put_Text(Shown, n);
}

// True for the bytes the shell takes literally in a word.
bool Is_Plain(char c)
{
#if defined(_WIN32)
    const char *Others = "+-./_,:=@%\\";
#else
    const char *Others = "+-./_,:=@%";
#endif
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           strchr(Others, c) != nullptr;
}

// Writes "+I" and the scene's name as one shell word: quoted when it holds
// anything but plain bytes, in single quotes for a POSIX shell, in double
// quotes on Windows (whose names hold no double quote).  Bytes that are not
// printable ASCII become '?', as in Put_Name.
void Put_Scene_Option(const char *SceneName)
{
    char Word[MaxShown];
    size_t n = 0;
    bool Plain = true;
    for (const char *p = SceneName; *p != '\0'; p++)
        Plain = Plain && Is_Plain(*p);
#if defined(_WIN32)
    const char Quote = '"';
#else
    const char Quote = '\'';
#endif
    if (!Plain)
        Word[n++] = Quote;
    Word[n++] = '+';
    Word[n++] = 'I';
    for (const char *p = SceneName; *p != '\0' && n < sizeof Word - 5; p++) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c == '\'' && Quote == '\'') {
            memcpy(Word + n, "'\\''", 4); // close the quotes, a quoted ', open again
            n += 4;
        } else {
            Word[n++] = c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
        }
    }
    if (!Plain)
        Word[n++] = Quote;
    Put_Text(Word, n);
}

// Writes "<x, y, z>" in the include file's number format.
char *Put_Vector(char *p, const EndPointRecTyp &v)
{
    *p++ = '<';
    p = Put_Number(p, v.x);
    p = Put_Lit(p, ", ");
    p = Put_Number(p, v.y);
    p = Put_Lit(p, ", ");
    p = Put_Number(p, v.z);
    *p++ = '>';
    return p;
}

// Writes a line of Before, the whole number n and After.
template <size_t B, size_t A> void Put_Count_Line(const char (&Before)[B], int n,
                                                  const char (&After)[A])
{
    char *p = Begin_Line();
    p = Put_Lit(p, Before);
    p = Put_Whole(p, n);
    End_Line(Put_Lit(p, After));
}

// The first lines: what the scene is, and how to render it.
void Put_Header(const char *InputName, const char *SceneName)
{
    Put_Lit(SceneMark);
    Put_Lit(TRAGORA_VERSION ": ");
    Put_Name(InputName);
    Put_Count_Line(", ", PointCnt, " frames; render it with: povray -D +W800 +H600 +A ");
    Put_Scene_Option(SceneName);
    Put_Lit("\n// The whole path of ");
    Put_Name(InputName);
    Put_Lit(" in one picture:\n"
            "// a sphere at every frame, coloured by its speed (magenta at a stop, pink\n"
            "// at half the top speed, yellow at the top), the control points in red with\n"
            "// their tangents as blue arrows, each labelled with its number and the frame\n"
            "// it lands on, and a ground grid.  Add Declare=TOP=1 to the command to look\n"
            "// straight down, Declare=LABELS=0 to leave out the labels.\n"
            "#version 3.7;\n"
            "global_settings { assumed_gamma 1.0 }\n\n");
}

// Writes the lines of an array of Cnt vectors, one a line, their commas
// between them.
template <class Get> void Put_Vectors(int Cnt, Get Vector)
{
    for (int k = 0; k < Cnt; k++) {
        char *p = Begin_Line();
        p = Put_Lit(p, "  ");
        p = Put_Vector(p, Vector(k));
        if (k + 1 < Cnt)
            *p++ = ',';
        *p++ = '\n';
        End_Line(p);
    }
}

// The data: every frame's position and the control points.
void Put_Data()
{
    Put_Count_Line("#declare FRAMES = ", PointCnt, ";\n");
    Put_Count_Line("#declare KEYS = ", CtrlCnt, ";\n");
    Put_Lit("// Every frame's position, from frame 0.\n");
    Put_Count_Line("#declare POS = array[", PointCnt, "] {\n");
    Put_Vectors(PointCnt, [](int k) { return VPoints[k]; });
    Put_Lit("}\n// The control points: position, tangent, and the frame each lands on.\n");
    Put_Count_Line("#declare KEY_POS = array[", CtrlCnt, "] {\n");
    Put_Vectors(CtrlCnt, [](int k) { return CPoints[k].Vpt; });
    Put_Count_Line("}\n#declare KEY_TAN = array[", CtrlCnt, "] {\n");
    Put_Vectors(CtrlCnt, [](int k) { return CPoints[k].DVpt; });
    Put_Count_Line("}\n#declare KEY_FRAME = array[", CtrlCnt, "] {");
    for (int k = 0; k < CtrlCnt; k++) {
        char *p = Put_Whole(Begin_Line(), KeyFrame[k]);
        End_Line(k + 1 < CtrlCnt ? Put_Lit(p, ", ") : Put_Lit(p, "}\n"));
    }
}

} // namespace

bool Is_Preview_Scene(const char *Start, size_t Len)
{
    size_t MarkLen = sizeof SceneMark - 1;
    return Len >= MarkLen && memcmp(Start, SceneMark, MarkLen) == 0;
}

void Write_Scene(const char *InputName, const char *SceneName)
{
    Put_Header(InputName, SceneName);
    Put_Data();
    Put_Lit("\n");
    Put_Text(SceneBody, sizeof SceneBody);
    Flush_Output();
}
