# Builds the resource generator and turns res/*.res (with the SVG images under res/img/) into the C++ tables
# compiled into tessera_platform. Included from platform/CMakeLists.txt, after tessera_platform exists.
add_executable(tessera_resgen ${CMAKE_SOURCE_DIR}/tools/resgen/ResGen.cpp)
target_link_libraries(tessera_resgen PRIVATE Qt6::Core Qt6::Gui Qt6::Svg)
set_target_properties(tessera_resgen PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

file(GLOB _res_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/res/*.res ${CMAKE_SOURCE_DIR}/res/img/*.svg)
set(_res_output ${CMAKE_BINARY_DIR}/generated/ResourceData.cpp)
add_custom_command(OUTPUT ${_res_output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:tessera_resgen>
            ${CMAKE_SOURCE_DIR}/res ${_res_output}
    DEPENDS tessera_resgen ${_res_sources}
    COMMENT "Generating the resource tables from res/")
target_sources(tessera_platform PRIVATE ${_res_output})

# The image files the program reads by name ("file" lines of res/*.res), written into the program folder.
set(_res_files_stamp ${CMAKE_BINARY_DIR}/generated/program-files.stamp)
add_custom_command(OUTPUT ${_res_files_stamp}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:tessera_resgen>
            --files ${CMAKE_SOURCE_DIR}/res ${TESSERA_APP_DIR} ${_res_files_stamp}
    DEPENDS tessera_resgen ${_res_sources}
    COMMENT "Writing the image files of the program folder from res/")
add_custom_target(tessera_res_files ALL DEPENDS ${_res_files_stamp})
add_dependencies(tessera_platform tessera_res_files)
