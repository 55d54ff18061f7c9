// The preview scene.  Its data (every frame's position, the control points,
// their tangents and the frames they land on) is written with the include
// file's own number format and buffer, so the scene holds exactly the
// positions a scene including the include file would read, in the same
// digits on every platform.  Everything derived from them (speeds, the box
// round the path, the camera, the grid) is computed by POV-Ray when it reads
// the scene: the scene's text depends on nothing but the positions.  That
// part, the same for every path, is scene_body.pov, built into the program.
#include "scene.h"

#include <cstdio>
#include <cstring>

#include "../output/writer.h"
#include "../path/hermite.h"
#include "../system/outfile.h"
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

// Room for a name in the scene's first line: the command's two names of
// MaxName - 1 bytes (the scene and its picture), each byte quoted, in four
// ('\''), and the rest of the command.
const int MaxShown = 8 * MaxName + 64;

// The byte as a comment shows it: bytes below a space and DEL (a line end
// would close the comment) become '?'; letters outside ASCII stay as they
// are, which POV-Ray takes in a comment.
char Shown(char c)
{
    unsigned char u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F ? '?' : c;
}

// Writes a name in a comment.
void Put_Name(const char *Name)
{
    char Text[MaxName];
    size_t n = 0;
    for (; Name[n] != '\0' && n < sizeof Text; n++)
        Text[n] = Shown(Name[n]);
    Put_Text(Text, n);
}

// True for the bytes that both the shell and POV-Ray take literally in a
// word.
bool Is_Plain(char c)
{
#if defined(_WIN32)
    const char *Others = "+-./_,:=@%\\";
#else
    const char *Others = "+-./_,:=@%";
#endif
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           (c != '\0' && strchr(Others, c) != nullptr);
}

// Appends Text to Word at n.
size_t Add(char *Word, size_t n, const char *Text)
{
    size_t Len = strlen(Text);
    memcpy(Word + n, Text, Len);
    return n + Len;
}

#if !defined(_WIN32)
// Appends Name as the shell reads it inside single quotes: each ' closes
// the quotes, comes quoted itself, and opens them again.  The bytes are
// those of Put_Name, End (if any) in place of the extension.
size_t Add_Quoted(char *Word, size_t n, const char *Name, const char *End = nullptr)
{
    const char *Stop = Name + strlen(Name);
    if (End != nullptr) {
        const char *Slash = strrchr(Name, '/');
        const char *Base = Slash != nullptr ? Slash + 1 : Name;
        const char *Dot = strrchr(Base, '.');
        if (Dot != nullptr && Dot != Base)
            Stop = Dot;
    }
    for (const char *p = Name; p < Stop; p++)
        if (*p == '\'')
            n = Add(Word, n, "'\\''");
        else
            Word[n++] = Shown(*p);
    return End != nullptr ? Add(Word, n, End) : n;
}
#endif

// Writes the options that name the scene to POV-Ray.  A plain name is +I
// and the name.  POV-Ray splits its options at a blank unless the name is
// in double quotes, +I"my path.pov", which the shell gets in single quotes.
// POV-Ray opens no name with letters outside ASCII, nor one holding a double
// quote: for those the shell opens the scene and the picture, which POV-Ray
// reads from /dev/stdin and writes to standard output (+O-) under the name
// it would have given it.  On Windows the options are those of POV-Ray's own
// command line (in its window), where a name holds no double quote.
void Put_Scene_Option(const char *SceneName)
{
    char Word[MaxShown];
    size_t n = 0;
    bool Plain = true, Ascii = true;
    for (const char *p = SceneName; *p != '\0'; p++) {
        Plain = Plain && Is_Plain(*p);
        Ascii = Ascii && static_cast<unsigned char>(*p) < 0x80 && *p != '"';
    }
    if (Plain) {
        n = Add(Word, n, "+I");
        for (const char *p = SceneName; *p != '\0'; p++)
            Word[n++] = *p;
    } else {
#if defined(_WIN32)
        (void)Ascii;
        n = Add(Word, n, "+I\"");
        for (const char *p = SceneName; *p != '\0'; p++)
            Word[n++] = Shown(*p);
        n = Add(Word, n, "\"");
#else
        if (Ascii) {
            n = Add(Word, n, "'+I\"");
            n = Add_Quoted(Word, n, SceneName);
            n = Add(Word, n, "\"'");
        } else {
            n = Add(Word, n, "+I/dev/stdin +O- <'");
            n = Add_Quoted(Word, n, SceneName);
            n = Add(Word, n, "' >'");
            n = Add_Quoted(Word, n, SceneName, ".png");
            n = Add(Word, n, "'");
        }
#endif
    }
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

bool Is_Preview_Scene(const char *Start, size_t Len, size_t MarkedLen)
{
    size_t MarkLen = sizeof SceneMark - 1;
    if (MarkedLen == 0)
        return Len >= MarkLen && memcmp(Start, SceneMark, MarkLen) == 0;
    // A scene written in place has its first line written last; cut off
    // before that, it is known by its second line, which may be cut short
    // too.
    size_t At = 0;
    if (At < Len && Start[At] == '\r')
        At++;
    if (At < Len && Start[At] == '\n')
        At++;
    // The second line of a scene, or of a failed run's scene.
    const char Second[] = "// The whole path of ";
    size_t n = Len - At < sizeof Second - 1 ? Len - At : sizeof Second - 1;
    size_t f = Len - At < sizeof FailedSceneLine - 1 ? Len - At : sizeof FailedSceneLine - 1;
    return memcmp(Start + At, Second, n) == 0 || memcmp(Start + At, FailedSceneLine, f) == 0;
}

void Write_Failed_Scene(FILE *Out, const char *Message)
{
    fputs(SceneMark, Out);
    fputs(TRAGORA_VERSION ": its run failed; rendering it stops with the reason, until a run "
                          "succeeds\n",
          Out);
    fputs("#error ", Out);
    char Text[MaxFail + sizeof FailedSceneLine];
    snprintf(Text, sizeof Text, "tragora-preview: %s", Message);
    Write_Pov_String(Out, Text);
    putc('\n', Out);
}

void Write_Scene(const char *InputName, const char *SceneName)
{
    Put_Header(InputName, SceneName);
    Put_Data();
    Put_Lit("\n");
    Put_Text(SceneBody, sizeof SceneBody);
    Flush_Output();
}
