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
        TVK_AVI_DIR="${CMAKE_BINARY_DIR}/tests/avi")
    add_dependencies(${target} tvk_avi_fixtures)
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
