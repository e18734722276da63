# Helpers for the test suites. Every test is headless: Qt runs on the offscreen
# platform and the library's UI layer is its headless implementation.
find_package(GTest REQUIRED)

set(KESTREL_TEST_ENVIRONMENT
  "QT_QPA_PLATFORM=offscreen"
  "XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/test-runtime"
  "KESTREL_SHARED_DIR=${KESTREL_SHARED_DIR}"
  "LC_ALL=C.UTF-8"
  # The library shows no window in tests and never reads the developer's own certificates.
  "KESTREL32_UI=headless"
  "KESTREL32_CERT_STORE=${CMAKE_BINARY_DIR}/test-runtime/no-certificate-store")
file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/test-runtime")

# kestrel_add_gtest(NAME SOURCES files... LIBRARIES libs... [LABELS labels...] [TIMEOUT seconds])
function(kestrel_add_gtest name)
  cmake_parse_arguments(arg "" "TIMEOUT" "SOURCES;LIBRARIES;LABELS" ${ARGN})
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBRARIES} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE KESTREL_SHARED_DIR="${KESTREL_SHARED_DIR}")
  # kestrel/testing/shared_material.h: the shared GNRE folder, or one line saying it is missing.
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/testing/include")
  kestrel_warnings(${name})
  add_test(NAME ${name} COMMAND ${name})
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "${KESTREL_TEST_ENVIRONMENT}"
    TIMEOUT ${arg_TIMEOUT}
    LABELS "${arg_LABELS}")
endfunction()

# kestrel_add_qttest(NAME SOURCES files... LIBRARIES libs... [TIMEOUT seconds]): a QtTest suite, offscreen.
function(kestrel_add_qttest name)
  cmake_parse_arguments(arg "" "TIMEOUT" "SOURCES;LIBRARIES;LABELS" ${ARGN})
  find_package(Qt6 REQUIRED COMPONENTS Test Widgets)
  add_executable(${name} ${arg_SOURCES})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_link_libraries(${name} PRIVATE ${arg_LIBRARIES} Qt6::Test Qt6::Widgets)
  target_compile_definitions(${name} PRIVATE KESTREL_SHARED_DIR="${KESTREL_SHARED_DIR}")
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/testing/include")
  kestrel_warnings(${name})
  add_test(NAME ${name} COMMAND ${name})
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "${KESTREL_TEST_ENVIRONMENT}"
    TIMEOUT ${arg_TIMEOUT}
    LABELS "gui;${arg_LABELS}")
endfunction()

# kestrel_add_version_test(TARGET): `TARGET --version` prints "TARGET <version>" and ends with 0.
function(kestrel_add_version_test target)
  # Without QT_QPA_PLATFORM: --version answers where no display is available.
  add_test(NAME ${target}_version COMMAND "${CMAKE_COMMAND}" -E env --unset=QT_QPA_PLATFORM --unset=DISPLAY
                                          --unset=WAYLAND_DISPLAY $<TARGET_FILE:${target}> --version)
  string(REPLACE "." "\\." version "${PROJECT_VERSION}")
  set_tests_properties(${target}_version PROPERTIES
    ENVIRONMENT "${KESTREL_TEST_ENVIRONMENT}"
    PASS_REGULAR_EXPRESSION "(^|\n)${target} ${version}\n"
    TIMEOUT 60
    LABELS "editors")
endfunction()
