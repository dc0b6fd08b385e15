# Included by the program's CMakeLists.txt (the generated source must be made in the scope of the target that
# compiles it). The pinyin-initials tables of the symbol search and the keyboard wizard: generated at build time from the
# Mandarin reading list that Debian's golang-github-mozillazg-go-pinyin-dev package ships (a Unihan-derived map
# from code point to every reading of the character). tools/ci/install-deps.sh installs it.
set(TESSERA_PINYIN_READINGS "/usr/share/gocode/src/github.com/mozillazg/go-pinyin/pinyin_dict.go"
    CACHE FILEPATH "The Mandarin reading list the pinyin-initials tables are generated from")

add_executable(tessera_pinyin_gen ${CMAKE_CURRENT_LIST_DIR}/PinyinTableGen.cpp)
set_target_properties(tessera_pinyin_gen PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

set(TESSERA_PINYIN_TABLES_CPP ${CMAKE_BINARY_DIR}/generated/PinyinTables.cpp)
add_custom_command(OUTPUT ${TESSERA_PINYIN_TABLES_CPP}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
    COMMAND tessera_pinyin_gen ${TESSERA_PINYIN_READINGS} ${TESSERA_PINYIN_TABLES_CPP}
    DEPENDS tessera_pinyin_gen ${TESSERA_PINYIN_READINGS}
    COMMENT "Generating the pinyin-initials tables")
