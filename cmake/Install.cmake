# What `make install` (cmake --install) and the Debian packages put where, under any prefix: the
# programs in bin/, the content beside them in share/zimbly (Application::InstalledDataFolder finds
# it from the program's own path), the menu entry, icons, AppStream metadata and manual pages.
include(GNUInstallDirs)

install(TARGETS zimbly RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(ZIMBLY_TOOLS)
  install(TARGETS zimbly-cli zimbly-school-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES packaging/zimbly-cli.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES packaging/zimbly-school-server.8 DESTINATION ${CMAKE_INSTALL_MANDIR}/man8)
endif()

set(zimbly_share ${CMAKE_INSTALL_DATADIR}/zimbly)
install(DIRECTORY content/levels content/video content/languages content/courses DESTINATION ${zimbly_share} FILES_MATCHING
        PATTERN "*.level" PATTERN "*.mp4" PATTERN "*.png" PATTERN "*.txt" PATTERN "*.course")
install(FILES ${CMAKE_BINARY_DIR}/assets/ComicNeue-Regular.otf ${CMAKE_BINARY_DIR}/assets/ComicNeue-Bold.otf
              ${CMAKE_BINARY_DIR}/assets/ComicNeue-LICENSE.txt
        DESTINATION ${zimbly_share}/assets OPTIONAL)

install(FILES packaging/zimbly.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/zimbly.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES packaging/zimbly.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# One icon is drawn (packaging/zimbly-256.png, from the game's splash); the smaller ones are
# scaled from it here.
set(zimbly_icon_sizes 16 24 32 48 64 128)
set(zimbly_icons "")
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  foreach(size IN LISTS zimbly_icon_sizes)
    set(icon ${CMAKE_BINARY_DIR}/icons/zimbly-${size}.png)
    add_custom_command(OUTPUT ${icon}
                       COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/packaging/scale-png
                               ${PROJECT_SOURCE_DIR}/packaging/zimbly-256.png ${size} ${icon}
                       DEPENDS ${PROJECT_SOURCE_DIR}/packaging/zimbly-256.png ${PROJECT_SOURCE_DIR}/packaging/scale-png
                       VERBATIM)
    list(APPEND zimbly_icons ${icon})
    install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME zimbly.png)
  endforeach()
  add_custom_target(zimbly_icons ALL DEPENDS ${zimbly_icons})
else()
  message(STATUS "No python3: only the 256-pixel icon is installed")
endif()
install(FILES packaging/zimbly-256.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps RENAME zimbly.png)
