# share/ is the runtime data the program reads from its install folder. The build mirrors it into
# build/stage/share, so build/stage serves as the install folder for the demo and the tests.
file(GLOB_RECURSE KELVARIN_SHARE_FILES CONFIGURE_DEPENDS
    RELATIVE "${PROJECT_SOURCE_DIR}/share" "${PROJECT_SOURCE_DIR}/share/*")
# The help has its own place in the install folder and is built into a collection (KelvarinHelp.cmake).
list(FILTER KELVARIN_SHARE_FILES EXCLUDE REGEX "^help/")
set(KELVARIN_STAGED_FILES)
foreach(rel IN LISTS KELVARIN_SHARE_FILES)
    set(src "${PROJECT_SOURCE_DIR}/share/${rel}")
    set(dst "${KELVARIN_STAGE_DIR}/share/${rel}")
    add_custom_command(OUTPUT "${dst}"
        COMMAND ${CMAKE_COMMAND} -E copy_if_different "${src}" "${dst}"
        DEPENDS "${src}" VERBATIM)
    list(APPEND KELVARIN_STAGED_FILES "${dst}")
endforeach()
add_custom_target(kelvarin_stage ALL DEPENDS ${KELVARIN_STAGED_FILES})
install(DIRECTORY "${PROJECT_SOURCE_DIR}/share/" DESTINATION share PATTERN help EXCLUDE)
