# What `cmake --install` puts under the prefix. The game finds its resources folder at
# <folder of the executable>/../share/tessaloon, so the programs go to bin/ and the data to
# share/ whatever the platform's usual folders.
install(TARGETS tessaloon tess-makepack RUNTIME DESTINATION bin)
# The resources folder and the sample packs that tools/resgen and tools/puzzlegen wrote.
install(DIRECTORY ${TESS_RESOURCES_DIR} DESTINATION share)
install(FILES ${PROJECT_SOURCE_DIR}/game/tessaloon.desktop DESTINATION share/applications)
install(DIRECTORY ${TESS_ICONS_DIR}/ DESTINATION share/icons/hicolor)
