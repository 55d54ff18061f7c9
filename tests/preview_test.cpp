// Runs of the built tragora-preview: the scene it writes for a path, its
// names and first line, which files it replaces, and its refusals, which
// must be tragora's own, word for word.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "../src/core/records.h"
#include "support/process_helpers.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The lines of Text.
std::vector<std::string> Lines(const std::string &Text)
{
    std::vector<std::string> r;
    std::istringstream In(Text);
    for (std::string Line; std::getline(In, Line);)
        r.push_back(Line);
    return r;
}

// The vectors of a scene's array Name ("POS", "KEY_POS"), as written: one
// a line, indented by two blanks, with a comma after each but the last.  A
// line of any other form is given whole, after "not a vector: ".
std::vector<std::string> Array(const std::string &Scene, const std::string &Name)
{
    std::vector<std::string> Raw;
    bool In = false;
    for (const std::string &Line : Lines(Scene)) {
        if (Line.rfind("#declare " + Name + " = array[", 0) == 0)
            In = true;
        else if (In && Line == "}")
            break;
        else if (In)
            Raw.push_back(Line);
    }
    std::vector<std::string> r;
    for (size_t k = 0; k < Raw.size(); k++) {
        std::string End = k + 1 < Raw.size() ? ">," : ">";
        const std::string &Line = Raw[k];
        bool Vector = Line.rfind("  <", 0) == 0 && Line.size() >= 3 + End.size() &&
                      Line.compare(Line.size() - End.size(), End.size(), End) == 0;
        r.push_back(Vector ? Line.substr(2, Line.size() - 2 - (End.size() - 1))
                           : "not a vector: " + Line);
    }
    return r;
}

// The vectors an include file declares as Name (HERMITE_VEC unless given),
// frame by frame, in the scene's spelling ("<x, y, z>").
std::vector<std::string> Declared(const std::string &Include,
                                  const std::string &Name = "HERMITE_VEC")
{
    std::vector<std::string> r;
    std::regex Declare(" *#declare " + Name + " = <([^,]*),([^,]*),([^,]*)>;");
    std::smatch m;
    for (const std::string &Line : Lines(Include))
        if (std::regex_match(Line, m, Declare))
            r.push_back("<" + m[1].str() + ", " + m[2].str() + ", " + m[3].str() + ">");
    return r;
}

// The scene's KEY_FRAME array.
std::string Key_Frames(const std::string &Scene)
{
    std::smatch m;
    std::regex_search(Scene, m, std::regex("#declare KEY_FRAME = array\\[[0-9]+\\] \\{([^}]*)\\}"));
    return m[1].str();
}

// Each test works in a directory of its own.
class PreviewTest : public ScratchDirTest {
protected:
    // Runs Program in Dir with a shell argument string, behind the shell
    // commands Before if given.
    Outcome Run(const char *Program, const std::string &Args, const std::string &Before = "")
    {
        return Run_Program(Program, Args, "", Before, "</dev/null >.stdout 2>.stderr");
    }
    Outcome Preview(const std::string &Args, const std::string &Before = "")
    {
        return Run(PREVIEW_BIN, Args, Before);
    }
};

// The first line of a file while it is written in place.
#define InPlaceMark "#error \"tragora: being written, or cut off while written\""

// The scene a failed run leaves, for the failure Why.
#define FailedScene(Why)                                                                        \
    "// tragora-preview 1.2: its run failed; rendering it stops with the reason, until a run "   \
    "succeeds\n#error \"tragora-preview: " Why "\"\n"

const char Scene[] = "// tragora-preview 1.2: old.txt, 3 frames; render it with: povray ...\n";

