# The packages that `cmake --build build --target package` makes: a .deb on
# Debian and Ubuntu, a .zip of a Windows build.  A package holds whatever is
# installed, so a program added with install(TARGETS ...) joins it by itself.

# The Debian copyright file, in Debian's machine-readable form, from LICENSE.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE TRAGORA_LICENSE)
string(REGEX REPLACE "^.*Copyright \\(c\\) ([^\n]*)\n\n" "" TRAGORA_LICENSE_TERMS "${TRAGORA_LICENSE}")
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" _ "${TRAGORA_LICENSE}")
set(TRAGORA_COPYRIGHT_HOLDER "${CMAKE_MATCH_1}")
string(STRIP "${TRAGORA_LICENSE_TERMS}" TRAGORA_LICENSE_TERMS)
string(REPLACE "\n\n" "\n.\n" TRAGORA_LICENSE_TERMS "${TRAGORA_LICENSE_TERMS}")
string(REPLACE "\n" "\n " TRAGORA_LICENSE_TERMS "${TRAGORA_LICENSE_TERMS}")
file(WRITE ${PROJECT_BINARY_DIR}/copyright
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: tragora\n\n"
  "Files: *\n"
  "Copyright: ${TRAGORA_COPYRIGHT_HOLDER}\n"
  "License: Expat\n"
  " ${TRAGORA_LICENSE_TERMS}\n")

# README and the licence as Windows users open text: CR LF, named .txt, and
# README (not ASCII) with the byte order mark by which every Windows editor
# knows UTF-8.
string(ASCII 239 187 191 utf8_bom)
foreach(doc README.md LICENSE)
  file(READ ${PROJECT_SOURCE_DIR}/${doc} text)
  string(REPLACE "\n" "\r\n" text "${text}")
  get_filename_component(name ${doc} NAME_WE)
  if(doc STREQUAL README.md)
    set(text "${utf8_bom}${text}")
  endif()
  file(WRITE ${PROJECT_BINARY_DIR}/${name}.txt "${text}")
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE)

# README with the pictures it shows, next to the examples; the licence.
file(GLOB TRAGORA_PICTURES ${PROJECT_SOURCE_DIR}/docs/*.png)
install(FILES ${TRAGORA_PICTURES} DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
if(WIN32)
  install(FILES ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_BINARY_DIR}/LICENSE.txt
    DESTINATION ${CMAKE_INSTALL_DOCDIR})
else()
  install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_BINARY_DIR}/copyright
    DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

set(CPACK_PACKAGE_NAME tragora)
set(CPACK_PACKAGE_VENDOR "The Tragora authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "smooth POV-Ray animation paths from key points")
set(CPACK_PACKAGE_DESCRIPTION "\
Tragora turns a handful of key points into a smooth camera or object path
for the POV-Ray ray tracer.  It joins the key points with cubic Hermite
segments, samples one position per animation frame and writes a POV-Ray
include file, from which a scene takes the position of the frame it
renders.  The same key points give the same file to the last digit on
every platform.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(TRAGORA_MAINTAINER "The Tragora authors <tragora@example.org>" CACHE STRING
  "Maintainer of the Debian package, name and e-mail address")

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(CPACK_PACKAGE_FILE_NAME tragora-${PROJECT_VERSION}-windows-x64)
  else()
    set(CPACK_PACKAGE_FILE_NAME tragora-${PROJECT_VERSION}-windows-x86)
  endif()
else()
  find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(DPKG_SHLIBDEPS)
    set(CPACK_GENERATOR DEB)
  else()
    set(CPACK_GENERATOR TGZ)
  endif()
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TRAGORA_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS povray)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
  # The package's changelog, and its manual pages compressed as Debian's
  # are, whichever program they belong to.
  set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/compress_docs.cmake)
endif()
include(CPack)
