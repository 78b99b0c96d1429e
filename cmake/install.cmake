# Where Trovella installs: GNU's folders under the prefix, the programs in bin/ and the files the
# program reads at run time in share/trovella/.
include(GNUInstallDirs)

set(TROVELLA_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/trovella)
# The program finds its files from its own folder, so an installed tree works under any prefix,
# the one `cmake --install --prefix` gives as well as a package's staging folder.
file(RELATIVE_PATH TROVELLA_DATA_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_DATADIR}/trovella)

# cmake/uninstall.cmake removes the folders an uninstall leaves empty, but not the prefix, nor
# its bin/, share/ and share/man/ where they were there before the install: the install notes
# those beside its manifest. This runs before every other install rule.
install(CODE "
  set(kept \"\${CMAKE_INSTALL_PREFIX}\")
  foreach(folder ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_DATADIR} ${CMAKE_INSTALL_MANDIR})
    if(IS_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${folder}\")
      list(APPEND kept \"\${CMAKE_INSTALL_PREFIX}/\${folder}\")
    endif()
  endforeach()
  list(JOIN kept \"\\n\" kept)
  file(WRITE \"${PROJECT_BINARY_DIR}/install_kept_folders.txt\" \"\${kept}\\n\")
")

# Installs the manual page NAME.SECTION.in, with the version filled in. A relative path is in the
# current source folder; the install() options that follow it, such as COMPONENT, are passed on.
#   trovella_add_manual_page(NAME.SECTION.in [COMPONENT component])
function(trovella_add_manual_page source)
  cmake_path(GET source STEM LAST_ONLY name)
  string(REGEX REPLACE ".*\\.([1-9])$" "\\1" section ${name})
  set(page ${CMAKE_CURRENT_BINARY_DIR}/${name})
  configure_file(${source} ${page} @ONLY)
  install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} ${ARGN})
endfunction()
