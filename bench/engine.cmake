# bench_engine: layout and PDF time and peak memory of the banded engine against plain QPainter drawing.
if(TARGET orven_report)
  add_executable(bench_engine
    engine/main.cpp
    engine/syntheticreport.cpp engine/syntheticreport.h
    engine/floorreport.cpp engine/floorreport.h
  )
  target_link_libraries(bench_engine PRIVATE orven_report Qt6::Gui)
endif()
