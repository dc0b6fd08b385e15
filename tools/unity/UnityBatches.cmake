# tessera_unity_batches(<target> <batch size>): compiles the target's C++ sources in batches, each batch one
# generated source that includes up to <batch size> of them from one folder (0: the whole folder). The headers they
# share (GoogleTest, the platform, the standard library) are then compiled once per batch, not once per source.
#
# Unlike CMake's UNITY_BUILD, a batch names its sources by their path relative to the checkout (found through
# -I<checkout>), so the batch and every path the compiler sees are the same in a clone in another folder: the
# compiler cache, keyed on relative paths, serves that clone too.
#
# Sources of one batch share a translation unit: two of them may not define the same file-level name (in an anonymous
# namespace, static, a using alias), and what one leaves behind (a macro, a using-directive at file level) reaches
# those after it. Rename one, give a source that cannot share SKIP_UNITY_BUILD_INCLUSION to compile it on its own, or
# give sources a UNITY_GROUP: the sources of a folder with the same group value are batched apart from the rest (both
# source properties set in the folder that creates the target, before the call). -DTESSERA_UNITY_BATCH=OFF compiles
# every source on its own. A batched source becomes a header to its folder (HEADER_FILE_ONLY), so another target of
# the same folder cannot compile it too: such a folder keeps its sources unbatched.
option(TESSERA_UNITY_BATCH "Compile the sources of the targets that ask for it in batches" ON)
# Sources per batch of the program, the platform, the libraries and the server (the tests have their own).
set(TESSERA_SOURCE_BATCH_SIZE 16 CACHE STRING "Program sources per batch (0: a whole folder)")

function(tessera_unity_batches target size)
    if(NOT TESSERA_UNITY_BATCH)
        return()
    endif()
    get_target_property(_sources ${target} SOURCES)
    get_target_property(_source_dir ${target} SOURCE_DIR)
    # The sources of each folder, in name order.
    set(_folders "")
    foreach(_s IN LISTS _sources)
        get_filename_component(_abs ${_s} ABSOLUTE BASE_DIR ${_source_dir})
        get_source_file_property(_skip ${_abs} SKIP_UNITY_BUILD_INCLUSION)
        file(RELATIVE_PATH _rel ${CMAKE_SOURCE_DIR} ${_abs})
        # Generated sources (in the build folder or outside the checkout) and skipped ones are compiled on their own.
        file(RELATIVE_PATH _in_build ${CMAKE_BINARY_DIR} ${_abs})
        if(NOT _abs MATCHES "\\.cpp$" OR _skip OR _rel MATCHES "^\\.\\./" OR NOT _in_build MATCHES "^\\.\\./")
            continue()
        endif()
        get_filename_component(_folder ${_rel} DIRECTORY)
        get_source_file_property(_group ${_abs} UNITY_GROUP)
        if(_group)
            string(APPEND _folder "_group_${_group}")
        endif()
        string(MAKE_C_IDENTIFIER "${_folder}" _key)
        list(APPEND _folders ${_key})
        list(APPEND _in_${_key} ${_rel})
        set_source_files_properties(${_abs} PROPERTIES HEADER_FILE_ONLY ON)
    endforeach()
    list(REMOVE_DUPLICATES _folders)
    set(_out_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_batches)
    set(_batches "")
    foreach(_key IN LISTS _folders)
        list(SORT _in_${_key})
        set(_content "")
        set(_count 0)
        set(_number 0)
        foreach(_rel IN LISTS _in_${_key})
            string(APPEND _content "#include \"${_rel}\"\n")
            math(EXPR _count "${_count} + 1")
            if(_count EQUAL size)
                set(_batch ${_out_dir}/${_key}_${_number}.cpp)
                # Written only when it changes, so a new configure compiles nothing again.
                file(CONFIGURE OUTPUT ${_batch} CONTENT "${_content}" @ONLY)
                list(APPEND _batches ${_batch})
                set(_content "")
                set(_count 0)
                math(EXPR _number "${_number} + 1")
            endif()
        endforeach()
        if(_count GREATER 0)
            set(_batch ${_out_dir}/${_key}_${_number}.cpp)
            file(CONFIGURE OUTPUT ${_batch} CONTENT "${_content}" @ONLY)
            list(APPEND _batches ${_batch})
        endif()
    endforeach()
    target_sources(${target} PRIVATE ${_batches})
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
    # To GCC every batched source is an included file, so each class based on a file-local one (a test of a
    # fixture in an anonymous namespace) would warn that it uses the anonymous namespace.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endfunction()
