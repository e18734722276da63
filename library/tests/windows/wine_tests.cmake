# The Windows part of the Linux test run (included by library/tests/CMakeLists.txt):
#   kestrel32_windows_build      fixture: scripts/build-windows.sh --testes into the build folder
#   kestrel32_wine_prefix        fixture: a throwaway wine prefix, booted once per test run
#   kestrel32_windows_exports    the 32-bit DLL's export table (objdump), since 32-bit programs
#                                cannot run on these machines
#   kestrel32_windows_unit_test  the shared and Windows unit tests, under wine64
#   kestrel32_windows_host_test  a LoadLibrary host calling gnre-sim with a certificate of wine's
#                                "MY" store
# Without mingw-w64 or wine64 the fixture installs them (build-windows.sh does).
set(KESTREL_WINDOWS_BUILD_DIR "${CMAKE_BINARY_DIR}/build-windows")
set(KESTREL_WINE_PREFIX "${CMAKE_BINARY_DIR}/wine-prefix")
set(windows_dir "${CMAKE_CURRENT_SOURCE_DIR}/windows")
set(wine_environment
  "KESTREL_WINDOWS_BUILD_DIR=${KESTREL_WINDOWS_BUILD_DIR}"
  "WINEPREFIX=${KESTREL_WINE_PREFIX}"
  "WINEDEBUG=-all"
  "WINEDLLOVERRIDES=mscoree,mshtml="
  # wine takes its ANSI code page (1252) and the charset of Linux file names from the locale:
  # C.UTF-8 is on every Debian, and non-ASCII file names need a UTF-8 one.
  "LANG=C.UTF-8"
  "LC_ALL=C.UTF-8"
  "DISPLAY="
  "KESTREL32_UI=headless")

add_test(NAME kestrel32_windows_build COMMAND "${PROJECT_SOURCE_DIR}/scripts/build-windows.sh" --testes)
set_tests_properties(kestrel32_windows_build PROPERTIES
  FIXTURES_SETUP windows_build TIMEOUT 1200 ENVIRONMENT "${wine_environment};KESTREL_BUILD_JOBS=2")

add_test(NAME kestrel32_wine_prefix COMMAND "${windows_dir}/wine_prefix.sh")
set_tests_properties(kestrel32_wine_prefix PROPERTIES
  FIXTURES_SETUP wine_prefix FIXTURES_REQUIRED windows_build TIMEOUT 300 ENVIRONMENT "${wine_environment}")

add_test(NAME kestrel32_windows_exports
  COMMAND "${windows_dir}/check_export_table.sh" "${KESTREL_WINDOWS_BUILD_DIR}/i686/kestrel32.dll"
          "${PROJECT_SOURCE_DIR}/library/exports/kestrel32.def")
set_tests_properties(kestrel32_windows_exports PROPERTIES FIXTURES_REQUIRED windows_build TIMEOUT 60)

# Two shared tests speak of Linux alone (LC_ALL and /proc/self/exe); their Windows counterparts
# are regional_format_windows_test.cpp and the host test's DefCertificado.res beside the program.
add_test(NAME kestrel32_windows_unit_test
  COMMAND "${windows_dir}/run_in_wine.sh" "${KESTREL_WINDOWS_BUILD_DIR}/x86_64/kestrel32_windows_unit_test.exe"
          "--gtest_filter=-RegionalFormatTest.NeutralOrMissingLocalesGiveTheBrazilianFormats:ProxyConfig.IsReadFromTheHostProgramsFolder")
set_tests_properties(kestrel32_windows_unit_test PROPERTIES
  FIXTURES_REQUIRED "windows_build;wine_prefix" TIMEOUT 300 ENVIRONMENT "${wine_environment}"
  RESOURCE_LOCK wine_prefix_user)

add_test(NAME kestrel32_windows_host_test
  COMMAND "${windows_dir}/run_host_test.sh" "$<TARGET_FILE:gnre-sim>" "$<TARGET_FILE:kestrel>"
          "${KESTREL_WINDOWS_BUILD_DIR}/x86_64/kestrel32_windows_host_test.exe" "${PROJECT_SOURCE_DIR}/examples/lote-exemplo.xml")
set_tests_properties(kestrel32_windows_host_test PROPERTIES
  FIXTURES_REQUIRED "windows_build;wine_prefix" TIMEOUT 300 ENVIRONMENT "${wine_environment}"
  RESOURCE_LOCK wine_prefix_user)
