# Removes what `cmake --install` put in place, as its manifest lists it, and then every folder
# that only those files occupied: each folder left empty goes, and then its parent, up to the
# prefix or to a bin/, share/ or share/man/ of the prefix that was there before the install
# (install_kept_folders.txt, which the install writes beside the manifest).
#   cmake [-DBUILD_DIR=build] -P cmake/uninstall.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT BUILD_DIR)
  set(BUILD_DIR build)
endif()
file(STRINGS ${BUILD_DIR}/install_manifest.txt installed)
file(STRINGS ${BUILD_DIR}/install_kept_folders.txt kept_folders)
set(kept "")
foreach(folder IN LISTS kept_folders)
  cmake_path(NORMAL_PATH folder)
  string(REGEX REPLACE "(.)/$" "\\1" folder "${folder}")
  list(APPEND kept "${folder}")
endforeach()

set(folders "")
foreach(file IN LISTS installed)
  if(EXISTS "${file}" OR IS_SYMLINK "${file}")
    message(STATUS "Removing ${file}")
    file(REMOVE "${file}")
  endif()
  cmake_path(GET file PARENT_PATH folder)
  cmake_path(NORMAL_PATH folder)
  list(APPEND folders "${folder}")
endforeach()
list(REMOVE_DUPLICATES folders)

# rmdir removes a folder only when it is empty.
foreach(folder IN LISTS folders)
  while(IS_DIRECTORY "${folder}" AND NOT "${folder}" IN_LIST kept)
    execute_process(COMMAND rmdir "${folder}" RESULT_VARIABLE not_empty ERROR_QUIET)
    if(not_empty)
      break()
    endif()
    message(STATUS "Removing ${folder}/")
    cmake_path(GET folder PARENT_PATH folder)
  endwhile()
endforeach()
