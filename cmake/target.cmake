# Settings every target of ours shares, the KDE plug-in's too: strict warnings and Qt's strict
# string macros.
function(trovella_target target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic
                         -Wnon-virtual-dtor -Woverloaded-virtual)
  if(TROVELLA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  target_compile_definitions(${target} PRIVATE QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII
                             QT_NO_FOREACH QT_USE_QSTRINGBUILDER)
endfunction()
