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
#
# Both files belong to the build folder's owner, however the install runs: after a
# `sudo cmake --install`, the owner's own `cmake --install --prefix ~/.local` must still be able
# to write them. The manifest is made here for that; CMake writes it at the end of the install
# into the file as it finds it, keeping its owner.
install(CODE "
  set(kept \"\${CMAKE_INSTALL_PREFIX}\")
  foreach(folder ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_DATADIR} ${CMAKE_INSTALL_MANDIR})
    if(IS_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${folder}\")
      list(APPEND kept \"\${CMAKE_INSTALL_PREFIX}/\${folder}\")
    endif()
  endforeach()
  list(JOIN kept \"\\n\" kept)
  file(WRITE \"${PROJECT_BINARY_DIR}/install_kept_folders.txt\" \"\${kept}\\n\")
  set(manifest install_manifest.txt)
  if(CMAKE_INSTALL_COMPONENT)
    set(manifest install_manifest_\${CMAKE_INSTALL_COMPONENT}.txt)
  endif()
  file(TOUCH \"${PROJECT_BINARY_DIR}/\${manifest}\")
  execute_process(COMMAND chown \"--reference=${PROJECT_BINARY_DIR}\"
                          \"${PROJECT_BINARY_DIR}/install_kept_folders.txt\"
                          \"${PROJECT_BINARY_DIR}/\${manifest}\")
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

# Installs a desktop thumbnailer entry from TEMPLATE, named as the template without its .in, with
# @program@ the installed path of PROGRAM in bin/; the install() options that follow, such as
# COMPONENT, are passed on. The path is known only when installing (`cmake --install --prefix`
# and packaging each install under a prefix of their own), so the entry is written straight into
# the destination (never into the build tree, which a root install would leave root-owned) and
# listed in the install manifest like every installed file.
#
# GNOME's thumbnail factory runs thumbnailers in a sandbox that shows /usr and little else, and
# reads the user's own entries first: an entry under ~/.local would name a program the sandbox
# cannot run, and every icon file would get no thumbnail at all. So outside /usr the entry is
# left out, and the install says why.
#
# GNOME's, Cinnamon's and MATE's factories take, for each type, the first entry they read, their
# folders in XDG_DATA_DIRS order and each folder in the file system's order. Under /usr ours
# shares share/thumbnailers with gdk-pixbuf's, so it is linked into share/gnome/thumbnailers and
# share/mate/thumbnailers too: Debian's GNOME and Cinnamon sessions put /usr/share/gnome first in
# XDG_DATA_DIRS, and its MATE sessions /usr/share/mate. Under /usr/local no link is needed:
# share/ there comes before /usr/share in XDG_DATA_DIRS, by default and in those sessions.
#
# The tests, which run the factories with the build tree bound into GNOME's sandbox, ask for the
# entry and its links under any prefix, as under /usr, with TROVELLA_THUMBNAILER_ENTRY=any-prefix.
#   trovella_install_thumbnailer_entry(TEMPLATE PROGRAM [COMPONENT component])
function(trovella_install_thumbnailer_entry template program)
  cmake_path(ABSOLUTE_PATH template BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  cmake_path(GET template STEM LAST_ONLY name)
  install(CODE "
    cmake_path(ABSOLUTE_PATH CMAKE_INSTALL_PREFIX NORMALIZE OUTPUT_VARIABLE prefix)
    string(REGEX REPLACE \"(.)/\$\" \"\\\\1\" prefix \"\${prefix}\")
    set(program \"\${prefix}/${CMAKE_INSTALL_BINDIR}/${program}\")
    set(folder \"\${prefix}/${CMAKE_INSTALL_DATADIR}/thumbnailers\")
    set(as_under_usr FALSE)
    if(\"\$ENV{TROVELLA_THUMBNAILER_ENTRY}\" STREQUAL \"any-prefix\")
      set(as_under_usr TRUE)
    endif()
    if(prefix MATCHES \"^/usr(/|\$)\" OR as_under_usr)
      message(STATUS \"Installing: \$ENV{DESTDIR}\${folder}/${name}\")
      configure_file(\"${template}\" \"\$ENV{DESTDIR}\${folder}/${name}\" @ONLY)
      list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${folder}/${name}\")
    else()
      message(STATUS \"Not installing \${folder}/${name}: file managers that run thumbnailers \"
                     \"in a sandbox (GNOME Files) see only /usr, and could not run \${program}, \"
                     \"so no icon file would get a thumbnail; install under /usr or \"
                     \"/usr/local for it\")
    endif()
    if(prefix STREQUAL \"/usr\" OR as_under_usr)
      foreach(desktop gnome mate)
        set(desktop_folder \"\${prefix}/${CMAKE_INSTALL_DATADIR}/\${desktop}/thumbnailers\")
        file(RELATIVE_PATH target \"\${desktop_folder}\" \"\${folder}/${name}\")
        message(STATUS \"Installing: \$ENV{DESTDIR}\${desktop_folder}/${name} -> \${target}\")
        file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${desktop_folder}\")
        file(CREATE_LINK \"\${target}\" \"\$ENV{DESTDIR}\${desktop_folder}/${name}\" SYMBOLIC)
        list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${desktop_folder}/${name}\")
      endforeach()
    endif()
  " ${ARGN})
endfunction()
