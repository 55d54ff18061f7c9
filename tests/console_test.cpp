// The console's two decisions: which part of a typed line is the name, and
// when a run waits for Enter before its window closes.
#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "system/console.h"

namespace {

// The name a typed line gives, or "<NUL>" when it holds one.
std::wstring Typed(const std::wstring &Line)
{
    TypedSpanRecTyp s = Typed_Span(Line.data(), Line.size());
    return s.HasNul ? L"<NUL>" : Line.substr(s.Start, s.Len);
}

TEST(ConsoleTest, TypedNames)
{
    struct Case {
        std::wstring Line, Name;
    } Cases[] = {
        {L"path.txt\r\n", L"path.txt"},
        {L"path.txt\n", L"path.txt"},
        {L"path.txt", L"path.txt"},                 // the end of input without a line end
        {L"\r\n", L""},
        {L"łódź_路径.txt\r\n", L"łódź_路径.txt"},
        // A file dragged onto the window types its name in quotes.
        {L"\"C:\\Müller Łukasz\\p.txt\"\r\n", L"C:\\Müller Łukasz\\p.txt"},
        {L"\"\"\r\n", L""},
        {L"\"\r\n", L"\""},                          // a lone quote stays, and fails to open
        {L"a\"b\"\r\n", L"a\"b\""},                  // quotes only around the whole name
        {L" \"a\" \r\n", L" \"a\" "},
        // Ctrl-Z ends text input, and so the name.
        {L"path.txt\x1a\r\n", L"path.txt"},
        {L"\x1a\r\n", L""},
        {L"pa\x1ath\r\n", L"pa"},
        {L"a\rb\r\n", L"a\rb"},                      // only the CR of the line end goes
        {std::wstring(L"nul\0.inc\r\n", 10), L"<NUL>"},
        {std::wstring(L"\"nul\0\"\r\n", 8), L"<NUL>"},
        {std::wstring(L"ok\x1a\0\r\n", 6), L"ok"},   // after the Ctrl-Z, nothing counts
    };
    for (const Case &c : Cases) {
        SCOPED_TRACE(testing::PrintToString(c.Line));
        EXPECT_EQ(Typed(c.Line), c.Name);
    }
}

// What follows the program's name on a command line is checked against the
// code page; the name itself (the folder tragora.exe is in) is not.
TEST(ConsoleTest, ArgumentsAfterTheProgramName)
{
    struct Case {
        const wchar_t *CommandLine, *Arguments;
    } Cases[] = {
        {L"tragora a.txt b.inc", L" a.txt b.inc"},
        {L"tragora\ta.txt", L"\ta.txt"},
        {L"\"C:\\Łukasz 路\\tragora.exe\" a.txt", L" a.txt"},
        {L"C:\\Łukasz\\tragora.exe łódź.txt", L" łódź.txt"},
        {L"\"C:\\a b\\tragora.exe\"", L""},
        {L"tragora", L""},
        {L"", L""},
        {L"\"C:\\unclosed quote.exe a.txt", L""}, // all of it is the name
        {L"\"C:\\unclosed\0 beyond the end", L""},  // nothing past the terminator is read
        {L"a\"b c", L" c"},                          // a quote inside an unquoted name
    };
    for (const Case &c : Cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.CommandLine)));
        EXPECT_EQ(std::wstring(After_Program_Name(c.CommandLine)), c.Arguments);
    }
}

TEST(ConsoleTest, WaitsOnlyInAWindowOfItsOwn)
{
    struct Case {
        unsigned long Processes;
        bool InputIsConsole, UnderWine, Waits;
    } Cases[] = {
        {1, true, false, true},   // a double-click, or a file dropped on tragora.exe
        {2, true, false, false},  // a command prompt: cmd.exe shares the console
        {3, true, false, false},  // a script started from a command prompt
        {0, false, false, false}, // no console at all (GetConsoleProcessList failed)
        {0, true, false, false},  // a console that cannot be asked for its processes
        {1, false, false, false}, // a console of its own, but input from a pipe or file
        {1, true, true, false},   // wine: the console is the terminal, which stays open
    };
    for (const Case &c : Cases) {
        SCOPED_TRACE(testing::Message() << c.Processes << " processes, console input "
                                        << c.InputIsConsole << ", wine " << c.UnderWine);
        EXPECT_EQ(Must_Wait(c.Processes, c.InputIsConsole, c.UnderWine), c.Waits);
    }
}

} // namespace
