# Initial cache of the static qtbase that scripts/windows.sh builds for the 32-bit Windows library:
# Core, Gui, Widgets, Sql (SQLite, and ODBC for the plant's Oracle) and PrintSupport with the windows platform
# plugin, nothing else; built for size, each function in its own section so the DLL's link drops the unused.
set(CMAKE_BUILD_TYPE Release CACHE STRING "")
set(BUILD_SHARED_LIBS OFF CACHE BOOL "")
set(QT_BUILD_EXAMPLES OFF CACHE BOOL "")
set(QT_BUILD_TESTS OFF CACHE BOOL "")
set(QT_BUILD_BENCHMARKS OFF CACHE BOOL "")
set(QT_BUILD_TOOLS_WHEN_CROSSCOMPILING OFF CACHE BOOL "")
foreach(off opengl vulkan dbus network concurrent testlib xml sql_psql sql_mysql sql_ibase sql_oci
        dynamicgl zstd icu fontconfig pkg_config
        # The tablet support needs the Wintab headers, which Debian's source leaves out.
        tabletevent
        system_zlib system_pcre2 system_harfbuzz system_png system_jpeg system_freetype)
  set(FEATURE_${off} OFF CACHE BOOL "")
endforeach()
foreach(on sql sql_sqlite sql_odbc system_sqlite printsupport accessibility optimize_size gc_binaries)
  set(FEATURE_${on} ON CACHE BOOL "")
endforeach()