// For every example and fixture that tragora reads, the scene holds the
// very positions of tragora's include file, the control points it echoes,
// and names on its first line the frame count and the povray command.
TEST_F(PreviewTest, SceneHoldsThePathOfTheIncludeFile)
{
    std::vector<std::string> Inputs;
    for (const char *Folder : {EXAMPLES, FIXTURES, PREVIEW_FIXTURES}) {
        DIR *d = opendir(Folder);
        ASSERT_NE(d, nullptr);
        while (dirent *e = readdir(d)) {
            std::string Name = e->d_name;
            if (Name.size() > 4 && Name.substr(Name.size() - 4) == ".txt")
                Inputs.push_back(std::string(Folder) + "/" + Name);
        }
        closedir(d);
    }
    ASSERT_GE(Inputs.size(), 20u);
    size_t Compared = 0;
    for (const std::string &Input : Inputs) {
        SCOPED_TRACE(Input);
        Spit(At("path.txt"), Slurp(Input));
        Outcome Tool = Run(TRAGORA_BIN, "path.txt path.inc");
        // Every example and every preview input reads; of the other
        // fixtures, those that tragora refuses compare nothing.
        if (Input.rfind(FIXTURES, 0) != 0) {
            EXPECT_EQ(Tool.Status, 1) << Tool.Err;
        }
        if (Tool.Status != 1)
            continue;
        Compared++;
        Outcome r = Preview("path.txt");
        EXPECT_EQ(r.Status, 1);
        EXPECT_EQ(r.Out, "");
        EXPECT_EQ(r.Err, "");
        std::string Include = Slurp(At("path.inc"));
        std::string Text = Slurp(At("path_preview.pov"));
        std::vector<std::string> Pos = Declared(Include);
        EXPECT_EQ(Array(Text, "POS"), Pos);
        EXPECT_EQ(Lines(Text)[0], "// tragora-preview 1.2: path.txt, " + std::to_string(Pos.size()) +
                                      " frames; render it with: povray -D +W800 +H600 +A "
                                      "+Ipath_preview.pov");
        EXPECT_NE(Text.find("#declare FRAMES = " + std::to_string(Pos.size()) + ";\n"),
                  std::string::npos);
        // The echo of the control points: position and tangent.
        std::vector<std::string> KeyPos = Array(Text, "KEY_POS"), KeyTan = Array(Text, "KEY_TAN");
        std::regex Echo("// (\\S+) (\\S+) (\\S+)   (\\S+) (\\S+) (\\S+)   \\S+");
        std::smatch m;
        size_t k = 0;
        for (const std::string &Line : Lines(Include))
            if (std::regex_match(Line, m, Echo)) {
                ASSERT_LT(k, KeyPos.size());
                EXPECT_EQ(KeyPos[k], "<" + m[1].str() + ", " + m[2].str() + ", " + m[3].str() + ">");
                EXPECT_EQ(KeyTan[k], "<" + m[4].str() + ", " + m[5].str() + ", " + m[6].str() + ">");
                k++;
            }
        EXPECT_EQ(k, KeyPos.size());
        // Every control point but the last lands exactly on its frame.
        std::istringstream Frames(Key_Frames(Text));
        std::vector<long> KeyFrame;
        for (long f; Frames >> f; Frames.ignore(1))
            KeyFrame.push_back(f);
        ASSERT_EQ(KeyFrame.size(), KeyPos.size());
        for (size_t j = 0; j + 1 < KeyFrame.size(); j++) {
            ASSERT_LT(KeyFrame[j], static_cast<long>(Pos.size()));
            EXPECT_EQ(Pos[KeyFrame[j]], KeyPos[j]) << "control point " << j + 1;
            // In frame order; a corner's two points land on one frame.
            EXPECT_LE(KeyFrame[j] + (KeyPos[j] == KeyPos[j + 1] ? 0 : 1), KeyFrame[j + 1]);
        }
        EXPECT_LT(KeyFrame.back(), static_cast<long>(Pos.size()));
    }
    EXPECT_GE(Compared, Inputs.size() / 2) << "most inputs compared nothing";
}

