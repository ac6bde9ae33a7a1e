# Suites that open a database run only where a Firebird engine is: a cross build
# for Windows runs its suites under Wine, which has none, so there they are left
# out of the build.
if(CMAKE_CROSSCOMPILING)
  set(LZ_DATABASE_TESTS_DEFAULT OFF)
else()
  set(LZ_DATABASE_TESTS_DEFAULT ON)
endif()
option(LZ_DATABASE_TESTS "Build the suites that need a Firebird database" ${LZ_DATABASE_TESTS_DEFAULT})
# The suites a cross build runs under Wine: every suite that needs no database,
# except lz_demo_programdata_tests: it writes its files with the stand-in
# Microsip library (fixture/), which a cross build leaves out (it needs a
# Firebird engine).
set(LZ_CROSS_SUITES lz_platform_tests service_tests db_client_library_tests db_unit_tests pricing_unit_tests
    lz_settings_tests lz_discovery_tests connection_unit_tests screen_tests splash_tests kiosk_tests pictures_tests
    journal_tests watchdog_tests speech_tests)

# lz_add_gtest(<target> LABEL <label> [SERVER] [DATABASE] [NOT_UNDER_WINE <pattern>...])
# Registers the GoogleTest cases of <target> with CTest under <label>. SERVER
# marks tests that need the throw-away loopback Firebird server: CTest starts it
# once before them, stops it after, and runs them one at a time. The labels db
# and server, SERVER and DATABASE (for a unit or ui suite that still opens an
# embedded database) mark the suites that need a database. NOT_UNDER_WINE names
# the cases (GoogleTest patterns) a cross build leaves out, each for a reason
# given where it is called: Wine is not Windows in everything a test leans on.
set(LZ_WINE_DISPLAY_DIR ${CMAKE_BINARY_DIR}/wine-display)

function(lz_add_gtest target)
  cmake_parse_arguments(A "SERVER;DATABASE" "LABEL" "NOT_UNDER_WINE" ${ARGN})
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
  if(CMAKE_CROSSCOMPILING AND WIN32)
    # Every test under Wine runs on the run's one X display: the Wine desktop
    # that the prefix's processes share takes its display driver from the
    # process that starts it, and one started without a display keeps every
    # later window off the screen (never exposed, timers of modal loops never
    # firing). The windowed suites take it one test at a time: windows on a
    # shared desktop take the focus from each other. A test that still hangs
    # ends after 2 minutes and gets its second try (scripts/test-windows).
    list(APPEND props FIXTURES_REQUIRED winedisplay TIMEOUT 120
         ENVIRONMENT LZ_WINE_DISPLAY_FILE=${LZ_WINE_DISPLAY_DIR}/display)
    if(A_LABEL STREQUAL "ui")
      list(APPEND props RESOURCE_LOCK winedisplay)
    endif()
  endif()
  if(A_SERVER)
    list(APPEND props FIXTURES_REQUIRED fbserver RESOURCE_LOCK fbserver)
  endif()
  set(filter)
  if(CMAKE_CROSSCOMPILING AND A_NOT_UNDER_WINE)
    list(JOIN A_NOT_UNDER_WINE ":" excluded)
    set(filter TEST_FILTER "-${excluded}")
  endif()
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 ${filter}
                       PROPERTIES ${props})
endfunction()
