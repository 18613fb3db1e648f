# Installing TALLIX like any Unix tool: `cmake --install build` puts the
# programs, the manual pages, the bash completions, the README and the examples
# under the prefix
# (/usr/local by default), and `cpack -G DEB` in the build folder makes the
# Debian package of the same files under /usr.
#
# Code that adds a program or a manual page appends it to these lists before
# this file is included.
list(PREPEND TALLIX_PROGRAMS tallix)
list(PREPEND TALLIX_MAN_PAGES man/tallix.1 man/tallix.cfg.5)
list(PREPEND TALLIX_EXAMPLES
  examples/tallix.crontab examples/tallix.service examples/tallix.timer
  examples/bbs-event.bat)

include(GNUInstallDirs)

# Directories made by the installation are 0755 whatever the umask, as a
# package must have them.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS ${TALLIX_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Manual pages and the changelog are installed compressed (gzip -9n: no name or
# time stamp inside, so the same sources give the same bytes).
find_program(TALLIX_GZIP gzip REQUIRED)
function(tallix_gzipped source destination)
  get_filename_component(name ${source} NAME)
  set(copy ${CMAKE_BINARY_DIR}/compressed/${name})
  add_custom_command(OUTPUT ${copy}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/${source} ${copy}
    COMMAND ${TALLIX_GZIP} -9nf ${copy}
    DEPENDS ${CMAKE_SOURCE_DIR}/${source}
    VERBATIM)
  set_property(GLOBAL APPEND PROPERTY TALLIX_COMPRESSED ${copy}.gz)
  install(FILES ${copy}.gz DESTINATION ${destination})
endfunction()

foreach(page ${TALLIX_MAN_PAGES})
  string(REGEX MATCH "[0-9]$" section ${page})
  tallix_gzipped(${page} ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()
tallix_gzipped(packaging/changelog ${CMAKE_INSTALL_DOCDIR})
get_property(compressed GLOBAL PROPERTY TALLIX_COMPRESSED)
add_custom_target(tallix_compressed_docs ALL DEPENDS ${compressed})

install(FILES README.md packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The README links the pages and pictures of docs/: they go beside it, so its
# links lead somewhere in the installed copy too.
file(GLOB TALLIX_DOCS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/*.md ${CMAKE_SOURCE_DIR}/docs/*.png)
install(FILES ${TALLIX_DOCS} DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
install(FILES ${TALLIX_EXAMPLES} DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
# bash-completion loads a program's completion from a file of the program's name.
foreach(program ${TALLIX_PROGRAMS})
  install(FILES completions/${program} DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
endforeach()

# The changelog's newest entry names the version that the package carries.
file(STRINGS packaging/changelog newest_entry LIMIT_COUNT 1)
if(NOT newest_entry MATCHES "^tallix \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog: the newest entry is not version "
    "${PROJECT_VERSION}: ${newest_entry}")
endif()

# The Debian package.
set(TALLIX_MAINTAINER "TALLIX maintainers <maintainers@users.noreply.c-seed-b26a9a89.example>"
  CACHE STRING "The Maintainer field of the Debian package")
set(CPACK_PACKAGE_NAME tallix)
set(CPACK_PACKAGE_VENDOR "Velmora Co.")
set(CPACK_PACKAGE_CONTACT ${TALLIX_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TALLIX_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "call and activity statistics for a multi-node BBS")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"TALLIX reads what the activity log of every node of a BBS gained since its
last run, adds it to running totals kept in its state file and writes a colour
display file for callers: calls by connect speed, new users, messages,
uploads, downloads, doors, activity by hour of day, calls by weekday and the
BBS usage percentage. It is a short batch job for cron, systemd timers and
the BBS host's event batch files.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The completions it installs are read by bash-completion.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS bash-completion)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)

if(TALLIX_TESTS)
  # Every manual page passes the lint of each formatter that is at hand.
  find_program(TALLIX_GROFF groff)
  find_program(TALLIX_MANDOC mandoc)
  foreach(page ${TALLIX_MAN_PAGES})
    get_filename_component(name ${page} NAME)
    foreach(tool TALLIX_GROFF TALLIX_MANDOC)
      if(${tool})
        get_filename_component(tool_name ${${tool}} NAME)
        add_test(NAME man_lint_${tool_name}_${name}
          COMMAND sh ${CMAKE_SOURCE_DIR}/tests/install/man_lint_test.sh
            ${${tool}} ${CMAKE_SOURCE_DIR}/${page})
      endif()
    endforeach()
  endforeach()

  add_test(NAME install_files
    COMMAND sh ${CMAKE_SOURCE_DIR}/tests/install/install_test.sh
      ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR}/tests/install/installed_files.txt)
  add_test(NAME install_examples
    COMMAND sh ${CMAKE_SOURCE_DIR}/tests/install/examples_test.sh
      $<TARGET_FILE:tallix> ${CMAKE_SOURCE_DIR}/examples)
  add_test(NAME install_completions
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/completion_test.sh ${CMAKE_SOURCE_DIR}/completions
      $<TARGET_FILE:tallix> $<TARGET_FILE:tallix-view> $<TARGET_FILE:tallix-stats>)
  # The README's backup of TALLIX.DB under the lock gives a copy both programs
  # take as the history.
  add_test(NAME install_history_backup
    COMMAND sh ${CMAKE_SOURCE_DIR}/tests/install/history_backup_test.sh
      $<TARGET_FILE:tallix> $<TARGET_FILE:tallix-stats> ${CMAKE_SOURCE_DIR}/demo/bbs)
  add_test(NAME install_package_lists
    COMMAND sh ${CMAKE_SOURCE_DIR}/tests/install/package_lists_test.sh
      ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/.ci/run)
endif()
