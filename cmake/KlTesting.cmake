# One test executable per behaviour group. Every test runs offscreen, with Qt's
# test-mode paths so no real user's settings or keyring item is ever touched.
set(KL_SCREENSHOT_DIR "${CMAKE_BINARY_DIR}/screenshots")
# Runs a test on a private desktop of its own (settings folder, keyring, session bus), so that
# widget tests can run beside each other.
set(KL_ON_DESKTOP "${PROJECT_SOURCE_DIR}/tests/support/on-desktop")

# Tests share precompiled headers by family (KlPch.cmake): every Qt test links the same Qt
# modules and takes Qt's test library through kl_qttest, so their definitions are the same;
# GoogleTest tests need no moc.
function(kl_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT;WRAPPER" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  set(family "")
  if("Qt6::Test" IN_LIST T_LIBS)
    list(TRANSFORM T_LIBS REPLACE "^Qt6::Test$" kl_qttest)
    list(APPEND T_LIBS Qt6::Widgets Qt6::Gui Qt6::Network)
    set(family qt_test)
  elseif("deploysupport" IN_LIST T_LIBS)
    set(family "") # definitions of its own
  elseif("servertestsupport" IN_LIST T_LIBS)
    set(family server_test)
  elseif("GTest::gtest_main" IN_LIST T_LIBS)
    set(family gtest)
  endif()
  # The leak checker misreads the dynamic thread-local storage of libjpeg-turbo, which Qt's
  # JPEG plugin loads, and crashes at exit; the widget tests run it without scanning
  # thread-local storage (scripts/lsan.supp).
  if(KL_SANITIZE AND family STREQUAL "qt_test")
    list(APPEND T_ENV
      "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/scripts/lsan.supp:print_suppressions=0:use_tls=0")
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS})
  if(KL_SANITIZE AND family STREQUAL "qt_test")
    target_sources(${name} PRIVATE $<TARGET_OBJECTS:kl_watchdog_exit>) # tests/support/watchdogexit.cpp
  endif()
  if(NOT family STREQUAL "qt_test")
    set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  endif()
  if(family)
    kl_precompile_like(${name} kl_pch_${family})
    # The tests include their own moc output, so moc's file for the target is empty.
    set_source_files_properties("${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/mocs_compilation.cpp"
      PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endif()
  set(command $<TARGET_FILE:${name}>)
  # WRAPPER: a script that sets up a desktop service first and exits 77 when it cannot.
  if(T_WRAPPER)
    list(PREPEND command ${T_WRAPPER})
  endif()
  if(family STREQUAL "qt_test")
    list(PREPEND command ${KL_ON_DESKTOP})
  endif()
  add_test(NAME ${name} COMMAND ${command})
  if(T_WRAPPER)
    set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  # Every test carries its folder's name as a label, so `ctest -L api` runs the api tests.
  get_filename_component(folder "${CMAKE_CURRENT_SOURCE_DIR}" NAME)
  list(APPEND T_LABELS ${folder})
  list(REMOVE_DUPLICATES T_LABELS)
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${T_TIMEOUT}
    LABELS "${T_LABELS}"
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KL_SCREENSHOT_DIR=${KL_SCREENSHOT_DIR};KL_SERVER_BIN=$<$<TARGET_EXISTS:xingwan-server>:$<TARGET_FILE:xingwan-server>>;${T_ENV}")
endfunction()

# Runs the given test functions of test `name` again at a device pixel ratio of 2, leaving
# their screenshots in the screenshots folder's 2x/ for a look at how crisp the screens are.
function(kl_add_scaled_screenshots name)
  cmake_parse_arguments(S "" "" "FUNCTIONS" ${ARGN})
  add_test(NAME ${name}_2x COMMAND ${KL_ON_DESKTOP} $<TARGET_FILE:${name}> ${S_FUNCTIONS})
  get_test_property(${name} LABELS labels)
  get_test_property(${name} ENVIRONMENT env)
  list(TRANSFORM env REPLACE "^KL_SCREENSHOT_DIR=.*" "KL_SCREENSHOT_DIR=${KL_SCREENSHOT_DIR}/2x")
  set_tests_properties(${name}_2x PROPERTIES LABELS "${labels}"
    TIMEOUT 300 ENVIRONMENT "${env};QT_SCALE_FACTOR=2")
endfunction()
