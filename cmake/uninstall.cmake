# Removes what `cmake --install` put in place, as its manifest lists it, and then every folder
# that only those files occupied. The folders a prefix has in any case, bin/, share/ and
# share/man/, stay even when they are left empty.
#   cmake [-DMANIFEST=build/install_manifest.txt] -P cmake/uninstall.cmake
if(NOT MANIFEST)
  set(MANIFEST build/install_manifest.txt)
endif()
file(STRINGS ${MANIFEST} installed)

set(folders "")
foreach(file IN LISTS installed)
  if(EXISTS ${file} OR IS_SYMLINK ${file})
    message(STATUS "Removing ${file}")
    file(REMOVE ${file})
  endif()
  cmake_path(GET file PARENT_PATH folder)
  list(APPEND folders ${folder})
endforeach()
list(REMOVE_DUPLICATES folders)

# Each folder goes while it is empty, and then its parent; rmdir removes only an empty one.
foreach(folder IN LISTS folders)
  while(IS_DIRECTORY ${folder} AND NOT folder MATCHES "/(bin|share|share/man)$")
    execute_process(COMMAND rmdir ${folder} RESULT_VARIABLE not_empty ERROR_QUIET)
    if(not_empty)
      break()
    endif()
    message(STATUS "Removing ${folder}/")
    cmake_path(GET folder PARENT_PATH folder)
  endwhile()
endforeach()
