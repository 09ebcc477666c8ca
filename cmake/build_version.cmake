# PIPORA_VERSION: the version of this build, which grows with every commit, so that a newer package installed
# over an older one upgrades it. In a git checkout it is the project's version followed by the date (UTC) and
# the number of the commit built, "0.1.0+git20260115.412"; elsewhere (sources without git) it is the project's
# version alone. A new commit configures the build again, so the version follows it.

set(PIPORA_VERSION ${PROJECT_VERSION})
find_package(Git QUIET)
if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} rev-parse --show-toplevel
        OUTPUT_VARIABLE gitTop OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE gitFailed)
    # Only the project's own checkout counts, not one that merely holds its sources somewhere inside.
    if(NOT gitFailed AND gitTop)
        file(REAL_PATH ${gitTop} gitTop)
        file(REAL_PATH ${PROJECT_SOURCE_DIR} sourceTop)
    endif()
    if(NOT gitFailed AND gitTop STREQUAL sourceTop)
        execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC
                ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} log -1 --date=format-local:%Y%m%d --format=%cd
            OUTPUT_VARIABLE commitDate OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        execute_process(COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} rev-list --count HEAD
            OUTPUT_VARIABLE commitCount OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        if(commitDate MATCHES "^[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]$" AND commitCount MATCHES "^[0-9]+$")
            set(PIPORA_VERSION "${PROJECT_VERSION}+git${commitDate}.${commitCount}")
        endif()
        # HEAD, and the branch it names, move with each commit.
        execute_process(COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} symbolic-ref -q HEAD
            OUTPUT_VARIABLE branch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        set(watched HEAD)
        if(branch)
            list(APPEND watched ${branch})
        endif()
        list(APPEND watched packed-refs)
        foreach(ref IN LISTS watched)
            execute_process(COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} rev-parse --path-format=absolute
                    --git-path ${ref}
                OUTPUT_VARIABLE refFile OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
            if(refFile AND EXISTS ${refFile})
                set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${refFile})
            endif()
        endforeach()
    endif()
endif()
message(STATUS "pipora version ${PIPORA_VERSION}")
