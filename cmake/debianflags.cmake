# The package's build flags: what Debian's own packages are built with, as dpkg-buildflags gives
# them with every hardening feature on (fortify, stack protector, relro, bindnow). Included right
# after project() by the package preset, so every target of the tree gets them.
find_program(DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)

function(debian_build_flag name output)
  # The folder it runs in is the one the file prefix map rewrites to ".".
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
            ${DPKG_BUILDFLAGS} --get ${name}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE value
    OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
  set(${output} "${value}" PARENT_SCOPE)
endfunction()

debian_build_flag(CPPFLAGS cppflags)
debian_build_flag(CXXFLAGS cxxflags)
debian_build_flag(LDFLAGS ldflags)
# CMake has no variable for the preprocessor's flags alone; they go with the compiler's.
string(APPEND CMAKE_CXX_FLAGS " ${cppflags} ${cxxflags}")
string(APPEND CMAKE_EXE_LINKER_FLAGS " ${ldflags}")
message(STATUS "Debian build flags: ${CMAKE_CXX_FLAGS} | ${CMAKE_EXE_LINKER_FLAGS}")
