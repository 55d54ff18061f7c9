// The writer's tests' fixture: the tables afresh and OutFile a scratch file
// read back, and the edits that the include's tests make of its text.
#ifndef TRAGORA_WRITER_FIXTURE_H
#define TRAGORA_WRITER_FIXTURE_H

#include <string>

#include "output/writer.h"
#include "include_model.h"
#include "stage_fixture.h"

class WriterTest : public StageTest {
protected:
    void SetUp() override
    {
        StageTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(Open_Scratch(OutFile, OutName, "out"));
    }
    void TearDown() override
    {
        Close_Scratch(OutFile, OutName);
        StageTest::TearDown();
    }

    std::string OutName; // the scratch file behind OutFile

    // Everything written to OutFile so far.
    std::string Written()
    {
        fflush(OutFile);
        rewind(OutFile);
        std::string Text;
        int c;
        while ((c = getc(OutFile)) != EOF)
            Text += static_cast<char>(c);
        return Text;
    }
};

// The file as Windows writes it, with CR LF line ends.
inline std::string Crlf(const std::string &Text)
{
    std::string Out;
    for (char c : Text)
        Out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return Out;
}

// Text with the first occurrence of From replaced by To.
inline std::string Edit(std::string Text, const std::string &From, const std::string &To)
{
    size_t At = Text.find(From);
    EXPECT_NE(At, std::string::npos) << From;
    return At == std::string::npos ? Text : Text.replace(At, From.size(), To);
}

// Everything Write_Failed_Include writes for Message.
inline std::string Failed_Include(const char *Message)
{
    std::string Name;
    FILE *f;
    Open_Scratch(f, Name, "failed");
    if (f == nullptr)
        return "";
    Write_Failed_Include(f, Message);
    fflush(f);
    rewind(f);
    std::string Text;
    for (int c; (c = getc(f)) != EOF;)
        Text += static_cast<char>(c);
    Close_Scratch(f, Name);
    return Text;
}

#endif
