# `cmake --install` and the Debian package: the executables (`tvk` and the
# window program it starts, side by side so both find the same program
# folder), the application menu entry and its icons. Everything else the
# program carries is inside them.
include(GNUInstallDirs)
install(TARGETS tvk tvk_window RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/resources/tavro-video-catalog.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16 32 48 64 128 256)
    install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/tavro-video-catalog-${size}.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
        RENAME tavro-video-catalog.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/tavro-video-catalog.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(CPACK_PACKAGE_NAME tavro-video-catalog)
set(CPACK_PACKAGE_VENDOR "Tavro")
set(CPACK_PACKAGE_CONTACT "Tavro Video Catalog developers <tvk@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Catalogue of films kept as video files on CDs and DVDs")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
# The linked libraries are read off the executable. FFmpeg is opened at run
# time by its major version, and the platform plugin is loaded by Qt, so
# they are named here.
set(ffmpeg_packages "")
foreach(lib avformat avcodec swscale avutil)
    string(REGEX MATCH "^[0-9]+" major "${FFMPEG_lib${lib}_VERSION}")
    list(APPEND ffmpeg_packages "lib${lib}${major}")
endforeach()
list(JOIN ffmpeg_packages ", " ffmpeg_packages)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, xdg-utils, ${ffmpeg_packages}")
set(CPACK_GENERATOR DEB)
include(CPack)
