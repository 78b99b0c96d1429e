# Manual pages and the package's other documents, compressed as Debian wants them: gzip -9n keeps
# no name or time stamp, so the same text always gives the same file.
include(GNUInstallDirs)
find_program(GZIP gzip REQUIRED)

# Compresses `file` into `file`.gz when it changes.
function(trovella_compress_doc file)
  add_custom_command(OUTPUT ${file}.gz
    COMMAND ${GZIP} -9nkf ${file}
    DEPENDS ${file}
    VERBATIM)
endfunction()

# Installs the manual page NAME.SECTION.in (a path from the current source folder), with the version filled in.
#   trovella_add_manual_page(NAME.SECTION.in [COMPONENT component])
function(trovella_add_manual_page source)
  cmake_parse_arguments(ARG "" "COMPONENT" "" ${ARGN})
  cmake_path(GET source STEM LAST_ONLY name)
  string(REGEX REPLACE ".*\\.([1-9])$" "\\1" section ${name})
  set(page ${CMAKE_CURRENT_BINARY_DIR}/${name})
  configure_file(${source} ${page} @ONLY)
  trovella_compress_doc(${page})
  add_custom_target(manual_page_${name} ALL DEPENDS ${page}.gz)
  set(component "")
  if(ARG_COMPONENT)
    set(component COMPONENT ${ARG_COMPONENT})
  endif()
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} ${component})
endfunction()
