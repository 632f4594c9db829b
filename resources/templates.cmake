# The two empty database templates, made from their schema files at build time
# and embedded under :/templates.
add_executable(tvk_make_template ${CMAKE_CURRENT_SOURCE_DIR}/templates/MakeTemplate.cpp)
target_link_libraries(tvk_make_template PRIVATE SQLite::SQLite3)

set(tvk_template_dir ${CMAKE_CURRENT_BINARY_DIR}/templates)
set(tvk_template_files)
foreach(entry "catalog;Storage" "people;Acter")
    list(GET entry 0 name)
    list(GET entry 1 table)
    set(output ${tvk_template_dir}/${name}.db)
    add_custom_command(OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${tvk_template_dir}
        COMMAND tvk_make_template ${CMAKE_CURRENT_SOURCE_DIR}/${name}.sql ${output} ${table}
        DEPENDS tvk_make_template ${CMAKE_CURRENT_SOURCE_DIR}/${name}.sql
        COMMENT "Making the ${name} template")
    list(APPEND tvk_template_files ${output})
endforeach()
set_source_files_properties(${tvk_template_files} PROPERTIES GENERATED TRUE)
qt_add_resources(tvk_resources tvk_templates PREFIX /templates BASE ${tvk_template_dir}
    FILES ${tvk_template_files})