// --even-speed shows the frames where tragora --even-speed puts them, which
// on a curve are not today's; --motion, wherever it stands, changes nothing
// in the scene; an unknown option is refused as tragora refuses it.
TEST_F(PreviewTest, OptionsOfTheTool)
{
    for (const char *Input : {"figure8.txt", "bounce.txt", "orbit.txt"}) {
        SCOPED_TRACE(Input);
        Spit(At("path.txt"), Slurp(std::string(EXAMPLES) + "/" + Input));
        ASSERT_EQ(Run(TRAGORA_BIN, "--even-speed path.txt even.inc").Status, 1);
        ASSERT_EQ(Run(TRAGORA_BIN, "path.txt plain.inc").Status, 1);
        ASSERT_EQ(Preview("path.txt").Status, 1);
        std::string Plain = Slurp(At("path_preview.pov"));
        Outcome r = Preview("path.txt --motion");
        EXPECT_EQ(r.Status, 1);
        EXPECT_EQ(r.Err, "");
        EXPECT_EQ(Slurp(At("path_preview.pov")), Plain);
        r = Preview("--even-speed path.txt");
        EXPECT_EQ(r.Status, 1);
        EXPECT_EQ(r.Err, "");
        std::string Even = Slurp(At("path_preview.pov"));
        EXPECT_EQ(Array(Even, "POS"), Declared(Slurp(At("even.inc"))));
        EXPECT_NE(Array(Even, "POS"), Declared(Slurp(At("plain.inc"))));
    }
    Outcome r = Preview("--spead path.txt");
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Err, "tragora-preview: unknown option --spead; see tragora-preview --help\n");
}

// --orient adds every frame's up vector, tragora --orient's HERMITE_UP to
// the digit (at an even speed, the even path's), for the body to draw; the
// frames stay as they are, and without the option there is none.
TEST_F(PreviewTest, UpVectorsWithOrient)
{
    Spit(At("path.txt"), Slurp(std::string(EXAMPLES) + "/figure8.txt"));
    ASSERT_EQ(Preview("path.txt").Status, 1);
    std::string Plain = Slurp(At("path_preview.pov"));
    EXPECT_EQ(Plain.find("#declare UP = array["), std::string::npos);
    for (const char *Even : {"", " --even-speed"}) {
        SCOPED_TRACE(Even);
        ASSERT_EQ(Run(TRAGORA_BIN, std::string("--orient path.txt up.inc") + Even).Status, 1);
        Outcome r = Preview(std::string("path.txt --orient") + Even);
        EXPECT_EQ(r.Status, 1);
        EXPECT_EQ(r.Err, "");
        std::string Scene = Slurp(At("path_preview.pov"));
        std::string Include = Slurp(At("up.inc"));
        std::vector<std::string> Up = Array(Scene, "UP");
        EXPECT_EQ(Up.size(), Array(Scene, "POS").size());
        EXPECT_EQ(Up, Declared(Include, "HERMITE_UP"));
        EXPECT_EQ(Array(Scene, "POS"), Declared(Include));
    }
}

// The frames the control points land on, where the generator's float
// stepping gives a segment a frame more, or a frame beyond the end.
TEST_F(PreviewTest, FramesOfTheControlPoints)
{
    struct Case {
        const char *Points, *Frames;
    } Cases[] = {
        {"0 0 0 1 0 0 3\n1 0 0 0 0 0 9\n", "0, 2"},
        {"0 0 0 1 0 0 107\n1 0 0 1 0 0 3\n2 0 0 0 0 0 0\n", "0, 108, 110"}, // 108 positions
        {"0 0 0 1 0 0 106\n1 0 0 1 0 0 3\n2 0 0 0 0 0 0\n", "0, 106, 108"},
        {"0 0 0 1 0.5 0 108\n3 1 0 1 -0.5 0 0\n", "0, 107"}, // and frame 108 beyond it
        {"2 0 0 0 0 0 2\n", "0"},
        {"1 1 1 0 0 0 1\n1 1 1 0 0 0 3\n1 1 1 0 0 0 4\n", "0, 1, 3"}, // a hold
    };
    for (const Case &c : Cases) {
        SCOPED_TRACE(c.Points);
        Spit(At("path.txt"), c.Points);
        ASSERT_EQ(Preview("path.txt").Status, 1);
        EXPECT_EQ(Key_Frames(Slurp(At("path_preview.pov"))), c.Frames);
    }
}

