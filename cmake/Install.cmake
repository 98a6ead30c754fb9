# Installing: the version a package carries, and ts_install_program(), the one line a
# program's CMakeLists.txt has to be installed:
#
#   ts_install_program(TARGET "what it is, for its manual page")
#
# puts TARGET in bin/ and gives it a manual page made from its --help, made again each
# time the program is built, so the page never tells of an older program.
include(GNUInstallDirs)

# The version: the project's, then the count of commits and the commit it was built from
# (0.1+612.g600d0a7), and ".dirty" when the tree had changes that no commit holds.
set(TS_PACKAGE_VERSION ${PROJECT_VERSION})
set(TS_PACKAGE_DATE "")
find_package(Git QUIET)
if(GIT_FOUND AND EXISTS ${PROJECT_SOURCE_DIR}/.git)
  execute_process(COMMAND ${GIT_EXECUTABLE} rev-list --count HEAD WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                  OUTPUT_VARIABLE ts_count OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE ts_git_rc)
  if(ts_git_rc EQUAL 0)
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%h%n%cs%n%cD --abbrev=7
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE ts_head OUTPUT_STRIP_TRAILING_WHITESPACE)
    string(REPLACE "\n" ";" ts_head "${ts_head}")
    list(GET ts_head 0 ts_hash)
    list(GET ts_head 1 TS_PACKAGE_DATE)
    list(GET ts_head 2 TS_PACKAGE_DATE_RFC)
    execute_process(COMMAND ${GIT_EXECUTABLE} status --porcelain --untracked-files=no
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE ts_changes)
    set(TS_PACKAGE_VERSION "${PROJECT_VERSION}+${ts_count}.g${ts_hash}")
    if(NOT ts_changes STREQUAL "")
      string(APPEND TS_PACKAGE_VERSION ".dirty")
    endif()
  endif()
endif()
if(TS_PACKAGE_DATE STREQUAL "")
  string(TIMESTAMP TS_PACKAGE_DATE "%Y-%m-%d" UTC)
  string(TIMESTAMP TS_PACKAGE_DATE_RFC "%a, %d %b %Y %H:%M:%S +0000" UTC)
endif()

# Programs built with the sanitizers or for fuzzing are not run by the build.
if(TS_SANITIZE OR TS_FUZZ)
  set(TS_MAN_PAGES_DEFAULT OFF)
else()
  set(TS_MAN_PAGES_DEFAULT ON)
endif()
option(TS_MAN_PAGES "Make the programs' manual pages from their --help" ${TS_MAN_PAGES_DEFAULT})
if(TS_MAN_PAGES)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
endif()

function(ts_install_program target summary)
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  if(NOT TS_MAN_PAGES)
    return()
  endif()
  set(page ${PROJECT_BINARY_DIR}/man/${target}.1.gz)
  set(script ${PROJECT_SOURCE_DIR}/package/man-page.py)
  add_custom_command(
    OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
    COMMAND ${Python3_EXECUTABLE} ${script} --name ${target} --summary ${summary} --version ${TS_PACKAGE_VERSION}
            --date ${TS_PACKAGE_DATE} --output ${page} -- $<TARGET_FILE:${target}> --help
    DEPENDS ${target} ${script}
    COMMENT "Manual page of ${target}"
    VERBATIM)
  add_custom_target(${target}-man ALL DEPENDS ${page})
  install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
