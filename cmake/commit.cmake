# The commit the engine is built from, for `corvanite --version`: git's HEAD in
# a work tree (with "+changes" when tracked files differ from it), else the
# hash that `git archive` wrote into commit.txt, else "unknown". Writes OUT
# only when its text changes, so that a build without a new commit recompiles
# nothing. Run with
#   cmake -DSOURCE_DIR=<tree> -DOUT=<header> -P commit.cmake
cmake_minimum_required(VERSION 3.20)

set(commit "")
find_program(GIT git)
if(GIT)
  execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} rev-parse --show-toplevel
                  OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
  # Only the tree's own repository: an unpacked archive may sit inside another one.
  if(NOT failed AND EXISTS "${top}" AND EXISTS "${SOURCE_DIR}")
    file(REAL_PATH "${top}" top)
    file(REAL_PATH "${SOURCE_DIR}" src)
    if(top STREQUAL src)
      execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} rev-parse HEAD
                      OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} status --porcelain --untracked-files=no
                      OUTPUT_VARIABLE changes ERROR_QUIET)
      if(commit AND changes)
        string(APPEND commit "+changes")
      endif()
    endif()
  endif()
endif()
# A clone on a machine without git: HEAD read from the repository's own files.
if(NOT commit AND NOT GIT AND EXISTS "${SOURCE_DIR}/.git/HEAD")
  file(STRINGS "${SOURCE_DIR}/.git/HEAD" head LIMIT_COUNT 1)
  if(head MATCHES "^ref: (.+)$")
    set(ref "${CMAKE_MATCH_1}")
    if(EXISTS "${SOURCE_DIR}/.git/${ref}")
      file(STRINGS "${SOURCE_DIR}/.git/${ref}" head LIMIT_COUNT 1)
    elseif(EXISTS "${SOURCE_DIR}/.git/packed-refs")
      file(STRINGS "${SOURCE_DIR}/.git/packed-refs" head REGEX " ${ref}$" LIMIT_COUNT 1)
      string(REGEX REPLACE " .*" "" head "${head}")
    endif()
  endif()
  if(head MATCHES "^[0-9a-f]+$")
    set(commit "${head}")
  endif()
endif()
if(NOT commit)
  file(STRINGS "${SOURCE_DIR}/cmake/commit.txt" archived LIMIT_COUNT 1)
  if(archived MATCHES "^[0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f]+$")
    set(commit "${archived}")
  else()
    set(commit "unknown")
  endif()
endif()

set(text "// Written by cmake/commit.cmake at build time.\n#pragma once\n\nconstexpr const char* ENGINE_COMMIT = \"${commit}\";\n")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUT}" "${text}")
endif()