// Every refusal of a control-point file is tragora's, with its status; the
// scene's name is left as it was (nothing made, no temporary file).
TEST_F(PreviewTest, BadInputsGiveTheToolsMessages)
{
    // One position more than fits: 100-frame middle segments, and a last
    // one that ends a frame past the table.
    std::string OneMorePosition;
    const int Middles = (MaxPoints - 1) / 100;
    for (int k = 0; k < Middles; k++)
        OneMorePosition += std::to_string(k) + " 0 0 1 0 0 100\n";
    OneMorePosition += std::to_string(Middles) + " 0 0 1 0 0 " +
                       std::to_string(MaxPoints + 1 - 100 * Middles) + "\n" +
                       std::to_string(Middles + 1) + " 0 0 1 0 0 0\n";
    const std::string Cases[] = {
        "",
        "0 0 0 1 0 0 3\n1 0 0 a 0 0 3\n",
        "0,0,0,1,0,0,3\n",
        "\xff\xfe"
        "0",
        "0 0 0 1 0 0 3\n1 0 0 0",
        "0 0 0 1 0 0 40000\n1 0 0 0 0 0 3\n",
        "0 0 1e39 1 0 0 3\n1 0 0 0 0 0 3\n",
        "0 0 0 1 0 0 3\n\n1 0 0 1 0 0 0\n2 0 0 0 0 0 3\n3 0 0 0 0 0 3\n",
        "0 0 0 1 0 0 1\n1 0 0 0 0 0 3\n",
        OneMorePosition,
        "0 0 0 1 0 0 3\n0 0 3e38\n0 0 3e38 3\n0 0 3e38 0 0 -3e38 3\n",
    };
    for (const std::string &Points : Cases) {
        SCOPED_TRACE(Points.substr(0, 40));
        Spit(At("path.txt"), Points);
        Outcome Tool = Run(TRAGORA_BIN, "path.txt path.inc");
        unlink(At("path.inc").c_str());
        Outcome r = Preview("path.txt");
        EXPECT_EQ(Tool.Status, 0);
        EXPECT_EQ(r.Status, 0);
        EXPECT_EQ(r.Out, "");
        EXPECT_EQ(r.Err, Tool.Err);
        EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 1);
        EXPECT_EQ(Names(), std::vector<std::string>{"path.txt"});
    }
    // Files that cannot be opened or read.
    ASSERT_EQ(mkdir(At("folder").c_str(), 0755), 0);
    ASSERT_EQ(symlink("loop.pov", At("loop.pov").c_str()), 0);
    struct Case {
        const char *Args, *Message;
    } Files[] = {
        {"path.txt loop.pov", "Opening Output: Too many levels of symbolic links"},
        {"missing.txt", "Opening Input: No such file or directory"},
        {"path.txt nowhere/scene.pov", "Opening Output: No such file or directory"},
        {"path.txt folder", "Opening Output: Is a directory"},
        {"folder scene.pov", "Reading Input: Is a directory"},
    };
    Spit(At("path.txt"), Fixture("two_points.txt"));
    for (const Case &c : Files) {
        SCOPED_TRACE(c.Args);
        Outcome r = Preview(c.Args);
        EXPECT_EQ(r.Status, 0);
        EXPECT_EQ(r.Err, std::string(c.Message) + "\n");
        EXPECT_EQ(Names(), (std::vector<std::string>{"folder", "loop.pov", "path.txt"}));
    }
}

