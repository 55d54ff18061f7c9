# Writes the text of file IN into header OUT as a C++ array NAME of its
# bytes, without a terminator, so that a program carries the text without
# reading a file.  Carriage returns are left out: the program writes in text
# mode, which gives each line the platform's line end, whatever line ends a
# checkout gave IN.
#   cmake -DIN=scene_body.pov -DOUT=scene_body.h -DNAME=SceneBody -P embed_text.cmake
file(READ "${IN}" Hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," Bytes "${Hex}")
string(REPLACE "0x0d," "" Bytes "${Bytes}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n" Bytes "${Bytes}")
get_filename_component(From "${IN}" NAME)
file(WRITE "${OUT}.new" "// Made by the build from ${From}; edit that file instead.\n"
  "const char ${NAME}[] = {\n${Bytes}};\n")
# Left alone when unchanged, so that nothing is compiled again.
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.new")
