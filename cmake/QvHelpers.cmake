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

set(QV_PCH_HEADER ${CMAKE_SOURCE_DIR}/Source/QvPch.h)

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
  target_precompile_headers(${target} PRIVATE ${QV_PCH_HEADER})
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

function(qv_add_test_dir target)
  cmake_parse_arguments(ARG "" "" "DIRS;LIBS" ${ARGN})
  qv_glob_sources(sources . ${ARG_DIRS})
  add_executable(${target} ${sources})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} qv_testmain GTest::gtest GTest::gmock)
  target_precompile_headers(${target} PRIVATE ${QV_PCH_HEADER})
  # One CTest entry per test program: starting a sanitized Qt process costs far
  # more than most tests, so the cases of a program run in one process.
  add_test(NAME ${target} COMMAND ${target} --gtest_color=no
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  set_tests_properties(${target} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
