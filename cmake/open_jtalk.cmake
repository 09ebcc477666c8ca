# Open JTalk's text front end (its own MeCab, text2mecab, mecab2njd, the NJD passes, njd2jpcommon, jpcommon)
# and hts_engine, built from the fetched sources (speech_sources.cmake) as static, position-independent
# libraries with hidden symbols: only the speech module links them, and nothing of them is visible to the
# rest of the process (no clash with another MeCab a library might bring in).
#
# Targets: openjtalk_frontend (C, with openjtalk_mecab, C++), hts_engine (C), and openjtalk-mecab-dict-index,
# the dictionary compiler of the same MeCab, for the shop words.

include(${CMAKE_CURRENT_LIST_DIR}/speech_sources.cmake)

set(oj ${PIPORA_OPEN_JTALK_DIR})
set(hts ${PIPORA_HTS_ENGINE_DIR})

# What Open JTalk's configure script would find on any Linux (or glibc) system.
set(pipora_mecab_config "${PROJECT_BINARY_DIR}/_speech_sources/mecab_config/config.h")
file(CONFIGURE OUTPUT "${pipora_mecab_config}" CONTENT [=[
#define HAVE_DIRENT_H 1
#define HAVE_FCNTL_H 1
#define HAVE_GETENV 1
#define HAVE_MMAP 1
#define HAVE_OPENDIR 1
#define HAVE_PTHREAD_H 1
#define HAVE_STDINT_H 1
#define HAVE_STDLIB_H 1
#define HAVE_STRING_H 1
#define HAVE_SYS_MMAN_H 1
#define HAVE_SYS_STAT_H 1
#define HAVE_SYS_TYPES_H 1
#define HAVE_UNISTD_H 1
#define SIZEOF_CHAR 1
#define SIZEOF_SHORT 2
#define SIZEOF_INT 4
#define SIZEOF_LONG_LONG 8
#define SIZEOF_SIZE_T @CMAKE_SIZEOF_VOID_P@
]=] @ONLY)

function(pipora_third_party_library target)
    set_target_properties(${target} PROPERTIES
        POSITION_INDEPENDENT_CODE ON
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
    # Their own code, as its authors wrote it: their warnings are not ours to fix.
    target_compile_options(${target} PRIVATE -w)
endfunction()

set(pipora_mecab_definitions
    HAVE_CONFIG_H DIC_VERSION=102 MECAB_USE_UTF8_ONLY MECAB_DEFAULT_RC="dummy"
    MECAB_DEFAULT_CHARSET="UTF-8" PACKAGE="open_jtalk" VERSION="1.11")

set(mecab_sources char_property connector context_id dictionary dictionary_compiler dictionary_generator
    dictionary_rewriter eval feature_index iconv_utils lbfgs learner learner_tagger libmecab mecab
    nbest_generator param string_buffer tagger tokenizer utils viterbi writer)
list(TRANSFORM mecab_sources PREPEND ${oj}/mecab/src/)
list(TRANSFORM mecab_sources APPEND .cpp)
add_library(openjtalk_mecab STATIC ${mecab_sources})
pipora_third_party_library(openjtalk_mecab)
# Written for C++98 (it uses `register`, gone in C++17).
set_target_properties(openjtalk_mecab PROPERTIES CXX_STANDARD 11 CXX_EXTENSIONS OFF)
target_compile_definitions(openjtalk_mecab PRIVATE ${pipora_mecab_definitions})
target_include_directories(openjtalk_mecab PRIVATE ${PROJECT_BINARY_DIR}/_speech_sources/mecab_config)
target_include_directories(openjtalk_mecab PUBLIC ${oj}/mecab/src)
find_package(Threads REQUIRED)
target_link_libraries(openjtalk_mecab PUBLIC Threads::Threads)

set(frontend_parts text2mecab mecab2njd njd njd_set_pronunciation njd_set_digit njd_set_accent_phrase
    njd_set_accent_type njd_set_unvoiced_vowel njd_set_long_vowel njd2jpcommon jpcommon)
set(frontend_sources)
foreach(part IN LISTS frontend_parts)
    file(GLOB part_sources ${oj}/${part}/*.c)
    list(APPEND frontend_sources ${part_sources})
endforeach()
add_library(openjtalk_frontend STATIC ${frontend_sources})
pipora_third_party_library(openjtalk_frontend)
target_compile_definitions(openjtalk_frontend PUBLIC CHARSET_UTF_8)
foreach(part IN LISTS frontend_parts)
    target_include_directories(openjtalk_frontend PUBLIC ${oj}/${part})
endforeach()
target_link_libraries(openjtalk_frontend PUBLIC openjtalk_mecab)

file(GLOB hts_sources ${hts}/lib/*.c)
add_library(hts_engine STATIC ${hts_sources})
pipora_third_party_library(hts_engine)
# HTS_hidden.h (lib/) declares the vocoder, which the speech engine runs a few frames at a time.
target_include_directories(hts_engine PUBLIC ${hts}/include ${hts}/lib)
target_compile_definitions(hts_engine PRIVATE AUDIO_PLAY_NONE)
find_library(PIPORA_LIBM m)
if(PIPORA_LIBM)
    target_link_libraries(hts_engine PUBLIC ${PIPORA_LIBM})
endif()

add_executable(openjtalk-mecab-dict-index ${oj}/mecab/src/mecab-dict-index.cpp)
set_target_properties(openjtalk-mecab-dict-index PROPERTIES CXX_STANDARD 11 CXX_EXTENSIONS OFF)
target_compile_options(openjtalk-mecab-dict-index PRIVATE -w)
target_compile_definitions(openjtalk-mecab-dict-index PRIVATE ${pipora_mecab_definitions})
target_include_directories(openjtalk-mecab-dict-index PRIVATE ${PROJECT_BINARY_DIR}/_speech_sources/mecab_config)
target_link_libraries(openjtalk-mecab-dict-index PRIVATE openjtalk_mecab)

# The licences of what the module contains, for the package's copyright file and the program's --version.
set(PIPORA_SPEECH_LICENCE_FILES ${oj}/COPYING ${oj}/mecab/COPYING ${hts}/COPYING ${PIPORA_MEI_DIR}/COPYRIGHT.txt)
