# cmake -DINPUT=shop_words.csv -DSOURCE=mecab_shop_words.csv -DOUTPUT=pipora-shop.dic
#       -DDICT_INDEX=/usr/lib/mecab/mecab-dict-index -DIPADIC=/usr/share/mecab/dic/ipadic -P make_shop_dictionary.cmake
#
# Turns the shop-word list (word,reading,pronunciation,category; "#" lines and the header skipped) into
# MeCab's dictionary source (SOURCE) and compiles it into a user dictionary (OUTPUT) that fits the IPA
# dictionary: every word a common noun (名詞,一般: context id 1285 of the IPA dictionary)
# with one cost, low enough that the word beats the IPA dictionary's split of it ("牛" + "丼") and high
# enough that it does not take over longer words around it. tst_shop_words checks both.
set(cost 3000)
set(nounId 1285)
file(STRINGS "${INPUT}" lines ENCODING UTF-8)
set(out "")
foreach(line IN LISTS lines)
    if(line MATCHES "^#" OR line MATCHES "^word," OR line STREQUAL "")
        continue()
    endif()
    string(REPLACE "," ";" fields "${line}")
    list(LENGTH fields count)
    if(NOT count EQUAL 4)
        message(FATAL_ERROR "${INPUT}: not word,reading,pronunciation,category: ${line}")
    endif()
    list(GET fields 0 word)
    list(GET fields 1 reading)
    list(GET fields 2 pronunciation)
    string(APPEND out "${word},${nounId},${nounId},${cost},名詞,一般,*,*,*,*,${word},${reading},${pronunciation}\n")
endforeach()
file(WRITE "${SOURCE}" "${out}")
file(REMOVE "${OUTPUT}")
execute_process(COMMAND "${DICT_INDEX}" -d "${IPADIC}" -u "${OUTPUT}" -f utf-8 -t utf-8 "${SOURCE}"
                RESULT_VARIABLE result OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT result EQUAL 0 OR NOT EXISTS "${OUTPUT}")
    message(FATAL_ERROR "mecab-dict-index could not compile ${SOURCE}:\n${log}")
endif()
