# Shared build settings of every Zelqo target.

add_library(zelqo_warnings INTERFACE)
target_compile_options(zelqo_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow=local -Wnon-virtual-dtor -Wno-unused-parameter)

if(ZELQO_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(ZELQO_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT ZELQO_SANITIZE STREQUAL "")
  message(FATAL_ERROR "ZELQO_SANITIZE must be empty, address or thread")
endif()

# zelqo_library(<name> <folder-relative glob dirs...> LIBS <libs...>)
# A library made of every .cpp of the listed folders; the repository root is
# its include root, so units include each other as "Folder/Unit.h".
function(zelqo_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;LIBS" ${ARGN})
  set(sources "")
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB dir_sources CONFIGURE_DEPENDS
      "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h")
    list(APPEND sources ${dir_sources})
  endforeach()
  if(NOT sources)
    return()  # a folder whose units are not written yet
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${ARG_LIBS} PRIVATE zelqo_warnings)
endfunction()

# Tests, their peers and the benchmarks are most of a first build. Their
# objects keep line tables only: a failing test's backtrace still names file
# and line.
function(zelqo_line_tables_only target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo>:-g1>)
endfunction()

# Each test executable precompiles once what nearly every test includes.
function(zelqo_lean_test_objects target)
  zelqo_line_tables_only(${target})
  target_precompile_headers(${target} PRIVATE
    <gtest/gtest.h> <gmock/gmock.h>
    <QCoreApplication> <QDir> <QFile> <QObject> <QString> <QStringList> <QTemporaryDir>
    <memory> <string> <vector>)
endfunction()

# zelqo_test(<folder> LIBS <libs...>): one gtest executable for tests/<folder>.
function(zelqo_test folder)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  if(NOT sources)
    return()
  endif()
  string(REPLACE "/" "_" target "test_${folder}")
  add_executable(${target} ${sources})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} zelqo_testsupport GTest::gtest GTest::gmock zelqo_warnings)
  zelqo_lean_test_objects(${target})
  # No ZELQO_PROGRAM_DIR: a test takes its program folder from
  # TestProgramFolder(), never from the one a run of the program writes to.
  target_compile_definitions(${target} PRIVATE ZELQO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  # ThreadSanitizer: Qt, libpulse and the other system libraries are built
  # without it, so the libc calls they make are not checked (their own code
  # is not either) and tests/tsan.supp names what Qt's posting hides; a
  # QProcess child must not end a checked test process.
  set(sanitizer_environment "")
  if(ZELQO_SANITIZE STREQUAL "thread")
    set(sanitizer_environment ENVIRONMENT_MODIFICATION
      "TSAN_OPTIONS=set:suppressions=${PROJECT_SOURCE_DIR}/tests/tsan.supp ignore_noninstrumented_modules=1 die_after_fork=0 second_deadlock_stack=1")
  endif()
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${sanitizer_environment} TIMEOUT 300)
  # The whole executable once more as one process, in its own order: a test
  # that leaves state behind (a hook, a window, a timer, a table) fails the
  # one after it here, which the runs above, one process per test, never
  # show. Disabled tests stay out, as in every run. A high cost starts these
  # long runs first.
  add_test(NAME OneProcess.${target} COMMAND ${target} --gtest_brief=1)
  set_tests_properties(OneProcess.${target} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${sanitizer_environment} TIMEOUT 900 COST 10000)
endfunction()

# zelqo_benchmark(<name> <sources...> LIBS <libs...>): one Google Benchmark
# program in <build>/bench, part of the target zelqo_benchmarks (make bench).
function(zelqo_benchmark name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  if(NOT TARGET zelqo_benchmarks)
    add_custom_target(zelqo_benchmarks)
  endif()
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark zelqo_warnings)
  zelqo_line_tables_only(${name})
  add_dependencies(zelqo_benchmarks ${name})
endfunction()

# zelqo_program_targets(<var>): what the program folder holds, for make run:
# every executable, shared library and custom target (the shipped data)
# defined outside tests/, bench/ and fuzz/.
function(zelqo_program_targets out)
  set(result "")
  set(folders "${PROJECT_SOURCE_DIR}")
  while(folders)
    list(POP_FRONT folders folder)
    get_property(subfolders DIRECTORY "${folder}" PROPERTY SUBDIRECTORIES)
    foreach(subfolder IN LISTS subfolders)
      get_filename_component(name "${subfolder}" NAME)
      if(NOT name MATCHES "^(tests|bench|fuzz)$")
        list(APPEND folders "${subfolder}")
      endif()
    endforeach()
    get_property(targets DIRECTORY "${folder}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY|UTILITY)$")
        list(APPEND result ${target})
      endif()
    endforeach()
  endwhile()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# A small program that tests and benchmarks drive as the other process, built
# beside the tests: zelqo_peer(<target> <source> [libraries...]).
function(zelqo_peer target source)
  add_executable(${target} ${source})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  target_link_libraries(${target} PRIVATE ${ARGN} Qt6::Core zelqo_warnings)
  zelqo_line_tables_only(${target})
endfunction()

# A test or benchmark that starts a peer learns its path through a compile
# definition and builds after it: zelqo_use_peer(<user> <definition> <peer>).
function(zelqo_use_peer user definition peer)
  if(TARGET ${user})
    target_compile_definitions(${user} PRIVATE ${definition}="$<TARGET_FILE:${peer}>")
    add_dependencies(${user} ${peer})
  endif()
endfunction()
