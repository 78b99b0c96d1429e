# Installing Trovella and packaging it as a .deb.
#
# The program reads its placeholder icons from the folder that holds its executable, so the
# executable and the placeholders share a private folder, and bin/ holds a relative link to it.
# The link resolves to the real file (/proc/self/exe), so the program finds its folder when
# started through the link as well.
include(GNUInstallDirs)

set(program_dir ${CMAKE_INSTALL_LIBEXECDIR}/trovella)
install(TARGETS trovella RUNTIME DESTINATION ${program_dir})
# Stripping as Debian strips: plain strip keeps the compiler's comment and note sections. The
# thumbnailer's own rules have run by now (install rules run in the order they are declared).
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program ${program_dir}/trovella ${CMAKE_INSTALL_BINDIR}/trovella-thumbnailer)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${program}\"
                      COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()")
install(FILES ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/noticon.ico
              ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/badicon.ico
        DESTINATION ${program_dir})

# The link is made in the build tree and installed as it is; its target is relative, so the
# installed tree works under any prefix and from a package's staging folder alike.
file(RELATIVE_PATH link_target /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${program_dir}/trovella)
set(program_link ${PROJECT_BINARY_DIR}/packaging/trovella)
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/packaging)
file(CREATE_LINK ${link_target} ${program_link} SYMBOLIC)
install(FILES ${program_link} DESTINATION ${CMAKE_INSTALL_BINDIR})

set(resources_dir ${PROJECT_BINARY_DIR}/resources)
set(id ${TROVELLA_APPLICATION_ID})
install(FILES ${resources_dir}/${id}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${resources_dir}/${id}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${resources_dir}/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

# Every program installed in bin/ has its manual page; the thumbnailer installs its own.
trovella_add_manual_page(doc/trovella.1.in)

# The package's own documents: the licence as Debian reads it, and the changelog.
set(doc_dir ${PROJECT_BINARY_DIR}/doc)
configure_file(doc/changelog ${doc_dir}/changelog COPYONLY)
trovella_compress_doc(${doc_dir}/changelog)
add_custom_target(changelog ALL DEPENDS ${doc_dir}/changelog.gz)
install(FILES doc/copyright ${doc_dir}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/trovella)

set(CPACK_PACKAGE_NAME trovella)
set(CPACK_PACKAGE_VENDOR "Trovella project")
# Debian's format wants an address; the project has none, and .invalid says so.
set(CPACK_PACKAGE_CONTACT "Trovella project <trovella@trovella.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "look through a folder of Windows icon files")
# Lines of a Debian description stay short; CPack indents each one.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Trovella shows the Windows icon files (.ico) of a folder 56 to a page, in a"
  "fixed grid of eight rows and seven columns, each icon with its file name under"
  "it. It pages through them, goes to a page by its number and prints a page or"
  "every page in turn. Files that are not icons, or are damaged, are reported and"
  "marked with a placeholder.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window's layout is measured in the metrics of its design faces: "Arial" resolves to
# Liberation Sans, and names are cut short in any other face.
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-liberation2)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_GENERATOR DEB)
include(CPack)