// What a run leaves under the scene's name: a new name, an empty file or a
// preview scene is replaced by a complete run, and a failed one leaves a
// scene that stops the render with its message in place of a scene (as
// tragora does with its include file); anything else, the
// include file of tragora and the control points themselves included, is
// refused before a byte is written.
TEST_F(PreviewTest, WhichFilesItReplaces)
{
    std::string Points = Fixture("two_points.txt");
    const char *Refused = "Opening Output: out.pov was not written by tragora-preview; remove it "
                          "or choose another name\n";
    struct Case {
        bool Good;          // the control points read
        const char *Before; // out.pov holds this; null: no such file
        const char *Err;    // the message, if any
        const char *After;  // "scene", or what out.pov holds; null: no such file
    } Cases[] = {
        {true, nullptr, "", "scene"},
        {true, "", "", "scene"},
        {true, Scene, "", "scene"},
        {true, "// tragora-preview ", "", "scene"}, // the mark alone
        // Written in place and cut off before the first line, which comes
        // last: the mark of such a write, padded, then the scene's second
        // line, whole or cut short; but not an include file so cut off.
        {true, InPlaceMark "                    \n// The whole path of in.txt in one picture:\n//",
         "", "scene"},
        {true, InPlaceMark "       \n// The wh", "", "scene"},
        {true, InPlaceMark "        \n#error \"tragora-preview: Reading", "", "scene"},
        {true, FailedScene("Reading Input: no control points"), "", "scene"},
        {true, InPlaceMark "  \n// Echoing 2 Control Points\n", Refused,
         InPlaceMark "  \n// Echoing 2 Control Points\n"},
        {true, "notes I wrote\n", Refused, "notes I wrote\n"},
        {true, "// tragora-preview", Refused, "// tragora-preview"},
        {true, "// Tragora 1.2 - now using HERMITE_VEC\n", Refused,
         "// Tragora 1.2 - now using HERMITE_VEC\n"},
        {true, "0 0 0 1 0 0 3\n1 0 0 0 0 0 9\n",
         "Opening Output: out.pov is a file of control points, not a preview scene; remove it or "
         "choose another name\n",
         "0 0 0 1 0 0 3\n1 0 0 0 0 0 9\n"},
        {false, nullptr, "Reading Input: no control points\n", nullptr},
        {false, "", "Reading Input: no control points\n", ""},
        // A failed run leaves a scene that stops the render with the reason.
        {false, Scene, "Reading Input: no control points\n",
         FailedScene("Reading Input: no control points")},
        {false, FailedScene("Writing Output: File too large"), "Reading Input: no control points\n",
         FailedScene("Reading Input: no control points")},
        {false, "notes I wrote\n", Refused, "notes I wrote\n"},
    };
    for (const Case &c : Cases) {
        SCOPED_TRACE(testing::Message() << c.Good << " over " << (c.Before ? c.Before : "none"));
        unlink(At("out.pov").c_str());
        if (c.Before != nullptr)
            Spit(At("out.pov"), c.Before);
        Spit(At("in.txt"), c.Good ? Points : "");
        Outcome r = Preview("in.txt out.pov");
        EXPECT_EQ(r.Status, std::string(c.Err).empty() ? 1 : 0);
        EXPECT_EQ(r.Err, c.Err);
        if (c.After == nullptr) {
            EXPECT_FALSE(Exists(At("out.pov")));
        } else if (std::string(c.After) == "scene") {
            EXPECT_EQ(Slurp(At("out.pov")).rfind("// tragora-preview 1.2: in.txt, 3 frames;", 0), 0u);
        } else {
            EXPECT_EQ(Slurp(At("out.pov")), c.After);
        }
        std::vector<std::string> Left = Names();
        EXPECT_EQ(Left.size(), c.After == nullptr ? 1u : 2u) << "a temporary file left behind";
    }
    // In a copy of the examples folder, each example's preview is written
    // beside the hand-made scenes, which it leaves as they are.
    ASSERT_EQ(system(("cp -R '" EXAMPLES "' '" + At("examples") + "'").c_str()), 0);
    DIR *d = opendir(EXAMPLES);
    ASSERT_NE(d, nullptr);
    int Examples = 0;
    while (dirent *e = readdir(d)) {
        std::string Name = e->d_name;
        if (Name.size() < 4 || Name.substr(Name.size() - 4) != ".txt")
            continue;
        SCOPED_TRACE(Name);
        Examples++;
        std::string Stem = Name.substr(0, Name.size() - 4);
        Outcome r = Preview("'examples/" + Name + "'");
        EXPECT_EQ(r.Status, 1) << r.Err;
        EXPECT_EQ(Slurp(At("examples/" + Stem + "_preview.pov")).rfind("// tragora-preview ", 0), 0u);
    }
    closedir(d);
    EXPECT_GE(Examples, 5);
    EXPECT_EQ(system(("cd '" + Dir + "' && rm examples/*_preview.pov && diff -r '" EXAMPLES
                      "' examples").c_str()),
              0);
    system(("rm -r '" + At("examples") + "'").c_str());
    // The control points named as the scene, under any name.
    Spit(At("path.txt"), Points);
    ASSERT_EQ(symlink("path.txt", At("soft.txt").c_str()), 0);
    for (const char *Args : {"path.txt path.txt", "path.txt soft.txt"}) {
        Outcome r = Preview(Args);
        EXPECT_EQ(r.Status, 0);
        EXPECT_EQ(r.Err, "Opening Output: same file as the input, which it would empty\n");
        EXPECT_EQ(Slurp(At("path.txt")), Points);
    }
}

