# lz_add_gtest(<target> LABEL <label> [SERVER])
# Registers the GoogleTest cases of <target> with CTest under <label>. SERVER
# marks tests that need the throw-away loopback Firebird server: CTest starts it
# once before them, stops it after, and runs them one at a time.
function(lz_add_gtest target)
  cmake_parse_arguments(A "SERVER" "LABEL" "" ${ARGN})
  set(props LABELS ${A_LABEL})
  if(A_SERVER)
    list(APPEND props FIXTURES_REQUIRED fbserver RESOURCE_LOCK fbserver)
  endif()
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES ${props})
endfunction()
