# bench_r10: the pH register window on demo days of 500 to 4,000 head (queries, generation with the
# anomaly staging, PDF), staging once per generation against once per chamber.
if(TARGET orven_reports_r10 AND TARGET orven_plantdb_demo)
  add_executable(bench_r10 "${CMAKE_CURRENT_LIST_DIR}/r10/bench_r10.cpp")
  target_link_libraries(bench_r10 PRIVATE orven_reports_r10 orven_plantdb_demo orven_plantdb Qt6::Widgets)
endif()
