# Run by CPack on its staging tree before it makes the Debian package: the
# changelog Debian asks of a package, and every manual page and the changelog
# compressed as Debian keeps them (gzip -9n).
file(GLOB_RECURSE files ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*)
set(copyright ${files})
list(FILTER copyright INCLUDE REGEX "/share/doc/[^/]+/copyright$")
set(pages ${files})
list(FILTER pages INCLUDE REGEX "/share/man/man[1-9]/[^/]+\\.[1-9]$")
if(NOT copyright)
  message(FATAL_ERROR "no copyright file in ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
get_filename_component(docdir ${copyright} DIRECTORY)
string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE ${docdir}/changelog.Debian
  "${CPACK_PACKAGE_NAME} (${CPACK_PACKAGE_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}) unstable; urgency=medium\n\n"
  "  * ${CPACK_PACKAGE_NAME} ${CPACK_PACKAGE_VERSION}, packaged from its CMake build.\n\n"
  " -- ${CPACK_DEBIAN_PACKAGE_MAINTAINER}  ${date}\n")
foreach(file ${pages} ${docdir}/changelog.Debian)
  execute_process(COMMAND gzip -9nf ${file} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip ${file} failed")
  endif()
endforeach()
