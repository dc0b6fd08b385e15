# Included by the program's CMakeLists.txt (the generated source must be made in the scope of the target that
# compiles it). The pinyin-initials tables of the symbol search and the keyboard wizard, generated at build time
# from two Debian packages that tools/ci/install-deps.sh installs:
# - rime-data-pinyin-simp: an input-method dictionary that counts each reading of a character in a text corpus,
#   so the generator keeps only the readings in common use;
# - golang-github-mozillazg-go-pinyin-dev: a Unihan-derived list of every reading, for the few characters (some
#   radicals) the dictionary lacks.
set(TESSERA_PINYIN_COMMON_READINGS "/usr/share/rime-data/pinyin_simp.dict.yaml"
    CACHE FILEPATH "The counted Mandarin readings the pinyin-initials tables are generated from")
set(TESSERA_PINYIN_READINGS "/usr/share/gocode/src/github.com/mozillazg/go-pinyin/pinyin_dict.go"
    CACHE FILEPATH "The full Mandarin reading list for the characters the counted readings lack")
foreach(readings IN ITEMS ${TESSERA_PINYIN_COMMON_READINGS} ${TESSERA_PINYIN_READINGS})
    if(NOT EXISTS ${readings})
        message(FATAL_ERROR "${readings} is missing: run tools/ci/install-deps.sh")
    endif()
endforeach()

add_executable(tessera_pinyin_gen ${CMAKE_CURRENT_LIST_DIR}/PinyinTableGen.cpp)
set_target_properties(tessera_pinyin_gen PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

set(TESSERA_PINYIN_TABLES_CPP ${CMAKE_BINARY_DIR}/generated/PinyinTables.cpp)
add_custom_command(OUTPUT ${TESSERA_PINYIN_TABLES_CPP}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
    COMMAND tessera_pinyin_gen ${TESSERA_PINYIN_COMMON_READINGS} ${TESSERA_PINYIN_READINGS} ${TESSERA_PINYIN_TABLES_CPP}
    DEPENDS tessera_pinyin_gen ${TESSERA_PINYIN_COMMON_READINGS} ${TESSERA_PINYIN_READINGS}
    COMMENT "Generating the pinyin-initials tables")
