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

# The documents: README, the guide, the reference, the Windows notes and the
# notes for developers (docs/*.md), with the pictures they show.
file(GLOB TRAGORA_PICTURES ${PROJECT_SOURCE_DIR}/docs/*.png)
file(GLOB TRAGORA_DOCS ${PROJECT_SOURCE_DIR}/docs/*.md)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE ${TRAGORA_DOCS}
  ${PROJECT_SOURCE_DIR}/man/tragora.1 ${PROJECT_SOURCE_DIR}/man/tragora-preview.1)
install(FILES ${TRAGORA_PICTURES} DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)

# Text as Windows users open it, written to Out: CR LF, and but for the
# licence (ASCII) the byte order mark by which every Windows editor knows
# UTF-8.
string(ASCII 239 187 191 utf8_bom)
function(tragora_windows_text Out text)
  string(REPLACE "\n" "\r\n" text "${text}")
  if(NOT Out MATCHES "/LICENSE\\.txt$")
    set(text "${utf8_bom}${text}")
  endif()
  file(WRITE ${Out} "${text}")
endfunction()

if(WIN32)
  # README, the licence and the documents as .txt files, their links to one
  # another's .md names made .txt; the manual pages as text, made by groff
  # (there is no man on Windows).
  foreach(doc ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE ${TRAGORA_DOCS})
    file(READ ${doc} text)
    string(REGEX REPLACE "\\]\\(([^)#]*)\\.md([#)])" "](\\1.txt\\2" text "${text}")
    get_filename_component(name ${doc} NAME_WE)
    if(doc IN_LIST TRAGORA_DOCS)
      set(out ${PROJECT_BINARY_DIR}/docs-text/${name}.txt)
    else()
      set(out ${PROJECT_BINARY_DIR}/${name}.txt)
    endif()
    tragora_windows_text(${out} "${text}")
  endforeach()
  install(FILES ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_BINARY_DIR}/LICENSE.txt
    DESTINATION ${CMAKE_INSTALL_DOCDIR})
  find_program(GROFF_PROGRAM groff)
  if(GROFF_PROGRAM)
    foreach(page tragora.1 tragora-preview.1)
      # Plain text: no bold or underline by overstriking, no colours.
      execute_process(COMMAND ${GROFF_PROGRAM} -man -Tutf8 -P-cbou ${PROJECT_SOURCE_DIR}/man/${page}
        OUTPUT_VARIABLE text RESULT_VARIABLE failed)
      if(failed)
        message(FATAL_ERROR "groff could not format man/${page}")
      endif()
      tragora_windows_text(${PROJECT_BINARY_DIR}/docs-text/${page}.txt "${text}")
    endforeach()
  else()
    message(WARNING "groff is not installed: the zip will hold no manual pages.  "
      "On Debian: apt-get install groff-base")
  endif()
  file(GLOB TRAGORA_TEXTS ${PROJECT_BINARY_DIR}/docs-text/*.txt)
  install(FILES ${TRAGORA_TEXTS} DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
else()
  install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_BINARY_DIR}/copyright
    DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES ${TRAGORA_DOCS} DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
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
