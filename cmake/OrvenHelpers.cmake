# Adds every listed subdirectory that already has a CMakeLists.txt, so a layer
# that is still being written does not break the others.
function(orven_add_subdirs)
  foreach(dir IN LISTS ARGN)
    if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt")
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# orven_add_test(tst_name SOURCES a.cpp b.cpp LIBS orven_db ...)
# One QtTest executable under CTest, run headless.
function(orven_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;TZ=:/etc/localtime"
    TIMEOUT 300)
endfunction()
