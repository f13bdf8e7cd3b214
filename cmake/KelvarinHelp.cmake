# The user's guide: the HTML pages of share/help/Kelvarin go to <install folder>/help/Kelvarin, where
# Help > Contents looks, together with the Qt help collection built from them (kelvarin.qch, the
# compressed pages, and kelvarin.qhc, the collection the viewer opens).
find_program(KELVARIN_QHELPGENERATOR qhelpgenerator
    HINTS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_LIBEXECS}" /usr/lib/qt6/libexec
    REQUIRED)

set(KELVARIN_HELP_SOURCE "${PROJECT_SOURCE_DIR}/share/help/Kelvarin")
set(KELVARIN_HELP_DIR "${KELVARIN_STAGE_DIR}/help/Kelvarin")
file(GLOB KELVARIN_HELP_FILES CONFIGURE_DEPENDS "${KELVARIN_HELP_SOURCE}/*")
add_custom_command(
    OUTPUT "${KELVARIN_HELP_DIR}/kelvarin.qhc" "${KELVARIN_HELP_DIR}/kelvarin.qch"
    COMMAND ${CMAKE_COMMAND} -E rm -rf "${KELVARIN_HELP_DIR}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${KELVARIN_HELP_DIR}"
    COMMAND ${CMAKE_COMMAND} -E copy ${KELVARIN_HELP_FILES} "${KELVARIN_HELP_DIR}"
    COMMAND "${KELVARIN_QHELPGENERATOR}" -s "${KELVARIN_HELP_DIR}/kelvarin.qhcp" -o "${KELVARIN_HELP_DIR}/kelvarin.qhc"
    WORKING_DIRECTORY "${CMAKE_BINARY_DIR}"
    DEPENDS ${KELVARIN_HELP_FILES}
    COMMENT "Building the help collection"
    VERBATIM)
add_custom_target(kelvarin_help ALL DEPENDS "${KELVARIN_HELP_DIR}/kelvarin.qhc")
# Whatever needs the staged install folder gets the help with it.
add_dependencies(kelvarin_stage kelvarin_help)
install(DIRECTORY "${KELVARIN_HELP_DIR}/" DESTINATION help/Kelvarin
    FILES_MATCHING PATTERN "*.html" PATTERN "*.qch" PATTERN "*.qhc")
