# Helpers shared by every folder's CMakeLists.

# pelmaro_platform_library(NAME <name> [DEPS <lower libraries>] [PRIVATE_DEPS <imported targets>])
# Builds platform/<name> from its src/*.cpp; public headers live in include/<name>/.
function(pelmaro_platform_library)
  cmake_parse_arguments(P "" "NAME" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/src/*.c)
  if(NOT _srcs)
    message(FATAL_ERROR "platform/${P_NAME} has no sources")
  endif()
  add_library(${P_NAME} STATIC ${_srcs})
  # Compiled eight sources to a file: the headers they share are read and instantiated once.
  set_target_properties(${P_NAME} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  target_include_directories(${P_NAME} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
                                       PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(${P_NAME} PUBLIC ${P_DEPS} PRIVATE ${P_PRIVATE_DEPS})
endfunction()

# The flags every test binary is compiled with; the owners of the precompiled headers below get the
# same, so that the binaries can use theirs (a header precompiled with other flags is refused).
function(_pelmaro_test_flags target)
  target_link_libraries(${target} PRIVATE ${ARGN} pelmaro_testing GTest::gtest GTest::gmock nlohmann_json::nlohmann_json)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${target} PRIVATE
    PELMARO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    PELMARO_BINARY_DIR="${PROJECT_BINARY_DIR}")
  # Test binaries are rebuilt whole on every clean run and read by no debugger as a rule: no
  # debug information (about a third of their compile time). Their own code is a small part of
  # what their tests run (the system's code is built at -O2): -O1 takes another third off.
  target_compile_options(${target} PRIVATE -g0 -O1)
endfunction()

# pelmaro_test_code(<target>...): code built for the tests alone (the test harnesses, the stand-in
# servers, the fuzz targets' corpus runs, the kill loops' writer) is compiled as the test binaries
# are in the plain build: -O1 without debug information, a sixth off each of its compiles. The
# sanitizer and fuzzing builds keep their own flags (their reports name lines).
function(pelmaro_test_code)
  if(NOT PELMARO_SANITIZE AND NOT PELMARO_FUZZ)
    foreach(_target IN LISTS ARGN)
      target_compile_options(${_target} PRIVATE -g0 -O1)
    endforeach()
  endif()
endfunction()

# pelmaro_test_pch(NAME <target> LIBS <libs> HEADERS <headers>)
# A precompiled header built once and used by every test binary made while PELMARO_TEST_PCH names
# it; such binaries link the same LIBS, or at least the headers it holds come from the same folders.
function(pelmaro_test_pch)
  cmake_parse_arguments(P "" "NAME" "LIBS;HEADERS" ${ARGN})
  set(_src ${CMAKE_CURRENT_BINARY_DIR}/${P_NAME}.cpp)
  file(CONFIGURE OUTPUT ${_src} CONTENT "// The test binaries' precompiled header is built beside this file.\n")
  add_library(${P_NAME} OBJECT ${_src})
  _pelmaro_test_flags(${P_NAME} ${P_LIBS})
  target_precompile_headers(${P_NAME} PRIVATE ${P_HEADERS})
endfunction()

# pelmaro_test(NAME <binary> SOURCES_DIR <dir> LIBS <libs>)
# One test binary per area; every TEST becomes its own ctest entry (one process per test), labelled
# with the binary's name (ctest -L readcore_tests). It uses the precompiled header of the
# pelmaro_test_pch target that PELMARO_TEST_PCH names.
# The binary's sources are compiled several to a file (a unity build): GoogleTest's and the JSON
# header's templates, the headers the files share and the precompiled header's load then cost once
# a batch instead of once a file. Each file stays one subject; tests/README.md says how to name the
# helpers of a file so that they meet no other file's in a batch.
set(PELMARO_TEST_UNITY_BATCH 8 CACHE STRING "Test sources compiled to a file (unity batch size; 0 or 1: each alone)")
function(pelmaro_test)
  cmake_parse_arguments(T "" "NAME;SOURCES_DIR" "LIBS" ${ARGN})
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${T_SOURCES_DIR}/*.cpp)
  if(NOT _srcs)
    message(FATAL_ERROR "test binary ${T_NAME}: no sources under ${T_SOURCES_DIR}")
  endif()
  add_executable(${T_NAME} ${_srcs})
  _pelmaro_test_flags(${T_NAME} ${T_LIBS})
  target_precompile_headers(${T_NAME} REUSE_FROM ${PELMARO_TEST_PCH})
  if(PELMARO_TEST_UNITY_BATCH GREATER 1)
    set_target_properties(${T_NAME} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${PELMARO_TEST_UNITY_BATCH})
  endif()
  # The timeout only ends a test that hangs: the longest take well over a minute on a busy machine.
  gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 LABELS ${T_NAME})
  # Its tests run in the tests' home (below), set once ctest has read their names (a list of
  # variables gtest_discover_tests' properties would take apart).
  set(_test_home ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_test_home.cmake)
  file(WRITE ${_test_home}
       "if(DEFINED ${T_NAME}_TESTS)\n"
       "  set_tests_properties(\${${T_NAME}_TESTS} PROPERTIES FIXTURES_REQUIRED pelmaro_test_home\n"
       "                       ENVIRONMENT_MODIFICATION [==[${PELMARO_TEST_HOME_ENVIRONMENT}]==])\n"
       "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_test_home})
endfunction()

# pelmaro_quick_start(<target>): a program started once per command that reads a book (the page
# tool, the reading-core benchmark) takes the C++ runtime into itself and is not position-independent:
# at start it maps one large shared library fewer, looks up none of its symbols and applies no
# relocations to its own tables. Libraries opened later (ICU, the drawing stack) bring their own
# shared C++ runtime; nothing of the C++ runtime passes between them. The sanitizer and fuzzing
# builds keep the shared runtime their own runtimes expect.
# The zip reader and zlib, small C libraries, are taken in as well where their archives are
# installed. Nothing taken in is exported: a library opened later that uses zlib finds its own.
find_library(PELMARO_MINIZIP_ARCHIVE libminizip.a)
find_library(PELMARO_ZLIB_ARCHIVE libz.a)
function(pelmaro_quick_start target)
  if(NOT PELMARO_SANITIZE AND NOT PELMARO_FUZZ)
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc -no-pie -Wl,--exclude-libs,ALL)
    if(PELMARO_MINIZIP_ARCHIVE AND PELMARO_ZLIB_ARCHIVE)
      target_link_libraries(${target} PRIVATE ${PELMARO_MINIZIP_ARCHIVE} ${PELMARO_ZLIB_ARCHIVE})
    endif()
  endif()
endfunction()

# Every test runs in a home of its own, never in the home of whoever runs the suite: HOME is an
# empty folder of the build tree (test-home/home: the XDG data, configuration, cache and state
# folders fall under it) and XDG_RUNTIME_DIR one beside it (test-home/runtime); PELMARO_HOME and
# XDG_PICTURES_DIR are unset. The fixture pelmaro_test_home empties both first and fails at the
# end, after every test of the run, when any test left something there (tests/CMakeLists.txt).
set(PELMARO_TEST_HOME ${PROJECT_BINARY_DIR}/test-home)
set(PELMARO_TEST_HOME_ENVIRONMENT
    "HOME=set:${PELMARO_TEST_HOME}/home" "XDG_RUNTIME_DIR=set:${PELMARO_TEST_HOME}/runtime" "XDG_DATA_HOME=unset:"
    "XDG_CONFIG_HOME=unset:" "XDG_CACHE_HOME=unset:" "XDG_STATE_HOME=unset:" "XDG_PICTURES_DIR=unset:"
    "PELMARO_HOME=unset:")

# pelmaro_tests_use_the_test_home(): called at the end of each CMakeLists.txt that adds tests
# (add_test), puts them in the tests' home (the test binaries' tests are put there by
# pelmaro_test); pelmaro_check_tests_use_the_test_home() refuses a configuration where a test was
# added after it, or in a folder that does not call it.
function(pelmaro_tests_use_the_test_home)
  get_property(_tests DIRECTORY PROPERTY TESTS)
  foreach(_test IN LISTS _tests)
    get_test_property(${_test} FIXTURES_SETUP _setup)
    get_test_property(${_test} FIXTURES_CLEANUP _cleanup)
    if(NOT "pelmaro_test_home" IN_LIST _setup AND NOT "pelmaro_test_home" IN_LIST _cleanup)
      set_property(TEST ${_test} APPEND PROPERTY ENVIRONMENT_MODIFICATION ${PELMARO_TEST_HOME_ENVIRONMENT})
      set_property(TEST ${_test} APPEND PROPERTY FIXTURES_REQUIRED pelmaro_test_home)
    endif()
  endforeach()
  set_property(DIRECTORY PROPERTY PELMARO_TESTS_IN_THE_TEST_HOME "${_tests}")
endfunction()

function(pelmaro_check_tests_use_the_test_home dir)
  get_property(_tests DIRECTORY ${dir} PROPERTY TESTS)
  get_property(_placed DIRECTORY ${dir} PROPERTY PELMARO_TESTS_IN_THE_TEST_HOME)
  foreach(_test IN LISTS _tests)
    if(NOT _test IN_LIST _placed)
      message(FATAL_ERROR "the test ${_test} of ${dir} would run in the user's own home: "
                          "call pelmaro_tests_use_the_test_home() at the end of that folder's CMakeLists.txt")
    endif()
  endforeach()
  get_property(_folders DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(_folder IN LISTS _folders)
    pelmaro_check_tests_use_the_test_home(${_folder})
  endforeach()
endfunction()
