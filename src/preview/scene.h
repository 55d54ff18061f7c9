// Writes a preview scene to OutFile: a complete POV-Ray scene that shows the
// whole path of CPoints and VPoints in one picture, with no include file.
#ifndef TRAGORA_PREVIEW_SCENE_H
#define TRAGORA_PREVIEW_SCENE_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "../core/records.h"

// The first bytes of every preview scene; they are how one is recognised.
const char SceneMark[] = "// tragora-preview ";

// The start of the second line of the scene that a failed run leaves: an
// #error directive that stops the render with the run's message.
const char FailedSceneLine[] = "#error \"tragora-preview: ";

// True when the Len bytes at Start (the beginning of a file) are those of a
// preview scene written by this program, a failed run's included; an
// OwnFileTest (src/system/outfile.h): with MarkedLen not 0, the scene's
// first line is not there yet, and Start begins at its line end.
bool Is_Preview_Scene(const char *Start, size_t Len, size_t MarkedLen);

// Writes to Out the scene that a failed run leaves in place of a preview
// scene: the mark's line, and one #error line that stops the render with
// "tragora-preview: " and Message, the run's one-line failure.
void Write_Failed_Scene(FILE *Out, const char *Message);

// Writes the scene for the control points read from InputName into OutFile,
// named SceneName; the first line gives the povray command that renders it.
// A failed write sets FailText.
void Write_Scene(const char *InputName, const char *SceneName);

#endif
