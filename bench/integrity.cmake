# bench_integrity: what the integrity check of the embedded database costs at a connect, on demo
# databases of about 5 MB and 18 MB: SQLite's checks and the whole file's hash alone, a file seen for
# the first time, seen again unchanged, touched, and the list of sound versions grown to 200 MB.
if(TARGET orven_plantdb_demo)
  add_executable(bench_integrity "${CMAKE_CURRENT_LIST_DIR}/integrity/bench_integrity.cpp")
  target_link_libraries(bench_integrity PRIVATE orven_plantdb_demo orven_plantdb orven_db Qt6::Gui SQLite::SQLite3)
endif()
