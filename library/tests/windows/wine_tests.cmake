# The Windows part of the Linux test run (included by library/tests/CMakeLists.txt), for both
# architectures, ARCH i686 (the 32-bit DLL of the usual hosts) and x86_64:
#   kestrel32_windows_build_ARCH      fixture: scripts/build-windows.sh --testes ARCH into the build folder
#   kestrel32_wine_prefix_ARCH        fixture: a throwaway wine prefix per architecture, booted once
#   kestrel32_windows_unit_test_ARCH  the shared and Windows unit tests
#   kestrel32_windows_host_test_ARCH  a LoadLibrary host calling gnre-sim with a certificate of the
#                                     prefix's "MY" store
#   kestrel32_windows_stdcall_i686    every export called through its declared pointer type, the
#                                     stack pointer compared before and after
#   kestrel32_windows_exports         the 32-bit DLL's export table (objdump): names and stack clean-up
# Everything runs under wine64, which hands the 32-bit programs to wine32 (windows/wine.sh). A test
# passes only on its program's own closing line, never on an exit code alone. Without mingw-w64 or
# wine the build fixture installs them (build-windows.sh does).
set(KESTREL_WINDOWS_BUILD_DIR "${CMAKE_BINARY_DIR}/build-windows")
set(windows_dir "${CMAKE_CURRENT_SOURCE_DIR}/windows")
set(wine_environment
  "KESTREL_WINDOWS_BUILD_DIR=${KESTREL_WINDOWS_BUILD_DIR}"
  "KESTREL_SHARED_DIR=${KESTREL_SHARED_DIR}"
  "WINEDEBUG=-all"
  "WINEDLLOVERRIDES=mscoree,mshtml="
  # wine takes its ANSI code page (1252) and the charset of Linux file names from the locale:
  # C.UTF-8 is on every Debian, and non-ASCII file names need a UTF-8 one.
  "LANG=C.UTF-8"
  "LC_ALL=C.UTF-8"
  "DISPLAY="
  "KESTREL32_UI=headless")

foreach(arch IN ITEMS x86_64 i686)
  set(programs "${KESTREL_WINDOWS_BUILD_DIR}/${arch}")
  set(environment "${wine_environment};WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix-${arch}")

  add_test(NAME kestrel32_windows_build_${arch}
    COMMAND "${PROJECT_SOURCE_DIR}/scripts/build-windows.sh" --testes ${arch})
  set_tests_properties(kestrel32_windows_build_${arch} PROPERTIES
    FIXTURES_SETUP windows_build_${arch} TIMEOUT 1200 ENVIRONMENT "${environment};KESTREL_BUILD_JOBS=2")

  add_test(NAME kestrel32_wine_prefix_${arch} COMMAND "${windows_dir}/wine_prefix.sh" ${arch})
  set_tests_properties(kestrel32_wine_prefix_${arch} PROPERTIES
    FIXTURES_SETUP wine_prefix_${arch} FIXTURES_REQUIRED windows_build_${arch} TIMEOUT 300
    ENVIRONMENT "${environment}")

  # Two shared tests speak of Linux alone (LC_ALL and /proc/self/exe); their Windows counterparts
  # are regional_format_windows_test.cpp and the host test's DefCertificado.res beside the program.
  add_test(NAME kestrel32_windows_unit_test_${arch}
    COMMAND "${windows_dir}/run_in_wine.sh" ${arch} gtest "${programs}/kestrel32_windows_unit_test.exe"
            "--gtest_filter=-RegionalFormatTest.NeutralOrMissingLocalesGiveTheBrazilianFormats:ProxyConfig.IsReadFromTheHostProgramsFolder")
  set_tests_properties(kestrel32_windows_unit_test_${arch} PROPERTIES
    FIXTURES_REQUIRED "windows_build_${arch};wine_prefix_${arch}" TIMEOUT 300 ENVIRONMENT "${environment}"
    RESOURCE_LOCK wine_prefix_user_${arch})

  add_test(NAME kestrel32_windows_host_test_${arch}
    COMMAND "${windows_dir}/run_host_test.sh" ${arch} "$<TARGET_FILE:gnre-sim>" "$<TARGET_FILE:kestrel>"
            "${programs}/kestrel32_windows_host_test.exe" "${PROJECT_SOURCE_DIR}/examples/lote-exemplo.xml")
  set_tests_properties(kestrel32_windows_host_test_${arch} PROPERTIES
    FIXTURES_REQUIRED "windows_build_${arch};wine_prefix_${arch}" TIMEOUT 300 ENVIRONMENT "${environment}"
    RESOURCE_LOCK wine_prefix_user_${arch})
endforeach()

add_test(NAME kestrel32_windows_stdcall_i686
  COMMAND "${windows_dir}/run_in_wine.sh" i686 plain
          "${KESTREL_WINDOWS_BUILD_DIR}/i686/kestrel32_windows_stdcall_check.exe")
set_tests_properties(kestrel32_windows_stdcall_i686 PROPERTIES
  FIXTURES_REQUIRED "windows_build_i686;wine_prefix_i686" TIMEOUT 120
  ENVIRONMENT "${wine_environment};WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix-i686"
  RESOURCE_LOCK wine_prefix_user_i686)

add_test(NAME kestrel32_windows_exports
  COMMAND "${windows_dir}/check_export_table.sh" "${KESTREL_WINDOWS_BUILD_DIR}/i686/kestrel32.dll"
          "${PROJECT_SOURCE_DIR}/library/exports/kestrel32.def")
set_tests_properties(kestrel32_windows_exports PROPERTIES FIXTURES_REQUIRED windows_build_i686 TIMEOUT 60)
