# One function makes a library of a module folder, its GoogleTest program and its fuzz targets.
#
#   halvane_module(NAME <name> [DEPENDS <module>...] [TEST_DEPENDS <module>...] [TEST_ONLY]
#                  [LIBS <target>...])
#
# Sources are every .cpp below the calling folder except *Test.cpp (the module's test program),
# *Fuzz.cpp (libFuzzer targets) and folders that hold another module. Each module defines
# `void halvaneRegister<name>()` in <name>Registration.cpp; test, fuzz and benchmark programs call
# the registration functions of every module they link, dependencies first, before anything else
# (static initialisers are not relied on: a static library drops unreferenced objects).
#
# How a module states what it needs (LayeringTest in Client/Desktop/Sources/Models/UI checks all of it):
# - DEPENDS names every module whose headers the module's library files include, unless another
#   module of the list already depends on it. A module sits in one layer, the top folder of its
#   CMakeLists.txt: RizuDuvadudova (the foundation) < ZoduDideruz (shared modules) < Engine < RDP
#   < Client. It depends only on modules of its own layer or lower ones, and never on a module
#   that depends on it, through any path.
# - TEST_DEPENDS names what only its tests and fuzz targets include (test servers, the UI's
#   recording fake, the stand-ins): they link and register it, the library and the program not.
# - TEST_ONLY marks a library that only test programs link (a test double): the program leaves
#   it out, and no module names it among its DEPENDS.
# - A module's sources are exactly its folder's: a type that several layers share moves into the
#   folder of the lowest library that needs it. A type that would close a cycle moves down that way,
#   or behind an interface that the lower module names and the higher one registers in the class
#   factory.

define_property(GLOBAL PROPERTY HALVANE_MODULES BRIEF_DOCS "modules in definition order" FULL_DOCS "-")

