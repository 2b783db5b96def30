# Every source directory is one static library made of the .cpp files it holds,
# so a new source file needs no edit here.
function(cordalis_library name dir)
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT srcs)
    set(srcs ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
endfunction()

# One test executable per *_test.cpp file, labelled with its directory name. The files named
# in RUN_APART (base names, as "x11_keys_test") are built but their cases are not listed one by
# one: the directory runs each of them as a test of its own, in the surroundings it needs.
function(cordalis_tests label)
  cmake_parse_arguments(T "" "" "LIBS;ENV;RUN_APART" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(src ${tests})
    get_filename_component(base ${src} NAME_WE)
    set(target ${label}_${base})
    add_executable(${target} ${src})
    target_link_libraries(${target} PRIVATE ${T_LIBS} cordalis_testsupport GTest::gtest GTest::gtest_main)
    # The test code itself needs no optimising and no debug tables; compiling GoogleTest's
    # templates at -O2 -g took most of the build.
    target_compile_options(${target} PRIVATE -O0 -g0)
    target_compile_definitions(${target} PRIVATE
      CORDALIS_TEST_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
      CORDALIS_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
      CORDALIS_BINARY_DIR="${PROJECT_BINARY_DIR}")
    if(TARGET controller-sim)
      add_dependencies(${target} controller-sim)
      target_compile_definitions(${target} PRIVATE CORDALIS_CONTROLLER_SIM="$<TARGET_FILE:controller-sim>")
    endif()
    if(base IN_LIST T_RUN_APART)
      continue()
    endif()
    set(env QT_QPA_PLATFORM=offscreen ${T_ENV})
    gtest_discover_tests(${target}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES LABELS ${label} ENVIRONMENT "${env}" TIMEOUT 300)
  endforeach()
endfunction()
