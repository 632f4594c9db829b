# One static library per source folder. Sources are picked up from the folder;
# DEPS names the libraries below it, so a wrong dependency arrow fails to link.
function(tvk_add_library name)
    cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    set(target tvk_${name})
    # Headers are listed too, so moc sees a Q_OBJECT header added after the first configure.
    set(cpp_sources ${sources})
    list(FILTER cpp_sources INCLUDE REGEX ".*\\.cpp$")
    if(cpp_sources)
        add_library(${target} STATIC ${sources})
        target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src
            ${CMAKE_BINARY_DIR}/generated)
        target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
        # Ninja reruns moc only when a known input changes; a file added or removed
        # since the last configure must force it, or a new Q_OBJECT header goes unseen.
        string(REPLACE ";" "\n" file_list "${sources}")
        set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_files.txt)
        set(old_list "")
        if(EXISTS ${list_file})
            file(READ ${list_file} old_list)
        endif()
        if(NOT old_list STREQUAL "${file_list}\n")
            file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
            file(WRITE ${list_file} "${file_list}\n")
        endif()
    else()
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src
            ${CMAKE_BINARY_DIR}/generated)
        target_link_libraries(${target} INTERFACE ${ARG_DEPS})
    endif()
endfunction()

# One GoogleTest executable per test folder, linked against the library it tests
# and the shared main (QApplication, fresh program folder, dialog fakes).
function(tvk_add_test name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(NOT sources)
        return()
    endif()
    set(target tvk_test_${name})
    add_executable(${target} ${sources})
    target_link_libraries(${target} PRIVATE tvk_${name} ${ARG_DEPS} tvk_testsupport)
    target_compile_definitions(${target} PRIVATE
        TVK_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
        TVK_TEST_BUILD_DIR="${CMAKE_CURRENT_BINARY_DIR}"
        TVK_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        TVK_AVI_DIR="${CMAKE_BINARY_DIR}/tests/avi"
        TVK_CONTAINER_DIR="${CMAKE_BINARY_DIR}/tests/containers")
    add_dependencies(${target} tvk_avi_fixtures tvk_container_fixtures)
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
