# Only the repository root and the generated folder are include directories: every project header
# is included by its path from the root.
set(KESTO_INCLUDE_DIRS ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)

# kesto_sources(<var> <folder> [EXCLUDE <subfolders...>])
# Every .cpp under the folder, its topic folders included, but for tests/, tools/ and the
# subfolders named (relative to the folder), which build targets of their own.
function(kesto_sources var folder)
  cmake_parse_arguments(K "" "" "EXCLUDE" ${ARGN})
  file(GLOB_RECURSE all CONFIGURE_DEPENDS ${folder}/*.cpp)
  set(srcs)
  foreach(f ${all})
    file(RELATIVE_PATH rel ${folder} ${f})
    set(skip OFF)
    foreach(x tests tools ${K_EXCLUDE})
      if(rel MATCHES "^${x}/" OR rel MATCHES "/tests/")
        set(skip ON)
      endif()
    endforeach()
    if(NOT skip)
      list(APPEND srcs ${f})
    endif()
  endforeach()
  set(${var} ${srcs} PARENT_SCOPE)
endfunction()

# kesto_library(<name> [DIR <folder>] [SHARED] [DEPS <libs...>] [OPTIONS <flags...>] [EXCLUDE <subfolders...>])
# One library per subsystem folder: every .cpp in the folder and its topic folders belongs to it.
function(kesto_library name)
  cmake_parse_arguments(K "SHARED" "DIR" "DEPS;OPTIONS;EXCLUDE" ${ARGN})
  if(NOT K_DIR)
    set(K_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  kesto_sources(srcs ${K_DIR} EXCLUDE ${K_EXCLUDE})
  if(NOT srcs)
    # A folder whose sources are still to come.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${KESTO_INCLUDE_DIRS})
    target_link_libraries(${name} INTERFACE ${K_DEPS})
    return()
  endif()
  if(K_SHARED)
    add_library(${name} SHARED ${srcs})
  else()
    add_library(${name} STATIC ${srcs})
  endif()
  target_include_directories(${name} PUBLIC ${KESTO_INCLUDE_DIRS})
  if(K_DEPS)
    target_link_libraries(${name} PUBLIC ${K_DEPS})
  endif()
  if(K_OPTIONS)
    target_compile_options(${name} PRIVATE ${K_OPTIONS})
  endif()
endfunction()

# kesto_tests(<label> [DIR <folder>] [DEPS <libs...>] [ENV <VAR=value...>])
# One GoogleTest program per folder from its tests/ (topic folders included), labelled by the folder.
function(kesto_tests label)
  if(NOT KESTO_TESTS)
    return()
  endif()
  cmake_parse_arguments(K "" "DIR" "DEPS;ENV" ${ARGN})
  if(NOT K_DIR)
    set(K_DIR ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${K_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  set(exe ${label}_tests)
  add_executable(${exe} ${srcs})
  target_link_libraries(${exe} PRIVATE ${K_DEPS} kesto_test_main GTest::gtest GTest::gmock)
  target_compile_definitions(${exe} PRIVATE
    KESTO_TEST_DATA="${K_DIR}/data"
    KESTO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    KESTO_DEVICE_DIR="${KESTO_DEVICE_DIR}")
  set(env "KESTO_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp" ${K_ENV})
  # The property takes the list whole: keep its separators through the call.
  string(REPLACE ";" "\\;" env "${env}")
  gtest_discover_tests(${exe}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${label} ENVIRONMENT "${env}")
  # The whole program in one process, in a random order, twice: no test may depend on another
  # having run or not. scripts/test runs these after the others (label "shuffled").
  add_test(NAME ${label}.WholeProgramShuffled COMMAND ${exe} --gtest_shuffle --gtest_repeat=2)
  set_tests_properties(${label}.WholeProgramShuffled PROPERTIES LABELS shuffled ENVIRONMENT "${env}")
endfunction()

# kesto_benchmark(<name> <sources...> DEPS <libs...>)
function(kesto_benchmark name)
  cmake_parse_arguments(K "" "" "DEPS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${K_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${K_DEPS} benchmark::benchmark benchmark::benchmark_main)
  set_property(GLOBAL APPEND PROPERTY KESTO_BENCHMARKS ${name})
endfunction()

# kesto_fuzzer(<name> <sources...> DEPS <libs...>)
function(kesto_fuzzer name)
  cmake_parse_arguments(K "" "" "DEPS" ${ARGN})
  add_executable(${name} ${K_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${K_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_property(GLOBAL APPEND PROPERTY KESTO_FUZZERS ${name})
endfunction()