// A write that fails part-way leaves no temporary file; a scene that was
// there is replaced by the failed run's, which is short enough to fit.
TEST_F(PreviewTest, WriteFailure)
{
    Spit(At("path.txt"), Fixture("two_points.txt"));
    Spit(At("path_preview.pov"), Scene);
    // Files may grow to 1 block of 512 bytes; SIGXFSZ ignored, a write beyond fails.
    Outcome r = Preview("path.txt", "trap '' XFSZ; ulimit -f 1; ");
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Err, "Writing Output: File too large\n");
    EXPECT_EQ(Slurp(At("path_preview.pov")), FailedScene("Writing Output: File too large"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"path.txt", "path_preview.pov"}));
}

// An interrupt while the scene is being made removes its temporary file
// and leaves the scene that was there as it was.
TEST_F(PreviewTest, InterruptLeavesNoTemporaryFile)
{
    ASSERT_EQ(mkfifo(At("slow.txt").c_str(), 0644), 0);
    Spit(At("out.pov"), Scene);
    // (SIGINT is ignored in a background job, as the run is here.)
    for (const char *Sig : {"TERM", "HUP"}) {
        SCOPED_TRACE(Sig);
        // The control points come through a pipe held open by the shell: the
        // run waits in reading, its temporary file made, until it is stopped.
        std::string Cmd = "cd '" + Dir + "' && exec 3<>slow.txt && { " + Emulator() +
                          "'" PREVIEW_BIN "' slow.txt out.pov 2>.stderr & p=$!; "
                          "for i in $(seq 200); do ls .out.pov.* >/dev/null 2>&1 && "
                          "break; sleep 0.05; done; ls .out.pov.* >.made 2>/dev/null; "
                          "kill -" + Sig + " $p; wait $p; echo $? >.status; }";
        ASSERT_EQ(system(Cmd.c_str()), 0);
        EXPECT_NE(Slurp(At(".made")), "") << "no temporary file was seen";
        int Signal = std::string(Sig) == "TERM" ? SIGTERM : SIGHUP;
        EXPECT_EQ(Slurp(At(".status")), std::to_string(128 + Signal) + "\n");
        EXPECT_EQ(Names(), (std::vector<std::string>{"out.pov", "slow.txt"}));
        EXPECT_EQ(Slurp(At("out.pov")), Scene);
    }
}

