# bench_r10: the pH register windows (versions 11 and 6) on demo days of 1,000 to 16,000 head (queries,
# generation, PDF, first page, peak memory, statements and staging rows sent, growth).
if(TARGET orven_reports_r10 AND TARGET orven_plantdb_demo)
  add_executable(bench_r10 "${CMAKE_CURRENT_LIST_DIR}/r10/bench_r10.cpp")
  target_link_libraries(bench_r10 PRIVATE orven_reports_r10 orven_plantdb_demo orven_plantdb Qt6::Widgets)
endif()
