# cmake -DINPUT=shop_words.csv -DSOURCE=open_jtalk_shop_words.csv -DOUTPUT=pipora-shop.dic
#       -DDICT_INDEX=openjtalk-mecab-dict-index -DDICTIONARY=/var/lib/mecab/dic/open-jtalk/naist-jdic -DWORK=dir
#       -P make_shop_dictionary.cmake
#
# Turns the shop-word list (word,reading,pronunciation,accent; "#" lines and the header skipped) into Open
# JTalk's dictionary source (SOURCE) and compiles it into a user dictionary (OUTPUT) that fits DICTIONARY:
# every word a common noun (名詞,一般: context id 1345 of naist-jdic) with one cost, low enough that the word
# beats the dictionary's own reading or split of it, and high enough that it does not take over longer words
# around it. tst_shop_words checks both. The compiler wants the dictionary's context ids and connection
# matrix and a dicrc in one folder (WORK): links to the installed files and an empty dicrc.
set(cost 3000)
set(nounId 1345)
file(STRINGS "${INPUT}" lines ENCODING UTF-8)
set(out "")
foreach(line IN LISTS lines)
    if(line MATCHES "^#" OR line MATCHES "^word," OR line STREQUAL "")
        continue()
    endif()
    string(REPLACE "," ";" fields "${line}")
    list(LENGTH fields count)
    if(NOT count EQUAL 4)
        message(FATAL_ERROR "${INPUT}: not word,reading,pronunciation,accent: ${line}")
    endif()
    list(GET fields 0 word)
    list(GET fields 1 reading)
    list(GET fields 2 pronunciation)
    list(GET fields 3 accent)
    if(NOT accent MATCHES "^[0-9]+/[0-9]+$")
        message(FATAL_ERROR "${INPUT}: the accent is not type/morae: ${line}")
    endif()
    string(APPEND out
        "${word},${nounId},${nounId},${cost},名詞,一般,*,*,*,*,${word},${reading},${pronunciation},${accent},C1\n")
endforeach()
file(WRITE "${SOURCE}" "${out}")

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
foreach(name left-id.def right-id.def pos-id.def rewrite.def matrix.bin)
    file(CREATE_LINK "${DICTIONARY}/${name}" "${WORK}/${name}" SYMBOLIC)
endforeach()
file(WRITE "${WORK}/dicrc" "")
file(REMOVE "${OUTPUT}")
execute_process(COMMAND "${DICT_INDEX}" -d "${WORK}" -u "${OUTPUT}" -f utf-8 -t utf-8 "${SOURCE}"
                RESULT_VARIABLE result OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT result EQUAL 0 OR NOT EXISTS "${OUTPUT}")
    message(FATAL_ERROR "mecab-dict-index could not compile ${SOURCE}:\n${log}")
endif()
