# Small helpers so every area declares its library and its tests the same way.
#
# qv_add_library(<target> [DIRS dir...] [LIBS lib...] [PUBLIC_LIBS lib...])
#   A static library from every .cpp/.h/.ui/.qrc file of the listed folders
#   (relative to the calling CMakeLists; "." when none are given). New files
#   are picked up on the next build without editing CMake.
#
# qv_add_test_dir(<target> [DIRS dir...] [LIBS lib...])
#   One GoogleTest executable from every .cpp file of the calling folder (and
#   of the listed subfolders, which mirror a library's family folders),
#   registered with CTest as one test.
#
# qv_check_headers_alone(<target> [lib...])
#   In a unity build every header of the library is also compiled in a unit
#   of its own (see below); the libraries are the target's private ones.
#   qv_add_header_check() makes those units' target once all are declared.

set(QV_PCH_HEADER ${CMAKE_SOURCE_DIR}/Source/Base/QvPch.h)

function(qv_glob_sources out)
  set(files)
  foreach(dir IN LISTS ARGN)
    file(GLOB found CONFIGURE_DEPENDS
      ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp
      ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h
      ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.ui
      ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.qrc)
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

function(qv_add_library target)
  cmake_parse_arguments(ARG "" "" "DIRS;LIBS;PUBLIC_LIBS" ${ARGN})
  if(NOT ARG_DIRS)
    set(ARG_DIRS .)
  endif()
  qv_glob_sources(sources ${ARG_DIRS})
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/Source)
  target_link_libraries(${target} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_LIBS})
  qv_prefix_header(${target})
  qv_check_headers_alone(${target} ${ARG_LIBS})
endfunction()

# A unity build compiles a batch of source files as one unit, so a file there
# also sees what the files before it included, and a header that misses an
# include of its own still builds. So in a unity build every library header is
# also compiled in a unit of its own, after the prefix header as the sources
# see it (qv_add_header_check, once all libraries are declared). The units
# share one precompiled Source/Base/QvPch.h. Some 300 headers cost about five
# minutes of a 2-core machine when nothing is cached; precompiling Qt's whole
# modules for them as well made each unit slower to load than to parse.
function(qv_check_headers_alone target)
  if(NOT QV_UNITY_BUILD OR NOT QV_CHECK_HEADERS_ALONE)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.h$")
  set_property(GLOBAL APPEND PROPERTY QV_HEADERS_ALONE ${sources})
  set_property(GLOBAL APPEND PROPERTY QV_HEADERS_ALONE_LIBS ${target})
  # The private libraries' imported targets are seen only here, in their
  # folder: their include folders go with the headers.
  foreach(lib IN LISTS ARGN)
    get_target_property(dirs ${lib} INTERFACE_INCLUDE_DIRECTORIES)
    if(dirs)
      set_property(GLOBAL APPEND PROPERTY QV_HEADERS_ALONE_INCLUDES ${dirs})
    endif()
  endforeach()
endfunction()

