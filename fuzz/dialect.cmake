# libFuzzer target for the Oracle dialect (tokenizer, translator, masks). The dialect's sources are
# compiled again here with coverage and AddressSanitizer; Qt itself stays uninstrumented.
get_target_property(_dialect_sources orven_plantdb_dialect SOURCES)
get_target_property(_dialect_dir orven_plantdb_dialect SOURCE_DIR)
list(FILTER _dialect_sources INCLUDE REGEX "\\.cpp$")
list(TRANSFORM _dialect_sources PREPEND "${_dialect_dir}/")
add_executable(fuzz_dialect "${CMAKE_CURRENT_LIST_DIR}/dialect_fuzzer.cpp" ${_dialect_sources})
target_include_directories(fuzz_dialect PRIVATE "${PROJECT_SOURCE_DIR}/src")
target_compile_options(fuzz_dialect PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
                                            -Werror=unsequenced)
target_link_options(fuzz_dialect PRIVATE -fsanitize=fuzzer,address,undefined)
target_link_libraries(fuzz_dialect PRIVATE Qt6::Core SQLite::SQLite3)

# The same translator built with this compiler, to compare its translations of the corpus with the
# main build's (scripts/fuzz.sh). The main build adds its own copy in tests/plantdb/dialect.
add_executable(translate_corpus "${CMAKE_CURRENT_LIST_DIR}/translate_corpus.cpp" ${_dialect_sources})
target_include_directories(translate_corpus PRIVATE "${PROJECT_SOURCE_DIR}/src")
target_compile_options(translate_corpus PRIVATE -Werror=unsequenced)
target_link_libraries(translate_corpus PRIVATE Qt6::Core SQLite::SQLite3)
