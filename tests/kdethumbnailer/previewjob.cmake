# The plug-in's test program, built with the plug-in (kdethumbnailer/CMakeLists.txt includes this
# file); tests/kdethumbnailer/CMakeLists.txt runs it on the icons Trovella's own build writes.
find_package(Qt${QT_MAJOR_VERSION} REQUIRED COMPONENTS Test Widgets)
add_executable(tst_previewjob
  ${CMAKE_CURRENT_LIST_DIR}/tst_previewjob.cpp
  ${TROVELLA_SOURCE_DIR}/tests/support/samepixels.cpp
)
target_link_libraries(tst_previewjob PRIVATE thumbnailrender KF${QT_MAJOR_VERSION}::KIOWidgets
                      Qt${QT_MAJOR_VERSION}::Test Qt${QT_MAJOR_VERSION}::Widgets)
trovella_target(tst_previewjob)
target_compile_definitions(tst_previewjob PRIVATE
  THUMBNAILER_ENTRY="${TROVELLA_SOURCE_DIR}/thumbnailer/org.trovella.trovella.thumbnailer.in")
