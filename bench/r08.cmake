# bench_r08: the chamber map windows (versions 8 and 6) on demo days of 1,000 to 16,000 head (queries,
# generation, PDF, first page, peak memory, statements and staging rows sent, growth).
if(TARGET orven_reports_r08 AND TARGET orven_plantdb_demo)
  add_executable(bench_r08 "${CMAKE_CURRENT_LIST_DIR}/r08/bench_r08.cpp")
  target_link_libraries(bench_r08 PRIVATE orven_reports_r08 orven_plantdb_demo orven_plantdb Qt6::Widgets)
endif()
