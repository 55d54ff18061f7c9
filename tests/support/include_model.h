// The include file's lines for the tests, taken from the writer's table of
// texts, and a model of the include files that the recogniser must take:
// whole lines checked against regular expressions, written apart from the
// recogniser so that a fault in either shows as a difference.
#ifndef TRAGORA_INCLUDE_MODEL_H
#define TRAGORA_INCLUDE_MODEL_H

#include <cstdint>
#include <regex>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/records.h"
#include "output/include_text.h"
#include "system/outfile.h"

// A text of the table, and a line of one with its line end.
inline std::string Text(IncludeTextId Id) { return std::string(Text_Of(Id)); }
inline std::string Line(IncludeTextId Id) { return Text(Id) + "\n"; }

const std::string HeaderLine = Line(HeaderText);
const std::string MotionLine = Line(MotionOptionText);
const std::string EvenSpeedLine = Line(EvenSpeedOptionText);
const std::string OrientLine = Line(OrientOptionText);
// The start of a failed run's line after the header.
const std::string FailedLine = Text(FailedStart) + Text(Quote) + Text(FailedPrefix);

// What the model makes of Text: 1 when it is the start of an include file
// the writer could have written, 0 when it is not, -1 when it cannot tell
// (Text ends inside a line with numbers).  The model the recogniser is held
// to.
inline int Model_Verdict(const std::string &Text)
{
    // Escapes a text for a regular expression.
    auto Lit = [](const std::string &s) {
        std::string Out;
        for (char c : s) {
            if (std::string("\\^$.|?*+()[]{}/").find(c) != std::string::npos)
                Out += '\\';
            Out += c;
        }
        return Out;
    };
    const std::string F = "(?!-0\\.000000(?![0-9]))-?(?:0|[1-9][0-9]{0,38})\\.[0-9]{6}";
    const std::string Vec = "<" + F + "," + F + "," + F + ">;";
    const std::string Triple = F + "," + F + "," + F;
    static std::unordered_map<std::string, bool> Seen; // line verdicts, by kind and text
    struct Kind {
        std::string Name;
        std::regex Re;
    };
    static const std::vector<Kind> Kinds = [&] {
        std::vector<Kind> k;
        auto Add = [&k](const std::string &Name, const std::string &Re) {
            k.push_back({Name, std::regex("^" + Re + "$")});
        };
        Add("count", Lit(::Text(CountStart)) + "([1-9][0-9]*)" + Lit(::Text(CountEnd)));
        Add("echo", "// " + F + " " + F + " " + F + "   " + F + " " + F + " " + F + "   (-?(?:0|[1-9][0-9]*))");
        Add("vec", Lit(::Text(VecStart)) + Vec);
        Add("vel", Lit(::Text(VelStart)) + Vec);
        Add("dir", Lit(::Text(DirStart)) + Vec);
        Add("dist", Lit(::Text(DistStart)) + F + ";");
        Add("up", Lit(::Text(UpStart)) + Vec);
        Add("right", Lit(::Text(RightStart)) + Vec);
        Add("turn", Lit(::Text(TurnStart)) + Triple + ", " + Triple + ", " + Triple + ", 0,0,0> \\}");
        Add("failed", Lit(FailedLine) + "(?:[^\"\\\\\\x00-\\x1f\\x7f]|\\\\[\"\\\\])*\"");
        return k;
    }();
    auto Is = [](const std::string &Name, const std::string &L) {
        std::string Key = Name + '\0' + L;
        auto At = Seen.find(Key);
        if (At != Seen.end())
            return At->second;
        for (const Kind &k : Kinds)
            if (k.Name == Name)
                return Seen[Key] = std::regex_match(L, k.Re);
        return false;
    };
    // The lines, their line ends checked and taken off; the last may be cut
    // short.
    std::vector<std::string> Lines;
    bool Crlf = false, Partial = false;
    for (size_t At = 0; At < Text.size();) {
        size_t End = Text.find('\n', At);
        Partial = End == std::string::npos;
        std::string L = Text.substr(At, Partial ? std::string::npos : End - At);
        if (Lines.empty())
            Crlf = !L.empty() && L.back() == '\r';
        if ((Crlf || (Partial && Lines.empty())) && !L.empty() && L.back() == '\r')
            L.pop_back();
        else if (Crlf && !Partial)
            return 0;
        if (L.find('\r') != std::string::npos)
            return 0;
        Lines.push_back(L);
        At = Partial ? Text.size() : End + 1;
    }
    bool Unknown = false;
    // Line i is Want, or the start of it when cut short.
    auto Fixed = [&](size_t i, const std::string &Want) {
        return Partial && i + 1 == Lines.size() ? Want.compare(0, Lines[i].size(), Lines[i]) == 0
                                                : Lines[i] == Want;
    };
    // Line i is a line of the kind Name; when it is cut short, the model
    // cannot tell.
    auto Value = [&](size_t i, const std::string &Name) {
        if (Partial && i + 1 == Lines.size())
            return Unknown = true;
        return Is(Name, Lines[i]);
    };
    auto Verdict = [&](bool Accepted) { return !Accepted ? 0 : Unknown ? -1 : 1; };
    size_t i = 0, n = Lines.size();
    if (i == n)
        return 0;
    if (!Fixed(i, ::Text(HeaderText)))
        return 0;
    if (++i == n)
        return Verdict(true);
    if (Lines[i].compare(0, Text_Of(FailedStart).size(), ::Text(FailedStart)) == 0)
        return Verdict(Value(i, "failed") && i + 1 == n);
    std::smatch m;
    if (!Value(i, "count"))
        return 0;
    if (Unknown)
        return -1;
    std::regex_match(Lines[i], m, Kinds[0].Re);
    long Count = std::stol(m[1].str().substr(0, 7));
    if (Count < 1 || Count > MaxCtrl)
        return 0;
    for (long k = 0; k < Count; k++) {
        if (++i == n)
            return Verdict(true);
        if (!Value(i, "echo"))
            return 0;
        if (Unknown)
            return -1;
        std::string Frames = Lines[i].substr(Lines[i].rfind(' ') + 1);
        long v = Frames.size() > 7 ? 1L << 20 : std::stol(Frames);
        if (v < INT16_MIN || v > INT16_MAX || Frames == "-0")
            return 0;
    }
    if (++i == n)
        return Verdict(true);
    for (IncludeTextId Option : {MotionOptionText, EvenSpeedOptionText, OrientOptionText})
        if (Fixed(i, ::Text(Option)) && ++i == n)
            return Verdict(true);
    if (!Fixed(i, ""))
        return 0;
    if (++i == n)
        return Verdict(true);
    if (!Fixed(i, ::Text(SwitchText)))
        return 0;
    // The cases: the first decides which lines each has after its position.
    std::vector<std::string> Layout;
    for (int Frame = 0;; Frame++) {
        if (++i == n)
            return Verdict(true);
        if (Partial && i + 1 == n && Fixed(i, ::Text(ElseText)))
            return 1; // the closing lines, or a case: either may follow
        if (!Fixed(i, ::Text(CaseStart) + std::to_string(Frame) + ::Text(CaseEnd)))
            break;
        if (Frame == MaxPoints)
            return 0;
        if (++i == n)
            return 1;
        if (!Value(i, "vec"))
            return 0;
        if (Frame == 0 && i + 1 < n) {
            const std::string &Next = Lines[i + 1];
            bool Motion = Next.compare(0, Text_Of(VelStart).size(), ::Text(VelStart)) == 0;
            if (Motion)
                Layout = {"vel", "dir", "dist"};
            const std::string &After = i + 4 < n ? Lines[i + 4] : "";
            bool Orient = Motion ? After.compare(0, Text_Of(UpStart).size(), ::Text(UpStart)) == 0
                                 : Next.compare(0, Text_Of(DirStart).size(), ::Text(DirStart)) == 0;
            if (Orient && !Motion)
                Layout.push_back("dir");
            if (Orient)
                Layout.insert(Layout.end(), {"up", "right", "turn"});
        }
        for (const std::string &Name : Layout) {
            if (++i == n)
                return Verdict(true);
            if (!Value(i, Name))
                return 0;
        }
        if (++i == n)
            return Verdict(true);
        if (!Fixed(i, ::Text(BreakText)))
            return 0;
    }
    for (IncludeTextId Closing : {ElseText, ErrorText, EndText}) {
        if (!Fixed(i, ::Text(Closing)))
            return 0;
        if (++i == n)
            return Verdict(true);
    }
    return 0; // a line after the closing ones
}

// True when the model takes Text (which it can tell).
inline bool Model_Accepts(const std::string &Text) { return Model_Verdict(Text) == 1; }

#endif
