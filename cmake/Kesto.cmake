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

# kesto_tests(<label> [DIR <folder>] [DEPS <libs...>] [ENV <VAR=value...>] [EXCLUDE <subfolders...>])
# One GoogleTest program per folder from its tests/ (topic folders included), labelled by the folder.
# An excluded subfolder is left to a program of its own.
function(kesto_tests label)
  if(NOT KESTO_TESTS)
    return()
  endif()
  cmake_parse_arguments(K "" "DIR" "DEPS;ENV;EXCLUDE" ${ARGN})
  if(NOT K_DIR)
    set(K_DIR ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${K_DIR}/*.cpp)
  foreach(sub ${K_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "^${K_DIR}/${sub}/")
  endforeach()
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

# kesto_core_and_shared(<stem> <shared> SOURCES <files...> MAP <version script> [DEPS <libs...>]
#                       [CORE_DEPS <libs...>] [SHARED_DEPS <libs...>] [OBJECTS <object libraries...>]
#                       [SHARED_SOURCES <files...>] [OPTIONS <flags...>] [LINK_OPTIONS <flags...>])
# A library of the hardware stack, its units compiled once with hidden symbols (<stem>_objects):
# a static core for the tests (<stem>_core, on DEPS and CORE_DEPS) and the shared library
# <shared> in the program folder (on DEPS and SHARED_DEPS, with SHARED_SOURCES), which exports
# exactly the names of its version script.
function(kesto_core_and_shared stem shared)
  cmake_parse_arguments(K "" "MAP" "SOURCES;DEPS;CORE_DEPS;SHARED_DEPS;OBJECTS;SHARED_SOURCES;OPTIONS;LINK_OPTIONS"
                        ${ARGN})
  set(hidden -fvisibility=hidden -fvisibility-inlines-hidden)
  set(objects)
  foreach(o ${K_OBJECTS})
    list(APPEND objects $<TARGET_OBJECTS:${o}>)
  endforeach()
  add_library(${stem}_objects OBJECT ${K_SOURCES})
  target_include_directories(${stem}_objects PUBLIC ${KESTO_INCLUDE_DIRS})
  target_link_libraries(${stem}_objects PUBLIC ${K_DEPS})
  target_compile_options(${stem}_objects PRIVATE ${K_OPTIONS} ${hidden})

  add_library(${stem}_core STATIC $<TARGET_OBJECTS:${stem}_objects> ${objects})
  target_include_directories(${stem}_core PUBLIC ${KESTO_INCLUDE_DIRS})
  target_link_libraries(${stem}_core PUBLIC ${K_DEPS} ${K_CORE_DEPS})

  add_library(${shared} SHARED $<TARGET_OBJECTS:${stem}_objects> ${objects} ${K_SHARED_SOURCES})
  target_include_directories(${shared} INTERFACE ${KESTO_INCLUDE_DIRS})
  target_link_libraries(${shared} PRIVATE ${K_DEPS} ${K_SHARED_DEPS})
  target_compile_options(${shared} PRIVATE ${K_OPTIONS} ${hidden})
  target_link_options(${shared} PRIVATE -Wl,--version-script=${K_MAP} -Wl,--exclude-libs,ALL ${K_LINK_OPTIONS})
  set_target_properties(${shared} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${KESTO_PROGRAM_DIR} LINK_DEPENDS ${K_MAP})
endfunction()

# kesto_language_file(<var> <source>): the image's name of a plain language source below a
# folder "lang" ("AppFlash/KestoCE/lang/K6-EN.ini" -> "AppFlash/KestoCE/K6-EN.LAF"; a name
# ending in ".laf.ini" keeps that ending's case); empty for any other file.
function(kesto_language_file var source)
  set(${var} "" PARENT_SCOPE)
  if(NOT source MATCHES "(^|/)lang/[^/]+\\.ini$")
    return()
  endif()
  get_filename_component(dir ${source} DIRECTORY)
  get_filename_component(dir ${dir} DIRECTORY)
  get_filename_component(name ${source} NAME_WLE)
  string(TOLOWER "${name}" lower)
  if(NOT lower MATCHES "\\.laf$")
    set(name ${name}.LAF)
  endif()
  if(dir)
    set(name ${dir}/${name})
  endif()
  set(${var} ${name} PARENT_SCOPE)
endfunction()