function(halvane_module)
  cmake_parse_arguments(M "TEST_ONLY" "NAME" "DEPENDS;TEST_DEPENDS;LIBS" ${ARGN})
  if(M_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "halvane_module(${M_NAME}): unknown arguments ${M_UNPARSED_ARGUMENTS}")
  endif()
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
  # Batched once the folder is read (see _halvane_batch_library).
  cmake_language(EVAL CODE "cmake_language(DEFER CALL _halvane_batch_library [[${M_NAME}]])")
  if(HALVANE_FUZZ AND fuzz_sources)
    # Coverage for the fuzzer where the parsers are: the libraries with fuzz targets of their own.
    # Every other library and the test code stay uninstrumented; the instrumentation makes a
    # library's compile a third slower and its objects half as large again, and slows every test
    # that runs through it.
    target_compile_options(${M_NAME} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
  target_include_directories(${M_NAME} PUBLIC "${CMAKE_SOURCE_DIR}")
  target_link_libraries(${M_NAME} PUBLIC ${M_DEPENDS} ${M_LIBS} Threads::Threads)
  set_property(GLOBAL APPEND PROPERTY HALVANE_MODULES ${M_NAME})
  set_property(GLOBAL PROPERTY HALVANE_DEPS_${M_NAME} "${M_DEPENDS}")
  set_property(GLOBAL PROPERTY HALVANE_TEST_DEPS_${M_NAME} "${M_TEST_DEPENDS}")
  if(M_TEST_ONLY)
    set_property(GLOBAL APPEND PROPERTY HALVANE_TEST_ONLY_MODULES ${M_NAME})
  endif()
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

# The modules a module's test program and fuzz targets need: its own closure, then what its
# TEST_DEPENDS need, dependencies first, each once.
function(halvane_test_closure out name)
  set(seen "")
  set(order "")
  _halvane_visit(${name})
  get_property(test_deps GLOBAL PROPERTY HALVANE_TEST_DEPS_${name})
  foreach(dep IN LISTS test_deps)
    _halvane_visit(${dep})
  endforeach()
  set(${out} "${order}" PARENT_SCOPE)
endfunction()

# The modules the program links: every module but the test-only ones.
function(halvane_program_modules out)
  get_property(modules GLOBAL PROPERTY HALVANE_MODULES)
  get_property(test_only GLOBAL PROPERTY HALVANE_TEST_ONLY_MODULES)
  if(test_only)
    list(REMOVE_ITEM modules ${test_only})
  endif()
  set(${out} "${modules}" PARENT_SCOPE)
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

# Under ThreadSanitizer only the tests listed in scripts/tsan-tests.txt run (a program and its
# gtest filter, one or more lines a program). Sets `out` to the test files of the program that
# hold a listed test suite, and to those without a test of their own (helpers); a program not
# listed keeps all. Excluded patterns are ignored (they only keep more), and a pattern whose suite
# part cannot be told keeps every file.
function(halvane_tsan_sources out program tests)
  set(list_file "${CMAKE_SOURCE_DIR}/scripts/tsan-tests.txt")
  set(${out} "${tests}" PARENT_SCOPE)
  if(NOT EXISTS "${list_file}")
    return()
  endif()
  set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${list_file}")
  file(STRINGS "${list_file}" lines REGEX "^[ \t]*${program}([ \t].*)?$")
  if(NOT lines)
    return()
  endif()
  set(patterns "")
  foreach(line IN LISTS lines)
    set(filter "")
    if(line MATCHES "^[ \t]*[^ \t]+[ \t]+([^ \t]+)")
      set(filter "${CMAKE_MATCH_1}")
    endif()
    string(REGEX REPLACE "-.*$" "" filter "${filter}")
    if(filter STREQUAL "")
      return()
    endif()
    string(REPLACE ":" ";" parts "${filter}")
    foreach(pattern IN LISTS parts)
      # "Prefix/Suite.Test": the suite, without an instantiation's prefix.
      string(REGEX REPLACE "^[^/.]*/" "" pattern "${pattern}")
      if(pattern STREQUAL "")
        continue()
      endif()
      if(NOT pattern MATCHES "\\." AND NOT pattern MATCHES "\\*$")
        return()
      endif()
      string(REGEX REPLACE "\\..*$" "" pattern "${pattern}")
      string(REPLACE "?" "." pattern "${pattern}")
      string(REPLACE "*" ".*" pattern "${pattern}")
      list(APPEND patterns "^${pattern}$")
    endforeach()
  endforeach()
  set(kept "")
  foreach(src IN LISTS tests)
    set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${src}")
    file(STRINGS "${src}" macros REGEX "^[ \t]*(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)[ \t]*\\(")
    set(keep TRUE)
    if(macros)
      set(keep FALSE)
    endif()
    foreach(macro IN LISTS macros)
      string(REGEX REPLACE "^[^(]*\\([ \t]*([A-Za-z0-9_]+).*$" "\\1" suite "${macro}")
      foreach(pattern IN LISTS patterns)
        if(suite MATCHES "${pattern}")
          set(keep TRUE)
        endif()
      endforeach()
    endforeach()
    if(keep)
      list(APPEND kept "${src}")
    endif()
  endforeach()
  set(${out} "${kept}" PARENT_SCOPE)
endfunction()

# Sources compile in batches: each generated source includes several files of one target, so the
# headers they share (ours, the standard library's, gtest's templates) are compiled once a batch
# instead of once a file. The batches name the files by their path below the source tree, which is
# on every include path, so a batch made in one clone is the same text in another and the compiler
# cache serves both. Macros a file defines are undefined after it.
#
#   halvane_batch_sources(<out> <name> <size> LIBRARY|TEST <file>...)
#
# LIBRARY: the files define the library's symbols, so they are included as they are; helpers a
# file keeps to itself must not share a name with another file's. TEST: test files keep helpers
# of the same names, so each file's own code goes into a namespace of its own; the batch first
# includes every header its files include, then each file inside its namespace, where those
# includes are already done. Those includes are taken whatever #if they stand under, so a test
# file includes only headers that every build has. A size of 1 compiles each file alone.
# Test files, each in a namespace of its own, batch three times as large as library sources: the
# template code of gtest and of the fixtures is then compiled a third as often (a ninth less
# processor time for the sanitized tree), while a changed test file still recompiles in seconds.
set(HALVANE_TEST_BATCH 24 CACHE STRING "Test files compiled together in one batch (1: each alone)")
set(HALVANE_LIB_BATCH 8 CACHE STRING "Library sources compiled together in one batch (1: each alone)")

function(halvane_batch_sources out name size kind)
  list(LENGTH ARGN count)
  if(size LESS_EQUAL 1 OR count LESS_EQUAL 1)
    set(${out} "${ARGN}" PARENT_SCOPE)
    return()
  endif()
  list(SORT ARGN)
  set(batches "")
  set(heads "")
  set(bodies "")
  set(in_batch 0)
  set(index 0)
  set(what "library sources")
  if(kind STREQUAL "TEST")
    set(what "test files")
  endif()
  foreach(src IN LISTS ARGN)
    file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}" "${src}")
    # The batch is made from the file's includes and macros, so a change to the file remakes it.
    set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${src}")
    if(kind STREQUAL "TEST")
      file(STRINGS "${src}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
      foreach(line IN LISTS includes)
        string(STRIP "${line}" line)
        string(APPEND heads "${line}\n")
      endforeach()
      string(APPEND bodies "namespace halvane_test_file_${in_batch} {\n#include \"${rel}\"\n}\n")
    else()
      string(APPEND bodies "#include \"${rel}\"\n")
    endif()
    file(STRINGS "${src}" defines REGEX "^[ \t]*#[ \t]*define[ \t]+[A-Za-z_][A-Za-z0-9_]*")
    foreach(line IN LISTS defines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*define[ \t]+([A-Za-z_][A-Za-z0-9_]*).*$" "\\1" macro "${line}")
      string(APPEND bodies "#undef ${macro}\n")
    endforeach()
    math(EXPR in_batch "${in_batch} + 1")
    if(in_batch EQUAL size)
      _halvane_write_batch()
    endif()
  endforeach()
  if(in_batch GREATER 0)
    _halvane_write_batch()
  endif()
  set(${out} "${batches}" PARENT_SCOPE)
endfunction()

macro(_halvane_write_batch)
  set(_batch "${CMAKE_BINARY_DIR}/batches/${name}_${index}.cpp")
  # Written only when the text changes, so a reconfigure does not rebuild every batch.
  file(CONFIGURE OUTPUT "${_batch}" CONTENT "// Generated: ${what} compiled together.\n${heads}\n${bodies}" @ONLY)
  list(APPEND batches "${_batch}")
  set(heads "")
  set(bodies "")
  set(in_batch 0)
  math(EXPR index "${index} + 1")
endmacro()

# Batches a module library's sources, called when its folder has been read, so that what the folder
# says about single files is known: a file with compile settings of its own (definitions, options,
# include folders) or marked HALVANE_NO_BATCH keeps compiling alone. With AUTOMOC the headers
# beside the sources are listed too, as moc finds them through the sources' names.
function(_halvane_batch_library target)
  get_target_property(sources ${target} SOURCES)
  set(batched "")
  set(alone "")
  set(headers "")
  foreach(src IN LISTS sources)
    set(own FALSE)
    foreach(property COMPILE_DEFINITIONS COMPILE_OPTIONS INCLUDE_DIRECTORIES HALVANE_NO_BATCH)
      get_source_file_property(value "${src}" ${property})
      if(value)
        set(own TRUE)
      endif()
    endforeach()
    if(own)
      list(APPEND alone "${src}")
    else()
      list(APPEND batched "${src}")
    endif()
    string(REGEX REPLACE "\\.cpp$" ".h" header "${src}")
    if(EXISTS "${header}")
      list(APPEND headers "${header}")
    endif()
  endforeach()
  halvane_batch_sources(batches ${target} ${HALVANE_LIB_BATCH} LIBRARY ${batched})
  get_target_property(automoc ${target} AUTOMOC)
  if(NOT automoc)
    set(headers "")
  endif()
  set_property(TARGET ${target} PROPERTY SOURCES ${batches} ${alone} ${headers})
endfunction()

# Test programs that take far longer than the rest: each runs as this many CTest tests, each given
# its share of the program's tests (gtest's sharding variables), so that one program does not end
# the test run alone. A program whose tests run the program again must not be listed: the second
# run would inherit its share and run nothing.
set(HALVANE_TEST_SHARDS_RFBSessionTests 4)
set(HALVANE_TEST_SHARDS_RFBClientTests 3)
set(HALVANE_TEST_SHARDS_RizuDuvadudovaTests 2)
set(HALVANE_TEST_SHARDS_GLToolkitOpenGLTests 3)
set(HALVANE_TEST_SHARDS_HVPTests 3)
set(HALVANE_TEST_SHARDS_ConnectorsTests 4)
set(HALVANE_TEST_SHARDS_AppShellTests 6)
set(HALVANE_TEST_SHARDS_YUDPTests 2)
set(HALVANE_TEST_SHARDS_RDPCoreTests 2)
set(HALVANE_TEST_SHARDS_RDPGdiTests 2)
set(HALVANE_TEST_SHARDS_RDPClientTests 3)
set(HALVANE_TEST_SHARDS_RDPGatewayTests 2)
set(HALVANE_TEST_SHARDS_ViewerWindowTests 2)
set(HALVANE_TEST_SHARDS_UIQtX11ViewerTests 2)
set(HALVANE_TEST_SHARDS_CloudKeychainTests 3)

# Test programs whose windows an X server shows under a window manager (label X11): their waits on
# mapping, exposure and focus are the ones a loaded machine stretches most, so the test command
# runs such a program once more when it fails (and says so); no other program gets a second run.
set(HALVANE_X11_TESTS UIQtX11Tests UIQtX11DragTests UIQtX11InputTests UIQtX11MainWindowTests
  UIQtX11ShellTests UIQtX11ViewerTests UIQtX11ViewerHiDPITests UIQtX11MultiViewerTests UIQtX11WindowsTests AppShellTests)
# Test programs that spend most of their time waiting on their peers (label waits): they count as
# one processor where the others count as two, and the test command runs twice as many tests side
# by side as there are processors, so these run beside the processor-bound ones.
set(HALVANE_WAITING_TESTS ${HALVANE_X11_TESTS} SSHTests CloudKeychainTests ConnectorsTests HubTests)
# The slowest programs start first, also in a fresh tree, where CTest knows no times of its own yet.
set(HALVANE_SLOW_TESTS YUDPTests AppShellTests RDPCoreTests RDPGdiTests RDPClientTests RDPGatewayTests
  ViewerWindowTests UIQtX11ViewerTests RFBSessionTests ConnectorsTests CloudKeychainTests)

# Tests that measure sound at a PulseAudio sink as it plays: the sound server, the recorder and the
# session's sound path all keep time, and on a machine whose every processor is taken by other test
# programs each of them starves now and then, so a tone comes with gaps or a server drops what it
# queued at its stream's end. They run as a test of their own (NAME/alone) that CTest runs with no
# other beside it, first, while the builds beside the tests only take the time it leaves; the
# program's other runs leave them out. A program and the gtest filter of those tests.
set(HALVANE_ALONE_TESTS
  "RDPClientTests|RDPConnectionSoundXorgTest.*:RDPConnectionPeerTest.*Tone*")

# The CTest properties of a test of the program: its environment, labels, processors and cost.
function(_halvane_test_properties test program environment)
  set(labels "")
  set(processors 2)
  if(program IN_LIST HALVANE_X11_TESTS)
    list(APPEND labels X11)
  endif()
  if(program IN_LIST HALVANE_WAITING_TESTS)
    list(APPEND labels waits)
    set(processors 1)
  endif()
  set(cost 0)
  if(program IN_LIST HALVANE_SLOW_TESTS)
    set(cost 100)
  endif()
  set_tests_properties(${test} PROPERTIES ENVIRONMENT "${environment}" PROCESSORS ${processors} COST ${cost})
  if(labels)
    set_tests_properties(${test} PROPERTIES LABELS "${labels}")
  endif()
endfunction()

# What the sanitizers check in every test program and in the programs a test starts: leaks, a
# global defined twice across objects (ODR), and a global's initialiser that reads another object's
# global before that one is initialised. The leak check does not follow __tls_get_addr
# (intercept_tls_get_addr=0, also the test main's default): clang 14's runtime guesses the bounds of
# the thread-local block glibc allocates for a library loaded later (Mesa's LLVM, for one) from an
# older glibc's header; on this glibc a block that begins 16 bytes into a page (one 48-byte chunk in
# 256) makes it take the allocator's own header for that, and the scan at exit crashes on a small
# address ("Tracer caught signal 11: addr=0x1de8"). Every other block gets no bounds from the guess,
# and all of them are scanned anyway, as memory the dynamic loader allocated.
set(HALVANE_TEST_SANITIZER_ENVIRONMENT
  "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:detect_odr_violation=2:check_initialization_order=1:intercept_tls_get_addr=0"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")

# The tests that run the program itself (its windows, and its headless screenshot job) run once
# more against the optimized program that users start (HALVANE_OPTIMIZED_PROGRAM, the program of
# the optimized tree, built apart from this tree), labelled `optimized`: the test command runs them
# once that program is built. A program and the gtest filter of its tests that start the program.
set(HALVANE_OPTIMIZED_PROGRAM "" CACHE FILEPATH
  "The optimized program that the program-level tests run as well (none: they run only this tree's)")
set(HALVANE_OPTIMIZED_TESTS
  "AppShellTests|HalvaneProgram.*:HalvaneMainWindowProgram.*:*/HalvaneProgramWindowPlacement.*"
  "RFBSessionTests|ScreenshotCommand.*:ScreenshotCommandSSH.*:RFBConnectionLiveSecurity.ScreenshotCommandOverX509AndACertificateItCannotAccept"
  "HVPTests|HVRemoteConnectionHVPScreenshotCommand.*"
  "RDPClientTests|RDPScreenshotCommandTest.*:*/RDPScreenshotCommandStandardSecurityTest.*")
# The program tests take a while each: they run in this many parts side by side.
set(HALVANE_OPTIMIZED_SHARDS_AppShellTests 3)

function(_halvane_optimized_tests)
  if(NOT HALVANE_OPTIMIZED_PROGRAM)
    return()
  endif()
  foreach(entry IN LISTS HALVANE_OPTIMIZED_TESTS)
    string(FIND "${entry}" "|" bar)
    string(SUBSTRING "${entry}" 0 ${bar} program)
    math(EXPR from "${bar} + 1")
    string(SUBSTRING "${entry}" ${from} -1 filter)
    if(NOT TARGET ${program})
      continue()
    endif()
    set(shards 1)
    if(DEFINED HALVANE_OPTIMIZED_SHARDS_${program})
      set(shards ${HALVANE_OPTIMIZED_SHARDS_${program}})
    endif()
    math(EXPR last "${shards} - 1")
    foreach(shard RANGE ${last})
      set(name ${program}/optimized)
      set(environment ${HALVANE_TEST_SANITIZER_ENVIRONMENT} "HALVANE_PROGRAM=${HALVANE_OPTIMIZED_PROGRAM}")
      if(shards GREATER 1)
        set(name ${program}/optimized/${shard})
        list(APPEND environment "GTEST_TOTAL_SHARDS=${shards}" "GTEST_SHARD_INDEX=${shard}")
      endif()
      add_test(NAME ${name} COMMAND ${program} --gtest_color=no "--gtest_filter=${filter}")
      _halvane_test_properties(${name} ${program} "${environment}")
      get_test_property(${name} LABELS labels)
      if(NOT labels)
        set(labels "")
      endif()
      list(APPEND labels optimized)
      set_tests_properties(${name} PROPERTIES LABELS "${labels}")
    endforeach()
  endforeach()
endfunction()

# Adds PROGRAM/alone for the program's entry in HALVANE_ALONE_TESTS; OUT gets the filter argument
# that leaves those tests out of the program's other runs (empty when it has none).
function(_halvane_alone_tests program environment out)
  set(${out} "" PARENT_SCOPE)
  foreach(entry IN LISTS HALVANE_ALONE_TESTS)
    string(FIND "${entry}" "|" bar)
    string(SUBSTRING "${entry}" 0 ${bar} name)
    if(NOT name STREQUAL program)
      continue()
    endif()
    math(EXPR from "${bar} + 1")
    string(SUBSTRING "${entry}" ${from} -1 filter)
    add_test(NAME ${program}/alone COMMAND ${program} --gtest_color=no "--gtest_filter=${filter}")
    _halvane_test_properties(${program}/alone ${program} "${environment}")
    set_tests_properties(${program}/alone PROPERTIES RUN_SERIAL TRUE COST 1000)
    set(${out} "--gtest_filter=-${filter}" PARENT_SCOPE)
  endforeach()
endfunction()

function(halvane_finish_tests)
  get_property(modules GLOBAL PROPERTY HALVANE_MODULES)
  halvane_test_pch(pch)
  foreach(mod IN LISTS modules)
    get_property(tests GLOBAL PROPERTY HALVANE_TESTS_${mod})
    if(NOT tests)
      continue()
    endif()
    if(HALVANE_TSAN)
      halvane_tsan_sources(tests ${mod}Tests "${tests}")
    endif()
    halvane_test_closure(closure ${mod})
    get_property(test_deps GLOBAL PROPERTY HALVANE_TEST_DEPS_${mod})
    halvane_registration_source(reg ${mod}Tests ${closure})
    halvane_batch_sources(batched ${mod}Tests ${HALVANE_TEST_BATCH} TEST ${tests})
    add_executable(${mod}Tests ${batched} ${reg})
    target_link_libraries(${mod}Tests PRIVATE ${mod} ${test_deps} HalvaneTestSupport HalvaneTestMain GTest::gmock)
    halvane_use_test_pch(${mod}Tests "${pch}" "${closure}")
    set(environment "${HALVANE_TEST_SANITIZER_ENVIRONMENT}")
    _halvane_alone_tests(${mod}Tests "${environment}" others)
    set(shards 1)
    if(DEFINED HALVANE_TEST_SHARDS_${mod}Tests)
      set(shards ${HALVANE_TEST_SHARDS_${mod}Tests})
    endif()
    if(shards GREATER 1)
      # The program's tests dealt out among several runs, so CTest runs them side by side.
      math(EXPR last "${shards} - 1")
      foreach(shard RANGE ${last})
        add_test(NAME ${mod}Tests/${shard} COMMAND ${mod}Tests --gtest_color=no ${others})
        _halvane_test_properties(${mod}Tests/${shard} ${mod}Tests
          "${environment};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${shard}")
      endforeach()
    else()
      add_test(NAME ${mod}Tests COMMAND ${mod}Tests --gtest_color=no ${others})
      _halvane_test_properties(${mod}Tests ${mod}Tests "${environment}")
    endif()
  endforeach()
  _halvane_optimized_tests()
endfunction()

# The fuzz targets are not part of the tree's default build (they are many, and large): the target
# `fuzz` builds them all, as scripts/fuzz.sh does before running them.
function(halvane_finish_fuzz)
  get_property(modules GLOBAL PROPERTY HALVANE_MODULES)
  add_custom_target(fuzz)
  foreach(mod IN LISTS modules)
    get_property(fuzzers GLOBAL PROPERTY HALVANE_FUZZ_${mod})
    if(NOT fuzzers)
      continue()
    endif()
    halvane_test_closure(closure ${mod})
    halvane_registration_source(reg ${mod}Fuzz ${closure})
    # An object library, so the fuzz initialiser is always linked (a static one would be dropped).
    add_library(${mod}FuzzRegistration OBJECT ${reg} "${CMAKE_SOURCE_DIR}/Tests/Support/FuzzInit.cpp")
    target_link_libraries(${mod}FuzzRegistration PUBLIC ${closure})
    foreach(src IN LISTS fuzzers)
      get_filename_component(target "${src}" NAME_WE)
      add_executable(${target} EXCLUDE_FROM_ALL ${src})
      add_dependencies(fuzz ${target})
      target_link_libraries(${target} PRIVATE ${mod} ${mod}FuzzRegistration)
      # The target's own code (and the inline code it instantiates) needs coverage as well.
      target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
      target_link_options(${target} PRIVATE -fsanitize=fuzzer)
      set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/fuzz")
    endforeach()
  endforeach()
endfunction()
