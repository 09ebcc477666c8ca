# Runs clang-format --dry-run --Werror over every C++ source of the project.
file(GLOB_RECURSE sources
    ${ROOT}/app/*.cpp ${ROOT}/app/*.h
    ${ROOT}/program/*.cpp ${ROOT}/program/*.h
    ${ROOT}/register/*.cpp ${ROOT}/register/*.h
    ${ROOT}/change/*.cpp ${ROOT}/change/*.h
    ${ROOT}/model/*.cpp ${ROOT}/model/*.h
    ${ROOT}/catalogue/*.cpp ${ROOT}/catalogue/*.h
    ${ROOT}/receipt/*.cpp ${ROOT}/receipt/*.h
    ${ROOT}/platform/*.cpp ${ROOT}/platform/*.h ${ROOT}/tools/*.cpp
    ${ROOT}/character/*.cpp ${ROOT}/character/*.h
    ${ROOT}/tests/*.cpp ${ROOT}/tests/*.h
    ${ROOT}/bench/*.cpp ${ROOT}/bench/*.h
    ${ROOT}/fuzz/*.cpp ${ROOT}/fuzz/*.h)
execute_process(COMMAND ${CLANG_FORMAT} --dry-run --Werror ${sources} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "clang-format found files to reformat")
endif()
