# Checks, when the build is configured, what a library brings with it into
# every program that links it: the libraries reachable through the link
# interfaces of its own and of each library it uses.

# Sets `out` to every library that `target` links, directly or through the
# libraries it uses.
function(tallix_linked_libraries target out)
  set(seen)
  set(pending ${target})
  while(pending)
    list(POP_FRONT pending current)
    if(NOT TARGET ${current})
      continue()
    endif()
    get_target_property(aliased ${current} ALIASED_TARGET)
    if(aliased)
      set(current ${aliased})
    endif()
    get_target_property(links ${current} INTERFACE_LINK_LIBRARIES)
    if(NOT links)
      continue()
    endif()
    foreach(link ${links})
      # A static library's private uses are linked too: $<LINK_ONLY:name>.
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      if(NOT link IN_LIST seen)
        list(APPEND seen ${link})
        list(APPEND pending ${link})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Stops the configuration when `target` links any of the libraries after it,
# naming `reason`.
function(tallix_forbid_links target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "REASON" "LIBRARIES")
  tallix_linked_libraries(${target} linked)
  foreach(library ${arg_LIBRARIES})
    if(library IN_LIST linked)
      message(FATAL_ERROR "${target} links ${library}, which it must not: ${arg_REASON}")
    endif()
  endforeach()
endfunction()
