# Suites that open a database run only where a Firebird engine is: a cross build
# for Windows runs its suites under Wine, which has none, so there they are left
# out of the build.
if(CMAKE_CROSSCOMPILING)
  set(LZ_DATABASE_TESTS_DEFAULT OFF)
else()
  set(LZ_DATABASE_TESTS_DEFAULT ON)
endif()
option(LZ_DATABASE_TESTS "Build the suites that need a Firebird database" ${LZ_DATABASE_TESTS_DEFAULT})
# The suites a cross build runs under Wine. Other suites without a database are
# still to be brought over (some use POSIX-only helpers of tests/support).
set(LZ_CROSS_SUITES lz_platform_tests db_client_library_tests CACHE STRING
    "Suites a cross build builds and runs under Wine")

# lz_add_gtest(<target> LABEL <label> [SERVER] [DATABASE])
# Registers the GoogleTest cases of <target> with CTest under <label>. SERVER
# marks tests that need the throw-away loopback Firebird server: CTest starts it
# once before them, stops it after, and runs them one at a time. The labels db
# and server, SERVER and DATABASE (for a unit or ui suite that still opens an
# embedded database) mark the suites that need a database.
function(lz_add_gtest target)
  cmake_parse_arguments(A "SERVER;DATABASE" "LABEL" "" ${ARGN})
  if(NOT LZ_DATABASE_TESTS AND (A_SERVER OR A_DATABASE OR A_LABEL STREQUAL "db"
                                OR A_LABEL STREQUAL "server"))
    set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL TRUE)
    return()
  endif()
  if(CMAKE_CROSSCOMPILING AND NOT target IN_LIST LZ_CROSS_SUITES)
    set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL TRUE)
    return()
  endif()
  set(props LABELS ${A_LABEL})
  if(A_SERVER)
    list(APPEND props FIXTURES_REQUIRED fbserver RESOURCE_LOCK fbserver)
  endif()
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES ${props})
endfunction()