// The default name is the control points' with "_preview.pov" for their
// extension, in their folder; the first line's command names the scene as
// the shell needs it, and a name never breaks out of a comment.
TEST_F(PreviewTest, SceneNames)
{
    ASSERT_EQ(mkdir(At("shots").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(At("v1.2").c_str(), 0755), 0);
    struct Case {
        const char *Input, *Args, *Scene, *Command;
    } Cases[] = {
        {"path.txt", "path.txt", "path_preview.pov", "+Ipath_preview.pov"},
        {"path", "path", "path_preview.pov", "+Ipath_preview.pov"},
        {"a.b.txt", "a.b.txt", "a.b_preview.pov", "+Ia.b_preview.pov"},
        {".hidden", ".hidden", ".hidden_preview.pov", "+I.hidden_preview.pov"},
        {"shots/path.txt", "shots/path.txt", "shots/path_preview.pov",
         "+Ishots/path_preview.pov"},
        {"v1.2/path", "v1.2/path", "v1.2/path_preview.pov", "+Iv1.2/path_preview.pov"},
        {"path.txt", "path.txt my.pov", "my.pov", "+Imy.pov"},
        // POV-Ray takes a name with a blank in double quotes, the shell that
        // word in single quotes.
        {"my path.txt", "'my path.txt'", "my path_preview.pov", "'+I\"my path_preview.pov\"'"},
        {"it's mine.txt", "\"it's mine.txt\"", "it's mine_preview.pov",
         "'+I\"it'\\''s mine_preview.pov\"'"},
        // POV-Ray reads a bare word with = as a setting and refuses it.
        {"a=b.txt", "a=b.txt", "a=b_preview.pov", "'+I\"a=b_preview.pov\"'"},
        // The shell's patterns, each on its own: any one left bare would
        // match other files.
        {"a*b.txt", "'a*b.txt'", "a*b_preview.pov", "'+I\"a*b_preview.pov\"'"},
        {"a?b.txt", "'a?b.txt'", "a?b_preview.pov", "'+I\"a?b_preview.pov\"'"},
        {"a[b.txt", "'a[b.txt'", "a[b_preview.pov", "'+I\"a[b_preview.pov\"'"},
        // Names POV-Ray cannot open: the shell opens them.
        {"łódź.txt", "łódź.txt",
         "łódź_preview.pov",
         "+I/dev/stdin +O- <'łódź_preview.pov' "
         ">'łódź_preview.png'"},
        {"say \"hi\".txt", "'say \"hi\".txt'", "say \"hi\"_preview.pov",
         "+I/dev/stdin +O- <'say \"hi\"_preview.pov' >'say \"hi\"_preview.png'"},
        {"it's é", "\"it's é\"", "it's é_preview.pov",
         "+I/dev/stdin +O- <'it'\\''s é_preview.pov' >'it'\\''s é_preview.png'"},
        // A backslash begins an escape in POV-Ray's double quotes.
        {"back\\slash.txt", "'back\\slash.txt'", "back\\slash_preview.pov",
         "+I/dev/stdin +O- <'back\\slash_preview.pov' >'back\\slash_preview.png'"},
        // A comment holds no byte below a blank, nor DEL: printf makes them;
        // a line end takes the byte after it, which printf sees as it is
        // when plain and in octal when not, or is $'...' at the end.
        {"tab\there.txt", "'tab\there.txt'", "tab\there_preview.pov",
         "+I/dev/stdin +O- <'tab'\"$(printf '\\011')\"'here_preview.pov' "
         ">'tab'\"$(printf '\\011')\"'here_preview.png'"},
        {"del\x7f.txt", "'del\x7f.txt'", "del\x7f_preview.pov",
         "+I/dev/stdin +O- <'del'\"$(printf '\\177')\"'_preview.pov' "
         ">'del'\"$(printf '\\177')\"'_preview.png'"},
        {"new\nline.txt", "'new\nline.txt'", "new\nline_preview.pov",
         "+I/dev/stdin +O- <'new'\"$(printf '\\012l')\"'ine_preview.pov' "
         ">'new'\"$(printf '\\012l')\"'ine_preview.png'"},
        {"a\n\1\n'b\n%d.txt", "\"a\n\1\n'b\n%d.txt\"", "a\n\1\n'b\n%d_preview.pov",
         "+I/dev/stdin +O- <'a'\"$(printf '\\012\\001\\012\\047')\"'b'\"$(printf '\\012\\045')\""
         "'d_preview.pov' >'a'\"$(printf '\\012\\001\\012\\047')\"'b'\"$(printf "
         "'\\012\\045')\"'d_preview.png'"},
        {"path.txt", "path.txt 'ends\n'", "ends\n",
         "+I/dev/stdin +O- <'ends'$'\\012' >'ends'\"$(printf '\\012.')\"'png'"},
        // The picture of an extension-less name in a folder with a dot.
        {"path.txt", "path.txt 'v1.2/łódź'", "v1.2/łódź",
         "+I/dev/stdin +O- <'v1.2/łódź' >'v1.2/łódź.png'"},
    };
    for (const Case &c : Cases) {
        SCOPED_TRACE(c.Args);
        Spit(At(c.Input), Fixture("two_points.txt"));
        Outcome r = Preview(c.Args);
        ASSERT_EQ(r.Status, 1) << r.Err;
        std::vector<std::string> Scene = Lines(Slurp(At(c.Scene)));
        ASSERT_GE(Scene.size(), 2u);
        // The input's name as a comment shows it.
        std::string Shown = c.Input;
        for (char &b : Shown)
            if (static_cast<unsigned char>(b) < 0x20 || b == 0x7F)
                b = '?';
        EXPECT_EQ(Scene[0], "// tragora-preview 1.2: " + Shown +
                                ", 3 frames; render it with: povray -D +W800 +H600 +A " + c.Command);
        EXPECT_EQ(Scene[1], "// The whole path of " + Shown + " in one picture:");
        unlink(At(c.Scene).c_str());
    }
    // A default name one character too long for a name.
    std::string Long = std::string(243, 'n') + ".txt"; // 243 + 12 = 255 characters
    Spit(At(Long), Fixture("two_points.txt"));
    Outcome r = Preview(Long);
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Err, "Opening Output: File name too long\n");
    Long = std::string(242, 'n') + ".txt";
    Spit(At(Long), Fixture("two_points.txt"));
    EXPECT_EQ(Preview(Long).Status, 1);
    EXPECT_TRUE(Exists(At(std::string(242, 'n') + "_preview.pov")));
}

