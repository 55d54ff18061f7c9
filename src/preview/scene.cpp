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

// Writes a string literal.
template <size_t N> void Write_Lit(const char (&Text)[N]) { Put_Text(Text, N - 1); }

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
// word.  Not '=': POV-Ray reads a word holding one as a setting of its own
// (Name=value) and refuses it.
bool Is_Plain(char c)
{
#if defined(_WIN32)
    const char *Others = "+-./_,:@%\\";
#else
    const char *Others = "+-./_,:@%";
#endif
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           (c != '\0' && strchr(Others, c) != nullptr);
}

#if !defined(_WIN32)
// True for the bytes POV-Ray takes in a name in double quotes: ASCII but
// the bytes a comment cannot show, the double quote that would end the
// name and the backslash that begins an escape there ("a\path" is refused,
// "a\b" opens another file).
bool Is_Quotable(char c)
{
    unsigned char u = static_cast<unsigned char>(c);
    return u < 0x80 && Shown(c) == c && c != '"' && c != '\\';
}

// Writes the byte c as the shell's printf and $'...' read it: \ and three
// octal digits.
void Put_Octal(char c)
{
    unsigned char u = static_cast<unsigned char>(c);
    char Text[4] = {'\\', static_cast<char>('0' + (u >> 6)), static_cast<char>('0' + (u >> 3 & 7)),
                    static_cast<char>('0' + (u & 7))};
    Put_Text(Text, sizeof Text);
}
#endif

#if !defined(_WIN32)
// Writes the run of bytes from p to End that a comment cannot show (below
// a blank, and DEL) as the shell's printf makes them, "$(printf '\011')";
// gives the byte after what it wrote.  A command substitution drops the line
// ends its output ends with, so a run that ends in one takes the byte after
// it into the printf too, "$(printf '\012l')"; a run that ends the word in
// one is $'\012' instead, which bash, zsh and ksh take (dash does not).
const char *Put_Unshown_Run(const char *p, const char *End)
{
    bool Dollar = End[-1] == '\n' && *End == '\0';
    if (Dollar)
        Write_Lit("$'");
    else
        Write_Lit("\"$(printf '");
    for (; p < End; p++)
        Put_Octal(*p);
    if (Dollar) {
        Write_Lit("'");
        return p;
    }
    // The byte after a line end: a plain one as it is, others (printf's %
    // and a backslash, a quote, a letter's first byte) in octal.
    if (End[-1] == '\n' && Is_Plain(*p) && *p != '%')
        Put_Text(p++, 1);
    else if (End[-1] == '\n')
        Put_Octal(*p++);
    Write_Lit("')\"");
    return p;
}
#endif

#if !defined(_WIN32)
// Writes Word as one word of the shell: the bytes a comment shows in single
// quotes, each ' as \' between them, and each run of the other bytes as
// Put_Unshown_Run writes it.
void Put_Shell_Word(const char *Word)
{
    bool Open = false; // inside single quotes
    for (const char *p = Word; *p != '\0';) {
        if (Shown(*p) == *p) {
            if (Open != (*p != '\''))
                Write_Lit("'");
            Open = *p != '\'';
            Put_Text(*p == '\'' ? "\\'" : p, *p == '\'' ? 2 : 1);
            p++;
            continue;
        }
        if (Open)
            Write_Lit("'");
        Open = false;
        const char *End = p;
        while (*End != '\0' && Shown(*End) != *End)
            End++;
        p = Put_Unshown_Run(p, End);
    }
    if (Open)
        Write_Lit("'");
}

// The length of the scene's name without its extension, as POV-Ray names
// the picture after it: the last dot in the name after its folder, unless
// that dot begins it.
size_t Stem_Length(const char *Name)
{
    const char *Slash = strrchr(Name, '/');
    const char *Base = Slash != nullptr ? Slash + 1 : Name;
    const char *Dot = strrchr(Base, '.');
    return static_cast<size_t>((Dot != nullptr && Dot != Base ? Dot : Base + strlen(Base)) - Name);
}
#endif

// Writes the options that name the scene to POV-Ray.  A plain name is +I
// and the name.  POV-Ray splits its options at a blank unless the name is
// in double quotes, +I"my path.pov", which the shell gets in single quotes.
// POV-Ray opens no name with letters outside ASCII, nor one holding a double
// quote, takes a backslash in double quotes as an escape, and a name in the
// command may hold no line end: for those the shell opens the scene and the
// picture, which POV-Ray reads from /dev/stdin and writes to standard output
// (+O-) under the name it would have given it, beside the scene.  On
// Windows the options are those of POV-Ray's own command line (in its
// window), where a name holds no double quote and no byte below a blank.
void Put_Scene_Option(const char *SceneName)
{
    bool Plain = true, Quotable = true;
    for (const char *p = SceneName; *p != '\0'; p++) {
        Plain = Plain && Is_Plain(*p);
#if !defined(_WIN32)
        Quotable = Quotable && Is_Quotable(*p);
#endif
    }
    if (Plain) {
        Write_Lit("+I");
        Put_Text(SceneName, strlen(SceneName));
    } else if (Quotable) {
#if defined(_WIN32)
        Write_Lit("+I\"");
        for (const char *p = SceneName; *p != '\0'; p++) {
            char c = Shown(*p);
            Put_Text(&c, 1);
        }
        Write_Lit("\"");
#else
        Write_Lit("'+I\"");
        for (const char *p = SceneName; *p != '\0'; p++)
            Put_Text(*p == '\'' ? "'\\''" : p, *p == '\'' ? 4 : 1);
        Write_Lit("\"'");
#endif
    } else {
#if !defined(_WIN32)
        char Picture[MaxName + 4];
        size_t Stem = Stem_Length(SceneName);
        memcpy(Picture, SceneName, Stem);
        memcpy(Picture + Stem, ".png", 5);
        Write_Lit("+I/dev/stdin +O- <");
        Put_Shell_Word(SceneName);
        Write_Lit(" >");
        Put_Shell_Word(Picture);
#endif
    }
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
    Write_Lit(SceneMark);
    Write_Lit(TRAGORA_VERSION ": ");
    Put_Name(InputName);
    Put_Count_Line(", ", PointCnt, " frames; render it with: povray -D +W800 +H600 +A ");
    Put_Scene_Option(SceneName);
    Write_Lit("\n// The whole path of ");
    Put_Name(InputName);
    Write_Lit(" in one picture:\n"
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
    Write_Lit("// Every frame's position, from frame 0.\n");
    Put_Count_Line("#declare POS = array[", PointCnt, "] {\n");
    Put_Vectors(PointCnt, [](int k) { return VPoints[k]; });
    Write_Lit("}\n// The control points: position, tangent, and the frame each lands on.\n");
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

// With --orient: every frame's up vector, which the body draws at intervals.
void Put_Ups()
{
    Write_Lit("// With --orient, every frame's up vector (HERMITE_UP), drawn as green\n"
            "// arrows at intervals along the path.\n");
    Put_Count_Line("#declare UP = array[", PointCnt, "] {\n");
    Put_Vectors(PointCnt, [](int k) { return VUp[k]; });
    Write_Lit("}\n");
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
    if (OrientOption)
        Put_Ups();
    Write_Lit("\n");
    Put_Text(SceneBody, sizeof SceneBody);
    Flush_Output();
}