function(qv_add_header_check)
  get_property(headers GLOBAL PROPERTY QV_HEADERS_ALONE)
  get_property(libs GLOBAL PROPERTY QV_HEADERS_ALONE_LIBS)
  if(NOT headers)
    return()
  endif()
  set(units)
  foreach(header IN LISTS headers)
    file(RELATIVE_PATH name ${CMAKE_SOURCE_DIR}/Source ${header})
    set(unit ${CMAKE_BINARY_DIR}/header_units/${name}.cpp)
    file(CONFIGURE OUTPUT ${unit} CONTENT "#include \"${name}\"\n" @ONLY)
    list(APPEND units ${unit})
  endforeach()
  add_library(qv_headers_alone OBJECT ${units})
  set_target_properties(qv_headers_alone PROPERTIES UNITY_BUILD OFF AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  get_property(includes GLOBAL PROPERTY QV_HEADERS_ALONE_INCLUDES)
  list(REMOVE_DUPLICATES libs)
  target_link_libraries(qv_headers_alone PRIVATE ${libs})
  target_include_directories(qv_headers_alone SYSTEM PRIVATE ${includes})
  # Named as a quoted include, so that the generated header that includes it
  # holds no path of the clone's.
  target_precompile_headers(qv_headers_alone PRIVATE [["Base/QvPch.h"]])
  # The units only show that each header compiles: no code of theirs runs, so
  # they are neither optimised, nor instrumented, nor given debug information.
  target_compile_options(qv_headers_alone PRIVATE -O0 -g0 -fno-sanitize=all)
  # With clang at hand the units are compiled by it (cmake/qv-check-with-clang):
  # it loads only what a unit uses of the precompiled header, which made the
  # check about twice as fast. Its precompiled header keeps no time stamp, and
  # the launcher gives it a checksum that the compiler cache reads in its
  # place, so that the cache serves the units in any clone. The templates the
  # prefix header uses (QVariant's and QMetaType's) are instantiated once in
  # the precompiled header: each unit otherwise spent about half its time
  # instantiating them again at its end. That adds no name a header could
  # use without including it.
  find_program(QV_CLANGXX NAMES clang++-14 clang++)
  if(QV_CLANGXX)
    set_target_properties(qv_headers_alone PROPERTIES
      CXX_COMPILER_LAUNCHER "${CMAKE_SOURCE_DIR}/cmake/qv-check-with-clang;${QV_CLANGXX};${QV_CCACHE_ARGUMENT}")
    # Made with the threads' options, so that the clang check's units of the
    # libraries that use threads load it too (only _REENTRANT differs).
    target_compile_options(qv_headers_alone PRIVATE -w -pthread -Xclang -fno-pch-timestamp -fpch-instantiate-templates)
  endif()
endfunction()

# The fuzz targets are built with clang (scripts/fuzz), the program with g++:
# code that only g++ takes (a structured binding captured by a lambda, which
# clang before 16 refuses) broke every fuzz target unseen. So in a unity
# build each library's batches are also checked by clang, as the header-alone
# units are (cmake/qv-check-with-clang: no code generated, the compiler cache
# keeps the calls); the fuzz targets' own sources are checked beside them
# (qv_clang_check_sources). A build whose cache has them costs nothing more.
# A cold build spent most of the check parsing the same headers again: the
# prefix header as text in every unit, and each library's own headers once a
# batch. So the units load the header check's precompiled prefix header
# (clang's, made with the same options) and take QV_CLANG_CHECK_GROUP of the
# library's batches each: on the score library's seventeen batches, four a
# unit with the precompiled header took 24 processor seconds where one a unit
# with the header as text took 83.
function(qv_clang_check_sources name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIKE;LIBS" ${ARGN})
  if(NOT QV_UNITY_BUILD OR NOT QV_CHECK_WITH_CLANG OR NOT ARG_SOURCES)
    return()
  endif()
  find_program(QV_CLANGXX NAMES clang++-14 clang++)
  if(NOT QV_CLANGXX)
    return()
  endif()
  add_library(${name} OBJECT ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF AUTOMOC OFF AUTOUIC OFF AUTORCC OFF
    CXX_COMPILER_LAUNCHER "${CMAKE_SOURCE_DIR}/cmake/qv-check-with-clang;${QV_CLANGXX};${QV_CCACHE_ARGUMENT}")
  if(ARG_LIKE)
    # The library's own folders, definitions and options with those of all it
    # links, its generated headers, and the prefix header its units load.
    get_target_property(binary_dir ${ARG_LIKE} BINARY_DIR)
    target_include_directories(${name} PRIVATE $<TARGET_PROPERTY:${ARG_LIKE},INCLUDE_DIRECTORIES>
                               ${binary_dir}/${ARG_LIKE}_autogen/include)
    target_compile_definitions(${name} PRIVATE $<TARGET_PROPERTY:${ARG_LIKE},COMPILE_DEFINITIONS>)
    target_compile_options(${name} PRIVATE $<TARGET_PROPERTY:${ARG_LIKE},COMPILE_OPTIONS>)
    qv_clang_check_prefix_header(${name} ${ARG_SOURCES})
    # Its generated sources (meta-object code, form headers) are made before
    # any unit is checked: the units wait for the file the library's
    # generator step writes last (its target exists only once the build
    # files are written, too late to be named here).
    get_target_property(automoc ${ARG_LIKE} AUTOMOC)
    get_target_property(autouic ${ARG_LIKE} AUTOUIC)
    if(automoc OR autouic)
      set_property(SOURCE ${ARG_SOURCES} TARGET_DIRECTORY ${name} APPEND PROPERTY
        OBJECT_DEPENDS ${binary_dir}/${ARG_LIKE}_autogen/timestamp)
    endif()
  endif()
  if(ARG_LIBS)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  endif()
  # The id headers (Source/Ids) are generated too: the units wait for them,
  # as the library's own units do through its link to qv_ids.
  if(TARGET qv_ids)
    add_dependencies(${name} qv_ids)
  endif()
  target_compile_options(${name} PRIVATE -w -O0 -g0 -fno-sanitize=all)
endfunction()

# The check's units load the precompiled prefix header that clang made for the
# header-alone units, where there is one; otherwise they read the prefix
# header as text.
function(qv_clang_check_prefix_header name)
  set(pch_dir ${CMAKE_BINARY_DIR}/CMakeFiles/qv_headers_alone.dir)
  set(launcher)
  if(TARGET qv_headers_alone)
    get_target_property(launcher qv_headers_alone CXX_COMPILER_LAUNCHER)
  endif()
  if(launcher MATCHES "qv-check-with-clang")
    target_compile_options(${name} PRIVATE -pthread -Xclang -fno-pch-timestamp -include ${pch_dir}/cmake_pch.hxx)
    set_property(SOURCE ${ARGN} TARGET_DIRECTORY ${name} APPEND PROPERTY
      OBJECT_DEPENDS ${pch_dir}/cmake_pch.hxx.gch)
  else()
    target_compile_options(${name} PRIVATE -include ${QV_PCH_HEADER})
  endif()
endfunction()

# Batches of one library share a unit of the check where the file-local names
# of its files differ within QV_CLANG_CHECK_GROUP batches; a library whose
# files repeat such names sets a smaller group as its target property of that
# name (a clash shows as a redefinition in the check's unit).
set(QV_CLANG_CHECK_GROUP 4 CACHE STRING "Unity batches of a library that clang checks in one unit")

function(qv_add_clang_check)
  get_property(libs GLOBAL PROPERTY QV_LIBRARIES)
  foreach(lib IN LISTS libs)
    get_target_property(sources ${lib} SOURCES)
    get_target_property(binary_dir ${lib} BINARY_DIR)
    list(FILTER sources INCLUDE REGEX "^${binary_dir}/${lib}_unity/")
    # A unit of the check holds what its batches hold, so that it names the
    # same files as they do and serves any clone from the compiler cache.
    get_target_property(group ${lib} QV_CLANG_CHECK_GROUP)
    if(NOT group)
      set(group ${QV_CLANG_CHECK_GROUP})
    endif()
    set(units)
    set(content)
    set(count 0)
    set(first)
    foreach(batch IN LISTS sources)
      file(READ ${batch} text)
      string(APPEND content "${text}")
      if(count EQUAL 0)
        get_filename_component(first ${batch} NAME)
      endif()
      math(EXPR count "${count} + 1")
      if(count EQUAL group)
        qv_write_unity_batch(${binary_dir}/${lib}_clang_check ${first} "${content}" unit)
        list(APPEND units ${unit})
        set(content)
        set(count 0)
      endif()
    endforeach()
    if(count GREATER 0)
      qv_write_unity_batch(${binary_dir}/${lib}_clang_check ${first} "${content}" unit)
      list(APPEND units ${unit})
    endif()
    qv_clang_check_sources(${lib}_clang_check SOURCES ${units} LIKE ${lib})
  endforeach()
endfunction()

# qv_add_shared_prefix_headers()
#   In a unity build, the precompiled prefix headers the targets share
#   (qv_shared_prefix_header): qv_prefix_header_library, made with the
#   libraries' and programs' options, and qv_prefix_header_tests, made with
#   the test programs' (qv_test_compile_options). A precompiled header serves
#   only units compiled with the options it was made with, so each is made by
#   a unit of no code compiled as the targets that load it are. The tests' one
#   also holds what every test unit includes (tests/BuildTreePath.h,
#   GoogleTest). A unit whose options do not match (another level of the C
#   library's features, say) reads the headers as text, as before; the
#   compiler names each such unit (-Winvalid-pch).
function(qv_add_shared_prefix_headers)
  if(NOT QV_UNITY_BUILD)
    return()
  endif()
  set(owners qv_prefix_header_library)
  if(QV_BUILD_TESTS)
    list(APPEND owners qv_prefix_header_tests)
  endif()
  foreach(owner IN LISTS owners)
    set(unit ${CMAKE_BINARY_DIR}/${owner}.cpp)
    file(CONFIGURE OUTPUT ${unit} CONTENT "" @ONLY)
    add_library(${owner} OBJECT ${unit})
    set_target_properties(${owner} PROPERTIES UNITY_BUILD OFF AUTOMOC OFF AUTOUIC OFF AUTORCC OFF
      CXX_COMPILER_LAUNCHER "${CMAKE_SOURCE_DIR}/cmake/qv-precompile-with-sum;${QV_CCACHE_ARGUMENT}")
    target_link_libraries(${owner} PRIVATE Qt6::Core Qt6::Gui Qt6::Widgets Qt6::PrintSupport)
    target_include_directories(${owner} PRIVATE ${CMAKE_SOURCE_DIR}/Source)
  endforeach()
  # Named as quoted includes, so that the generated header that includes them
  # holds no path of the clone's.
  target_precompile_headers(qv_prefix_header_library PRIVATE [["Base/QvPch.h"]])
  if(QV_BUILD_TESTS)
    target_link_libraries(qv_prefix_header_tests PRIVATE GTest::gtest)
    target_include_directories(qv_prefix_header_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    qv_test_compile_options(qv_prefix_header_tests)
    target_precompile_headers(qv_prefix_header_tests PRIVATE [["Base/QvPch.h"]] [["BuildTreePath.h"]] <gtest/gtest.h>)
  endif()
endfunction()

# qv_shared_prefix_header(<target> <owner>)
#   The target's units load the precompiled prefix header <owner> makes.
function(qv_shared_prefix_header target owner)
  set_target_properties(${target} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM ${owner})
  # A unit that cannot load it reads the headers it names as text.
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/Source)
  if(owner STREQUAL qv_prefix_header_tests)
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  endif()
  # The compiler cache hashes the checksum beside the precompiled header.
  if(QV_CCACHE)
    set_target_properties(${target} PROPERTIES
      CXX_COMPILER_LAUNCHER "${CMAKE_COMMAND};-E;env;CCACHE_PCH_EXTSUM=1;${QV_CCACHE}")
  endif()
endfunction()

# Every unit of the program sees Source/Base/QvPch.h first. Built one file a unit,
# each target precompiles it. A unity build has a few units a target, too few
# to pay for a precompiled header each, so the libraries share one and the
# test programs another (qv_shared_prefix_header): parsing the prefix header
# took each unit about two seconds, loading it takes a few tenths. The
# target's sources are compiled in batches (qv_unity_batches).
function(qv_prefix_header target)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL STATIC_LIBRARY)
    set_property(GLOBAL APPEND PROPERTY QV_LIBRARIES ${target})
  endif()
  if(QV_UNITY_BUILD)
    qv_tool_units(${target})
  else()
    target_precompile_headers(${target} PRIVATE ${QV_PCH_HEADER})
  endif()
endfunction()

# qv_tool_units(<target>)
#   In a unity build, a developer tool's units load the libraries' precompiled
#   prefix header and are compiled in batches, as the libraries' are: each of
#   the tools' units read the prefix header as text, about two of the four to
#   seven seconds a tool's file took. Built one file a unit, a tool stays as
#   it is: a precompiled header of its own would cost more than it saves.
function(qv_tool_units target)
  if(NOT QV_UNITY_BUILD)
    return()
  endif()
  qv_shared_prefix_header(${target} qv_prefix_header_library)
  # At the end of the calling folder, once its CMakeLists has marked the
  # files that are compiled alone.
  cmake_language(EVAL CODE "cmake_language(DEFER CALL qv_unity_batches [[${target}]])")
endfunction()

# The unity build's batches are written here instead of by CMake, whose batch
# files include each source by its absolute path: a clone in another folder
# then shared no compiler cache entry with the developer's own build. Ours
# include each source relative to the project root, which the units see as a
# quoted include folder; the compiler cache rewrites that folder as a relative
# path, so the units are the same text and command line in every clone.
#
# A batch ends before a file whose path hashes to a multiple of the batch
# size (and at twice the batch size at most): batches average the batch size,
# and a new or removed file changes only its own batch, where batches dealt
# out in order would all shift and miss the cache after it. Each batch is
# named after its first file. A source marked SKIP_UNITY_BUILD_INCLUSION, and
# a generated one, is compiled alone.
function(qv_unity_batches target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(size ${QV_UNITY_BUILD})
  math(EXPR most "${size} * 2")
  set(relative)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${source_dir})
    get_source_file_property(skip ${path} SKIP_UNITY_BUILD_INCLUSION)
    get_source_file_property(generated ${path} GENERATED)
    # A file that loads no precompiled header still sees what it holds first.
    get_source_file_property(no_pch ${path} SKIP_PRECOMPILE_HEADERS)
    get_target_property(reuse ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    if(no_pch AND reuse)
      set_property(SOURCE ${path} APPEND PROPERTY COMPILE_OPTIONS "-include${QV_PCH_HEADER}")
      if(reuse STREQUAL qv_prefix_header_tests)
        set_property(SOURCE ${path} APPEND PROPERTY COMPILE_OPTIONS
          "-include${CMAKE_SOURCE_DIR}/tests/BuildTreePath.h")
      endif()
    endif()
    file(RELATIVE_PATH name ${CMAKE_SOURCE_DIR} ${path})
    if(skip OR generated OR name MATCHES "^\\.\\./")
      continue()
    endif()
    list(APPEND relative ${name})
  endforeach()
  if(NOT relative)
    return()
  endif()
  list(SORT relative)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_unity)
  set(batches)
  set(batch)
  set(content)
  set(count 0)
  foreach(name IN LISTS relative)
    string(MD5 hash ${name})
    string(SUBSTRING ${hash} 0 4 hash)
    math(EXPR cut "0x${hash} % ${size}")
    if(count GREATER 0 AND (cut EQUAL 0 OR count EQUAL most))
      qv_write_unity_batch(${dir} "${batch}" "${content}" unit)
      list(APPEND batches ${unit})
      set(content)
      set(count 0)
    endif()
    if(count EQUAL 0)
      set(batch ${name})
    endif()
    string(APPEND content "#include \"${name}\"\n")
    math(EXPR count "${count} + 1")
  endforeach()
  # The meta-object code the target's headers need is compiled at the end of
  # its last batch: most targets need none, and their own unit of it cost the
  # prefix header's few seconds for an empty file.
  qv_autogen_where_needed(${target})
  get_target_property(automoc ${target} AUTOMOC)
  if(automoc)
    get_target_property(binary_dir ${target} BINARY_DIR)
    set(mocs ${binary_dir}/${target}_autogen/mocs_compilation.cpp)
    file(RELATIVE_PATH moc_name ${CMAKE_SOURCE_DIR} ${mocs})
    if(moc_name MATCHES "^\\.\\./")
      set(moc_name ${mocs})
    endif()
    string(APPEND content "#include \"${moc_name}\"\n")
    set_source_files_properties(${mocs} PROPERTIES HEADER_FILE_ONLY ON)
  endif()
  qv_write_unity_batch(${dir} "${batch}" "${content}" unit)
  list(APPEND batches ${unit})
  foreach(name IN LISTS relative)
    set_source_files_properties(${CMAKE_SOURCE_DIR}/${name} PROPERTIES HEADER_FILE_ONLY ON)
  endforeach()
  target_sources(${target} PRIVATE ${batches})
  set_source_files_properties(${batches} PROPERTIES SKIP_AUTOGEN ON)
  target_compile_options(${target} PRIVATE "SHELL:-iquote ${CMAKE_SOURCE_DIR}")
endfunction()

# Qt's meta-object and form compilers run for a target only where one of its
# files asks for them (a Q_OBJECT-style macro, an included moc or form
# header). Nearly every test program, tool and fuzz target needs neither, and
# each still had its own generator step of about a second, which waited for
# every library the program links to be built before the program's units
# could start. A generated source, a form or a generator expression among the
# sources keeps the generators on.
set(QV_AUTOGEN_NEEDED "Q_OBJECT|Q_GADGET|Q_NAMESPACE|[.]moc\"|moc_[A-Za-z0-9_]+[.]cpp|ui_[A-Za-z0-9_]+[.]h")

function(qv_autogen_where_needed target)
  get_target_property(automoc ${target} AUTOMOC)
  get_target_property(autouic ${target} AUTOUIC)
  if(NOT automoc AND NOT autouic)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(scanned no)
  foreach(source IN LISTS sources)
    if(source MATCHES "\\$<|\\.ui$")
      return()
    endif()
    if(NOT source MATCHES "\\.(cpp|cc|cxx|h|hpp)$")
      continue()
    endif()
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${source_dir})
    get_source_file_property(generated ${path} GENERATED)
    if(generated OR NOT EXISTS ${path})
      return()
    endif()
    file(STRINGS ${path} found REGEX "${QV_AUTOGEN_NEEDED}" LIMIT_COUNT 1)
    if(found)
      return()
    endif()
    set(scanned yes)
  endforeach()
  # A library of resources alone has the meta-object compiler's (empty) unit
  # as its only source.
  if(NOT scanned)
    return()
  endif()
  set_target_properties(${target} PROPERTIES AUTOMOC OFF AUTOUIC OFF)
