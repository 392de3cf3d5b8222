# bench_datalayer: writing slaughter days of growing size, and the chamber map's join over carcass
# sides with the plant routines, through the db layer on the embedded database.
if(TARGET orven_plantdb_demo)
  add_executable(bench_datalayer "${CMAKE_CURRENT_LIST_DIR}/datalayer/bench_datalayer.cpp")
  target_link_libraries(bench_datalayer PRIVATE orven_plantdb_demo orven_plantdb orven_db Qt6::Gui)
endif()
