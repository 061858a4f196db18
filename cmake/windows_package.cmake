# The Windows release archive: cmake --build --preset windows --target package makes
# valdrin-<version>-windows-x86_64.zip with the three programs, README.txt for a Windows user,
# LICENSE.txt and the notices of the statically linked runtime parts (from Debian's copyright
# files of the MinGW-w64 packages). The texts get CRLF line ends, for every Windows editor.
install(TARGETS valdrin valdrin-iqlist valdrin-digest RUNTIME DESTINATION .)

set(notices "Notices of the runtime parts linked into the programs\n")
foreach(package mingw-w64-common gcc-mingw-w64-base)
  set(copyright /usr/share/doc/${package}/copyright)
  if(EXISTS ${copyright})
    file(READ ${copyright} text)
    string(APPEND notices "\n==== ${package} (Debian's copyright file) ====\n\n${text}")
  else()
    message(WARNING "${copyright} is missing: the package's notices would lack it")
  endif()
endforeach()
file(READ ${PROJECT_SOURCE_DIR}/doc/windows/README.txt readme)
file(READ ${PROJECT_SOURCE_DIR}/doc/windows/LICENSE.txt licence)
foreach(text README:readme LICENSE:licence THIRD-PARTY-NOTICES:notices)
  string(REPLACE ":" ";" pair ${text})
  list(GET pair 0 name)
  list(GET pair 1 variable)
  string(REPLACE "\n" "\r\n" crlf "${${variable}}")
  file(WRITE ${CMAKE_BINARY_DIR}/package/${name}.txt "${crlf}")
endforeach()
install(FILES ${CMAKE_BINARY_DIR}/package/README.txt ${CMAKE_BINARY_DIR}/package/LICENSE.txt
              ${CMAKE_BINARY_DIR}/package/THIRD-PARTY-NOTICES.txt DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME valdrin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME "valdrin-${PROJECT_VERSION}-windows-x86_64")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)
include(CPack)