endfunction()

# The same for every target of a folder and of the folders below it, once
# all are declared (the targets made outside the helpers above).
function(qv_autogen_where_needed_below dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      qv_autogen_where_needed(${target})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    qv_autogen_where_needed_below(${subdir})
  endforeach()
endfunction()

# Writes one batch (only when its text changed, so that nothing rebuilds for
# an unchanged batch) and returns its file.
function(qv_write_unity_batch dir first content out)
  string(REGEX REPLACE "\\.cpp$" "" stem ${first})
  string(REPLACE "/" "_" stem ${stem})
  set(unit ${dir}/${stem}.cpp)
  file(CONFIGURE OUTPUT ${unit} CONTENT "${content}" @ONLY)
  set(${out} ${unit} PARENT_SCOPE)
endfunction()

# qv_export_window_functions(<target>)
#   The executable exports the Win32-style window functions of the class
#   library (Mac/MacMFC/WinApi/WindowFunctions.h) in its dynamic symbol table,
#   where outside callers look them up by name: their unit is linked even
#   though nothing in the program calls them, and the executable exports its
#   symbols. The program and the class library's tests call this.
function(qv_export_window_functions target)
  set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
  target_link_options(${target} PRIVATE LINKER:--undefined=BringWindowToTop)
endfunction()

# qv_test_compile_options(<target>)
#   How a test program's own code is compiled.
function(qv_test_compile_options target)
  # A test program loads the tests' precompiled prefix header.
  get_target_property(reuse ${target} PRECOMPILE_HEADERS_REUSE_FROM)
  if(reuse)
    qv_shared_prefix_header(${target} qv_prefix_header_tests)
  endif()
  # The tests' own code is checked, not measured: unoptimised it compiles in
  # less than half the time, and the libraries it calls keep their options.
  target_compile_options(${target} PRIVATE $<$<CONFIG:Debug>:-O0>)
  # The tests' code keeps the dynamic-type check of every member call and
  # cast: the class library's inline members and templates are compiled into
  # the test units, and a call through an object of the wrong type there
  # (a control's member called on a window of another class) is only caught
  # in the unit that compiles it. The null and alignment checks of every
  # pointer the tests' code follows cost a quarter of a test unit's compile
  # time and are left out: a null pointer the tests follow still stops the
  # test (AddressSanitizer reports the fault), and the tests' code keeps the
  # other undefined-behaviour checks.
  # GoogleTest's assertions guard themselves against a dangling else. A test
  # fixture in a file's anonymous namespace is only "in a header" to the
  # compiler when a unity build includes the file into its batch.
  if(QV_SANITIZE)
    target_compile_options(${target} PRIVATE -fno-sanitize=null,alignment)
  endif()
  target_compile_options(${target} PRIVATE -Wno-dangling-else -Wno-subobject-linkage)
endfunction()

function(qv_add_test_dir target)
  cmake_parse_arguments(ARG "" "EXCLUDE" "DIRS;LIBS" ${ARGN})
  qv_glob_sources(sources . ${ARG_DIRS})
  add_executable(${target} ${sources})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} qv_testmain GTest::gtest GTest::gmock)
  qv_prefix_header(${target})
  qv_test_compile_options(${target})
  # One CTest entry per test program: starting a sanitized Qt process costs far
  # more than most tests, so the cases of a program run in one process.
  # EXCLUDE names cases (a GoogleTest filter) that another entry runs, under
  # the conditions they need, so that this entry neither runs nor skips them.
  set(filter)
  if(ARG_EXCLUDE)
    set(filter --gtest_filter=-${ARG_EXCLUDE})
  endif()
  add_test(NAME ${target} COMMAND ${target} --gtest_color=no ${filter}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  set_tests_properties(${target} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# qv_test_build_path(<target> <macro> <path>)
#   The test program's code names a file or folder, <path> relative to the
#   build tree (or absolute, as a path into the project), as the macro <macro>
#   (a std::string, found from the running program: tests/BuildTreePath.h).
#   The clone's absolute path in a definition would make every unit that uses
#   it differ from clone to clone, and the compiler cache would serve none of
#   them to a clone in another folder.
function(qv_test_build_path target macro path)
  if(IS_ABSOLUTE ${path})
    file(RELATIVE_PATH path ${CMAKE_BINARY_DIR} ${path})
  endif()
  target_compile_definitions(${target} PRIVATE "${macro}=QvBuildTreePath(\"${path}\")")
  # The tests' precompiled prefix header holds it already.
  get_target_property(reuse ${target} PRECOMPILE_HEADERS_REUSE_FROM)
  if(NOT reuse STREQUAL qv_prefix_header_tests)
    target_compile_options(${target} PRIVATE
      "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include ${CMAKE_SOURCE_DIR}/tests/BuildTreePath.h>")
  endif()
endfunction()

# qv_add_benchmark(<name> SOURCES file... [INCLUDES dir...] LIBS lib...)
#   A program of timings, run by hand (QV_BENCHMARK_PROGRAMS). Otherwise its
#   sources are only compiled: qv_add_benchmark_check() compiles every
#   benchmark's files once, together in one unit, unoptimised and without the
#   sanitizers or debug information, since nothing runs them. Each file's
#   main() is renamed in that unit, and the file-local names of all
#   benchmarks must differ.
function(qv_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;INCLUDES;LIBS" ${ARGN})
  if(QV_BENCHMARK_PROGRAMS)
    add_executable(${name} ${ARG_SOURCES})
    target_include_directories(${name} PRIVATE ${ARG_INCLUDES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    return()
  endif()
  foreach(source IN LISTS ARG_SOURCES)
    get_filename_component(path ${source} ABSOLUTE)
    file(RELATIVE_PATH path ${CMAKE_SOURCE_DIR} ${path})
    set_property(GLOBAL APPEND PROPERTY QV_BENCHMARK_SOURCES ${path})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY QV_BENCHMARK_INCLUDES ${ARG_INCLUDES})
  set_property(GLOBAL APPEND PROPERTY QV_BENCHMARK_LIBS ${ARG_LIBS})
endfunction()

function(qv_add_benchmark_check)
  get_property(sources GLOBAL PROPERTY QV_BENCHMARK_SOURCES)
  if(NOT sources)
    return()
  endif()
  get_property(includes GLOBAL PROPERTY QV_BENCHMARK_INCLUDES)
  get_property(libs GLOBAL PROPERTY QV_BENCHMARK_LIBS)
  list(REMOVE_DUPLICATES sources)
  list(REMOVE_DUPLICATES libs)
  set(content)
  set(count 0)
  foreach(name IN LISTS sources)
    string(APPEND content "#define main qv_benchmark_main_${count}\n#include \"${name}\"\n#undef main\n")
    math(EXPR count "${count} + 1")
  endforeach()
  qv_write_unity_batch(${CMAKE_CURRENT_BINARY_DIR}/qv_benchmarks_unity benchmarks "${content}" unit)
  add_library(qv_benchmarks OBJECT ${unit})
  set_target_properties(qv_benchmarks PROPERTIES UNITY_BUILD OFF AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  # The Google Benchmark package is found in the benchmarks' own folders.
  find_package(benchmark QUIET)
  target_link_libraries(qv_benchmarks PRIVATE ${libs})
  target_include_directories(qv_benchmarks PRIVATE ${includes})
  target_compile_options(qv_benchmarks PRIVATE -O0 -g0 -fno-sanitize=all "SHELL:-iquote ${CMAKE_SOURCE_DIR}")
endfunction()
