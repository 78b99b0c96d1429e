# cmake -DBUILD=<build tree> -DPREFIX=<folder outside /usr> -P check_entry_outside_usr.cmake
# Installs the thumbnailer under PREFIX and fails unless the program is there and its entry is
# not, with the install saying why.
file(REMOVE_RECURSE ${PREFIX})
execute_process(
  COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX} --component thumbnailer
  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
set(entry ${PREFIX}/share/thumbnailers/org.trovella.trovella.thumbnailer)
if(NOT status EQUAL 0)
  set(failure "the install failed")
elseif(NOT EXISTS ${PREFIX}/bin/trovella-thumbnailer)
  set(failure "the program is not installed")
elseif(EXISTS ${entry})
  set(failure "the entry is installed")
elseif(NOT output MATCHES "Not installing ${entry}: [^\n]*sandbox")
  set(failure "the install does not say why the entry is left out")
endif()
file(REMOVE_RECURSE ${PREFIX})
if(DEFINED failure)
  message(FATAL_ERROR "${failure}:\n${output}")
endif()
