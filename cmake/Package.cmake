# `cmake --install` and the Debian package: the executables (`tvk` and the
# window and verb programs it starts, side by side so both find the same program
# folder), the application menu entry and its icons, the software-centre
# entry, the manual page, bash completion, copyright and changelog.
# Everything else the program carries is inside them.
include(GNUInstallDirs)
install(TARGETS tvk tvk_verbs tvk_pictures tvk_window RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/resources/tavro-video-catalog.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16 32 48 64 128 256)
    install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/tavro-video-catalog-${size}.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
        RENAME tavro-video-catalog.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/tavro-video-catalog.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(tvk_packaging ${PROJECT_SOURCE_DIR}/packaging)
install(FILES ${tvk_packaging}/org.tavro.videocatalog.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${tvk_packaging}/tvk.bash-completion
    DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME tvk)
install(FILES ${tvk_packaging}/copyright
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tavro-video-catalog)
# Manual pages and the changelog go compressed, without a time stamp inside.
set(tvk_gz_dir ${CMAKE_BINARY_DIR}/packaging)
add_custom_command(OUTPUT ${tvk_gz_dir}/tvk.1.gz ${tvk_gz_dir}/changelog.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${tvk_gz_dir}
    COMMAND gzip -9n -c ${tvk_packaging}/tvk.1 > ${tvk_gz_dir}/tvk.1.gz
    COMMAND gzip -9n -c ${tvk_packaging}/changelog > ${tvk_gz_dir}/changelog.gz
    DEPENDS ${tvk_packaging}/tvk.1 ${tvk_packaging}/changelog
    VERBATIM)
add_custom_target(tvk_packaging_files ALL
    DEPENDS ${tvk_gz_dir}/tvk.1.gz ${tvk_gz_dir}/changelog.gz)
file(MAKE_DIRECTORY ${tvk_gz_dir})
foreach(program tvk-window tvk-verbs tvk-pictures)
    file(CREATE_LINK tvk.1.gz ${tvk_gz_dir}/${program}.1.gz SYMBOLIC)
endforeach()
install(FILES ${tvk_gz_dir}/tvk.1.gz ${tvk_gz_dir}/tvk-window.1.gz ${tvk_gz_dir}/tvk-verbs.1.gz
    ${tvk_gz_dir}/tvk-pictures.1.gz
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${tvk_gz_dir}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tavro-video-catalog)

set(CPACK_PACKAGE_NAME tavro-video-catalog)
set(CPACK_PACKAGE_VENDOR "Tavro")
set(CPACK_PACKAGE_CONTACT "Tavro Video Catalog developers <developers@tavro.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Catalogue of films kept as video files on CDs and DVDs")
# CPack puts the summary first and indents these lines itself.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Tavro Video Catalog keeps a catalogue of the films one owns as video files:
typed fields, the technical data read from the video file, three
screenshots and a cover for each film, and a register of people of cinema
linked to the films by name.

It prints CD covers and their PDF, exports to HTML, text and CSV, imports
CSV, keeps verified daily backups, and has command-line verbs (tvk).")
set(CPACK_STRIP_FILES ON)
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
