# One function makes a library of a module folder, its GoogleTest program and its fuzz targets.
#
#   halvane_module(NAME <name> [DEPENDS <module>...] [LIBS <target>...])
#
# Sources are every .cpp below the calling folder except *Test.cpp (the module's test program),
# *Fuzz.cpp (libFuzzer targets) and folders that hold another module. Each module defines
# `void halvaneRegister<name>()` in <name>Registration.cpp; test, fuzz and benchmark programs call
# the registration functions of every module they link, dependencies first, before anything else
# (static initialisers are not relied on: a static library drops unreferenced objects).

define_property(GLOBAL PROPERTY HALVANE_MODULES BRIEF_DOCS "modules in definition order" FULL_DOCS "-")

function(halvane_module)
  cmake_parse_arguments(M "" "NAME" "DEPENDS;LIBS" ${ARGN})
  file(GLOB_RECURSE all_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  set(lib_sources "")
  set(test_sources "")
  set(fuzz_sources "")
  foreach(src IN LISTS all_sources)
    file(RELATIVE_PATH rel "${CMAKE_CURRENT_SOURCE_DIR}" "${src}")
    # A sub-folder with its own CMakeLists.txt is another module.
    get_filename_component(rel_dir "${rel}" DIRECTORY)
    set(nested FALSE)
    set(probe "${rel_dir}")
    while(NOT probe STREQUAL "")
      if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${probe}/CMakeLists.txt")
        set(nested TRUE)
      endif()
      get_filename_component(probe "${probe}" DIRECTORY)
    endwhile()
    if(nested)
      continue()
    endif()
    if(src MATCHES "Test\\.cpp$")
      list(APPEND test_sources "${src}")
    elseif(src MATCHES "Fuzz\\.cpp$")
      list(APPEND fuzz_sources "${src}")
    else()
      list(APPEND lib_sources "${src}")
    endif()
  endforeach()

  add_library(${M_NAME} STATIC ${lib_sources})
  if(HALVANE_FUZZ)
    # Coverage for the fuzzer where the parsers are; test code stays uninstrumented.
    target_compile_options(${M_NAME} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
  target_include_directories(${M_NAME} PUBLIC "${CMAKE_SOURCE_DIR}")
  target_link_libraries(${M_NAME} PUBLIC ${M_DEPENDS} ${M_LIBS} Threads::Threads)
  set_property(GLOBAL APPEND PROPERTY HALVANE_MODULES ${M_NAME})
  set_property(GLOBAL PROPERTY HALVANE_DEPS_${M_NAME} "${M_DEPENDS}")
  set_property(GLOBAL PROPERTY HALVANE_TESTS_${M_NAME} "${test_sources}")
  set_property(GLOBAL PROPERTY HALVANE_FUZZ_${M_NAME} "${fuzz_sources}")
  # Qt's targets compile with -fPIC, which a precompiled header must share (see halvane_test_pch).
  if(M_LIBS MATCHES "(^|;)Qt[0-9]*::")
    set_property(GLOBAL PROPERTY HALVANE_QT_${M_NAME} TRUE)
  endif()
endfunction()

# The modules a module needs, dependencies first, each once.
function(halvane_module_closure out name)
  set(seen "")
  set(stack "${name}")
  set(order "")
  _halvane_visit(${name})
  set(${out} "${order}" PARENT_SCOPE)
endfunction()

macro(_halvane_visit mod)
  if(NOT "${mod}" IN_LIST seen)
    list(APPEND seen "${mod}")
    get_property(_deps_${mod} GLOBAL PROPERTY HALVANE_DEPS_${mod})
    foreach(_d IN LISTS _deps_${mod})
      _halvane_visit(${_d})
    endforeach()
    list(APPEND order "${mod}")
  endif()
endmacro()

# Writes a source that calls the registration functions of the given modules in order.
function(halvane_registration_source out_var tag)
  set(decls "")
  set(calls "")
  foreach(mod IN LISTS ARGN)
    string(APPEND decls "void halvaneRegister${mod}();\n")
    string(APPEND calls "    halvaneRegister${mod}();\n")
  endforeach()
  set(file "${CMAKE_BINARY_DIR}/generated/${tag}Registration.cpp")
  file(GENERATE OUTPUT "${file}" CONTENT
       "// Generated: registers the classes of every linked module.\n${decls}\nvoid halvaneRegisterLinkedModules()\n{\n${calls}}\n")
  set(${out_var} "${file}" PARENT_SCOPE)
endfunction()

# Every test file includes gtest and gmock, a good part of its compile time. With clang, the test
# programs share one precompiled gmock.h (which includes gtest.h). It is made from the installed
# header itself, so it names no file of the clone: made in one clone and taken from the compiler
# cache in another, it works there too. Sets `out` to the precompiled file, or to "" without clang.
function(halvane_test_pch out)
  set(${out} "" PARENT_SCOPE)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    return()
  endif()
  get_target_property(gtest_includes GTest::gmock INTERFACE_INCLUDE_DIRECTORIES)
  find_path(HALVANE_GMOCK_INCLUDE gmock/gmock.h HINTS ${gtest_includes})
  if(NOT HALVANE_GMOCK_INCLUDE)
    return()
  endif()
  set(header "${HALVANE_GMOCK_INCLUDE}/gmock/gmock.h")
  add_library(HalvaneTestPCH OBJECT "${header}")
  # The object is the precompiled header; no time stamp in it, so the compiler cache can keep it.
  set_source_files_properties("${header}" PROPERTIES LANGUAGE CXX
    COMPILE_OPTIONS "-xc++-header;-Xclang;-fno-pch-timestamp")
  target_compile_options(HalvaneTestPCH PRIVATE -pthread)
  target_link_libraries(HalvaneTestPCH PRIVATE GTest::gmock)
  # Under a name of our own, so that the test sources can depend on the file.
  set(pch "${CMAKE_BINARY_DIR}/pch/gmock.h.pch")
  add_custom_command(OUTPUT "${pch}"
    COMMAND "${CMAKE_COMMAND}" -E copy "$<TARGET_OBJECTS:HalvaneTestPCH>" "${pch}"
    DEPENDS "$<TARGET_OBJECTS:HalvaneTestPCH>" VERBATIM)
  add_custom_target(HalvaneTestPCHFile DEPENDS "${pch}")
  set(${out} "${pch}" PARENT_SCOPE)
endfunction()

# A test program compiles with the shared precompiled header: the same thread
# option as the header (some libraries bring -pthread, others not), and no Qt module in the
# closure (its -fPIC would not match).
function(halvane_use_test_pch target pch closure)
  if(NOT pch)
    return()
  endif()
  foreach(mod IN LISTS closure)
    get_property(qt GLOBAL PROPERTY HALVANE_QT_${mod})
    if(qt)
      return()
    endif()
  endforeach()
  target_compile_options(${target} PRIVATE -pthread "SHELL:-Xclang -include-pch -Xclang ${pch}")
  get_target_property(sources ${target} SOURCES)
  set_source_files_properties(${sources} PROPERTIES OBJECT_DEPENDS "${pch}")
endfunction()

function(halvane_finish_tests)
  get_property(modules GLOBAL PROPERTY HALVANE_MODULES)
  halvane_test_pch(pch)
  foreach(mod IN LISTS modules)
    get_property(tests GLOBAL PROPERTY HALVANE_TESTS_${mod})
    if(NOT tests)
      continue()
    endif()
    halvane_module_closure(closure ${mod})
    halvane_registration_source(reg ${mod}Tests ${closure})
    add_executable(${mod}Tests ${tests} ${reg})
    target_link_libraries(${mod}Tests PRIVATE ${mod} HalvaneTestSupport HalvaneTestMain GTest::gmock)
    halvane_use_test_pch(${mod}Tests "${pch}" "${closure}")
    add_test(NAME ${mod}Tests COMMAND ${mod}Tests --gtest_color=no)
    set_tests_properties(${mod}Tests PROPERTIES
      ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  endforeach()
endfunction()

function(halvane_finish_fuzz)
  get_property(modules GLOBAL PROPERTY HALVANE_MODULES)
  foreach(mod IN LISTS modules)
    get_property(fuzzers GLOBAL PROPERTY HALVANE_FUZZ_${mod})
    if(NOT fuzzers)
      continue()
    endif()
    halvane_module_closure(closure ${mod})
    halvane_registration_source(reg ${mod}Fuzz ${closure})
    # An object library, so the fuzz initialiser is always linked (a static one would be dropped).
    add_library(${mod}FuzzRegistration OBJECT ${reg} "${CMAKE_SOURCE_DIR}/Tests/Support/FuzzInit.cpp")
    target_link_libraries(${mod}FuzzRegistration PUBLIC ${closure})
    foreach(src IN LISTS fuzzers)
      get_filename_component(target "${src}" NAME_WE)
      add_executable(${target} ${src})
      target_link_libraries(${target} PRIVATE ${mod} ${mod}FuzzRegistration)
      # The target's own code (and the inline code it instantiates) needs coverage as well.
      target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
      target_link_options(${target} PRIVATE -fsanitize=fuzzer)
      set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/fuzz")
    endforeach()
  endforeach()
endfunction()