TEST_F(PreviewTest, HelpVersionAndUsage)
{
    Outcome r = Preview("--help");
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Out.rfind("usage: tragora-preview [--motion] [--even-speed] [--orient] "
                          "[--zero-on-success]\n"
                          "                       control-point-file [scene-file]\n",
                          0),
              0u);
    EXPECT_EQ(Preview("-h").Out, r.Out);
    r = Preview("--version");
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Out, "tragora-preview 1.2\n");
    r = Preview("");
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(r.Err, "usage: tragora-preview [--motion] [--even-speed] [--orient] "
                     "[--zero-on-success] control-point-file [scene-file]\n");
}

// --zero-on-success turns the two statuses round, and nothing else: a
// complete run, --help and --version give 0; a failed run and a refused
// command line give 1, with the same message.
TEST_F(PreviewTest, ZeroOnSuccess)
{
    Spit(At("path.txt"), Fixture("two_points.txt"));
    Spit(At("bad.txt"), "1 2 3\n");
    struct Case {
        const char *Arg;
        int Status;
    } Cases[] = {
        {"path.txt a.pov", 1},   {"bad.txt b.pov", 0}, {"", 0},
        {"--bogus path.txt", 0}, {"--help", 1},        {"--version", 1},
    };
    for (const Case &c : Cases) {
        SCOPED_TRACE(c.Arg);
        Outcome Plain = Preview(c.Arg);
        Outcome Turned = Preview(std::string("--zero-on-success ") + c.Arg);
        EXPECT_EQ(Plain.Status, c.Status);
        EXPECT_EQ(Turned.Status, 1 - c.Status);
        EXPECT_EQ(Turned.Out, Plain.Out);
        EXPECT_EQ(Turned.Err, Plain.Err);
    }
    EXPECT_EQ(Slurp(At("a.pov")).empty(), false);
}

} // namespace
